#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// A short word on a capsule of its own colour at low opacity, the word in
// the colour itself: states and warnings beside a title ("Active", "Late").
class CapsuleBadge : public QWidget {
    Q_OBJECT
public:
    // Padding around the text, left and right, and above and below.
    CapsuleBadge(const QFont& font, int horizontalPadding, int verticalPadding, QWidget* parent = nullptr);

    void show(const QString& text, const QColor& colour);
    using QWidget::show;
    const QString& text() const { return m_text; }
    const QColor& colour() const { return m_colour; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_colour;
    int m_horizontalPadding;
    int m_verticalPadding;
};
