#pragma once

#include <QPlainTextEdit>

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
// Read the field through text(), never toPlainText(), which has a line break
// between pieces.
class LongTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int pieceLength = 4'000;

    explicit LongTextEdit(QWidget* parent = nullptr);

    // Shows the text, the cursor at its start; the undo starts afresh.
    void setText(const QString& text);
    // The text as the user sees it, without the breaks between pieces.
    QString text() const;
    // The same of the characters between two positions of the document.
    QString textBetween(int from, int to) const;

    // Whether a paragraph of the document goes on the line before it.
    static bool continuesLine(const QTextBlock& block);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts the text at the cursor: its line breaks as new paragraphs, its
    // long lines as pieces.
    static void insertPieces(QTextCursor& cursor, const QString& text);
};
