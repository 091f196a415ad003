#include "Reports/ReportMailer.h"

#include "Reports/MailAttachmentFolder.h"
#include "Reports/MailLauncher.h"

#include <QDir>
#include <QIODevice>
#include <QTimer>

namespace {

const QString preparationFailure = QStringLiteral("The report could not be prepared for email: ");
const QString packPreparationFailure = QStringLiteral("The pack could not be prepared for email: ");
const QString noMailAppForPack =
    QStringLiteral("No mail app could be opened. Use Save all to a folder and attach the files yourself.");

void answerLater(QObject* receiver, const ReportMailer::Answer& answer, const QString& failure)
{
    QTimer::singleShot(0, receiver, [answer, failure] { answer(failure, ReportMailer::Stage::handOver); });
}

// Passes the launcher's outcome on as the sentence `noMailApp` when it failed.
std::function<void(MailLauncher::Outcome)> answerWith(ReportMailer::Answer answer, const QString& noMailApp)
{
    return [answer = std::move(answer), noMailApp](MailLauncher::Outcome outcome) {
        switch (outcome) {
        case MailLauncher::Outcome::handedOver:
            answer(std::nullopt, ReportMailer::Stage::handOver);
            return;
        case MailLauncher::Outcome::failed:
            answer(noMailApp, ReportMailer::Stage::handOver);
            return;
        case MailLauncher::Outcome::failedLate:
            answer(noMailApp, ReportMailer::Stage::later);
            return;
        }
    };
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
             const QString& filename, QObject* receiver, Answer answer, const QString& saveCommand)
{
    const QString noMailApp = QStringLiteral("No mail app could be opened. Use ") + saveCommand
                              + QStringLiteral(" and attach the file yourself.");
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
    MailLauncher::open({to, subject, body, {made.filePath(name)}}, receiver, answerWith(answer, noMailApp));
}

MailAttachment MailAttachment::bytes(const QString& name, const QByteArray& data) { return {name, bytesContent(data)}; }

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
            // Nothing is handed on, so what was written before is of no use.
            QDir(made.path()).removeRecursively();
            answerLater(receiver, answer, packPreparationFailure + *why);
            return;
        }
        // A second attachment of the same name replaces the first's file.
        if (!files.contains(made.filePath(name)))
            files << made.filePath(name);
    }
    MailLauncher::open({to, subject, body, files}, receiver, answerWith(answer, noMailAppForPack));
}

} // namespace ReportMailer
