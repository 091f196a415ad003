#include "Reports/MailLauncher.h"

#include "Model/Text.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

bool isLocalCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || c == U'.' || c == U'_' || c == U'%' || c == U'+' || c == U'-';
}

bool isHostCharacter(char32_t c) { return QChar::isLetterOrNumber(c) || c == U'-'; }

// Answers once: from whichever of failure, exit and the hand-over timer comes
// first. The process itself lives on until it exits, since a mail program may
// keep running with its window open long after the answer.
class Watch : public QObject {
public:
    Watch(QObject* receiver, std::function<void(bool)> answer)
        : m_receiver(receiver)
        , m_answer(std::move(answer))
    {
    }

    // Always through the event loop, so a caller is never answered from
    // inside its own call, and never once the receiver is gone.
    void answer(bool handedOver)
    {
        if (m_answered || !m_receiver)
            return;
        m_answered = true;
        QTimer::singleShot(0, m_receiver.data(), [answer = m_answer, handedOver] { answer(handedOver); });
    }

private:
    QPointer<QObject> m_receiver;
    std::function<void(bool)> m_answer;
    bool m_answered = false;
};

} // namespace

std::optional<QString> MailLauncher::acceptedAddress(const QString& text)
{
    const QList<uint> scalars = Text::trimmed(text).toUcs4();
    qsizetype at = -1;
    for (qsizetype i = 0; i < scalars.size(); ++i) {
        if (scalars[i] == U'@') {
            if (at >= 0)
                return std::nullopt;
            at = i;
        }
    }
    if (at <= 0 || at == scalars.size() - 1 || scalars.front() == U'-')
        return std::nullopt;
    for (qsizetype i = 0; i < at; ++i) {
        if (!isLocalCharacter(scalars[i]))
            return std::nullopt;
    }
    // The host: labels of letters, digits and "-", at least two, none empty.
    int labels = 1;
    bool labelEmpty = true;
    for (qsizetype i = at + 1; i < scalars.size(); ++i) {
        if (scalars[i] == U'.') {
            if (labelEmpty)
                return std::nullopt;
            ++labels;
            labelEmpty = true;
        } else if (isHostCharacter(scalars[i])) {
            labelEmpty = false;
        } else {
            return std::nullopt;
        }
    }
    if (labelEmpty || labels < 2)
        return std::nullopt;
    return Text::trimmed(text);
}

QStringList MailLauncher::arguments(const Draft& draft)
{
    QStringList arguments{QStringLiteral("--utf8")};
    // xdg-email refuses an option with an empty value.
    if (!draft.subject.isEmpty())
        arguments << QStringLiteral("--subject") << draft.subject;
    if (!draft.body.isEmpty())
        arguments << QStringLiteral("--body") << draft.body;
    for (const QString& file : draft.attachments)
        arguments << QStringLiteral("--attach") << file;
    if (const auto address = acceptedAddress(draft.to))
        arguments << *address;
    return arguments;
}

void MailLauncher::open(const Draft& draft, QObject* receiver, std::function<void(bool handedOver)> answer)
{
    auto* watch = new Watch(receiver, std::move(answer));
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        watch->answer(false);
        watch->deleteLater();
        return;
    }

    auto* process = new QProcess(watch);
    process->setProgram(program);
    process->setArguments(arguments(draft));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, watch, [watch](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            watch->answer(false);
            watch->deleteLater();
        }
    });
    QObject::connect(process, &QProcess::finished, watch, [watch](int exitCode, QProcess::ExitStatus status) {
        watch->answer(status == QProcess::NormalExit && exitCode == 0);
        watch->deleteLater();
    });
    QTimer::singleShot(handOverMilliseconds, watch, [watch] { watch->answer(true); });
    process->start();
}
