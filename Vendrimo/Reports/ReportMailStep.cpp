/*
 * Chains the build, the composing and the hand-over as callbacks around a window that may vanish
 * between any two of them. The guarded pointer to the window is therefore tested anew at each
 * stage, and what the later stages need is captured by value, except the context, which must
 * outlive the build.
 */
#include "Reports/ReportMailStep.h"

#include "Kit/ErrorAlert.h"
#include "Kit/Sheet.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Reports/ReportMailer.h"

#include <QPointer>

namespace ReportMailStep {

void start(Sheet& window, ModelContext& context, const QUuid& projectID, const Build& build, Compose compose,
           const QString& buildFailure, SetBusy setBusy)
{
    setBusy(true);
    // The answers come through an object of their own, gone once the mail is
    // handed over, so that a window closed meanwhile still has its message opened.
    auto* courier = new QObject;
    QPointer<Sheet> self(&window);
    build(courier, [self, courier, &context, projectID, compose = std::move(compose), buildFailure,
                    setBusy](ReportBuilder::BuildResult built) {
        const Project* project = context.object<Project>(projectID);
        if (!built.pdf || !project) {
            if (self) {
                setBusy(false);
                self->errorAlert()->show(built.failure.value_or(buildFailure));
            }
            courier->deleteLater();
            return;
        }
        const Message message = compose(*project);
        // An open window is the receiver, so that it can also hear a late failure; the courier,
        // deleted below, serves only when no window is left.
        QObject* receiver = self ? static_cast<QObject*>(self.data()) : courier;
        ReportMailer::compose(
            message.mail.to, message.mail.subject, message.mail.body, *built.pdf, message.fileName, receiver,
            [self, setBusy](std::optional<QString> failure, ReportMailer::Stage stage) {
                if (!self)
                    return;
                // A later failure arrives after the hand-over's answer has cleared the busy state,
                // which may by then belong to a new step.
                if (stage == ReportMailer::Stage::handOver)
                    setBusy(false);
                if (failure)
                    self->errorAlert()->show(*failure);
            },
            message.saveCommand);
        courier->deleteLater();
    });
}

} // namespace ReportMailStep
