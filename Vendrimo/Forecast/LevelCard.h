#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

// One confidence level of a forecast result: a caption in the level's colour
// ("85% likely by"), the value under it and a detail line, on a rounded tint
// of the same colour. Cards of one row share its width.
class LevelCard : public QFrame {
    Q_OBJECT
public:
    LevelCard(const QString& level, const QString& value, const QString& detail, const QColor& colour,
              QWidget* parent = nullptr);

    QString levelText() const;
    QString valueText() const;
    QString detailText() const;
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    QLabel* m_level;
    QLabel* m_value;
    QLabel* m_detail;
};
