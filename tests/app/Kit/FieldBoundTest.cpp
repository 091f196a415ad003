#include "Kit/FieldBound.h"

#include "Kit/LongTextEdit.h"
#include "Model/Text.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Lines of words: a page lays them out in a moment, however many.
QString lines(qsizetype length)
{
    QString text = QStringLiteral("A line of a long log, as it was pasted.\n").repeated(length / 40 + 1);
    text.truncate(length);
    return text;
}

// A field and its caption in a window, as a form holds them.
template <class Field>
struct Form {
    Form()
    {
        auto* column = new QVBoxLayout(&window);
        bound = new FieldBound(field);
        column->addWidget(field);
        column->addWidget(bound->caption());
        window.show();
        field->setFocus();
        QApplication::processEvents();
    }
    void paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
    bool saysCut() const
    {
        return bound->caption()->isVisible() && bound->caption()->text() == FieldBound::cutSentence(bound->capacity());
    }
    QWidget window;
    Field* field = new Field;
    FieldBound* bound = nullptr;
};

} // namespace

TEST(FieldBound, ALineTakesWhatFitsOfAPasteAndSaysSoUntilItHasRoomAgain)
{
    Form<QLineEdit> form;
    EXPECT_EQ(form.bound->capacity(), Text::maxShownLength);
    EXPECT_EQ(FieldBound::cutSentence(Text::maxShownLength),
              "This field holds at most 10,000 characters: what went past them was left out.");
    QTest::keyClicks(form.field, "Log: ");
    form.paste(QStringLiteral("x").repeated(Text::maxReadLength + 1));
    EXPECT_EQ(form.field->text().size(), Text::maxShownLength);
    EXPECT_TRUE(form.field->text().startsWith("Log: x"));
    EXPECT_TRUE(form.saysCut());

    // A key on a full field is left out too, and said so.
    QTest::keyClick(form.field, Qt::Key_Z);
    EXPECT_EQ(form.field->text().size(), Text::maxShownLength);
    EXPECT_TRUE(form.saysCut());

    // The undo takes back the paste as one step; with room again the caption goes.
    QTest::keyClick(form.field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form.field->text(), "Log: ");
    EXPECT_FALSE(form.bound->caption()->isVisible());
}

TEST(FieldBound, APageTakesWhatFitsOfAPasteAsOneStepWithIt)
{
    Form<LongTextEdit> form;
    EXPECT_EQ(form.bound->capacity(), Text::maxReadLength);
    QTest::keyClicks(form.field, "Before");
    form.field->moveCursor(QTextCursor::Start);
    QTest::keyClicks(form.field, "> ");
    const QString log = lines(Text::maxReadLength + 1);
    form.paste(log);
    const QString held = form.field->text();
    EXPECT_EQ(held.size(), Text::maxReadLength);
    // What passed the bound came from the paste's end; the text after it stays.
    EXPECT_EQ(held, QStringLiteral("> ") + log.left(Text::maxReadLength - 8) + QStringLiteral("Before"));
    EXPECT_TRUE(form.saysCut());

    QTest::keyClick(form.field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form.field->text(), "> Before");
    EXPECT_FALSE(form.bound->caption()->isVisible());
}

TEST(FieldBound, ATextLongerThanTheFieldShowsCutAndReadOnlyTillOneFits)
{
    const QString title = QStringLiteral("A title that goes on and on ").repeated(1'000);
    Form<QLineEdit> line;
    line.bound->show(title);
    EXPECT_TRUE(line.bound->showsCutText());
    EXPECT_TRUE(line.field->isReadOnly());
    EXPECT_EQ(line.field->text(), Text::shownPart(title));
    EXPECT_TRUE(line.bound->caption()->isVisible());
    EXPECT_EQ(line.bound->caption()->text(),
              "This text is too long to edit here: only its first 10,000 characters are shown.");
    line.field->end(false);
    QTest::keyClicks(line.field, " EDITED");
    QTest::keyClick(line.field, Qt::Key_Backspace);
    EXPECT_EQ(line.field->text(), Text::shownPart(title));

    line.bound->show(QStringLiteral("Short"));
    EXPECT_FALSE(line.field->isReadOnly());
    EXPECT_FALSE(line.bound->caption()->isVisible());
    EXPECT_EQ(line.field->text(), "Short");
    EXPECT_EQ(line.field->maxLength(), Text::maxShownLength);

    // A text that fits shows whole, editable, up to the last character.
    const QString full = title.left(Text::maxShownLength);
    line.bound->show(full);
    EXPECT_EQ(line.field->text(), full);
    EXPECT_FALSE(line.field->isReadOnly());

    Form<LongTextEdit> page;
    const QString details = lines(Text::maxReadLength + 5);
    page.bound->show(details);
    EXPECT_TRUE(page.field->isReadOnly());
    EXPECT_EQ(page.field->text(), Text::shownPart(details, Text::maxReadLength));
    EXPECT_EQ(page.bound->caption()->text(),
              "This text is too long to edit here: only its first 1,000,000 characters are shown.");
}

TEST(FieldBound, ALineShowsTheStartOfAStoredTextLongerThanItsWidth)
{
    Form<QLineEdit> form;
    auto* elsewhere = new QLineEdit(&form.window);
    form.window.layout()->addWidget(elsewhere);
    elsewhere->setFocus();
    QApplication::processEvents();
    for (const qsizetype length : {qsizetype(300), Text::maxShownLength + 1}) {
        const QString stored = QStringLiteral("Greta Holmqvist ").repeated(length / 16 + 1).left(length);
        form.bound->show(stored);
        EXPECT_EQ(form.field->cursorPosition(), 0) << length;
        EXPECT_EQ(form.field->text().size(), std::min(length, Text::maxShownLength + 1)) << length;
    }
    form.field->setFocus();
    QApplication::processEvents();
    form.bound->show(QStringLiteral("Greta Holmqvist ").repeated(700));
    EXPECT_EQ(form.field->cursorPosition(), 0);
}

// The caption of a cut line speaks of its first characters: they are what the
// line shows, also when the keyboard comes to it as a dialog shows or by Tab,
// which select the whole line.
TEST(FieldBound, ACutLineShowsItsStartWhenTheKeyboardComesToIt)
{
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* before = new QLineEdit;
    auto* field = new QLineEdit;
    auto* bound = new FieldBound(field);
    column->addWidget(before);
    column->addWidget(field);
    column->addWidget(bound->caption());
    bound->show(QStringLiteral("Lorem ipsum dolor sit amet ").repeated(2'000));
    ASSERT_TRUE(bound->showsCutText());
    const auto firstShown = [field] {
        field->grab();
        return field->cursorPositionAt(QPoint(field->contentsRect().left() + 6, field->height() / 2));
    };

    field->setFocus();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(firstShown(), 0);

    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), field->text());
    EXPECT_EQ(firstShown(), 0);

    // The user may still read on to its end.
    QTest::keyClick(field, Qt::Key_End);
    EXPECT_GT(firstShown(), 9'000);
}
