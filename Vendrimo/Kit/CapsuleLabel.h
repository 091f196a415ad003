#pragma once

#include "Kit/Capsule.h"

#include <QFont>
#include <QWidget>

// A capsule as a widget of its own size: the state beside an iteration's
// name, who a report is for, a column's count.
class CapsuleLabel : public QWidget {
    Q_OBJECT
public:
    explicit CapsuleLabel(const QFont& font, QWidget* parent = nullptr);

    // Shows this capsule, its padding included, in place of the last one; of
    // its text, the shown part (Text::shownPart).
    void setCapsule(Capsule capsule);
    const Capsule& capsule() const { return m_capsule; }
    const QString& text() const { return m_capsule.text; }
    const QColor& colour() const { return m_capsule.colour; }
    QColor fillColour() const { return m_capsule.fillColour(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Capsule m_capsule;
};
