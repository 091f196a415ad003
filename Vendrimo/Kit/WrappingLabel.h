#pragma once

#include <QHash>
#include <QLabel>
#include <QTextLayout>

// A plain-text label whose lines wrap at word boundaries and break a word
// longer than a line anywhere, so that no word of the user's, however long,
// makes it (and the panel, sheet or window it stands in) wider than its room:
// its least width is that of its longest word or of a few words' worth,
// whichever is narrower. It lays out the text's shown part (Text::shownPart),
// never more, and its height follows its width. A label that lets its text be
// selected, or that names a buddy (and so draws a mnemonic), is laid out and
// drawn by QLabel, which keeps words whole: it asks for no more width all the
// same, and a word longer than its line is cut at its edge (still selected and
// copied whole). Its text is set through its own setText; a text set
// through QLabel's (which is not virtual, and which a QLabel* that points at
// the label reaches) is cut to its shown part before the label lays it out,
// draws it or hands it to QLabel for either.
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // Keeps the text's shown part.
    void setText(const QString& text);

    // The lines as drawn at the label's width.
    QStringList shownLines() const;
    // Asks for the width of its text on one line, as a label that does not
    // wrap, and wraps only where its row gives it less: a short caption
    // beside others. By default it asks for a wrapped shape, as QLabel does.
    void setPrefersOneLine(bool prefers);
    // At most `lines` lines, for a label in a box of fixed size: a text that
    // goes on past them ends its last line in an ellipsis, and the whole text
    // is the label's tool tip. Zero, the default: as many lines as it needs.
    void setMaximumLines(int lines);
    // Whether the text goes on past the lines shown.
    bool isCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Cuts a text that QLabel's setText left whole to its shown part.
    void keepShownPart() const;
    bool drawsItself() const;
    // Takes up the label's text, font and alignment when they have changed.
    void syncText() const;
    // The width and height the margins, the frame and QLabel's margin take.
    QSize extra() const;
    // The text laid out in lines of at most `room` pixels (a negative room: on
    // one line); the last layout is kept, as layouts ask the same width again
    // and again.
    const QTextLayout& layoutAt(int room) const;
    // The width of the widest line and the height of all lines at `room`.
    QSize textSizeAt(int room) const;
    int longestWordWidth() const;
    // The lines drawn at `room`: the layout's, or at most the maximum, the
    // last cut with an ellipsis.
    QStringList linesAt(int room) const;
    // The whole text as the tool tip while it is cut, none otherwise.
    void syncToolTip();

    bool m_prefersOneLine = false;
    int m_maximumLines = 0;
    mutable bool m_stale = true;
    mutable QTextLayout m_layout;
    mutable QString m_laidText;
    mutable QFont m_laidFont;
    mutable Qt::Alignment m_laidAlignment;
    // The text's size at each room asked for since the text last changed.
    mutable QHash<int, QSize> m_sizes;
    mutable int m_laidRoom = -2;
    mutable int m_longestWord = -1;
};

// `text` with a break opportunity (a zero-width space) every few characters
// of each word too long for a line, for a text that a style lays out with its
// own word wrap rather than a WrappingLabel (the rows of a list); words of an
// ordinary length are left as they are.
QString withBreakOpportunities(const QString& text);
