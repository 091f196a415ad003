/*
 * Tests the help from its data up to its window: a topic's text is parsed into sections and
 * blocks, topics are searched by words, and the window lists the matches beside the topic shown.
 * The window tests drive the real search field and list with key presses and clicks, then compare
 * the listed ids, the selection and the shown topic. The layout tests measure labels against the
 * page or panel that holds them. The last test sets the wording of two topics against a live board
 * and ticket editor.
 */
#include "App/HelpView.h"

#include "App/HelpContent.h"
#include "App/HelpTopicView.h"
#include "Board/ActivityRowsModel.h"
#include "Board/TicketCommentsSection.h"
#include "Kit/CapsuleLabel.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include "ScreenshotSupport.h"
#include "TicketEditorFixture.h"

namespace {

// Read from each item's user role, top to bottom, so a comparison checks the order as well as the
// membership.
QStringList listedIDs(const HelpView& view)
{
    QStringList ids;
    for (int i = 0; i < view.topicList()->count(); ++i)
        ids.append(view.topicList()->item(i)->data(Qt::UserRole).toString());
    return ids;
}

QStringList ids(const QList<const HelpTopic*>& topics)
{
    QStringList result;
    for (const HelpTopic* t : topics)
        result.append(t->id);
    return result;
}

// The field is emptied first, so a query never adds to the one before it, and an empty text simply
// clears the search. The keys arrive one at a time, so the view filters on each prefix on the way
// to the whole query.
void typeQuery(HelpView& view, const QString& text)
{
    view.searchField()->clear();
    QTest::keyClicks(view.searchField(), text);
}

// The click lands in the middle of the item's rectangle, which is in the viewport's coordinates,
// so the viewport receives it. FAIL leaves only this helper: the calling test goes on with the
// failure recorded.
void clickTopic(HelpView& view, const QString& id)
{
    QListWidget* list = view.topicList();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() == id) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
            return;
        }
    }
    FAIL() << "topic not listed: " << id.toStdString();
}

// The text of the topic the view shows, its markup drawn as formatting.
QString shownText(const HelpView& view)
{
    // The text of a label is its source, tags included, so a phrase with a bold word inside it is
    // not found as plain words. The line breaks keep a phrase from matching across two labels.
    QStringList texts;
    for (const QLabel* label : view.shownTopic()->findChildren<QLabel*>())
        texts << label->text();
    return texts.join(u'\n');
}

} // namespace

TEST(HelpContent, ATopicFileReadsIntoSectionsOfBlocks)
{
    const HelpTopic topic =
        HelpContent::parseTopic(QStringLiteral("# Title\nid: t\nsymbol: doc\nsummary: One line.\n\n"
                                               "Opening text.\n- a\n- b\n\n- c\n\n"
                                               "## First\n\n"
                                               "9. nine\n10. ten\n> A note.\n2026 is a year, 3.5 a number.\n"
                                               "## Second\n- x\n"));
    EXPECT_EQ(topic.title, "Title");
    EXPECT_EQ(topic.id, "t");
    EXPECT_EQ(topic.symbol, "doc");
    EXPECT_EQ(topic.summary, "One line.");
    ASSERT_EQ(topic.sections.size(), 3);

    // What stands before the first "##" line becomes a section whose heading is unset rather than
    // empty. Its three blocks are the text, the list of a and b, and a second list with c alone.
    const HelpSection& opening = topic.sections[0];
    EXPECT_FALSE(opening.heading.has_value());
    ASSERT_EQ(opening.blocks.size(), 3); // a blank line ends a list
    EXPECT_EQ(opening.blocks[0].kind, HelpBlock::Kind::text);
    EXPECT_EQ(opening.blocks[1].texts, QStringList({"a", "b"}));
    EXPECT_EQ(opening.blocks[2].texts, QStringList({"c"}));

    // The written numbers are dropped, so a list that starts at 9 keeps just "nine" and "ten", and
    // a number of two digits still marks a step. "2026 is" has no full stop after its digits and
    // stays text.
    const HelpSection& first = topic.sections[1];
    EXPECT_EQ(first.heading.value_or(QString()), "First");
    ASSERT_EQ(first.blocks.size(), 3);
    EXPECT_EQ(first.blocks[0].kind, HelpBlock::Kind::steps);
    EXPECT_EQ(first.blocks[0].texts, QStringList({"nine", "ten"}));
    EXPECT_EQ(first.blocks[1].kind, HelpBlock::Kind::note);
    EXPECT_EQ(first.blocks[1].texts, QStringList({"A note."}));
    EXPECT_EQ(first.blocks[2].kind, HelpBlock::Kind::text);
    EXPECT_EQ(first.blocks[2].texts, QStringList({"2026 is a year, 3.5 a number."}));

    EXPECT_EQ(topic.sections[2].blocks[0].kind, HelpBlock::Kind::bullets);
    EXPECT_NE(topic.sections[0].id, topic.sections[1].id);

    // Without a title line the parser still returns a topic, with its title left empty.
    EXPECT_TRUE(HelpContent::parseTopic(QStringLiteral("id: t\n")).title.isEmpty());
}

TEST(HelpContent, FifteenTopicsWithStableUniqueIDsAndAnIconEach)
{
    const QList<HelpTopic>& topics = HelpContent::topics();
    const QStringList expected{"start", "board",  "tickets",  "views", "epics", "iterations", "people",  "forecast",
                               "flow",  "report", "devpacks", "csv",   "data",  "help",       "glossary"};
    QStringList actual;
    for (const HelpTopic& t : topics) {
        actual.append(t.id);
        // A symbol name that cannot be drawn gives a null pixmap; the topic's file is where to
        // correct it.
        EXPECT_FALSE(symbolPixmap(t.symbol, Qt::black, 24, 1).isNull()) << t.symbol.toStdString();
        EXPECT_FALSE(t.sections.isEmpty());
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(QSet<QString>(actual.begin(), actual.end()).size(), 15);
    // Comparing addresses tells the one shared list from an equal copy made on each call.
    EXPECT_EQ(&HelpContent::topics(), &topics); // built once, shared
}

TEST(HelpContent, SearchTextIsTitleSummaryHeadingsAndBlocksInLowerCase)
{
    const HelpTopic* flow = HelpContent::topic("flow");
    ASSERT_NE(flow, nullptr);
    const QString text = flow->searchText();
    // The untitled first section adds nothing for its heading.
    EXPECT_TRUE(text.startsWith("flow metrics throughput, cycle time, work item age and cumulative flow. the "
                                "**flow** tab"))
        << text.toStdString();
    // A heading is joined to the block after it by a single space, and the asterisks of the markup
    // stay in the searched text.
    EXPECT_TRUE(text.contains(" the four charts **throughput**"));
    EXPECT_EQ(text, text.toLower());

    // Neither the symbol nor the id is searched.
    EXPECT_TRUE(HelpContent::search(HelpContent::topics(), "sparkles").isEmpty());
    // This is the id of a listed topic, so a hit would mean that ids are searched; the check holds
    // as long as no topic uses the word in its text.
    EXPECT_TRUE(HelpContent::search(HelpContent::topics(), "devpacks").isEmpty());
}

TEST(HelpContent, SearchWords)
{
    const auto& all = HelpContent::topics();
    auto search = [&](const QString& q) { return ids(HelpContent::search(all, q)); };

    const QStringList wipLimit = search("WIP limit");
    EXPECT_FALSE(wipLimit.isEmpty());
    // Fewer than the fifteen topics, so the words really filter; the three variants below must
    // then give this same list, in the same order.
    EXPECT_LT(wipLimit.size(), 15);
    EXPECT_EQ(search("wip LIMIT"), wipLimit);
    EXPECT_EQ(search("  wip    limit "), wipLimit);
    EXPECT_EQ(search("wip limi"), wipLimit);
    // Each hit must hold both words, though not side by side: the query is split at spaces, and
    // one word alone is not enough.
    for (const QString& id : wipLimit) {
        const QString text = HelpContent::topic(id)->searchText();
        EXPECT_TRUE(text.contains("wip") && text.contains("limit")) << id.toStdString();
    }
    // A tab is part of the word, not a separator.
    EXPECT_TRUE(search("wip\tlimit").isEmpty());
    // An empty query, or one of spaces alone, leaves no word to look for, so no topic is ruled
    // out.
    EXPECT_EQ(search("").size(), 15);
    EXPECT_EQ(search("   ").size(), 15);
    // No diacritic folding: the match is literal.
    EXPECT_TRUE(search(QString::fromUtf8("f\xc3\xb6recast")).isEmpty());
    // A word that stands only in a step item finds its topic.
    EXPECT_EQ(search("drop-down"), QStringList{"csv"});
}

TEST(HelpView, OpensOnGettingStarted)
{
    HelpWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Vendrimo Help");
    EXPECT_EQ(window.size(), QSize(980, 680));
    HelpView& view = *window.view();
    EXPECT_EQ(view.selection(), QString("start"));
    ASSERT_NE(view.shownTopic(), nullptr);
    EXPECT_EQ(view.shownTopic()->topicID(), "start");
    EXPECT_EQ(view.shownTopic()->findChild<QLabel*>("topicTitle")->text(), "Getting started");
    EXPECT_EQ(listedIDs(view).size(), 15);
    EXPECT_EQ(view.searchField()->placeholderText(), "Search help");
    EXPECT_TRUE(view.query().isEmpty());
}

// Scrolled to its end, every topic shows its last line near the pane's bottom, not
// a window's height of blank page; and no title in the sidebar is cut short.
TEST(HelpView, TopicsEndAtTheirLastLineAndTitlesAreWhole)
{
    HelpWindow window;
    window.show();
    HelpView& view = *window.view();
    for (const HelpTopic& topic : HelpContent::topics()) {
        clickTopic(view, topic.id);
        QApplication::processEvents();
        const HelpTopicView* shown = view.shownTopic();
        ASSERT_NE(shown, nullptr);
        // The topic sits in a page, the page in the viewport, and the viewport in the scroll area;
        // the heights and the cast below rely on this nesting.
        const QWidget* page = shown->parentWidget();
        // The lowest edge of the topic's labels, in the page's own coordinates, so that scrolling
        // does not change it.
        int lastBottom = 0;
        for (const QLabel* label : shown->findChildren<QLabel*>())
            lastBottom = qMax(lastBottom, label->mapTo(page, QPoint(0, label->height())).y());
        // A topic shorter than the pane fills it; a longer one ends at its last line.
        if (page->height() > page->parentWidget()->height()) {
            // On a page 1000 pixels high, a last line that ends at 950 leaves 50 and passes; one
            // that ends at 930 leaves 70 and fails.
            EXPECT_LE(page->height() - lastBottom, 60) << topic.id.toStdString();
        }
        // The bar shows only when there is more of the topic to see.
        const auto* pane = qobject_cast<const QScrollArea*>(page->parentWidget()->parentWidget());
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->verticalScrollBar()->isVisible(), page->height() > page->parentWidget()->height())
            << topic.id.toStdString();

        const QListWidget* list = view.topicList();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(Qt::UserRole).toString() == topic.id) {
                // What is left for the title once 12 pixels and the icon are taken off: an item
                // 200 wide with an icon of 16 leaves 172, and the title in the list's font must be
                // no wider.
                const int textRoom = list->visualItemRect(list->item(i)).width() - 2 * 6 - list->iconSize().width();
                EXPECT_GE(textRoom, list->fontMetrics().horizontalAdvance(topic.title)) << topic.id.toStdString();
            }
        }
    }
}

TEST(HelpView, TypingFiltersAndKeepsOrMovesTheSelection)
{
    HelpWindow window;
    window.show();
    HelpView& view = *window.view();

    // "start" mentions a forecast: it stays selected.
    typeQuery(view, "forecast");
    EXPECT_EQ(listedIDs(view), ids(HelpContent::search(HelpContent::topics(), "forecast")));
    EXPECT_EQ(view.selection(), QString("start"));

    // The people topic does not mention "calibration": the first result is chosen.
    typeQuery(view, "");
    // The empty query just above brings every topic back, without which this one might not be in
    // the list to click.
    clickTopic(view, "people");
    EXPECT_EQ(view.selection(), QString("people"));
    EXPECT_EQ(view.shownTopic()->topicID(), "people");
    typeQuery(view, "calibration");
    const QStringList found = listedIDs(view);
    // Stops here when nothing matches, since first() on an empty list is not allowed.
    ASSERT_FALSE(found.isEmpty());
    EXPECT_FALSE(found.contains("people"));
    EXPECT_EQ(view.selection(), found.first());
    EXPECT_EQ(view.shownTopic()->topicID(), found.first());
    EXPECT_FALSE(view.noResults()->isVisible());
}

TEST(HelpView, NoMatchShowsThePlaceholderAndKeepsTheTopic)
{
    HelpWindow window;
    window.show();
    HelpView& view = *window.view();
    clickTopic(view, "board");
    // The query is written as markup on purpose: read as rich text, the title would show a bold
    // zzz instead of the characters typed.
    typeQuery(view, "<b>zzz</b>");
    EXPECT_TRUE(listedIDs(view).isEmpty());
    EXPECT_TRUE(view.noResults()->isVisible());
    auto* title = view.noResults()->findChild<QLabel*>("noResultsTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), QString::fromUtf8("No Results for \u201C<b>zzz</b>\u201D"));
    // The list has no rows now, so the view has to remember the selection apart from them.
    EXPECT_EQ(view.selection(), QString("board"));
    EXPECT_EQ(view.shownTopic()->topicID(), "board");

    // Clearing (or spaces only) lists everything again, selection kept.
    typeQuery(view, "   ");
    EXPECT_EQ(listedIDs(view).size(), 15);
    EXPECT_FALSE(view.noResults()->isVisible());
    EXPECT_EQ(view.selection(), QString("board"));
    // The remembered id is not enough: once the list is filled again, the row of that topic must
    // be the selected one too.
    EXPECT_EQ(view.topicList()->selectedItems().value(0)->data(Qt::UserRole).toString(), "board");
}

// However long the search word, the panel is as tall as its lines wrap at its
// width: the title at most a few lines, cut with an ellipsis and whole in its
// tool tip, and every line within the list.
TEST(HelpView, NoResultsFitsItsWrappedLines)
{
    HelpWindow window;
    window.show();
    HelpView& view = *window.view();
    // A short word, 300 letters with no space to break at, and 75 times four characters, which is
    // 300 again but can wrap between words.
    for (const QString& word : {QStringLiteral("zzzq"), QString(300, u'q'), QStringLiteral("qqq ").repeated(75)}) {
        typeQuery(view, word);
        for (const QSize size : {QSize(980, 680), QSize(640, 420)}) {
            window.resize(size);
            QApplication::processEvents();
            // Pictures are saved only when a folder for them is set. Both long queries have 300
            // characters, so the name tells them apart by whether they contain a space.
            if (!shotFolder().isEmpty() && word.size() == 300)
                saveShot(&window, QStringLiteral("help-no-results-%1-%2x%3")
                                      .arg(word.contains(u' ') ? "words" : "word")
                                      .arg(size.width())
                                      .arg(size.height()));
            const QWidget* panel = view.noResults();
            ASSERT_TRUE(panel->isVisible());
            // The panel's geometry is in its parent's coordinates, so it is compared with the
            // parent's own rectangle.
            const QRect list = panel->parentWidget()->rect();
            EXPECT_TRUE(list.contains(panel->geometry())) << size.width() << " " << panel->height();
            auto* title = panel->findChild<WrappingLabel*>("noResultsTitle");
            ASSERT_NE(title, nullptr);
            for (const QLabel* label : panel->findChildren<QLabel*>()) {
                EXPECT_TRUE(panel->rect().contains(label->geometry())) << label->text().left(40).toStdString();
                // A label lower than its text needs at this width would have lines clipped.
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << label->text().left(40).toStdString();
            }
            EXPECT_LE(title->shownLines().size(), 3);
            // Of the three queries only the short one, with 4 characters, is expected to be shown
            // whole; the two of 300 must be cut at both window sizes.
            const bool cut = word.size() > 100;
            EXPECT_EQ(title->isCut(), cut);
            // text() still returns the whole title when the lines shown are cut, so the tool tip
            // can be made from it; a title that fits has none.
            EXPECT_EQ(title->toolTip(), cut ? plainToolTip(title->text()) : QString());
        }
    }
}

TEST(HelpView, ClearingTheSelectionShowsChooseATopic)
{
    HelpWindow window;
    window.show();
    HelpView& view = *window.view();
    view.topicList()->clearSelection();
    // The selection is an optional, and here it must be unset, not an empty id.
    EXPECT_FALSE(view.selection());
    EXPECT_EQ(view.shownTopic(), nullptr);
    clickTopic(view, "glossary");
    ASSERT_NE(view.shownTopic(), nullptr);
    EXPECT_EQ(view.shownTopic()->topicID(), "glossary");
}

TEST(HelpTopicView, DrawsStepsNumberedFromOne)
{
    // The third step repeats the text of the first. Numbers found by looking the text up would
    // read 1, 2, 1; numbers taken from the position read 1, 2, 3.
    HelpTopic topic{"t",
                    "Title",
                    "sparkles",
                    "Summary",
                    {{QUuid::createUuid(), QString("Steps"), {HelpBlock::steps({"one", "two", "one"})}}}};
    HelpTopicView view(topic);
    QStringList numbers;
    for (QWidget* w : view.findChildren<QWidget*>("stepNumber"))
        numbers.append(w->accessibleName());
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3"}));
}

TEST(HelpTopicView, MarkupBecomesFormattingAndNothingElse)
{
    struct Case {
        const char* markup;
        const char* html;
    };
    // Besides the plain pairs, the cases cover characters that HTML reserves, marks that are never
    // closed, asterisks with spaces around them, which stay as typed, and italics nested in bold.
    const Case cases[] = {
        {"Press **Run forecast**.", "Press <b>Run forecast</b>."},
        {"the *Tickets* sheet", "the <i>Tickets</i> sheet"},
        {"**Archive** and *Guide*", "<b>Archive</b> and <i>Guide</i>"},
        {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {"unclosed **bold and *italic", "unclosed **bold and *italic"},
        {"5 * 3 * 2", "5 * 3 * 2"},
        {"**a *b* c**", "<b>a <i>b</i> c</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(helpMarkupToHtml(c.markup), c.html);
    }
    // Within backticks the asterisks stay literal, but the angle brackets are still escaped. The
    // opening tag is matched only up to its name, which leaves room for attributes.
    const QString code = helpMarkupToHtml("`a*b*<c>`");
    EXPECT_TRUE(code.startsWith("<code"));
    EXPECT_TRUE(code.contains(">a*b*&lt;c&gt;</code>")) << code.toStdString();
}

// What the help says of how the board and the editor show things is what they
// show: looked up in the help as a user would, beside the views themselves.
TEST(HelpView, WhatTheTopicsSayOfTheBoardAndTheEditorIsWhatTheyShow)
{
    BoardFixture f;
    for (const char* title : {"One", "Two", "Three", "Four"})
        f.add(title, f.inProgress);
    Ticket* noted = f.add("Noted", f.backlog);
    EditorWindow shown(f);
    // Taken from the live badge after four tickets went into the column, and looked for in the
    // help at the end, so a change to either wording shows up.
    const QString overLimit = shown.window.board()->columnView(f.inProgress)->wipBadge()->text();
    TicketDetailView* editor = shown.open(noted);
    ASSERT_NE(editor, nullptr);
    QLineEdit* comment = editor->commentsSection()->newCommentField();
    for (const char* body : {"Earlier", "Later"}) {
        // Each comment is entered as a user would, typed and sent with Return; the focus is set
        // again for each one, so the second does not depend on where the first left it.
        comment->setFocus();
        QTest::keyClicks(comment, body);
        QTest::keyClick(comment, Qt::Key_Return);
    }
    QStringList listed;
    for (const ActivityRowsModel::Row& row : editor->commentsSection()->rowsModel()->rows())
        listed << row.text;
    // Establishes that the editor lists the earlier comment first, without which the help's
    // "oldest first" would be compared with nothing.
    ASSERT_EQ(listed, QStringList({"Earlier", "Later"}));

    HelpWindow window;
    window.show();
    HelpView& view = *window.view();
    typeQuery(view, "comments");
    // The query before it narrows the list, so the click also proves that the search finds this
    // topic: a topic filtered out fails the helper.
    clickTopic(view, "tickets");
    EXPECT_TRUE(shownText(view).contains("dated notes, oldest first")) << shownText(view).toStdString();
    EXPECT_FALSE(shownText(view).contains("newest first"));
    typeQuery(view, "WIP limit");
    clickTopic(view, "board");
    // The full stop after the badge's text closes the match, so an example that merely begins with
    // that text does not pass.
    EXPECT_TRUE(shownText(view).contains("for example " + overLimit + ".")) << overLimit.toStdString();
}
