#pragma once

class QApplication;

// What the keyboard does the same way in every window:
// - A push or tool button with the focus acts on Return and Enter as it does
//   on Space: it is clicked, or opens its menu. In a sheet that is the
//   button Tab reached (Post, Add, Cancel, Close), not the sheet's default;
//   elsewhere Qt would give Return to no button at all, so the sidebar's "+",
//   the toolbar's entries, the mode segments and the buttons of a view would
//   ignore it. Check boxes, radio buttons and text fields without a Return
//   of their own leave it to the sheet's default button (Save, Import, Done).
// - A push button of a sheet never becomes its default by taking the focus:
//   the accent stays on the default while the focus ring moves. A side
//   button that acts at once and leaves its sheet open (Move right, Choose
//   file…, Add) takes the focus by Tab only, so a click on it leaves the
//   keyboard where it was and the next Return still does what the sheet is
//   for. The panes of controls around such buttons take the focus by Tab
//   only too (ColumnScrollArea): Qt would give a click's focus to them.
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

// Enables or disables the button that acts on what was typed in `field` (Add,
// Post). Pressed from the keyboard, the button empties the field and so
// disables itself: the focus goes back to the field rather than on to the next
// control, so that the next thing typed lands there, never in a picker that
// would store it.
void setEnabledReturningFocus(QWidget& button, QWidget& field, bool enabled);

// After the button beside a field (Add, Post) stored what was typed, by a
// click or a key, the keyboard is back in the field for the next one.
void returnKeyboardTo(QWidget& field);
