#pragma once

#include "Kit/NamedText.h"

#include <QStringList>
#include <QWidget>

// A plain-text label of at most a few lines (two unless told otherwise) for a
// sentence that holds names, such as "Finishes last: " and an epic's name: a
// name too long for the room is cut with an ellipsis as far as it must for
// the words around it to stay whole and readable (fittedSentence); only when
// the words alone overflow is the sentence's end cut too. Its height follows
// its width.
class ElidedNamesLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedNamesLabel(int maxLines = 2, QWidget* parent = nullptr);

    void setText(NamedText text);
    // A text that is one name and nothing else.
    void setName(const QString& name);
    const NamedText& namedText() const { return m_text; }
    // The whole sentence, names uncut.
    QString text() const { return m_text.text(); }
    int maxLines() const { return m_maxLines; }

    // The lines as drawn at the label's width.
    QStringList shownLines() const;
    // The lines of `text` in `font` at `width`, at most `maxLines` of them.
    // Only as much of each part is read as the lines can show.
    static QStringList fittedLines(const NamedText& text, const QFont& font, int width, int maxLines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const QStringList& linesAt(int contentWidth) const;
    void textChanged();

    NamedText m_text;
    int m_maxLines;
    // The lines of the last width asked for: a layout asks for the same width
    // again and again.
    mutable int m_linesWidth = -1;
    mutable QStringList m_lines;
};
