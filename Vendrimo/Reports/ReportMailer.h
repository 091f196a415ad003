#pragma once

#include "Reports/MailAttachmentFolder.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Hands a report to the user's mail program as a new message, addressed and
// filled in, with the PDF attached; the user checks and sends it there. The
// system never sends mail itself.
namespace ReportMailer {

// When an answer comes: at the end of the hand-over (once for every message),
// or later, when a mail program that counted as handed over fails after all
// (the sentence only; the hand-over's own answer came before).
enum class Stage { handOver, later };

// Called on the main thread: none when the message was handed over,
// otherwise the sentence to show.
using Answer = std::function<void(std::optional<QString> failure, Stage stage)>;

// Writes `pdf` as `filename` + ".pdf" into a new private folder under
// "VendrimoReports" in the temporary folder ("'" and "," in the name become
// "-" there) and opens the message. An empty or unusable address opens the
// message unaddressed. Returns at once; the answer comes through the event
// loop, and not at all once `receiver` is gone.
//
// "The report could not be prepared for email: " and why, a sentence, when the
// file cannot be written (the message's folder goes with it); "No mail app could be opened. Use Save PDF and attach
// the file yourself." when nothing opens mailto: links or no mail program takes
// the message, at once or later (the file stays). `saveCommand` names the
// button of the asking window that saves the file instead.
void compose(const QString& to, const QString& subject, const QString& body, const QByteArray& pdf,
             const QString& filename, QObject* receiver, Answer answer,
             const QString& saveCommand = QStringLiteral("Save PDF"));

// One file of a message: the name it is attached under (made safe for the
// file system by the caller) and what writes its content.
struct MailAttachment {
    QString name;
    FileContent content;

    static MailAttachment bytes(const QString& name, const QByteArray& data);
};

// Writes the attachments, in order, into a new private folder under
// "VendrimoPacks" in the temporary folder, then opens the message with them
// (none: the body alone). Answers as the one-PDF variant does:
// "The pack could not be prepared for email: " and why, a sentence, when a
// file cannot be written (the folder and the files written before are removed,
// no mail program is asked);
// "No mail app could be opened. Use Save all to a folder and attach the files
// yourself." when no mail program takes the message (the files stay).
void compose(const QString& to, const QString& subject, const QString& body,
             const std::vector<MailAttachment>& attachments, QObject* receiver, Answer answer);

// The name a file is attached under: "'" and "," would cut the list of
// attachments some mail programs are handed, so they become "-".
QString attachmentName(const QString& name);

} // namespace ReportMailer
