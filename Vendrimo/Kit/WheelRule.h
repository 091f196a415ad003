#pragma once

class QApplication;
class QWidget;

// Pickers, date fields, steppers and sliders change their value on a wheel
// turn, and most of them edit stored data. Scrolling a pane past one must not
// change it: such a control takes the wheel only while it has the keyboard
// focus (the user clicked or tabbed into it); otherwise the turn goes on to the
// scroll area around it, which scrolls. A wheel turn never gives one the focus.
//
// Installed once on the application, before any window is made, so that every
// view, sheet and window of the process follows the same rule.
void installWheelRule(QApplication& app);

// Whether a wheel turn changes the value `widget` shows: a picker, a date or
// number field, a slider (a scroll bar's wheel only scrolls).
bool wheelEditsValue(const QWidget* widget);
