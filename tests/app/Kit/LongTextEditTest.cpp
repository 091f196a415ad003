#include "Kit/LongTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>

#include <functional>
#include <gtest/gtest.h>

// A field that holds a long line as pieces gives back, after any edit, the
// text the same edit makes of a plain string: the breaks between pieces are
// never characters of it.

namespace {

// Letters without a space, each told from its neighbours.
QString run(qsizetype length, char16_t first = u'a')
{
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(char16_t(first + i % 26));
    return text;
}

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
        int paragraphs;
    };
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
            EXPECT_LE(block.length() - 1, LongTextEdit::pieceLength);
            EXPECT_FALSE(block.text().endsWith(QChar::highSurrogate(0x1F600)));
        }
        EXPECT_FALSE(shown.edit.document()->isUndoAvailable());
    }
}

TEST(LongTextEdit, EditsAcrossThePiecesActOnTheTextAsOnAString)
{
    const QString base = run(10'000); // pieces of 4,000, 4,000 and 2,000
    const QString titled = QStringLiteral("Title\n") + base;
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
             s.place(0, 10, 2, 10);
             QTest::keyClicks(&s.edit, QStringLiteral("y"));
         },
         QString(base).replace(10, 8'000, QStringLiteral("y"))},
        {"a line's start stays a line's start when a piece joins it", titled,
         [&](ShownEdit& s) {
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
    ShownEdit shown;
    shown.edit.setText(base);
    shown.place(0, 3'990, 2, 10);
    shown.edit.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), base.mid(3'990, 4'020));
}
