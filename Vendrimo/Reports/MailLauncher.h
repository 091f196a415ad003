#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Opens a new message in the user's mail program through the desktop's
// xdg-email, started with an argument list (never through a shell). The desktop
// is asked first whether anything opens mailto: links; the program is then
// watched without blocking: a failure status or a missing program means no mail
// program opened; a program still running after a few seconds has opened its
// window and counts as handed over, until it fails after all.
class MailLauncher {
public:
    struct Draft {
        QString to; // used only when acceptedAddress takes it; else the message opens unaddressed
        QString subject;
        QString body;
        QStringList attachments; // absolute paths, attached in this order
    };

    // How long a running mail program is waited for before the message counts
    // as handed over.
    static constexpr int handOverMilliseconds = 3000;
    // How long the desktop may take to name its mail program before the
    // message goes to xdg-email all the same.
    static constexpr int handlerQueryMilliseconds = 2000;

    // What became of a message.
    enum class Outcome {
        handedOver, // the program took it, or was still running when the hand-over window passed
        failed,     // nothing opens mail, xdg-email is missing, or it failed within the window
        failedLate, // after handedOver: the program failed once the window had passed
    };

    // The address trimmed, when it is a plain address: letters, digits and
    // "._%+-" before one "@", a dotted host of letters, digits and "-" after
    // it, no leading "-". Anything else (a "mailto:" link, quotes, commas,
    // several addresses, an option) gives none, so it can never add fields
    // or files to the message.
    static std::optional<QString> acceptedAddress(const QString& text);

    // What xdg-email is started with for the draft.
    static QStringList arguments(const Draft& draft);

    // Whether the desktop names a program for mailto: links, looked for as
    // xdg-email looks: its hook script on PATH, $MAILER, then the default
    // handler of x-scheme-handler/mailto that xdg-mime reports. False only
    // when xdg-mime says plainly that there is none; when it cannot tell,
    // true, and xdg-email decides. Answers on the main thread after this
    // returns, and not at all once `receiver` is gone.
    static void askForMailHandler(QObject* receiver, std::function<void(bool any)> answer);

    // Asks for a mail handler, then starts the mail program and answers, on
    // the main thread after this returns, once the hand-over has ended:
    // handedOver or failed. After handedOver, a program that then fails
    // answers once more, failedLate. Nothing is answered once `receiver` is
    // gone.
    static void open(const Draft& draft, QObject* receiver, std::function<void(Outcome)> answer);
};
