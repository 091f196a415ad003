/*
 * Checks a text field that stores a long line as several document paragraphs, here called pieces,
 * while its text reads as if they were one line. Most tests set a text, place a cursor or
 * selection by paragraph and offset, make an edit with keys, clipboard, menu or mouse, and compare
 * the result with the same edit made on a QString. Positions therefore come in two forms:
 * paragraph 1, offset 10 of a single long line is string index 4,010. The rest check the capacity
 * limit, undo, and the focus ring. The clipboard is shared by the whole program, so tests fill it
 * just before they paste.
 */
#include "Kit/LongTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>
#include <string_view>

#include "SecondRun.h"

// A field that holds a long line as pieces gives back, after any edit, the
// text the same edit makes of a plain string: the breaks between pieces are
// never characters of it.

namespace {

// Letters without a space, each told from its neighbours.
QString run(qsizetype length, char16_t first = u'a')
{
    // The letters repeat after 26, so index 27 is 'b' again. Starting at 'A' gives capitals, which
    // lets a test tell pasted text from the lower case already there.
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(char16_t(first + i % 26));
    return text;
}

// A shown field with the focus, made anew for each case so that no text, cursor or undo history
// carries over.
struct ShownEdit {
    ShownEdit()
    {
        edit.resize(420, 300);
        edit.show();
        edit.setFocus();
    }
    // Puts the cursor `offset` characters into paragraph `block` of the document.
    void place(int block, int offset, int toBlock = -1, int toOffset = 0)
    {
        // Paragraphs are counted as the document holds them, so the pieces of one line count
        // separately. With a toBlock the second move keeps the anchor, and the selection runs from
        // the first place to the second; with the default of -1 nothing is selected.
        QTextCursor cursor(edit.document()->findBlockByNumber(block));
        cursor.setPosition(cursor.position() + offset);
        if (toBlock >= 0)
            cursor.setPosition(edit.document()->findBlockByNumber(toBlock).position() + toOffset,
                               QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }
    LongTextEdit edit;
};

} // namespace

TEST(LongTextEdit, GivesBackEveryTextAsGivenAndHoldsLongLinesAsPieces)
{
    struct Case {
        const char* name;
        QString text;
        // Lines and pieces both count here: 10,500 characters of words make three, and a title, a
        // line of 9,000 letters and an end make 1 + 3 + 1. An empty text still has one paragraph.
        int paragraphs;
    };
    // This character takes two QChars. After 3,999 letters it would lie across the 4,000 bound, so
    // the first piece has to stop one short to keep the pair whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const std::vector<Case> cases{
        {"empty", QString(), 1},
        {"short lines", QStringLiteral("One\n\nthree\n"), 4},
        {"a million letters without a space", run(1'000'000), 250},
        {"a long line of words", QStringLiteral("words and more ").repeated(700), 3},
        {"a pair of surrogates at a piece's end", run(3'999) + emoji + run(5'000), 3},
        {"short and long lines", QStringLiteral("Title\n") + run(9'000) + QStringLiteral("\nend"), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEdit shown;
        shown.edit.setText(c.text);
        EXPECT_EQ(shown.edit.text(), c.text);
        EXPECT_EQ(shown.edit.document()->blockCount(), c.paragraphs);
        for (QTextBlock block = shown.edit.document()->begin(); block.isValid(); block = block.next()) {
            // A block's length includes its separator, which is not part of the piece.
            EXPECT_LE(block.length() - 1, LongTextEdit::pieceLength);
            // A piece that ended in the first half of a pair would have split the character.
            EXPECT_FALSE(block.text().endsWith(QChar::highSurrogate(0x1F600)));
        }
        // Setting a text begins a new history, so undo cannot bring back what the field held
        // before.
        EXPECT_FALSE(shown.edit.document()->isUndoAvailable());
    }
}

TEST(LongTextEdit, EditsAcrossThePiecesActOnTheTextAsOnAString)
{
    // A place in paragraph n of this text is string index n × 4,000 plus the offset, which is how
    // the expected strings below are worked out.
    const QString base = run(10'000); // pieces of 4,000, 4,000 and 2,000
    const QString titled = QStringLiteral("Title\n") + base;
    const QString thenALine = base + QStringLiteral("\nnext line");
    const QString underALine = QStringLiteral("Intro\n") + titled;
    // Makes an edit step out of a key code, so it is called twice: key(code) builds the step and
    // the second call runs it on the field.
    const auto key = [](int code) { return [code](ShownEdit& shown) { QTest::keyClick(&shown.edit, Qt::Key(code)); }; };
    struct Case {
        const char* name;
        QString text;
        std::function<void(ShownEdit&)> edit;
        QString expected;
    };
    const std::vector<Case> cases{
        {"Return inside a piece begins a line", base,
         [&](ShownEdit& s) {
             // Paragraph 1, offset 10 is string index 4,010, where the new line is expected.
             s.place(1, 10);
             key(Qt::Key_Return)(s);
         },
         QString(base).insert(4'010, u'\n')},
        {"Return and Backspace leave the text as it was", base,
         [&](ShownEdit& s) {
             s.place(1, 10);
             key(Qt::Key_Return)(s);
             key(Qt::Key_Backspace)(s);
         },
         base},
        {"Backspace at a piece's start takes the letter before", base,
         [&](ShownEdit& s) {
             s.place(1, 0);
             key(Qt::Key_Backspace)(s);
         },
         QString(base).remove(3'999, 1)},
        {"Delete at a piece's end takes the letter after", base,
         [&](ShownEdit& s) {
             s.place(0, 4'000);
             key(Qt::Key_Delete)(s);
         },
         QString(base).remove(4'000, 1)},
        {"typing over a selection across two breaks", base,
         [&](ShownEdit& s) {
             // From index 10 to index 8,010 is 8,000 letters. The two breaks inside the selection
             // add nothing to that count.
             s.place(0, 10, 2, 10);
             QTest::keyClicks(&s.edit, QStringLiteral("y"));
         },
         QString(base).replace(10, 8'000, QStringLiteral("y"))},
        {"typing over from a piece's start into the next line keeps the piece on its line", thenALine,
         [&](ShownEdit& s) {
             // The selection runs from index 4,000 to 4 letters into "next line", which starts at
             // 10,001: 6,005 characters with the real line break among them. The typed letter must
             // carry on the line of the first piece, not begin a new one.
             s.place(1, 0, 3, 4);
             QTest::keyClicks(&s.edit, QStringLiteral("y"));
         },
         QString(thenALine).replace(4'000, 6'005, QStringLiteral("y"))},
        {"typing over from a line's start to a piece's start keeps the line its own", underALine,
         [&](ShownEdit& s) {
             // Paragraph 1 is "Title" and begins at index 6, and paragraph 3 is the second piece,
             // at 12 + 4,000. The 4,006 characters between them go. What is left of the long line
             // joins a paragraph that begins a line, so the break after "Intro" must stay.
             s.place(1, 0, 3, 0);
             QTest::keyClicks(&s.edit, QStringLiteral("y"));
         },
         QString(underALine).replace(6, 4'006, QStringLiteral("y"))},
        {"a line's start stays a line's start when a piece joins it", titled,
         [&](ShownEdit& s) {
             // From 5 letters into the first piece to 5 into the second is 4,000 letters, starting
             // at index 6 + 5 after the title and its line break.
             s.place(1, 5, 2, 5);
             key(Qt::Key_Delete)(s);
         },
         QString(titled).remove(6 + 5, 4'000)},
        {"a pasted line break begins a line inside a piece", base,
         [&](ShownEdit& s) {
             QApplication::clipboard()->setText(QStringLiteral("p\nq"));
             s.place(1, 10);
             s.edit.paste();
         },
         QString(base).insert(4'010, QStringLiteral("p\nq"))},
        {"a pasted long run becomes pieces, undone and redone whole", base,
         [&](ShownEdit& s) {
             QApplication::clipboard()->setText(run(9'000, u'A'));
             s.place(2, 2'000);
             s.edit.paste();
             // The last piece grows from 2,000 to 11,000 letters and is divided into three, which
             // with the two before it makes five. One undo has to take back both the paste and the
             // dividing.
             EXPECT_EQ(s.edit.document()->blockCount(), 5);
             s.edit.undo();
             EXPECT_EQ(s.edit.text(), base);
             s.edit.redo();
         },
         base + run(9'000, u'A')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEdit shown;
        shown.edit.setText(c.text);
        c.edit(shown);
        EXPECT_EQ(shown.edit.text(), c.expected);
    }
}

TEST(LongTextEdit, CopiesASelectionWithoutTheBreaksBetweenPieces)
{
    const QString base = run(10'000);
    struct Case {
        const char* name;
        // The selection's two ends, in the order ShownEdit::place takes them.
        int block, offset, toBlock, toOffset;
        QString expected;
    };
    // The first row runs from index 3,990 to 8,010, which is 4,020 letters. The second ends
    // exactly on a break, where a line feed could slip in at the end of the copy.
    const std::vector<Case> cases{
        {"across two breaks", 0, 3'990, 2, 10, base.mid(3'990, 4'020)},
        {"from a piece's start to the next one's", 1, 0, 2, 0, base.mid(4'000, 4'000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEdit shown;
        shown.edit.setText(base);
        shown.place(c.block, c.offset, c.toBlock, c.toOffset);
        shown.edit.copy();
        EXPECT_EQ(QApplication::clipboard()->text(), c.expected);
    }
}

TEST(LongTextEdit, ReplacingASelectionFromALineStartKeepsTheLineBreak)
{
    // The selection used below starts where a line does and ends inside a piece that merely
    // continues one. If the joined paragraph took after the second, the line break would be lost
    // and the text would begin "TitleQ".
    const QString titled = QStringLiteral("Title\n") + run(10'000);
    // From the second line's start into its second piece.
    const QString expected = QString(titled).replace(6, 4'010, QStringLiteral("Q"));
    // Three ways to the same result. The last one goes through two separate edits, so the line
    // start has to survive the deletion on its own before the letter is typed.
    const std::vector<std::pair<const char*, std::function<void(ShownEdit&)>>> edits{
        {"pasted",
         [](ShownEdit& s) {
             QApplication::clipboard()->setText(QStringLiteral("Q"));
             QTest::keyClick(&s.edit, Qt::Key_V, Qt::ControlModifier);
         }},
        {"typed", [](ShownEdit& s) { QTest::keyClicks(&s.edit, QStringLiteral("Q")); }},
        {"deleted, then typed",
         [](ShownEdit& s) {
             QTest::keyClick(&s.edit, Qt::Key_Delete);
             QTest::keyClicks(&s.edit, QStringLiteral("Q"));
         }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        ShownEdit shown;
        shown.edit.setText(titled);
        shown.place(1, 0, 2, 10);
        edit(shown);
        EXPECT_EQ(shown.edit.text(), expected);
    }
}

TEST(LongTextEdit, TheMenusCutAndDeleteKeepTheLineBreakBeforeASelectionFromALineStart)
{
    const QString titled = QStringLiteral("Title\n") + run(10'000);
    for (const char* command : {"edit-cut", "edit-delete"}) {
        SCOPED_TRACE(command);
        ShownEdit shown;
        shown.edit.setText(titled);
        // From the second line's start into its second piece.
        shown.place(1, 0, 2, 10);
        QContextMenuEvent opened(QContextMenuEvent::Mouse, QPoint(20, 20), shown.edit.mapToGlobal(QPoint(20, 20)));
        // The event goes to the viewport, as a right click would. The menu has to open without a
        // loop of its own, because the test goes on to look for it as the active popup.
        QApplication::sendEvent(shown.edit.viewport(), &opened);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // The actions are found by object name, which does not change with the language of the
        // menu's text.
        QAction* chosen = menu->findChild<QAction*>(QString::fromLatin1(command));
        ASSERT_NE(chosen, nullptr);
        ASSERT_TRUE(chosen->isEnabled());
        // A known text on the clipboard shows the difference between the commands: cut replaces it
        // with the 4,010 letters, delete must leave it alone.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        chosen->trigger();
        menu->close();
        EXPECT_EQ(shown.edit.text(), QString(titled).remove(6, 4'010));
        EXPECT_EQ(QApplication::clipboard()->text(),
                  command == std::string_view("edit-cut") ? titled.mid(6, 4'010) : QStringLiteral("before"));
        // One undo brings everything back, so the command is a single step in the history.
        shown.edit.undo();
        EXPECT_EQ(shown.edit.text(), titled);
    }
}

// The platform's own drag and drop, which the offscreen platform cannot do,
// runs in a second run of this program on the minimal platform.
TEST(LongTextEdit, MovingASelectionFromALineStartByMouseKeepsTheLineBreak)
{
    // The variable tells the two processes apart. Where it is set, this test skips, so the second
    // run does not start another, and the test below does its drags.
    const char* marker = "VENDRIMO_LONG_TEXT_DRAG";
    if (qEnvironmentVariableIsSet(marker))
        GTEST_SKIP() << "runs the drags in a second process";
    expectPassesInSecondRun(marker, "LongTextEdit.MovesBeingDraggedByMouse", onTheMinimalPlatform(), 60000);
}

TEST(LongTextEdit, MovesBeingDraggedByMouse)
{
    if (!qEnvironmentVariableIsSet("VENDRIMO_LONG_TEXT_DRAG"))
        GTEST_SKIP() << "the second process of MovingASelectionFromALineStartByMouseKeepsTheLineBreak";
    const QString titled = QStringLiteral("Title\n") + run(10'000);
    // From the second line's start into its second piece.
    const QString moved = titled.mid(6, 4'010);
    const QString left = QString(titled).remove(6, 4'010);
    // A drop in the same field has to remove the text and insert it again in one document; a drop
    // in another removes it here and inserts it there.
    for (const bool intoTheField : {true, false}) {
        SCOPED_TRACE(intoTheField ? "further down the line" : "into another field");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* edit = new LongTextEdit;
        auto* other = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(420, 360);
        window.show();
        edit->setText(titled);
        QTextCursor selection(edit->document()->findBlockByNumber(1));
        selection.setPosition(edit->document()->findBlockByNumber(2).position() + 10, QTextCursor::KeepAnchor);
        edit->setTextCursor(selection);
        QApplication::processEvents();
        // Scrolls to the end of the selection. The points below come from cursorRect, in viewport
        // coordinates, and the mouse can reach them if they are in view.
        edit->ensureCursorVisible();

        // The field shows the selection's end, in the line's second piece.
        const auto secondPiece = [edit](int offset) {
            QTextCursor cursor(edit->document()->findBlockByNumber(2));
            cursor.setPosition(cursor.position() + offset);
            return cursor;
        };
        // The selection covers the first 10 letters of this piece, so a press at the fourth lands
        // on selected text and can start a drag; elsewhere it would begin a new selection. The 3
        // pixels move the point off the boundary between two letters.
        const QPoint grip = edit->cursorRect(secondPiece(4)).center() + QPoint(3, 0);
        QWidget* target = intoTheField ? edit->viewport() : static_cast<QWidget*>(other);
        // Letter 30 of the piece is 20 past the end of the selection. Once the selected text is
        // gone, that place is 20 letters into what remains of the line, hence the insertion at 6 +
        // 20 below.
        const QPoint drop = intoTheField ? edit->cursorRect(secondPiece(30)).center() : other->rect().center();
        if (intoTheField) {
            // Makes sure the point really maps to the intended letter, so that a layout change
            // fails here and not as a puzzling text difference later.
            ASSERT_EQ(edit->cursorForPosition(drop).position(), secondPiece(30).position());
        }
        // The drag runs its own event loop; the pointer moves on inside it.
        QTimer::singleShot(0, [&] {
            QTest::mouseMove(target, drop - QPoint(0, 2));
            QTest::mouseMove(target, drop);
            QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, drop);
        });
        QTest::mousePress(edit->viewport(), Qt::LeftButton, Qt::NoModifier, grip);
        // Thirty pixels is well beyond the distance Qt asks for before it takes a press and move
        // as a drag.
        QTest::mouseMove(edit->viewport(), grip + QPoint(0, 30));
        QApplication::processEvents();

        if (intoTheField) {
            // 4,030 letters into the line, 4,010 of them moved away.
            EXPECT_EQ(edit->text(), QString(left).insert(6 + 20, moved));
            // The removal and the insertion are undone together by one step.
            edit->undo();
            EXPECT_EQ(edit->text(), titled);
        } else {
            EXPECT_EQ(edit->text(), left);
            EXPECT_EQ(other->text(), moved);
        }
    }
}

TEST(LongTextEdit, DeletesAWordAcrossTheBreakBetweenPiecesAsOnOneLine)
{
    // Words break after a space: a piece starts where a word does.
    const QString words = QStringLiteral("words and more ").repeated(700);
    const QString letters = run(10'000);
    struct Case {
        const char* name;
        QString text;
        int block;
        int offset;
        Qt::Key key;
        QString expected;
    };
    // The 15 characters of "words and more " put index 4,000 right after "and ", so the word
    // before the break is 4 characters with its space and the word after it, "more ", is 5. The
    // run of letters is a single word over all its pieces: from paragraph 2 backwards 8,000
    // letters go, and from index 4,000 forwards the last 6,000.
    const std::vector<Case> cases{
        {"Ctrl+Backspace at a piece's start takes the word before", words, 1, 0, Qt::Key_Backspace,
         QString(words).remove(3'996, 4)},
        {"Ctrl+Delete at a piece's end takes the word after", words, 0, 4'000, Qt::Key_Delete,
         QString(words).remove(4'000, 5)},
        {"Ctrl+Backspace in a run takes it back to its start", letters, 2, 0, Qt::Key_Backspace, letters.mid(8'000)},
        {"Ctrl+Backspace inside a piece of a run too", letters, 1, 10, Qt::Key_Backspace, letters.mid(4'010)},
        {"Ctrl+Delete in a run takes it to its end", letters, 0, 4'000, Qt::Key_Delete, letters.left(4'000)},
        {"at a line's start, the line break goes as in any text", QStringLiteral("one\n") + letters, 1, 0,
         Qt::Key_Backspace, QStringLiteral("one") + letters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEdit shown;
        shown.edit.setText(c.text);
        shown.place(c.block, c.offset);
        QTest::keyClick(&shown.edit, c.key, Qt::ControlModifier);
        EXPECT_EQ(shown.edit.text(), c.expected);
        // A deletion that reaches over several pieces is still one step to undo.
        shown.edit.undo();
        EXPECT_EQ(shown.edit.text(), c.text);
    }
}

// What comes in is cut to the room the field has left, counted in the
// characters the user sees, so the text already there is never touched.
TEST(LongTextEdit, CutsWhatComesInToTheRoomLeftAndKeepsTheTextThere)
{
    constexpr qsizetype capacity = 10'000;
    // With the capacity above this leaves room for 10 more characters, the number most of the
    // expected results turn on.
    const QString base = run(9'990); // pieces of 4,000, 4,000 and 1,990
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The step keeps its own copy of the text and fills the clipboard when it runs, as the cases
    // are all built before the first of them starts.
    const auto paste = [](const QString& text) {
        return [text](ShownEdit& s) {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(&s.edit, Qt::Key_V, Qt::ControlModifier);
        };
    };
    const auto atEnd = [](ShownEdit& s) { s.edit.moveCursor(QTextCursor::End); };
    // Types exactly the 10 letters there is room for, so the next character has to be refused or
    // replace something.
    const auto fill = [](ShownEdit& s) {
        s.edit.moveCursor(QTextCursor::End);
        QTest::keyClicks(&s.edit, run(10, u'A'));
    };
    const QString full = base + run(10, u'A');
    struct Case {
        const char* name;
        std::function<void(ShownEdit&)> place;
        std::function<void(ShownEdit&)> edit;
        QString expected;
        // Whether the field should report, through inputCut, that it left something out.
        bool cut;
    };
    // The room is what is free plus what the selection gives up: 10 + 20 for the selection across
    // a break, and all 10,000 when everything is selected. Line ends count once, so "ab", "cd" and
    // "ef" with two breaks use 8 and leave 2 letters. With 9 letters in, a surrogate pair would
    // need 11, so it is dropped and one place stays free.
    const std::vector<Case> cases{
        {"a paste at the start", [](ShownEdit& s) { s.place(0, 0); }, paste(run(50, u'A')), run(10, u'A') + base, true},
        {"a paste in a later piece", [](ShownEdit& s) { s.place(1, 10); }, paste(run(50, u'A')),
         QString(base).insert(4'010, run(10, u'A')), true},
        {"a paste at the end", atEnd, paste(run(50, u'A')), base + run(10, u'A'), true},
        {"a paste that fits", atEnd, paste(run(10, u'A')), base + run(10, u'A'), false},
        {"a paste over a selection across a break has its room too", [](ShownEdit& s) { s.place(0, 3'990, 1, 10); },
         paste(run(100, u'A')), QString(base).replace(3'990, 20, run(30, u'A')), true},
        {"a paste over the whole text", [](ShownEdit& s) { s.edit.selectAll(); }, paste(run(20'000, u'A')),
         run(20'000, u'A').left(capacity), true},
        {"a line end of CR LF or CR counts as one", atEnd, paste(QStringLiteral("ab\r\ncd\ref") + run(9, u'A')),
         base + QStringLiteral("ab\ncd\nef") + run(2, u'A'), true},
        {"a surrogate pair across the bound is left out whole", atEnd, paste(run(9, u'A') + emoji + emoji),
         base + run(9, u'A'), true},
        {"a key on the full field", [](ShownEdit&) {},
         [](ShownEdit& s) {
             s.edit.moveCursor(QTextCursor::End);
             QTest::keyClicks(&s.edit, run(11, u'A'));
         },
         base + run(10, u'A'), true},
        {"Return on the full field", fill,
         [](ShownEdit& s) {
             s.place(1, 10);
             QTest::keyClick(&s.edit, Qt::Key_Return);
         },
         full, true},
        {"a key over a selection on the full field",
         [&](ShownEdit& s) {
             fill(s);
             s.place(0, 3'999, 1, 1);
         },
         [](ShownEdit& s) { QTest::keyClicks(&s.edit, QStringLiteral("Q")); },
         QString(full).replace(3'999, 2, QStringLiteral("Q")), false},
        {"a paste over a selection up to a piece's start on the full field",
         [&](ShownEdit& s) {
             fill(s);
             s.place(0, 3'990, 1, 0);
         },
         paste(run(50, u'A')), QString(full).replace(3'990, 10, run(10, u'A')), true},
        {"a paste over a selection from a piece's start on the full field",
         [&](ShownEdit& s) {
             fill(s);
             s.place(1, 0, 2, 10);
         },
         paste(run(5'000, u'A')), QString(full).replace(4'000, 4'010, run(4'010, u'A')), true},
        {"an input method's text", atEnd,
         [](ShownEdit& s) {
             QInputMethodEvent committed;
             committed.setCommitString(run(20, u'A'));
             QApplication::sendEvent(&s.edit, &committed);
         },
         base + run(10, u'A'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEdit shown;
        shown.edit.setCapacity(capacity);
        shown.edit.setText(base);
        int cuts = 0;
        QObject::connect(&shown.edit, &LongTextEdit::inputCut, [&cuts] { ++cuts; });
        c.place(shown);
        // Some place steps type into the field, so the count starts again here and covers the edit
        // alone.
        cuts = 0;
        c.edit(shown);
        EXPECT_EQ(shown.edit.text(), c.expected);
        EXPECT_LE(shown.edit.length(), capacity);
        // The length must match the text the caller gets. Counting the document's characters would
        // include the breaks between pieces and use up room the user still has.
        EXPECT_EQ(shown.edit.length(), shown.edit.text().size());
        // Compared as yes or no, because how many signals one edit gives is not part of what is
        // checked.
        EXPECT_EQ(cuts > 0, c.cut);
    }
}

TEST(LongTextEdit, ShowsTheAccentRingWhileItHasTheKeyboard)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* field = new LongTextEdit;
    // Without this, Tab would type a tab character into the field and the focus would stay.
    field->setTabChangesFocus(true);
    field->setText(run(20'000));
    auto* after = new QLineEdit;
    for (QWidget* widget : std::initializer_list<QWidget*>{before, field, after})
        layout->addWidget(widget);
    window.resize(420, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    before->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // The ring must exist, be visible and cover the field's whole rectangle. Comparing with the
    // current rectangle is what makes the check after the resize mean something.
    const auto ringShown = [field] {
        const QWidget* ring = field->findChild<QWidget*>("paneFocusRing");
        return ring && ring->isVisible() && ring->geometry() == field->rect();
    };
    EXPECT_FALSE(ringShown());

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(ringShown());
    // It follows the field as the window resizes it.
    window.resize(520, 360);
    QApplication::processEvents();
    EXPECT_TRUE(ringShown());
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), after);
    EXPECT_FALSE(ringShown());
    EXPECT_EQ(field->text(), run(20'000)) << "Tab leaves the field and types nothing";

    // The click goes to the viewport, the child that receives the mouse in a scrolling field, yet
    // the focus and the ring belong to the field itself.
    QTest::mouseClick(field->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(ringShown()) << "a click brings the keyboard, and the ring, as Tab does";
}
