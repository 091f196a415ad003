#pragma once

#include "Reports/ReportMaker.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

// A report builder for the windows' tests: it records every build and answers
// as the test says, on a later turn of the event loop as the real one does,
// or leaves the build pending until the test finishes it.
class FakeReportMaker {
public:
    FakeReportMaker() = default;
    FakeReportMaker(const FakeReportMaker&) = delete;
    FakeReportMaker& operator=(const FakeReportMaker&) = delete;
    // A pending answer holds what waits for it (the weekly pack's run holds
    // this maker in turn), so the fake lets go of every answer when it ends.
    ~FakeReportMaker()
    {
        m_state->calls.clear();
        m_state->answer = nullptr;
    }

    struct Call {
        ReportKind kind;
        ReportOptions options;
        Instant now;
        QPointer<QObject> receiver;
        ReportBuilder::PDFHandler done;
    };
    // The answer of a build; none keeps it pending.
    using Answer = std::function<std::optional<std::optional<QByteArray>>(ReportKind)>;

    ReportMaker maker() const
    {
        return
            [state = m_state](ReportKind kind, const ReportOptions& options, Project&, ModelContext&,
                              const ReportBranding&, Instant now, QObject* receiver, ReportBuilder::PDFHandler done) {
                state->calls.push_back({kind, options, now, receiver, done});
                if (!state->answer)
                    return;
                if (const auto answer = state->answer(kind))
                    QTimer::singleShot(0, receiver, [done, pdf = *answer] { done({pdf, std::nullopt}); });
            };
    }

    // The answer of a build that gives no PDF, as opposed to none (pending).
    static std::optional<std::optional<QByteArray>> noPDF() { return std::optional<QByteArray>(); }

    void answerWith(Answer answer) { m_state->answer = std::move(answer); }
    const std::vector<Call>& calls() const { return m_state->calls; }
    // Answers a pending build, as the builder would: not at all once its receiver is gone.
    void finish(size_t index, const QByteArray& pdf) { answer(index, pdf); }
    void fail(size_t index) { answer(index, std::nullopt); }

private:
    void answer(size_t index, const std::optional<QByteArray>& pdf)
    {
        Call& call = m_state->calls.at(index);
        if (call.receiver)
            call.done({pdf, std::nullopt});
    }

    struct State {
        std::vector<Call> calls;
        Answer answer;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A PDF of one page per text, each page showing its text.
inline QByteArray pagesPDF(const QStringList& pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(595, 842), QPageSize::Point));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(QPointF(72, 100), pages.at(i));
    }
    painter.end();
    return bytes;
}
