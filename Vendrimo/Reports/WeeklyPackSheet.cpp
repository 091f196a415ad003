/*
 * Shows a dialog with one box per pack and runs two jobs from it, mailing one pack or saving both.
 * Both rest on buildPack, which asks the report maker for one PDF at a time and joins the answers.
 * An answer may come later, so a run lives in shared state held by the callback it waits for, and
 * the project is kept as an id and looked up again at each step. setWorking marks the time a run
 * takes; email, saveBoth and saveBothInto return at once while it is set. modelChanged keeps the
 * recipient lines current and closes the dialog when the project goes.
 */
#include "Reports/WeeklyPackSheet.h"

#include "Board/ProjectRecipients.h"
#include "Kit/Appearance.h"
#include "Kit/CapsuleLabel.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FileDocuments.h"
#include "Kit/FormParts.h"
#include "Kit/ProjectChange.h"
#include "Kit/ViewHelpers.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Reports/BrandingStore.h"
#include "Reports/PDFJoin.h"
#include "Reports/ReportLetter.h"
#include "Reports/ReportOptions.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Empty parts are dropped before joining, so a recipient with an address but no name shows the
// address alone, without a leading comma.
QString joinedNonEmpty(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return kept.join(QStringLiteral(", "));
}

// Shares its positions with m_daysButtons: the constructor adds one button per entry, and
// daysButton uses an index found here to read that list. The constructor also takes entries 0 and
// 2 for the rounded ends of the row, so a change in the number of choices needs a change there.
constexpr int dayChoices[] = {7, 14, 28};

} // namespace

const QString WeeklyPackSheet::mailBuildFailure = QStringLiteral("The pack could not be built.");
const QString WeeklyPackSheet::saveBuildFailure = QStringLiteral("A pack could not be built.");

// Only the id of `project` is kept, since the project can be deleted while the sheet is open. The
// branding is loaded once here, so both packs and the mail text use what was stored when the sheet
// opened.
WeeklyPackSheet::WeeklyPackSheet(ModelContext& context, Project& project, QWidget* parent, ReportMaker maker,
                                 Clock clock)
    : Sheet(parent),
      m_context(context),
      m_projectID(project.id()),
      m_maker(std::move(maker)),
      m_clock(std::move(clock)),
      m_branding(BrandingStore::load())
{
    setObjectName(QStringLiteral("weeklyPackSheet"));
    setWindowTitle(QStringLiteral("Weekly pack"));
    setFixedSize(600, 520);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    QLabel* title = pageTitle(QStringLiteral("Weekly pack"));
    layout->addWidget(title);
    layout->addWidget(secondaryLabel(QStringLiteral("Builds the usual weekly reports in one go, as two PDFs: one for "
                                                    "the client and one for the team."),
                                     TextStyle::body));

    auto* daysRow = new QHBoxLayout;
    daysRow->setSpacing(0);
    auto* daysLabel = new QLabel(QStringLiteral("Completed work covers the last"));
    daysRow->addWidget(daysLabel);
    daysRow->addSpacing(10);
    auto* group = new QButtonGroup(this);
    for (int days : dayChoices) {
        auto* button =
            segment(QString::number(days) + QStringLiteral(" days"), days == dayChoices[0]   ? SegmentSide::first
                                                                     : days == dayChoices[2] ? SegmentSide::last
                                                                                             : SegmentSide::middle);
        button->setChecked(days == m_days);
        // The button's id is its number of days, so a click on "14 days" reaches setDays as 14
        // with no lookup.
        group->addButton(button, days);
        daysRow->addWidget(button);
        m_daysButtons << button;
    }
    daysLabel->setBuddy(m_daysButtons.first());
    daysRow->addStretch(1);
    connect(group, &QButtonGroup::idClicked, this, &WeeklyPackSheet::setDays);
    layout->addLayout(daysRow);

    layout->addWidget(makePackBox(ReportAudience::customer, m_client));
    layout->addWidget(makePackBox(ReportAudience::inHouse, m_internal));

    m_messageLabel = secondaryLabel(QString(), TextStyle::callout);
    m_messageLabel->setObjectName(QStringLiteral("packMessage"));
    m_messageLabel->hide();
    layout->addWidget(m_messageLabel);
    layout->addStretch(1);

    m_progress = new QProgressBar;
    // A range of 0 to 0 makes the bar a busy indicator; a run reports no percentage.
    m_progress->setRange(0, 0);
    m_progress->setFixedSize(60, 8);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_saveButton = new QPushButton(QStringLiteral("Save both to a folder…"));
    connect(m_saveButton, &QPushButton::clicked, this, &WeeklyPackSheet::saveBoth);
    m_closeButton = new QPushButton(QStringLiteral("Close"));
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttonRow({m_progress}, {m_saveButton, m_closeButton}));

    connect(&m_context, &ModelContext::changed, this, &WeeklyPackSheet::modelChanged);
    closeOnEscapeAndCtrlW(*this);
    // Comes last because it writes into the recipient labels, which are null until makePackBox has
    // run for both boxes.
    showRecipients();
}

// Leaves the button and the two labels in `box` for later use. All three must be set, because
// setWorking and showRecipients use the pointers unchecked.
QGroupBox* WeeklyPackSheet::makePackBox(ReportAudience pack, PackBox& box)
{
    const bool client = pack == ReportAudience::customer;
    auto* group = new QGroupBox;
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* name = new QLabel(client ? QStringLiteral("Client pack") : QStringLiteral("Internal pack"));
    name->setFont(fontFor(TextStyle::headline));
    header->addWidget(name);
    auto* tag = new CapsuleLabel(boldFontFor(TextStyle::caption2));
    tag->setCapsule({client ? QStringLiteral("FOR THE CLIENT") : QStringLiteral("INTERNAL"),
                     client ? accentColour() : warningColour()});
    header->addWidget(tag, 0, Qt::AlignVCenter);
    header->addStretch(1);
    box.email = new QPushButton(client ? QStringLiteral("Email to client…") : QStringLiteral("Email to internal…"));
    connect(box.email, &QPushButton::clicked, this, [this, pack] { email(pack); });
    header->addWidget(box.email);
    column->addLayout(header);

    QStringList titles;
    for (ReportKind kind : kinds(pack))
        titles << title(kind);
    box.kinds = secondaryLabel(titles.join(QStringLiteral(", ")), TextStyle::body);
    column->addWidget(box.kinds);
    box.recipient = secondaryLabel(QString(), TextStyle::callout);
    // The sheet is of a fixed size: a long name, company or address shows
    // its first lines, cut, rather than running under the box's edge.
    box.recipient->setMaximumLines(2);
    column->addWidget(box.recipient);
    return group;
}

// The static vectors live as long as the program, so the returned reference stays valid. The same
// list gives the titles in the box and the pages of the PDF, which keeps the two in step.
const std::vector<ReportKind>& WeeklyPackSheet::kinds(ReportAudience pack)
{
    static const std::vector<ReportKind> client{ReportKind::forecast, ReportKind::epicProgress, ReportKind::completed};
    static const std::vector<ReportKind> internal{ReportKind::risks, ReportKind::workload, ReportKind::flowHealth,
                                                  ReportKind::accuracy};
    return pack == ReportAudience::customer ? client : internal;
}

QString WeeklyPackSheet::name(const QString& projectName, ReportAudience pack, Instant now)
{
    const bool client = pack == ReportAudience::customer;
    // Near midnight this can differ from the local date: 01:00 on 14 December in a zone two hours
    // ahead of UTC is 23:00 on the 13th, and the name carries 2026-12-13.
    const QString day = now.toDateTime().toUTC().date().toString(Qt::ISODate);
    return ReportLetter::fileBaseName(client ? QString() : QStringLiteral("INTERNAL - "), projectName,
                                      QStringLiteral(" - weekly ")
                                          + (client ? QStringLiteral("client") : QStringLiteral("internal"))
                                          + QStringLiteral(" pack ") + day);
}

QString WeeklyPackSheet::clientRecipient(const Project& project)
{
    if (!ProjectRecipients::hasClient(project))
        return QStringLiteral("No client set up yet");
    return joinedNonEmpty({Text::shownPart(project.clientName()), Text::shownPart(project.clientEmail())});
}

QString WeeklyPackSheet::internalRecipient(const Project& project)
{
    if (!ProjectRecipients::hasInternalRecipient(project))
        return QStringLiteral("No internal recipient set up yet");
    return joinedNonEmpty({Text::shownPart(project.internalName()), Text::shownPart(project.internalEmail())});
}

WeeklyPackSheet::Mail WeeklyPackSheet::mail(const Project& project, ReportAudience pack, const ReportBranding& branding)
{
    const bool client = pack == ReportAudience::customer;
    Mail mail;
    // The address goes in as stored, while the names used in the subject and the text pass through
    // Text::shownPart first.
    mail.to = client ? project.clientEmail() : project.internalEmail();
    // The mail client is handed texts of a mail's size.
    const QString projectName = Text::shownPart(project.name());
    mail.subject = client ? projectName + QStringLiteral(": weekly status pack")
                          : QStringLiteral("[Internal] ") + projectName + QStringLiteral(": weekly internal pack");
    mail.body = ReportLetter::greeting(Text::shownPart(client ? project.clientName() : project.internalName()))
                + QStringLiteral("\n\nPlease find attached this week's ")
                + (client ? QStringLiteral("status") : QStringLiteral("internal")) + QStringLiteral(" reports for ")
                + projectName + QStringLiteral(".\n\n") + ReportLetter::signOff(branding.preparedBy);
    return mail;
}

void WeeklyPackSheet::buildPack(ReportAudience pack, int days, Instant now, ModelContext& context,
                                const QUuid& projectID, const ReportBranding& branding, const ReportMaker& maker,
                                QObject* receiver, ReportBuilder::PDFHandler done)
{
    // One report after the other: each build starts when the one before has answered.
    struct Run {
        std::vector<ReportKind> kinds;
        ReportOptions options;
        ReportBranding branding;
        Instant now;
        ReportMaker maker;
        std::vector<QByteArray> documents;
        std::function<void()> next;
    };
    auto run =
        std::make_shared<Run>(Run{kinds(pack), ReportOptions::lastDays(days, now), branding, now, maker, {}, {}});
    std::weak_ptr<Run> weak = run;
    // The step captures its own run weakly; a shared pointer here would make the run own itself
    // through `next` and never be freed.
    run->next = [weak, &context, projectID, receiver, done] {
        const std::shared_ptr<Run> current = weak.lock();
        if (!current)
            return;
        // The number of finished documents is also the index of the next report. For the client
        // pack, sizes 0, 1 and 2 build the forecast, epic progress and completed reports, and size
        // 3 joins them.
        if (current->documents.size() == current->kinds.size()) {
            done({joinPDFs(current->documents), std::nullopt});
            return;
        }
        // Looked up before each report, because the project may have been deleted while the
        // previous one was being built. The empty result carries no sentence, so the caller
        // supplies its own.
        Project* project = context.object<Project>(projectID);
        if (!project) {
            done({});
            return;
        }
        const ReportKind kind = current->kinds.at(current->documents.size());
        // The pending answer holds the run; the run holds its next step only weakly.
        current->maker(kind, current->options, *project, context, current->branding, current->now, receiver,
                       [current, done](ReportBuilder::BuildResult built) {
                           // One failed report ends the run: its result goes on with its own
                           // failure sentence, and the documents collected so far are dropped with
                           // the run.
                           if (!built.pdf) {
                               done(std::move(built));
                               return;
                           }
                           current->documents.push_back(*built.pdf);
                           current->next();
                       });
    };
    // The local `run` keeps the state alive during this call. After the return, only the callback
    // given to the maker does.
    run->next();
}

// Reached both from a click and from code, so it sets the buttons as well as the value. setChecked
// does not emit idClicked, so this does not call itself again.
void WeeklyPackSheet::setDays(int days)
{
    m_days = days;
    for (QAbstractButton* button : m_daysButtons)
        button->setChecked(button == daysButton(days));
}

QAbstractButton* WeeklyPackSheet::daysButton(int days) const
{
    for (int i = 0; i < m_daysButtons.size(); ++i) {
        if (dayChoices[i] == days)
            return m_daysButtons.at(i);
    }
    return nullptr;
}

void WeeklyPackSheet::email(ReportAudience pack)
{
    if (m_working)
        return;
    // Read once and used for both the reporting period and the day in the file name, so the two
    // agree even if the build runs past midnight.
    const Instant now = m_clock.now();
    ReportMailStep::start(
        *this, m_context, m_projectID,
        [this, pack, now](QObject* receiver, ReportBuilder::PDFHandler done) {
            buildPack(pack, m_days, now, m_context, m_projectID, m_branding, m_maker, receiver, std::move(done));
        },
        [pack, now, branding = m_branding](const Project& project) {
            // The lambda holds copies of the pack, the time and the branding and no `this`, so
            // composing the message does not depend on the sheet.
            return ReportMailStep::Message{mail(project, pack, branding), name(project.name(), pack, now),
                                           QStringLiteral("Save both to a folder")};
        },
        mailBuildFailure, [this](bool busy) { setWorking(busy); });
}

void WeeklyPackSheet::saveBoth()
{
    if (m_working)
        return;
    // Removes a panel left from an earlier call; deleting null does nothing. With WA_DeleteOnClose
    // the panel also deletes itself on closing, and the QPointer then turns null, which is what
    // folderPanel() reports.
    delete m_folderPanel;
    m_folderPanel = new QFileDialog(this, QStringLiteral("Save both packs"));
    m_folderPanel->setAttribute(Qt::WA_DeleteOnClose);
    // The prompt below is added to the dialog's own grid layout, which a native panel would not
    // show. The option is set before the other properties, as Qt asks.
    m_folderPanel->setOption(QFileDialog::DontUseNativeDialog);
    m_folderPanel->setFileMode(QFileDialog::Directory);
    m_folderPanel->setOption(QFileDialog::ShowDirsOnly);
    m_folderPanel->setAcceptMode(QFileDialog::AcceptOpen);
    m_folderPanel->setLabelText(QFileDialog::Accept, QStringLiteral("Save here"));
    m_folderPanel->setDirectory(startFolder(PanelKind::report));
    m_folderPanel->setWindowModality(Qt::WindowModal);
    if (auto* grid = qobject_cast<QGridLayout*>(m_folderPanel->layout())) {
        auto* prompt = new QLabel(QStringLiteral("Choose a folder for the client pack and the internal pack."));
        prompt->setObjectName(QStringLiteral("folderMessage"));
        // rowCount() is the first row after the existing ones, so the prompt lands under the
        // dialog's controls and spans their full width.
        grid->addWidget(prompt, grid->rowCount(), 0, 1, grid->columnCount());
    }
    connect(m_folderPanel, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        if (!folder.isEmpty())
            saveBothInto(folder);
    });
    // open() returns at once; the choice arrives later through fileSelected, and a cancelled panel
    // starts nothing.
    m_folderPanel->open();
}

void WeeklyPackSheet::saveBothInto(const QString& folder)
{
    if (m_working)
        return;
    setWorking(true);
    // A notice of an earlier save must not stand beside this run's failure.
    setMessage(std::nullopt);
    // Receives the build answers in place of the sheet, and has no parent so that closing the
    // sheet does not destroy it and cut the run short. `finish` is what frees it.
    auto* courier = new QObject;
    QPointer<WeeklyPackSheet> self(this);
    struct Save {
        std::function<void(size_t)> savePack;
    };
    // Needed because savePack has to call itself for the next pack from inside a callback. The
    // weak pointer lets it do so without owning itself.
    auto save = std::make_shared<Save>();
    const std::weak_ptr<Save> weakSave = save;
    const std::vector<ReportAudience> packs{ReportAudience::customer, ReportAudience::inHouse};
    // Each way a run can end goes through here. The QPointer is null once the sheet is destroyed,
    // and then just the courier is released. deleteLater is used because this can run inside an
    // answer delivered through the courier.
    auto finish = [self, courier](std::optional<QString> failure, std::optional<QString> message) {
        if (self) {
            self->setWorking(false);
            if (failure)
                self->m_errorAlert->show(*failure);
            if (message)
                self->setMessage(message);
        }
        courier->deleteLater();
    };
    ModelContext& context = m_context;
    // The days, branding, maker and time are copied at the start, so both packs cover the same
    // period and carry the same date even if the user picks other days meanwhile. The context is
    // held by reference and must outlive the run.
    save->savePack = [=, &context, projectID = m_projectID, days = m_days, branding = m_branding, maker = m_maker,
                      now = m_clock.now()](size_t index) {
        if (index == packs.size()) {
            // Only a folder both packs went into is where the next panel starts.
            rememberFolder(PanelKind::report, QDir(folder).filePath(QStringLiteral("pack.pdf")));
            // cleanPath strips a trailing slash, without which fileName() would be empty:
            // "/reports/weekly/" gives "Saved two PDFs in weekly."
            finish(std::nullopt,
                   QStringLiteral("Saved two PDFs in ") + QFileInfo(QDir::cleanPath(folder)).fileName() + u'.');
            return;
        }
        const ReportAudience pack = packs.at(index);
        // The pending answer holds the run; the run holds its steps only weakly.
        buildPack(pack, days, now, context, projectID, branding, maker, courier,
                  [=, &context, run = weakSave.lock()](ReportBuilder::BuildResult built) {
                      // The project may have gone during the build, and the file name needs it, so
                      // a finished PDF is not written without it.
                      Project* project = context.object<Project>(projectID);
                      // The packs before this one were saved; the sentence says so.
                      QStringList saved;
                      for (size_t before = 0; project && before < index; ++before)
                          saved << name(project->name(), packs.at(before), now) + QStringLiteral(".pdf");
                      // A result without a PDF may also lack a sentence, as when the project
                      // vanished inside buildPack; the general one then stands in.
                      if (!built.pdf || !project) {
                          finish(built.failure.value_or(saveBuildFailure) + savedBefore(saved), std::nullopt);
                          return;
                      }
                      const QString path = QDir(folder).filePath(name(project->name(), pack, now) + ".pdf");
                      // A set result is the failure sentence, an unset one means the file was
                      // written. A failure at the internal pack leaves the client pack's file in
                      // place.
                      if (const SaveResult failure = PDFFileDocument{*built.pdf}.write(path)) {
                          finish(*failure + savedBefore(saved), std::nullopt);
                          return;
                      }
                      // The next pack starts only after this one is on disk, so a failing client
                      // pack means the internal one is not even built. Index 2 then leads to the
                      // closing message.
                      if (run)
                          run->savePack(index + 1);
                  });
    };
    save->savePack(0);
}

// The flag and the controls change together here. The day buttons and Close stay enabled during a
// run.
void WeeklyPackSheet::setWorking(bool working)
{
    m_working = working;
    m_progress->setVisible(working);
    m_saveButton->setEnabled(!working);
    m_client.email->setEnabled(!working);
    m_internal.email->setEnabled(!working);
}

void WeeklyPackSheet::setMessage(std::optional<QString> message)
{
    m_message = std::move(message);
    m_messageLabel->setText(m_message.value_or(QString()));
    m_messageLabel->setVisible(m_message.has_value());
}

const WeeklyPackSheet::PackBox& WeeklyPackSheet::box(ReportAudience pack) const
{
    return pack == ReportAudience::customer ? m_client : m_internal;
}

QPushButton* WeeklyPackSheet::emailButton(ReportAudience pack) const { return box(pack).email; }

QLabel* WeeklyPackSheet::kindsLabel(ReportAudience pack) const { return box(pack).kinds; }

QLabel* WeeklyPackSheet::recipientLabel(ReportAudience pack) const { return box(pack).recipient; }

// Does nothing when the project is no longer found, which leaves the last texts standing; closing
// the sheet is left to modelChanged.
void WeeklyPackSheet::showRecipients()
{
    const Project* project = m_context.object<Project>(m_projectID);
    if (!project)
        return;
    m_client.recipient->setText(QStringLiteral("To: ") + clientRecipient(*project));
    m_internal.recipient->setText(QStringLiteral("To: ") + internalRecipient(*project));
}

void WeeklyPackSheet::modelChanged(const ModelChange& change)
{
    switch (projectChange(change, m_projectID)) {
    // Closing does not stop a save under way, since that run hangs on its courier and not on the
    // sheet.
    case ProjectChange::gone:
        reject();
        break;
    case ProjectChange::refresh:
        showRecipients();
        break;
    case ProjectChange::none:
        break;
    }
}
