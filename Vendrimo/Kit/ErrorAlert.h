#pragma once

#include "Model/ResourceError.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Runs `action` and returns the sentence of its refusal (a UserFacingError,
// or `whenOutOfMemory`'s for a failure to allocate), or nothing when it went
// through: the one place a view catches a refusal. An action that reads a
// file the user chose passes ResourceError::outOfMemoryReadingFile().
std::optional<QString> refusalOf(const std::function<void()>& action,
                                 const ResourceError& whenOutOfMemory = ResourceError::outOfMemory());

// A view's pending error sentence and the alert that shows it. Setting a
// sentence shows "Something went wrong" with the sentence as plain text and
// one OK button (the names it quotes cut as fittedSentence cuts them, so that
// the closing quote and the rest of the sentence still show); pressing OK (or
// Escape) hides the alert and clears the sentence. Each view that can fail owns
// one, as a child of its widget.
class ErrorAlert : public QObject {
    Q_OBJECT
public:
    explicit ErrorAlert(QWidget* host);

    static const QString title;

    // Shows the sentence, or replaces the one an open alert shows.
    void show(const QString& sentence);
    // Runs `action` and shows its refusal (see refusalOf), if any; true when it went through.
    bool attempt(const std::function<void()>& action,
                 const ResourceError& whenOutOfMemory = ResourceError::outOfMemory());
    const std::optional<QString>& pending() const { return m_pending; }

    // The box of the pending sentence, for whoever drives the view: open, or
    // built and waiting until its host is shown; null before the first
    // sentence and once the user has dismissed it.
    QMessageBox* alert() const { return m_alert; }

signals:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens the alert over the host's window, or, while that is not shown (a
    // sentence of a view still being built), once the host is shown, in
    // whichever sheet or window it has been placed meanwhile; it comes up
    // last, so that it has the keyboard.
    void openOverHost();

    QWidget* m_host;
    std::optional<QString> m_pending;
    QPointer<QMessageBox> m_alert;
};
