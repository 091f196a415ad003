#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class Person;
class QPainter;

// A person's initials, white on a 22-point circle of the person's badge
// colour; the full name shows when the pointer rests on it. The badge copies
// what it shows, so it never reads a person that has since been deleted.
class AssigneeBadge : public QWidget {
    Q_OBJECT
public:
    explicit AssigneeBadge(const Person& person, QWidget* parent = nullptr);

    // Shows another person, or the same one after a rename.
    void setPerson(const Person& person);

    const QString& initials() const { return m_initials; }
    const QColor& colour() const { return m_colour; }

    QSize sizeHint() const override { return {22, 22}; }

    // Draws a badge into `circle`, for lists that paint their rows themselves.
    static void paint(QPainter& painter, const QRectF& circle, const QString& initials, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
    QColor m_colour;
};
