#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>

// The rows of a picker's list wholly in view (from top to bottom: a long entry
// runs on past the list's right edge) once it is open, as a user sees
// them (0 when it did not open); the list is closed again.
inline int shownListRows(QComboBox* picker)
{
    picker->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = picker->view();
    int rows = 0;
    if (view->isVisible()) {
        const QRect port = view->viewport()->rect();
        for (int i = 0; i < picker->count(); ++i) {
            const QModelIndex index = picker->model()->index(i, picker->modelColumn(), picker->rootModelIndex());
            const QRect row = view->visualRect(index);
            rows += row.top() >= port.top() && row.bottom() <= port.bottom() ? 1 : 0;
        }
    }
    picker->hidePopup();
    QApplication::processEvents();
    return rows;
}
