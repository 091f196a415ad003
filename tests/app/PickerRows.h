#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>

// The rows of a picker's list wholly in view once it is open, as a user sees
// them (0 when it did not open); the list is closed again.
inline int shownListRows(QComboBox* picker)
{
    picker->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = picker->view();
    int rows = 0;
    if (view->isVisible()) {
        const QRect port = view->viewport()->rect();
        for (int row = 0; row < picker->count(); ++row) {
            const QModelIndex index = picker->model()->index(row, picker->modelColumn(), picker->rootModelIndex());
            rows += port.contains(view->visualRect(index)) ? 1 : 0;
        }
    }
    picker->hidePopup();
    QApplication::processEvents();
    return rows;
}
