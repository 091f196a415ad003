#pragma once

#include <QComboBox>

class QStyleOptionComboBox;

// A pop-up picker of names whose closed face cuts a long entry with an
// ellipsis before its arrow, where the style would draw it on under the arrow;
// the open list still shows every entry whole. It asks for the width of a few
// letters and takes what its row gives it, never the width of its entries, so
// that no name widens the form it stands in.
class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidedComboBox(int letters = 12, QWidget* parent = nullptr);

    // The text the closed picker shows at its width.
    QString shownText() const;

    // Opens the list as wide as every picker's and, a long one, as short
    // (fitPickerList), however its model was made.
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shownText(const QStyleOptionComboBox& option) const;
};
