#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// The question asked before something is deleted for good: the title in bold
// with the message beneath it, the destructive button (object name
// "deleteButton", its text shown as written) in the problem colour, and Cancel,
// which is the default, so that a slip of the Return key keeps everything.
// `onConfirm` runs only when the destructive button was pressed. The box is
// window-modal to `host`, deletes itself when it closes and is returned open.
QMessageBox* openDestructiveConfirmation(QWidget* host, const QString& title, const QString& message,
                                         const QString& actionText, std::function<void()> onConfirm);
