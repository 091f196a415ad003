#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A short bold caption in its colour on a capsule of that colour at 15 %
// opacity, as wide as its text: who a report or a pack is for.
class CapsuleTag : public QWidget {
    Q_OBJECT
public:
    explicit CapsuleTag(QWidget* parent = nullptr);

    void setTag(const QString& text, const QColor& colour);
    const QString& text() const { return m_text; }
    const QColor& colour() const { return m_colour; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_colour;
};
