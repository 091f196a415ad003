#include "Reports/MailLauncher.h"

#include "Model/Text.h"

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

bool isLocalCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || c == U'.' || c == U'_' || c == U'%' || c == U'+' || c == U'-';
}

bool isHostCharacter(char32_t c) { return QChar::isLetterOrNumber(c) || c == U'-'; }

// Answers the receiver from whichever of failure, exit and the hand-over
// timer comes first, and once more should a program that counted as handed
// over fail later. The process itself lives on until it exits, since a mail
// program may keep running with its window open long after the answer.
class Watch : public QObject {
public:
    using Outcome = MailLauncher::Outcome;

    Watch(QObject* receiver, std::function<void(Outcome)> answer) : m_receiver(receiver), m_answer(std::move(answer)) {}

    void handOverWindowPassed() { answer(Outcome::handedOver); }

    // The last word: the program has ended (or never started).
    void ended(bool succeeded)
    {
        if (!m_answered)
            answer(succeeded ? Outcome::handedOver : Outcome::failed);
        else if (m_handedOver && !succeeded)
            answer(Outcome::failedLate);
        deleteLater();
    }

private:
    // Always through the event loop, so a caller is never answered from
    // inside its own call, and never once the receiver is gone.
    void answer(Outcome outcome)
    {
        if (outcome != Outcome::failedLate && m_answered)
            return;
        m_answered = true;
        m_handedOver = outcome == Outcome::handedOver;
        if (!m_receiver)
            return;
        QTimer::singleShot(0, m_receiver.data(), [answer = m_answer, outcome] { answer(outcome); });
    }

    QPointer<QObject> m_receiver;
    std::function<void(Outcome)> m_answer;
    bool m_answered = false;
    bool m_handedOver = false;
};

void answerLater(QObject* receiver, std::function<void(bool)> answer, bool any)
{
    QTimer::singleShot(0, receiver, [answer = std::move(answer), any] { answer(any); });
}

void startMailProgram(const QString& program, const MailLauncher::Draft& draft, Watch* watch)
{
    auto* process = new QProcess(watch);
    process->setProgram(program);
    process->setArguments(MailLauncher::arguments(draft));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, watch, [watch](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            watch->ended(false);
    });
    QObject::connect(process, &QProcess::finished, watch, [watch](int exitCode, QProcess::ExitStatus status) {
        watch->ended(status == QProcess::NormalExit && exitCode == 0);
    });
    QTimer::singleShot(MailLauncher::handOverMilliseconds, watch, [watch] { watch->handOverWindowPassed(); });
    process->start();
}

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

void MailLauncher::askForMailHandler(QObject* receiver, std::function<void(bool any)> answer)
{
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-email-hook.sh")).isEmpty()
        || !qEnvironmentVariableIsEmpty("MAILER")) {
        answerLater(receiver, std::move(answer), true);
        return;
    }
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty()) {
        answerLater(receiver, std::move(answer), true);
        return;
    }
    // Owned by the receiver: closing the window that asked ends the question.
    auto* process = new QProcess(receiver);
    auto done = std::make_shared<bool>(false);
    auto finish = [process, answer = std::move(answer), done](bool any) {
        if (*done)
            return;
        *done = true;
        answer(any);
        process->deleteLater();
    };
    process->setProgram(query);
    process->setArguments(
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(true);
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, finish](int exitCode, QProcess::ExitStatus status) {
                         const bool none = status == QProcess::NormalExit && exitCode == 0
                                           && process->readAllStandardOutput().trimmed().isEmpty();
                         finish(!none);
                     });
    // A desktop slow to answer does not hold the message back.
    QTimer::singleShot(handlerQueryMilliseconds, process, [process, finish] {
        process->kill();
        finish(true);
    });
    process->start();
}

void MailLauncher::open(const Draft& draft, QObject* receiver, std::function<void(Outcome)> answer)
{
    auto* watch = new Watch(receiver, std::move(answer));
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        watch->ended(false);
        return;
    }
    // Without a mail program xdg-email tries for seconds before it gives up,
    // long after the hand-over window: asking first says so at once. The
    // watch, not the window that asked, hears the answer, so the message
    // still opens when that window has closed meanwhile.
    askForMailHandler(watch, [watch, program, draft](bool any) {
        if (any)
            startMailProgram(program, draft, watch);
        else
            watch->ended(false);
    });
}
