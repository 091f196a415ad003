#pragma once

#include "Kit/Chance.h"

#include <QString>
#include <QWidget>

#include "CivilDate.h"

class QLabel;

// The chance of meeting a day, on one tinted line: a flag and "Commitment
// 14 Nov 2026: 85% chance of finishing by then", the chance in bold. Green,
// orange or red by the unrounded chance.
class CommitmentLine : public QWidget {
    Q_OBJECT
public:
    CommitmentLine(CivilDate commitment, double confidence, const QString& subject, QWidget* parent = nullptr);

    // "Commitment 14 Nov 2026: " and "85% chance of finishing by then".
    static QString lead(CivilDate commitment);
    static QString chance(double confidence, const QString& subject);

    QString text() const { return m_lead + m_chance; }
    NamedColour colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_lead;
    QString m_chance;
    NamedColour m_colour;
};
