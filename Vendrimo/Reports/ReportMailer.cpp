#include "Reports/ReportMailer.h"

#include "Reports/MailAttachmentFolder.h"
#include "Reports/MailLauncher.h"

#include <QIODevice>
#include <QTimer>

namespace {

const QString preparationFailure = QStringLiteral("The report could not be prepared for email: ");
const QString noMailApp = QStringLiteral("No mail app could be opened. Use Save PDF and attach the file yourself.");
const QString packPreparationFailure = QStringLiteral("The pack could not be prepared for email: ");
const QString noMailAppForPack
    = QStringLiteral("No mail app could be opened. Use Save all to a folder and attach the files yourself.");

void answerLater(QObject* receiver, const ReportMailer::Answer& answer, const QString& failure)
{
    QTimer::singleShot(0, receiver, [answer, failure] { answer(failure); });
}

} // namespace

namespace ReportMailer {

QString attachmentName(const QString& name)
{
    QString safe = name;
    safe.replace(u'\'', u'-');
    safe.replace(u',', u'-');
    return safe;
}

void compose(const QString& to, const QString& subject, const QString& body, const QByteArray& pdf,
             const QString& filename, QObject* receiver, Answer answer)
{
    auto folder = MailAttachmentFolder::create(QStringLiteral("VendrimoReports"));
    if (auto* why = std::get_if<QString>(&folder)) {
        answerLater(receiver, answer, preparationFailure + *why);
        return;
    }
    const MailAttachmentFolder& made = std::get<MailAttachmentFolder>(folder);
    const QString name = attachmentName(filename) + QStringLiteral(".pdf");
    if (const auto why = made.write(name, pdf)) {
        answerLater(receiver, answer, preparationFailure + *why);
        return;
    }
    MailLauncher::open({to, subject, body, {made.filePath(name)}}, receiver,
                       [answer](bool handedOver) {
                           answer(handedOver ? std::nullopt : std::optional<QString>(noMailApp));
                       });
}

MailAttachment MailAttachment::bytes(const QString& name, const QByteArray& data)
{
    return {name, [data](QIODevice& out) -> std::optional<QString> {
                if (out.write(data) != data.size())
                    return out.errorString();
                return std::nullopt;
            }};
}

void compose(const QString& to, const QString& subject, const QString& body,
             const std::vector<MailAttachment>& attachments, QObject* receiver, Answer answer)
{
    auto folder = MailAttachmentFolder::create(QStringLiteral("VendrimoPacks"));
    if (auto* why = std::get_if<QString>(&folder)) {
        answerLater(receiver, answer, packPreparationFailure + *why);
        return;
    }
    const MailAttachmentFolder& made = std::get<MailAttachmentFolder>(folder);
    QStringList files;
    for (const MailAttachment& attachment : attachments) {
        const QString name = attachmentName(attachment.name);
        if (const auto why = made.write(name, attachment.content)) {
            answerLater(receiver, answer, packPreparationFailure + *why);
            return;
        }
        // A second attachment of the same name replaces the first's file.
        if (!files.contains(made.filePath(name)))
            files << made.filePath(name);
    }
    MailLauncher::open({to, subject, body, files}, receiver, [answer](bool handedOver) {
        answer(handedOver ? std::nullopt : std::optional<QString>(noMailAppForPack));
    });
}

} // namespace ReportMailer
