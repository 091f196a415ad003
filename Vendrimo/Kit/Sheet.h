#pragma once

#include <QDialog>

class ErrorAlert;

// What every sheet shares: it is window-modal to the window it was opened
// from, is deleted when it closes, gives the keyboard back to where the user
// was (FocusReturn), and shows what was refused in its own alert. A sheet
// that is also shown on its own, outside a window, is made Qt::NonModal and
// left to its opener to make window-modal.
class Sheet : public QDialog {
    Q_OBJECT
public:
    explicit Sheet(QWidget* parent = nullptr, Qt::WindowModality modality = Qt::WindowModal);

    // The alert of the sheet's refusals, for whoever drives it.
    ErrorAlert* errorAlert() const { return m_errorAlert; }

protected:
    ErrorAlert* const m_errorAlert;
};
