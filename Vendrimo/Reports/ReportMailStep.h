#pragma once

#include "Reports/ReportBuilder.h"

#include <QString>
#include <QUuid>

#include <functional>

class ModelContext;
class Project;
class QObject;
class Sheet;

// The step every window that mails a report or a pack takes: build the PDF,
// look the project up again once it is there, and hand the message to the
// mail program. The message still opens when the window has closed
// meanwhile. While it is open the window stays busy until the mail program
// has taken the message, and hears of every failure: the build's own
// sentence, `buildFailure` when the build gave no PDF or the project is gone,
// and the mail program's, also one found later.
namespace ReportMailStep {

// A message as the mail program gets it; an empty address leaves it unaddressed.
struct Mail {
    QString to;
    QString subject;
    QString body;
};

// The message and the name its PDF is attached under (without ".pdf"), made
// from the project as it is once the PDF is built, and the window's button
// that saves the PDF instead, which a mail program's failure names.
struct Message {
    Mail mail;
    QString fileName;
    QString saveCommand = QStringLiteral("Save PDF");
};

// Starts the build; its answer must come through `receiver`.
using Build = std::function<void(QObject* receiver, ReportBuilder::PDFHandler done)>;
using Compose = std::function<Message(const Project& project)>;
// Called only while the window is open: true when the step starts, false when it is over.
using SetBusy = std::function<void(bool busy)>;

void start(Sheet& window, ModelContext& context, const QUuid& projectID, const Build& build, Compose compose,
           const QString& buildFailure, SetBusy setBusy);

} // namespace ReportMailStep
