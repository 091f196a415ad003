#include "Reports/ReportMailer.h"

#include "Reports/MailAttachmentFolder.h"
#include "Reports/MailLauncher.h"

#include <QTimer>

namespace {

const QString preparationFailure = QStringLiteral("The report could not be prepared for email: ");
const QString noMailApp = QStringLiteral("No mail app could be opened. Use Save PDF and attach the file yourself.");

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

} // namespace ReportMailer
