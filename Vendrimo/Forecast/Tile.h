#pragma once

#include <QFrame>
#include <QString>

class ElidedLabel;
class QLabel;
class WrappingLabel;

// One summary figure of the Flow tab: a title, the figure and one line of
// detail on a faint rounded background. Tiles of a row share its width.
class Tile : public QFrame {
    Q_OBJECT
public:
    explicit Tile(const QString& title, QWidget* parent = nullptr);

    void setValue(const QString& value, const QString& detail);
    QString titleText() const;
    QString valueText() const;
    QString detailText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WrappingLabel* m_title;
    QLabel* m_value;
    ElidedLabel* m_detail;
};
