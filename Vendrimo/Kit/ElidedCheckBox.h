#pragma once

#include <QCheckBox>

// A check box whose label gives way when its row is narrow, cut with "…", so
// that a long name never widens the column it stands in past what it shows.
class ElidedCheckBox final : public QCheckBox {
    Q_OBJECT
public:
    explicit ElidedCheckBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
