#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Opens a new message in the user's mail program through the desktop's
// xdg-email, started with an argument list (never through a shell). The
// program is watched without blocking: a failure status or a missing program
// means no mail program opened; a program still running after a few seconds
// has opened its window and counts as handed over.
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

    // The address trimmed, when it is a plain address: letters, digits and
    // "._%+-" before one "@", a dotted host of letters, digits and "-" after
    // it, no leading "-". Anything else (a "mailto:" link, quotes, commas,
    // several addresses, an option) gives none, so it can never add fields
    // or files to the message.
    static std::optional<QString> acceptedAddress(const QString& text);

    // What xdg-email is started with for the draft.
    static QStringList arguments(const Draft& draft);

    // Starts the mail program and answers once, true when the message was
    // handed over, on the main thread after this returns; nothing when
    // `receiver` is gone by then.
    static void open(const Draft& draft, QObject* receiver, std::function<void(bool handedOver)> answer);
};
