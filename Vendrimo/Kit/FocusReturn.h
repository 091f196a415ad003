#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QDialog;
class QWidget;

// Gives the keyboard back to where the user was once a dialog over a window
// closes, however it closes. Qt hands the window the control that last had
// the keyboard there; when that control is gone (a deleted column's gear, a
// card rebuilt by the change the dialog made) or hidden, Qt falls back on the
// window's first control, the sidebar's "+", which the next Return or Space
// would press. Instead the keyboard goes to the first control of the nearest
// part of the view that opened the dialog still shown: the Epics view for a
// deleted epic. A view that knows a better place moves the keyboard there while
// the dialog is open (the column beside a deleted one), and that stands.
// Wherever the keyboard lands, every scroll area around it scrolls it into
// sight. Made by returnFocusOnClose.
class FocusReturn : public QObject {
    Q_OBJECT
public:
    explicit FocusReturn(QDialog& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // As the dialog shows: the window it is over and the way from the control
    // with the keyboard there (else the dialog's parent) up to that window.
    void rememberOpener();
    // The window under the dialog has the keyboard again: what it had there
    // is taken now, before Qt falls back on the window's first control, and
    // judged once the change that closed the dialog has run its course.
    void windowReturned();

    // Held as a widget: the dialog's own destructors still send it events,
    // when it is a QDialog no more.
    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_window;
    // The opener first, then each of its parents below the window; with no
    // opener, the dialog's parent and its parents.
    std::vector<QPointer<QWidget>> m_way;
    bool m_fromOpener = false;
    bool m_awaitingWindow = false;
};

// Makes `dialog` give the keyboard back as FocusReturn says, for every time it
// shows and closes.
void returnFocusOnClose(QDialog& dialog);

// The control Tab reaches first within `part` (or `part` itself), in the
// window's own order; none when nothing there is shown and enabled.
QWidget* firstTabStop(QWidget& part);

// Scrolls each scroll area around `widget`, the innermost first, as far as
// shows all of it, once the layouts waiting to be redone are.
void scrollIntoView(QWidget& widget);
