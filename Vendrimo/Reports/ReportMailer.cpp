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

namespace {

// Writes the attachments, in order, into a new folder under `area` and then
// opens `draft` with them: the one way a report and a pack reach the mail
// program. A failure says why after `failure` as a sentence, and takes the
// folder with it, since nothing in it is handed on.
void handOver(const QString& area, const QString& failure, const QString& noMailApp, MailLauncher::Draft draft,
              const std::vector<MailAttachment>& attachments, QObject* receiver, Answer answer)
{
    const auto fail = [&](const QString& why) {
        answerLater(receiver, answer, failure + why + (why.endsWith(u'.') ? QString() : QStringLiteral(".")));
    };
    auto folder = MailAttachmentFolder::create(area);
    if (auto* why = std::get_if<QString>(&folder)) {
        fail(*why);
        return;
    }
    const MailAttachmentFolder& made = std::get<MailAttachmentFolder>(folder);
    for (const MailAttachment& attachment : attachments) {
        const QString name = attachmentName(attachment.name);
        if (const auto why = made.write(name, attachment.content)) {
            QDir(made.path()).removeRecursively();
            fail(*why);
            return;
        }
        // A second attachment of the same name replaces the first's file.
        if (!draft.attachments.contains(made.filePath(name)))
            draft.attachments << made.filePath(name);
    }
    MailLauncher::open(draft, receiver, answerWith(std::move(answer), noMailApp));
}

} // namespace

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
    handOver(QStringLiteral("VendrimoReports"), preparationFailure, noMailApp, {to, subject, body, {}},
             {MailAttachment::bytes(filename + QStringLiteral(".pdf"), pdf)}, receiver, std::move(answer));
}

MailAttachment MailAttachment::bytes(const QString& name, const QByteArray& data) { return {name, bytesContent(data)}; }

void compose(const QString& to, const QString& subject, const QString& body,
             const std::vector<MailAttachment>& attachments, QObject* receiver, Answer answer)
{
    handOver(QStringLiteral("VendrimoPacks"), packPreparationFailure, noMailAppForPack, {to, subject, body, {}},
             attachments, receiver, std::move(answer));
}

} // namespace ReportMailer
