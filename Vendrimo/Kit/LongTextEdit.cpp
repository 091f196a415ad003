#include "Kit/LongTextEdit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A block property of our own: the paragraph goes on the line before it.
constexpr int continuationProperty = QTextFormat::UserProperty + 1;

QTextBlockFormat lineFormat() { return QTextBlockFormat(); }

QTextBlockFormat pieceFormat()
{
    QTextBlockFormat format;
    format.setProperty(continuationProperty, true);
    return format;
}

// Where the piece of `line` that starts at `from` ends: after a space in its
// last tenth when there is one, so that in a text of words the break looks
// like any other, and never between the halves of a surrogate pair.
qsizetype pieceEnd(QStringView line, qsizetype from)
{
    const qsizetype longest = LongTextEdit::pieceLength;
    if (line.size() - from <= longest)
        return line.size();
    qsizetype end = from + longest;
    for (qsizetype at = end; at > from + longest - longest / 10; --at)
        if (line[at - 1].isSpace())
            return at;
    if (line[end - 1].isHighSurrogate() && line[end].isLowSurrogate())
        --end;
    return end;
}

} // namespace

LongTextEdit::LongTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

bool LongTextEdit::continuesLine(const QTextBlock& block)
{
    return block.blockFormat().boolProperty(continuationProperty);
}

void LongTextEdit::insertPieces(QTextCursor& cursor, const QString& text)
{
    // Every break the document would make a paragraph of starts a line, never a
    // piece, wherever it lands: the document would mark it as the paragraph
    // it splits.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    lines.replace(QChar::ParagraphSeparator, u'\n');
    const QStringView all(lines);
    qsizetype lineStart = 0;
    bool firstLine = true;
    while (lineStart <= all.size()) {
        qsizetype lineEnd = all.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = all.size();
        if (!firstLine)
            cursor.insertBlock(lineFormat());
        firstLine = false;
        const QStringView line = all.mid(lineStart, lineEnd - lineStart);
        for (qsizetype from = 0; from < line.size();) {
            const qsizetype end = pieceEnd(line, from);
            if (from > 0)
                cursor.insertBlock(pieceFormat());
            cursor.insertText(line.mid(from, end - from).toString());
            from = end;
        }
        lineStart = lineEnd + 1;
    }
}

void LongTextEdit::setText(const QString& text)
{
    bool longLine = false;
    for (qsizetype from = 0; from < text.size() && !longLine;) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0)
            end = text.size();
        longLine = end - from > pieceLength;
        from = end + 1;
    }
    if (!longLine) {
        setPlainText(text);
        return;
    }
    QTextDocument* document = this->document();
    document->setUndoRedoEnabled(false);
    clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    insertPieces(cursor, text);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
}

QString LongTextEdit::text() const { return textBetween(0, document()->characterCount() - 1); }

QString LongTextEdit::textBetween(int from, int to) const
{
    const QTextDocument* document = this->document();
    if (to <= from)
        return QString();
    const QString all = document->toPlainText();
    QString text;
    text.reserve(to - from);
    qsizetype start = from;
    for (QTextBlock block = document->findBlock(from).next(); block.isValid() && block.position() <= to;
         block = block.next())
        if (continuesLine(block)) {
            text += QStringView(all).mid(start, block.position() - 1 - start);
            start = block.position();
        }
    text += QStringView(all).mid(start, to - start);
    return text;
}

void LongTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const int key = event->key();
    // Return begins a line of its own, also inside a piece, whose mark the
    // document would hand on to the new paragraph.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        cursor.insertBlock(lineFormat());
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    // The break between two pieces is no character of the text: Backspace and
    // Delete pass it by and take the character beyond.
    if (!cursor.hasSelection() && modifiers == Qt::NoModifier) {
        const QTextBlock block = cursor.block();
        if (key == Qt::Key_Backspace && cursor.atBlockStart() && continuesLine(block)) {
            cursor.movePosition(QTextCursor::PreviousCharacter);
            setTextCursor(cursor);
        } else if (key == Qt::Key_Delete && cursor.atBlockEnd() && block.next().isValid()
                   && continuesLine(block.next())) {
            cursor.movePosition(QTextCursor::NextCharacter);
            setTextCursor(cursor);
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData* LongTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void LongTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertPieces(cursor, source->text());
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}
