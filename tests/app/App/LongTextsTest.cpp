#include "App/ProjectWindow.h"
#include "Board/CalendarView.h"
#include "Board/TicketListView.h"
#include "Board/TicketTableSupport.h"
#include "DevPack/DevTicketBrief.h"
#include "DevPacks/DevPackPDF.h"
#include "Kit/LongTextEdit.h"
#include "Model/Text.h"
#include "Model/UserCalendar.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "TicketEditorFixture.h"

// A store may hold texts far longer than any field this version writes (an
// older version or a hand could leave them): every view lays out, and every
// page prints, no more than a bounded part of one, and merely looking at one
// never writes the cut part back.

namespace {

const QChar ellipsis(0x2026);

// Words, so that wrapping breaks between them, to a few million characters.
QString longText(const QString& words, qsizetype length)
{
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += words;
    return text;
}

struct LongTitleBoard : BoardFixture {
    LongTitleBoard()
    {
        epic = service.createEpic(*project, QStringLiteral("Launch"), std::nullopt, std::nullopt);
        person = service.createPerson(QStringLiteral("Mira Tallow"));
        ticket = add(QStringLiteral("Short"), backlog);
        service.assign(*ticket, epic);
        service.setAssignee(*ticket, person);
        ticket->setDueDate(now);
        ticket->setTitle(title);
        epic->setName(longText(QStringLiteral("Epic name "), 2'000'000));
        person->setName(longText(QStringLiteral("Long name "), 2'000'000));
        context.save();
    }
    const QString title = longText(QStringLiteral("A title that goes on, über alle Wörter. "), 3'000'000);
    Epic* epic = nullptr;
    Person* person = nullptr;
    Ticket* ticket = nullptr;
};

qsizetype longest(const QStringList& texts)
{
    qsizetype most = 0;
    for (const QString& text : texts)
        most = std::max(most, text.size());
    return most;
}

} // namespace

TEST(LongTexts, EveryModeShowsABoundedPartOfAHugeTitle)
{
    LongTitleBoard f;
    EditorWindow shown(f);
    ProjectWindow& window = shown.window;

    // The card: three lines, the last cut with an ellipsis.
    TicketCard* card = window.board()->columnView(f.backlog)->showCard(f.ticket);
    ASSERT_NE(card, nullptr);
    const QStringList lines = card->titleLines();
    EXPECT_LE(lines.size(), 3);
    EXPECT_TRUE(lines.back().endsWith(ellipsis));
    EXPECT_LT(lines.join(QString()).size(), 1000);

    for (ProjectViewMode mode : allProjectViewModes) {
        window.setViewMode(mode);
        QApplication::processEvents();
        ASSERT_NE(window.content(), nullptr) << title(mode).toStdString();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.content()->grab();
    }

    window.setViewMode(ProjectViewMode::list);
    auto* list = qobject_cast<TicketListView*>(window.content());
    ASSERT_NE(list, nullptr);
    for (TicketField field : {TicketField::markedTitle, TicketField::epic, TicketField::assignee}) {
        const TicketTableModel* model = list->table()->ticketModel();
        if (model->column(field) < 0)
            continue;
        const QString text = model->index(0, model->column(field)).data(Qt::DisplayRole).toString();
        EXPECT_EQ(text.size(), Text::maxShownLength + 1);
        EXPECT_TRUE(text.endsWith(ellipsis));
    }

    window.setViewMode(ProjectViewMode::calendar);
    auto* calendar = qobject_cast<CalendarView*>(window.content());
    ASSERT_NE(calendar, nullptr);
    CalendarDayCell* day = calendar->cell(UserCalendar::current().dayOf(f.now));
    ASSERT_NE(day, nullptr);
    QStringList pills;
    for (const CalendarDayCell::Pill& pill : day->pills())
        pills << pill.text << pill.help;
    EXPECT_FALSE(pills.isEmpty());
    EXPECT_LE(longest(pills), Text::maxShownLength + 20);
}

TEST(LongTexts, TheEditorShowsTheTitleCutAndOnlyAnEditWritesIt)
{
    LongTitleBoard f;
    f.ticket->setDetails(longText(QStringLiteral("Details. "), 3'000'000));
    f.context.save();
    const QString details = f.ticket->details();
    EditorWindow shown(f);

    TicketDetailView* editor = shown.open(f.ticket);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleField()->text(), Text::shownPart(f.title));
    EXPECT_TRUE(editor->titleField()->text().endsWith(ellipsis));
    EXPECT_EQ(editor->descriptionEditor()->text().size(), Text::maxReadLength + 1);

    // Opened and closed without a keystroke: nothing to save, the texts whole.
    QTest::keyClick(editor->titleField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(shown.window.ticketEditor(), nullptr);
    EXPECT_FALSE(f.context.hasChanges());
    EXPECT_EQ(f.ticket->title(), f.title);
    EXPECT_EQ(f.ticket->details(), details);

    // A change elsewhere refreshes the open editor without writing either back.
    editor = shown.open(f.ticket);
    ASSERT_NE(editor, nullptr);
    f.service.setBlocked(*f.ticket, true);
    QApplication::processEvents();
    EXPECT_EQ(f.ticket->title(), f.title);
    EXPECT_EQ(f.ticket->details(), details);

    // Typing edits what the field shows.
    editor->titleField()->setFocus();
    editor->titleField()->end(false);
    QTest::keyClicks(editor->titleField(), "!");
    EXPECT_EQ(f.ticket->title(), Text::shownPart(f.title) + u'!');
}

TEST(LongTexts, APackPagePrintsABoundedPartOfEachText)
{
    LongTitleBoard f;
    f.ticket->setDetails(longText(QStringLiteral("Details. "), 3'000'000));
    const UserCalendar utc{QTimeZone::utc(), Qt::Monday};
    const std::vector<DevPackPDF::Block> blocks = DevPackPDF::blocks(brief(*f.ticket, false), utc, 480);

    qsizetype titleCharacters = 0;
    qsizetype printed = 0;
    for (const DevPackPDF::Block& block : blocks) {
        if (block.kind == DevPackPDF::Block::Kind::title)
            titleCharacters += block.text.size();
        printed += block.text.size();
    }
    EXPECT_LE(titleCharacters, Text::maxShownLength + 1);
    EXPECT_LE(printed, Text::maxReadLength + 4 * Text::maxShownLength);
    EXPECT_TRUE(DevPackPDF::subtitle(f.title).endsWith(ellipsis));
    EXPECT_LE(DevPackPDF::subtitle(f.title).size(), 80);
}
