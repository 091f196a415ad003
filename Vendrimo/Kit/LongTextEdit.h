#pragma once

#include <QPlainTextEdit>

#include <limits>

class QMimeData;
class QTextBlock;

// A plain-text field that stays quick with a text of a million characters,
// also one run without a space or a line break. The document lays out a whole
// paragraph at once, again at each key typed in it, and breaks a run without a
// space in time that grows with the square of its length: a paragraph of a
// million characters takes a minute. So a line longer than `pieceLength` is
// held as pieces, each a paragraph of its own marked as continuing the one
// before it; the user types, pastes, deletes and copies across them as across
// one line, and text() gives the text back without those breaks.
//
// The field may be given a capacity in the characters the user sees: what a
// key, paste, drop or input method brings is cut to the room left before it
// goes in (the capacity less what is held, with the selection it replaces),
// so the text already there is never touched, and inputCut() says so.
//
// Read the field through text(), never toPlainText(), which has a line break
// between pieces.
class LongTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int pieceLength = 4'000;

    explicit LongTextEdit(QWidget* parent = nullptr);

    // Shows the text whole, whatever the capacity, the cursor at its start;
    // the undo starts afresh.
    void setText(const QString& text);
    // The text as the user sees it, without the breaks between pieces.
    QString text() const;
    // The same of the characters between two positions of the document.
    QString textBetween(int from, int to) const;
    // How many characters text() has, without building it.
    qsizetype length() const;

    // The most characters the user can bring into the field; unbounded unless set.
    void setCapacity(qsizetype capacity) { m_capacity = capacity; }
    qsizetype capacity() const { return m_capacity; }

    // Whether a paragraph of the document goes on the line before it.
    static bool continuesLine(const QTextBlock& block);

signals:
    // What came in was cut, or a key left out, to keep within the capacity.
    void inputCut();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The characters between two positions of the document, less the breaks
    // between pieces among them.
    qsizetype lengthBetween(int from, int to) const;
    // What of `incoming` fits in place of the cursor's selection.
    QString fitting(const QString& incoming, const QTextCursor& cursor) const;
    // Takes the selection out as from one line: the paragraph where it began
    // keeps whether it begins a line.
    static void removeSelection(QTextCursor& cursor);
    // Cut or Delete of the selection, as a command of the field's menu.
    void removeSelectionAsCommand(bool keepOnClipboard);
    // Moves the cursor over the word before or after it as on one line,
    // across the breaks between pieces.
    void moveByWord(QTextCursor& cursor, bool forward) const;
    // Inserts the text at the cursor: its line breaks (line feeds only) as new
    // paragraphs, its long lines as pieces.
    static void insertPieces(QTextCursor& cursor, const QString& text);

    qsizetype m_capacity = std::numeric_limits<qsizetype>::max();
};
