#pragma once

class QApplication;

// What the keyboard does the same way in every window:
// - In a sheet, Return and Enter press its default button (Save, Import,
//   Done) also while a side button holds the focus ("Move right", "Choose
//   file…"), never that button; Space presses the focused button. A push
//   button of a sheet never becomes its default by taking the focus.
// - Where no default button can act (a window, a sheet without one, or whose
//   default is disabled until it has something to act on), a push or tool
//   button with the focus acts on Return and Enter as it does on Space: it is
//   clicked, or opens its menu. Qt gives Return only to a dialog's own
//   buttons, so the sidebar's "+", the toolbar's entries, the mode segments
//   and the buttons of a view would ignore it. Check boxes and radio buttons
//   leave Return to the dialog's default button.
// - Tab passes a scroll area by to the controls on its page, and never stops
//   on a pane that does not scroll, where nothing would show it; it stops on
//   a page of text longer than its pane, which the keys then scroll, and
//   which shows the accent ring round its edges while it has the focus.
//
// Installed once on the application, before any window is made, beside the
// wheel rule.
void installKeyboardRules(QApplication& app);

class QWidget;

// Disabling the control that has the focus hands the focus on to the next
// control in the chain, where Space would press it, be it a "Delete…". A
// button that disables itself while its work runs keeps the focus near
// instead: the focus waits on the button's parent and comes back to the
// button when it is enabled again, unless the user has moved it meanwhile.
void setEnabledKeepingFocus(QWidget& control, bool enabled);
