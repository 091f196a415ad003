#pragma once

#include <QComboBox>

class QStyleOptionComboBox;

// A pop-up picker whose closed face cuts a long entry with an ellipsis before
// its arrow, where the style would draw it on under the arrow; the open list
// still shows every entry whole.
class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    // The text the closed picker shows at its width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shownText(const QStyleOptionComboBox& option) const;
};
