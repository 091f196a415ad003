#pragma once

#include <QLabel>

// A one-line plain-text label that gives way when its row is narrow, cutting
// its text with an ellipsis where `mode` says (the middle suits paths); its
// whole text is then its help text. It holds the text's shown part
// (Text::shownPart), never more.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    // Sets the text and the help text with it (QLabel's own is not virtual:
    // call it through an ElidedLabel).
    void setText(const QString& text);

    QSize minimumSizeHint() const override;
    // The text as drawn at the label's width.
    QString shownText() const;
    // Before cutting its text, the label shrinks its font down to this share
    // of its size (1, the default, never shrinks).
    void setMinimumScale(qreal scale);
    // The font the text is drawn in at the label's width.
    QFont shownFont() const;
    // Whether the whole text would show, shrunk at most to the minimum
    // scale, were the label `width` wide.
    bool showsWholeAt(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fontAt(int room) const;

    Qt::TextElideMode m_mode;
    qreal m_minimumScale = 1;
};
