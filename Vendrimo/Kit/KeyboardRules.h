#pragma once

class QApplication;

// What the keyboard does the same way in every window:
// - A push or tool button with the focus acts on Return and Enter as it does on
//   Space: it is clicked, or opens its menu. Qt gives Return only to a
//   dialog's own buttons, so the sidebar's "+", the toolbar's entries, the
//   mode segments and the buttons of a view would ignore it. Check boxes and
//   radio buttons leave Return to the dialog's default button.
// - A scroll area takes the focus by a click only: Tab goes on to the
//   controls on its page, and never stops on the pane itself, where nothing
//   would show it.
//
// Installed once on the application, before any window is made, beside the
// wheel rule.
void installKeyboardRules(QApplication& app);
