#include "Kit/LongTextEdit.h"

#include "Kit/FocusRing.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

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

// The text with every line end as the one line feed the document makes of it:
// a CR LF or a CR counts, and is cut, as one character.
QString asLines(const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    lines.replace(QChar::ParagraphSeparator, u'\n');
    return lines;
}

// Whether a key types its text, by the rule the text field itself follows:
// not with Ctrl (whose keys are commands), but with AltGr, and a format
// character however it is typed.
bool typesText(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return first.isPrint() || first.category() == QChar::Other_PrivateUse || first.isHighSurrogate() || first == u'\t';
}

// Whether a move by word goes on over the break between two pieces, whose
// characters on either side are `before` and `after`: as on one line, it
// stops only where a word begins.
bool wordGoesOn(QChar before, QChar after)
{
    if (after.isSpace())
        return true;
    return !before.isSpace() && before.isLetterOrNumber() == after.isLetterOrNumber();
}

} // namespace

LongTextEdit::LongTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

bool LongTextEdit::continuesLine(const QTextBlock& block)
{
    return block.blockFormat().boolProperty(continuationProperty);
}

void LongTextEdit::insertPieces(QTextCursor& cursor, const QString& text)
{
    // Every break starts a line, never a piece, wherever it lands: the document
    // would mark it as the paragraph it splits.
    const QStringView all(text);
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
    insertPieces(cursor, asLines(text));
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
}

QString LongTextEdit::text() const { return textBetween(0, document()->characterCount() - 1); }

qsizetype LongTextEdit::length() const { return lengthBetween(0, document()->characterCount() - 1); }

qsizetype LongTextEdit::lengthBetween(int from, int to) const
{
    if (to <= from)
        return 0;
    qsizetype length = to - from;
    for (QTextBlock block = document()->findBlock(from).next(); block.isValid() && block.position() <= to;
         block = block.next())
        if (continuesLine(block))
            --length;
    return length;
}

QString LongTextEdit::fitting(const QString& incoming, const QTextCursor& cursor) const
{
    const qsizetype documentLength = document()->characterCount() - 1;
    const qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();
    // The breaks between pieces only add to the document's count: what fits by
    // that count needs no walk over the paragraphs at each key.
    if (documentLength - selected <= m_capacity - incoming.size())
        return incoming;
    const qsizetype kept = length() - lengthBetween(cursor.selectionStart(), cursor.selectionEnd());
    qsizetype room = std::max<qsizetype>(m_capacity - kept, 0);
    if (incoming.size() <= room)
        return incoming;
    if (room > 0 && incoming.at(room - 1).isHighSurrogate() && incoming.at(room).isLowSurrogate())
        --room;
    return incoming.left(room);
}

void LongTextEdit::removeSelection(QTextCursor& cursor)
{
    if (!cursor.hasSelection())
        return;
    // The document keeps the mark of the paragraph where the selection ended
    // when it began at a paragraph's start: a line would become a piece of
    // the line before it.
    const bool continues = continuesLine(cursor.document()->findBlock(cursor.selectionStart()));
    cursor.removeSelectedText();
    if (continuesLine(cursor.block()) != continues)
        cursor.setBlockFormat(continues ? pieceFormat() : lineFormat());
}

void LongTextEdit::moveByWord(QTextCursor& cursor, bool forward) const
{
    const QTextCursor::MoveOperation word = forward ? QTextCursor::NextWord : QTextCursor::PreviousWord;
    const QTextCursor::MoveOperation character = forward ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter;
    const auto atBreak = [&cursor, forward] {
        const QTextBlock block = cursor.block();
        return forward ? cursor.atBlockEnd() && block.next().isValid() && continuesLine(block.next())
                       : cursor.atBlockStart() && continuesLine(block);
    };
    for (;;) {
        if (atBreak())
            cursor.movePosition(character, QTextCursor::KeepAnchor);
        cursor.movePosition(word, QTextCursor::KeepAnchor);
        if (!atBreak())
            return;
        // The document's position of the break lies between the characters
        // either side of it.
        const int at = forward ? cursor.position() : cursor.position() - 1;
        if (!wordGoesOn(document()->characterAt(at - 1), document()->characterAt(at + 1)))
            return;
    }
}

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

// The menu's Cut and Delete would take the selection out by the document's
// own rule, which makes a line that the selection began with a piece of the
// line it ended in: they go through the field's removal, as the keys do.
void LongTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        const bool cuts = action->objectName() == QLatin1String("edit-cut");
        if (!cuts && action->objectName() != QLatin1String("edit-delete"))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, cuts] { removeSelectionAsCommand(cuts); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void LongTextEdit::removeSelectionAsCommand(bool keepOnClipboard)
{
    QTextCursor cursor = textCursor();
    if (isReadOnly() || !cursor.hasSelection())
        return;
    if (keepOnClipboard)
        copy();
    cursor.beginEditBlock();
    removeSelection(cursor);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

// The accent ring shows where the keyboard is, as a line edit's border does;
// it stays while a menu of the field has the keyboard for a moment.
void LongTextEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    showFocusRingOver(*this, true);
}

void LongTextEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        showFocusRingOver(*this, false);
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
    const auto done = [this, event, &cursor] {
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
    };
    // Return begins a line of its own, also inside a piece, whose mark the
    // document would hand on to the new paragraph.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        if (fitting(QStringLiteral("\n"), cursor).isEmpty()) {
            event->accept();
            emit inputCut();
            return;
        }
        cursor.beginEditBlock();
        removeSelection(cursor);
        cursor.insertBlock(lineFormat());
        cursor.endEditBlock();
        done();
        return;
    }
    // A selection goes as from one line (the document would make a line that
    // it began with a piece of the line it ended in), and the break between
    // two pieces is no character of the text: Backspace and Delete pass it by
    // and take the character beyond, and with Ctrl the word.
    const bool wordBefore = event->matches(QKeySequence::DeleteStartOfWord);
    const bool wordAfter = event->matches(QKeySequence::DeleteEndOfWord);
    const bool deletes = (key == Qt::Key_Backspace || key == Qt::Key_Delete) && modifiers == Qt::NoModifier;
    const bool cuts = event->matches(QKeySequence::Cut);
    if (wordBefore || wordAfter || (cursor.hasSelection() && (deletes || cuts))) {
        if (cuts)
            copy();
        else if (!cursor.hasSelection())
            moveByWord(cursor, wordAfter);
        cursor.beginEditBlock();
        removeSelection(cursor);
        cursor.endEditBlock();
        done();
        return;
    }
    if (deletes) {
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
    if (typesText(*event)) {
        const QString typed = event->text();
        const QString fits = fitting(typed, cursor);
        if (fits.size() < typed.size() || cursor.hasSelection()) {
            cursor.beginEditBlock();
            removeSelection(cursor);
            cursor.insertText(fits);
            cursor.endEditBlock();
            done();
            if (fits.size() < typed.size())
                emit inputCut();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

// A drag of the selection runs inside the move that starts it. Moving the
// text, within the field or out of it, takes the selection out by the
// document's own rule, which makes a line that the selection began with a
// piece of the line it ended in: once the drag is over, the paragraph where
// the selection began gets back whether it begins a line, in the same undo.
void LongTextEdit::mouseMoveEvent(QMouseEvent* event)
{
    QTextCursor selection = textCursor();
    if (isReadOnly() || !selection.hasSelection() || !(event->buttons() & Qt::LeftButton)) {
        QPlainTextEdit::mouseMoveEvent(event);
        return;
    }
    const bool continues = continuesLine(document()->findBlock(selection.selectionStart()));
    // It stays where the selection began, also when the text is dropped back there.
    selection.setKeepPositionOnInsert(true);
    const QPointer<LongTextEdit> alive(this);
    QPlainTextEdit::mouseMoveEvent(event);
    if (!alive || selection.hasSelection() || continuesLine(selection.block()) == continues)
        return;
    selection.joinPreviousEditBlock();
    selection.setBlockFormat(continues ? pieceFormat() : lineFormat());
    selection.endEditBlock();
}

void LongTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString committed = event->commitString();
    if (isReadOnly() || committed.isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The input method replaces the selection, or else the characters it
    // names around the cursor.
    QTextCursor replaced = textCursor();
    if (!replaced.hasSelection() && event->replacementLength() > 0) {
        const int last = document()->characterCount() - 1;
        const int from = std::clamp(replaced.position() + event->replacementStart(), 0, last);
        replaced.setPosition(from);
        replaced.setPosition(std::clamp(from + event->replacementLength(), 0, last), QTextCursor::KeepAnchor);
    }
    const QString fits = fitting(committed, replaced);
    if (fits.size() == committed.size()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(fits, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
    event->accept();
    emit inputCut();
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
    const QString incoming = asLines(source->text());
    QTextCursor cursor = textCursor();
    const QString fits = fitting(incoming, cursor);
    cursor.beginEditBlock();
    removeSelection(cursor);
    insertPieces(cursor, fits);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
    if (fits.size() < incoming.size())
        emit inputCut();
}
