/*
 * Lets the user pick a kind of report for one project, set its period, and save the PDF or mail
 * it. The selected list item decides the kind, and a change of it redraws title, audience tag,
 * recipient and buttons. Period and branding are held as copies in the sheet, while the project is
 * looked up by its id whenever it is needed. Saving and mailing both pass through one check, block
 * each other while a build runs, and get the PDF in a later callback, where the project has to be
 * looked up again.
 */
#include "Reports/ReportsSheet.h"

#include "Board/ProjectRecipients.h"
#include "Kit/Appearance.h"
#include "Kit/CapsuleLabel.h"
#include "Kit/DayText.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FormParts.h"
#include "Kit/ProjectChange.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Reports/BrandingSettingsView.h"
#include "Reports/BrandingStore.h"
#include "Reports/ProjectSetupSheet.h"
#include "Reports/ReportLetter.h"
#include "Reports/WeeklyPackSheet.h"

#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only the items that stand for a kind carry a value under this role. The headings have none, and
// that is how effectiveKind and select tell the two apart.
constexpr int kindRole = Qt::UserRole + 1;

// A group box whose content is a column of lines and a button at the right.
QGroupBox* linesBox(QVBoxLayout*& lines, QPushButton* button)
{
    auto* box = new QGroupBox;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 4, 4, 4);
    // Handed back through the reference parameter so that the sheet can refill the lines later;
    // the layout itself belongs to the box once it is added to the row.
    lines = new QVBoxLayout;
    lines->setSpacing(2);
    row->addLayout(lines, 1);
    row->addWidget(button, 0, Qt::AlignTop);
    return box;
}

// The sheet is of a fixed size: a long name, company, address or branding
// line shows its first lines, cut, rather than squeezing the lines around it.
constexpr int linesOfABoxLine = 2;

void replaceLines(QVBoxLayout* layout, const QList<QLabel*>& lines)
{
    // takeAt gives up the layout item but leaves its label a child of the box, so both are deleted
    // here. Without the first delete the old labels would stay visible under the new ones.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (QLabel* line : lines) {
        if (auto* wrapping = qobject_cast<WrappingLabel*>(line))
            wrapping->setMaximumLines(linesOfABoxLine);
        layout->addWidget(line);
    }
}

QStringList textsOf(const QVBoxLayout* layout)
{
    QStringList texts;
    for (int i = 0; i < layout->count(); ++i) {
        // A layout item without a widget gives a null pointer, which the cast passes on as null,
        // so such items are skipped.
        if (auto* label = qobject_cast<QLabel*>(layout->itemAt(i)->widget()))
            texts << label->text();
    }
    return texts;
}

bool isInternal(ReportKind kind) { return audience(kind) == ReportAudience::inHouse; }

} // namespace

const QString ReportsSheet::buildFailure = QStringLiteral("The report could not be built.");

// Members are initialised in the order the class declares them, so the clock has to stay declared
// before the options, which ask it for the time. The first period is 14 days with today as the
// last: opened on 14 December, it starts on 1 December.
ReportsSheet::ReportsSheet(ModelContext& context, Project& project, QWidget* parent, ReportMaker maker, Clock clock)
    : Sheet(parent),
      m_context(context),
      m_projectID(project.id()),
      m_maker(std::move(maker)),
      m_clock(std::move(clock)),
      m_options(ReportOptions::lastDays(14, m_clock.now())),
      m_branding(BrandingStore::load())
{
    setObjectName(QStringLiteral("reportsSheet"));
    setWindowTitle(QStringLiteral("Reports"));
    setFixedSize(800, 600);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    row->addWidget(buildKindSidebar());
    row->addWidget(verticalDivider());

    auto* detail = new QVBoxLayout;
    detail->setContentsMargins(20, 20, 20, 20);
    detail->setSpacing(16);
    row->addLayout(detail, 1);

    detail->addLayout(buildTitleHeader());

    detail->addWidget(buildPeriodBox());

    auto* setupButton = new QPushButton(QStringLiteral("Project setup…"));
    setupButton->setFocusPolicy(Qt::TabFocus);
    connect(setupButton, &QPushButton::clicked, this, &ReportsSheet::showProjectSetup);
    m_recipientBox = linesBox(m_recipientLines, setupButton);
    detail->addWidget(m_recipientBox);

    auto* brandingButton = new QPushButton(QStringLiteral("Branding…"));
    brandingButton->setFocusPolicy(Qt::TabFocus);
    connect(brandingButton, &QPushButton::clicked, this, &ReportsSheet::showBranding);
    m_brandingBox = linesBox(m_brandingLines, brandingButton);
    m_brandingBox->setTitle(QStringLiteral("Prepared by"));
    detail->addWidget(m_brandingBox);

    detail->addStretch(1);

    detail->addLayout(buildActionRow());

    m_internalNote = secondaryLabel(QStringLiteral("Internal reports show blockers, ticket titles and people. Email "
                                                   "goes only to the internal address, never the client's."),
                                    TextStyle::caption);
    // Its room is kept for the reports that do not show it, so the buttons
    // above stay where they are as the kind changes.
    QSizePolicy notePolicy = m_internalNote->sizePolicy();
    notePolicy.setRetainSizeWhenHidden(true);
    m_internalNote->setSizePolicy(notePolicy);
    detail->addWidget(m_internalNote);

    // Connected only now because the first selection below already runs showKind, which writes to
    // the title, the period box, the recipient box, the email button and the internal note. All of
    // them must exist by then.
    connect(m_kindList, &QListWidget::itemSelectionChanged, this, &ReportsSheet::showKind);
    connect(&m_context, &ModelContext::changed, this, &ReportsSheet::modelChanged);
    closeOnEscapeAndCtrlW(*this);

    select(ReportKind::forecast);
    showPeriod();
    showBrandingBox();
    showKind();
    m_kindList->setFocus();
}

// The kinds of report under their audience's heading, on a sidebar's background.
QWidget* ReportsSheet::buildKindSidebar()
{
    // The list sits on its own background with a margin, as a sidebar does.
    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(230);
    sidebar->setAutoFillBackground(true);
    sidebar->setBackgroundRole(QPalette::Base);
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(8, 8, 8, 8);
    m_kindList = new QListWidget;
    m_kindList->setObjectName(QStringLiteral("reportKinds"));
    m_kindList->setFrameShape(QFrame::NoFrame);
    sidebarLayout->addWidget(m_kindList);
    m_kindList->setIconSize(QSize(16, 16));
    m_kindList->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const auto& [header, wanted] : {std::pair{QStringLiteral("For the client"), ReportAudience::customer},
                                         std::pair{QStringLiteral("Internal"), ReportAudience::inHouse}}) {
        auto* heading = new QListWidgetItem(header, m_kindList);
        // Enabled but not selectable, so that a heading keeps its normal look and cannot become
        // the chosen kind.
        heading->setFlags(Qt::ItemIsEnabled);
        heading->setTextAlignment(Qt::AlignLeft | Qt::AlignBottom);
        // The second heading is 12 pixels taller than the first and its text sits at the bottom,
        // which leaves a gap between the two groups.
        heading->setSizeHint(QSize(0, wanted == ReportAudience::customer ? 22 : 34));
        QFont font = fontFor(TextStyle::caption);
        font.setBold(true);
        heading->setFont(font);
        heading->setForeground(secondaryTextColour());
        // The whole list of kinds is walked once under each heading, so the kinds of one audience
        // keep the order they have in allReportKinds.
        for (ReportKind kind : allReportKinds) {
            if (audience(kind) != wanted)
                continue;
            QIcon icon = symbolIcon(systemImage(kind), accentColour(), 16);
            // On the selection's accent the symbol turns white, as the title does.
            icon.addPixmap(symbolPixmap(systemImage(kind), Qt::white, 16, devicePixelRatioF()), QIcon::Selected);
            auto* item = new QListWidgetItem(icon, title(kind), m_kindList);
            item->setSizeHint(QSize(0, 26));
            item->setData(kindRole, static_cast<int>(kind));
        }
    }
    return sidebar;
}

// The kind's title with its audience tag, and what the report says.
QLayout* ReportsSheet::buildTitleHeader()
{
    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_title = pageTitle();
    titleRow->addWidget(m_title);
    m_tag = new CapsuleLabel(boldFontFor(TextStyle::caption2));
    titleRow->addWidget(m_tag, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    header->addLayout(titleRow);
    m_explanation = secondaryLabel(QString());
    header->addWidget(m_explanation);
    return header;
}

// The completed-work report's period: presets and two days.
QGroupBox* ReportsSheet::buildPeriodBox()
{
    m_periodBox = new QGroupBox(QStringLiteral("Period"));
    auto* period = new QVBoxLayout(m_periodBox);
    period->setContentsMargins(4, 4, 4, 4);
    period->setSpacing(8);
    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    for (const QString& name : {QStringLiteral("Last 7 days"), QStringLiteral("Last 14 days"),
                                QStringLiteral("Last 28 days"), QStringLiteral("This month")}) {
        auto* button = new QPushButton(name);
        button->setFocusPolicy(Qt::TabFocus);
        presets->addWidget(button);
        m_presets << button;
    }
    presets->addStretch(1);
    period->addLayout(presets);
    // Matched by position with the first three preset buttons, so the names above and these
    // numbers must change together. The fourth button has a handler of its own, as a month has no
    // fixed number of days.
    const int presetDays[] = {7, 14, 28};
    for (int i = 0; i < 3; ++i) {
        // The clock is asked at the click and not when the button is made, so a sheet left open
        // past midnight still ends the period today. With 7 days on 13 December the period runs
        // from 7 to 13 December.
        connect(m_presets.at(i), &QPushButton::clicked, this,
                [this, days = presetDays[i]] { setOptions(ReportOptions::lastDays(days, m_clock.now())); });
    }
    connect(m_presets.at(3), &QPushButton::clicked, this, [this] { setOptions(thisMonth(m_clock.now())); });
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(8);
    m_from = dayPicker(QStringLiteral("periodFrom"));
    m_to = dayPicker(QStringLiteral("periodTo"));
    for (const auto& [name, picker] :
         {std::pair{QStringLiteral("From"), m_from}, std::pair{QStringLiteral("To"), m_to}}) {
        auto* label = new QLabel(name);
        label->setBuddy(picker);
        pickers->addWidget(label);
        pickers->addWidget(picker);
    }
    pickers->addStretch(1);
    period->addLayout(pickers);
    // A picked day is stored as its first instant, the same form the presets give. The pickers
    // need no redraw, since they already show the day.
    connect(m_from, &QDateEdit::userDateChanged, this,
            [this](QDate day) { m_options.from = UserCalendar::current().startOfDay(day); });
    connect(m_to, &QDateEdit::userDateChanged, this,
            [this](QDate day) { m_options.to = UserCalendar::current().startOfDay(day); });
    return m_periodBox;
}

// The busy bar, the weekly pack, and Close, Email and Save PDF.
QLayout* ReportsSheet::buildActionRow()
{
    m_progress = new QProgressBar;
    // An empty range from 0 to 0 makes the bar show movement instead of a percentage, as a build
    // reports no progress.
    m_progress->setRange(0, 0);
    m_progress->setFixedSize(60, 8);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_weeklyButton = new QPushButton(QStringLiteral("Weekly pack…"));
    m_weeklyButton->setFocusPolicy(Qt::TabFocus);
    connect(m_weeklyButton, &QPushButton::clicked, this, &ReportsSheet::showWeeklyPack);
    m_closeButton = new QPushButton(QStringLiteral("Close"));
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    m_emailButton = new QPushButton(QString());
    m_emailButton->setFocusPolicy(Qt::TabFocus);
    connect(m_emailButton, &QPushButton::clicked, this, &ReportsSheet::email);
    m_saveButton = defaultButton(QStringLiteral("Save PDF…"));
    connect(m_saveButton, &QPushButton::clicked, this, &ReportsSheet::save);
    return buttonRow({m_progress, m_weeklyButton}, {m_closeButton, m_emailButton, m_saveButton});
}

// Null once the project has been deleted, so callers must test the result each time and not keep
// the pointer across a build.
Project* ReportsSheet::project() const { return m_context.object<Project>(m_projectID); }

ReportKind ReportsSheet::effectiveKind() const
{
    // Without a selected kind the forecast counts as chosen, so the title, the file name and the
    // build still agree on one kind.
    const QList<QListWidgetItem*> selected = m_kindList->selectedItems();
    if (selected.isEmpty() || !selected.first()->data(kindRole).isValid())
        return ReportKind::forecast;
    return static_cast<ReportKind>(selected.first()->data(kindRole).toInt());
}

// With no kind given the selection stays empty, and effectiveKind then answers with the forecast.
void ReportsSheet::select(std::optional<ReportKind> kind)
{
    m_kindList->clearSelection();
    if (!kind)
        return;
    for (int i = 0; i < m_kindList->count(); ++i) {
        QListWidgetItem* item = m_kindList->item(i);
        if (item->data(kindRole).isValid() && static_cast<ReportKind>(item->data(kindRole).toInt()) == *kind) {
            item->setSelected(true);
            // Selecting alone does not move the current item, from which the arrow keys go on.
            m_kindList->setCurrentItem(item);
        }
    }
}

// The name comes without ".pdf", which the save panel and the mailer each add themselves. The
// internal mark is passed as the prefix and not joined to the project's name, so it survives when
// a long name is shortened.
QString ReportsSheet::fileName(const QString& projectName, ReportKind kind)
{
    const QString prefix = isInternal(kind) ? QStringLiteral("INTERNAL - ") : QString();
    return ReportLetter::fileBaseName(prefix, projectName, QStringLiteral(" - ") + title(kind));
}

ReportOptions ReportsSheet::thisMonth(Instant now, const UserCalendar& calendar)
{
    const QDate today = calendar.dayOf(now);
    const Instant to = calendar.startOfDay(today);
    // On 13 December this is 1 December, and on the first of a month both ends are the same day.
    // When today is not a valid day, neither is this one, and the period starts where it ends.
    const QDate first(today.year(), today.month(), 1);
    return {first.isValid() ? calendar.startOfDay(first) : to, to};
}

ReportsSheet::Mail ReportsSheet::mail(const Project& project, ReportKind kind, const ReportBranding& branding)
{
    const bool internal = isInternal(kind);
    // The mail client is handed texts of a mail's size.
    const QString name = Text::shownPart(internal ? project.internalName() : project.clientName());
    const QString projectName = Text::shownPart(project.name());
    // The full project report's title already ends in "report".
    const QString what =
        kind == ReportKind::fullProject ? title(kind).toLower() : title(kind).toLower() + QStringLiteral(" report");
    Mail mail;
    // The address follows the kind's audience and has no fallback: an internal report without an
    // internal address is mailed unaddressed rather than to the client.
    mail.to = internal ? project.internalEmail() : project.clientEmail();
    mail.subject =
        (internal ? QStringLiteral("[Internal] ") : QString()) + projectName + QStringLiteral(": ") + title(kind);
    mail.body = ReportLetter::greeting(name) + QStringLiteral("\n\nPlease find attached the ") + what
                + QStringLiteral(" for ") + projectName + QStringLiteral(".\n\n")
                + ReportLetter::signOff(branding.preparedBy);
    return mail;
}

// Answers null in two cases: silently while a build is running, and with the failure shown when
// the project is gone. Callers therefore just return on null and show nothing themselves.
Project* ReportsSheet::projectToBuild()
{
    if (m_working)
        return nullptr;
    Project* current = project();
    if (!current)
        m_errorAlert->show(buildFailure);
    return current;
}

void ReportsSheet::save()
{
    Project* current = projectToBuild();
    if (!current)
        return;
    // Taken before the build because the list stays usable while it runs. Reading the selection in
    // the callback could save one kind of report under another's name.
    const ReportKind kind = effectiveKind();
    setWorking(true);
    // The sheet itself is the receiver here, unlike in email: once it is closed there is no one
    // left to choose a file.
    m_maker(kind, m_options, *current, m_context, m_branding, m_clock.now(), this,
            [this, kind](ReportBuilder::BuildResult built) {
                setWorking(false);
                // The pointer used to start the build may be stale by now, so the project is
                // fetched again, and its present name goes into the file name.
                const Project* project = this->project();
                if (!built.pdf || !project) {
                    m_errorAlert->show(built.failure.value_or(buildFailure));
                    return;
                }
                // Kept in the sheet because the panel answers long after this callback has ended
                // and its result is gone.
                m_document = PDFFileDocument{*built.pdf};
                openSavePanel(fileName(project->name(), kind));
            });
}

void ReportsSheet::openSavePanel(const QString& name)
{
    // A panel left from an earlier save goes first, so only one at a time can write the document.
    delete m_savePanel;
    m_savePanel = new QFileDialog(this, QStringLiteral("Save PDF"));
    m_savePanel->setAttribute(Qt::WA_DeleteOnClose);
    m_savePanel->setOption(QFileDialog::DontUseNativeDialog);
    m_savePanel->setAcceptMode(QFileDialog::AcceptSave);
    m_savePanel->setFileMode(QFileDialog::AnyFile);
    m_savePanel->setNameFilters(PDFFileDocument::nameFilters());
    m_savePanel->setDefaultSuffix(QStringLiteral("pdf"));
    m_savePanel->setDirectory(startFolder(PanelKind::report));
    m_savePanel->selectFile(name + QStringLiteral(".pdf"));
    m_savePanel->setWindowModality(Qt::WindowModal);
    connect(m_savePanel, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!m_document)
            return;
        // Only a folder the file went into is where the next panel starts.
        if (const SaveResult failure = m_document->write(path))
            m_errorAlert->show(*failure);
        else
            rememberFolder(PanelKind::report, path);
    });
    m_savePanel->open();
}

void ReportsSheet::email()
{
    Project* current = projectToBuild();
    if (!current)
        return;
    const ReportKind kind = effectiveKind();
    // The build function runs before start returns, so it may capture the sheet and the project's
    // pointer. The compose function can run after the sheet has closed, so it captures copies only
    // and calls nothing that needs the sheet. Its copy of the branding also keeps the sign-off as
    // it was at the click, even if the branding is changed during the build.
    ReportMailStep::start(
        *this, m_context, m_projectID,
        [this, kind, current](QObject* receiver, ReportBuilder::PDFHandler done) {
            m_maker(kind, m_options, *current, m_context, m_branding, m_clock.now(), receiver, std::move(done));
        },
        [kind, branding = m_branding](const Project& built) {
            return ReportMailStep::Message{mail(built, kind, branding), fileName(built.name(), kind)};
        },
        buildFailure, [this](bool busy) { setWorking(busy); });
}

// The flag is what projectToBuild tests, and the two disabled buttons show the same state. Close,
// the weekly pack, the kinds and the period stay usable meanwhile.
void ReportsSheet::setWorking(bool working)
{
    m_working = working;
    m_progress->setVisible(working);
    m_emailButton->setEnabled(!working);
    m_saveButton->setEnabled(!working);
}

void ReportsSheet::setOptions(const ReportOptions& options)
{
    // Stored first, because showPeriod fills the pickers from it.
    m_options = options;
    showPeriod();
}

void ReportsSheet::showPeriod()
{
    const UserCalendar calendar = UserCalendar::current();
    // Setting a date in code emits userDateChanged as well, and the handlers would write the
    // period back from the pickers while it is only being shown.
    const QSignalBlocker blockFrom(m_from);
    const QSignalBlocker blockTo(m_to);
    m_from->setDate(calendar.dayOf(m_options.from));
    m_to->setDate(calendar.dayOf(m_options.to));
}

void ReportsSheet::showKind()
{
    const ReportKind kind = effectiveKind();
    const bool internal = isInternal(kind);
    m_title->setText(title(kind));
    m_tag->setCapsule({internal ? QStringLiteral("INTERNAL") : QStringLiteral("FOR THE CLIENT"),
                       internal ? warningColour() : accentColour()});
    m_explanation->setText(explanation(kind));
    // Hiding the box leaves the period as it is, so coming back to the completed-work report finds
    // the same days.
    m_periodBox->setVisible(kind == ReportKind::completed);
    m_recipientBox->setTitle(internal ? QStringLiteral("Prepared for and sent to (internal)")
                                      : QStringLiteral("Prepared for and sent to (client)"));
    m_emailButton->setText(internal ? QStringLiteral("Email to internal…") : QStringLiteral("Email to client…"));
    m_internalNote->setVisible(internal);
    showRecipient();
}

void ReportsSheet::showRecipient()
{
    const Project* current = project();
    // The old lines simply stay when the project is gone; modelChanged closes the sheet in that
    // case.
    if (!current)
        return;
    const bool internal = isInternal(effectiveKind());
    const QString noAddress = QStringLiteral("No email address");
    QList<QLabel*> lines;
    if (internal) {
        if (!ProjectRecipients::hasInternalRecipient(*current)) {
            lines << secondaryLabel(QStringLiteral("No internal recipient set up yet. The report will say "
                                                   "\"Internal use only\"."));
        } else {
            if (!current->internalName().isEmpty())
                lines << textLabel(current->internalName());
            // A recipient with a name but no address still counts as set up and gets both lines,
            // for example "Ann Lee" and "No email address".
            lines << secondaryLabel(current->internalEmail().isEmpty() ? noAddress : current->internalEmail());
        }
    } else if (!ProjectRecipients::hasClient(*current)) {
        lines << secondaryLabel(QStringLiteral("No client set up yet."));
    } else {
        if (!current->clientName().isEmpty())
            lines << textLabel(current->clientName());
        if (!current->clientCompany().isEmpty())
            lines << textLabel(current->clientCompany());
        lines << secondaryLabel(current->clientEmail().isEmpty() ? noAddress : current->clientEmail());
    }
    replaceLines(m_recipientLines, lines);
}

void ReportsSheet::showBrandingBox()
{
    QList<QLabel*> lines;
    // The box gets two lines in either case, one for who prepared the report and one for the logo,
    // so its height varies only with wrapping.
    if (const auto line = m_branding.preparedByLine())
        lines << textLabel(*line);
    else
        lines << secondaryLabel(QStringLiteral("Not set. Reports will say only \"") + ReportBranding::creditLine
                                + QStringLiteral("\"."));
    lines << secondaryLabel(m_branding.logoPNG ? QStringLiteral("Logo set") : QStringLiteral("No logo"));
    replaceLines(m_brandingLines, lines);
}

QStringList ReportsSheet::recipientLines() const { return textsOf(m_recipientLines); }

QStringList ReportsSheet::brandingLines() const { return textsOf(m_brandingLines); }

void ReportsSheet::modelChanged(const ModelChange& change)
{
    switch (projectChange(change, m_projectID)) {
    case ProjectChange::gone:
        reject();
        break;
    case ProjectChange::refresh:
        // Only the recipient box is redrawn, since nothing else on the sheet shows the project's
        // data; its name is read anew for each file and mail.
        showRecipient();
        break;
    case ProjectChange::none:
        break;
    }
}

void ReportsSheet::showProjectSetup()
{
    Project* current = project();
    // A second click while a setup sheet exists does nothing. Changes made there are not read back
    // here but reach the recipient box through modelChanged.
    if (m_setupSheet || !current)
        return;
    auto* sheet = new ProjectSetupSheet(m_context, *current, this);
    m_setupSheet = sheet;
    sheet->open();
}

ProjectSetupSheet* ReportsSheet::setupSheet() const { return qobject_cast<ProjectSetupSheet*>(m_setupSheet.data()); }

void ReportsSheet::showBranding()
{
    if (m_brandingSheet)
        return;
    auto* sheet = new Sheet(this);
    sheet->setObjectName(QStringLiteral("brandingSheet"));
    sheet->setWindowTitle(QStringLiteral("Branding"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new BrandingSettingsView);
    QPushButton* done = defaultButton(QStringLiteral("Done"));
    // Done only closes the sheet and stores nothing itself; the branding is read back from the
    // store afterwards.
    connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    QHBoxLayout* buttons = buttonRow({}, {done});
    buttons->setContentsMargins(20, 0, 20, 20);
    layout->addLayout(buttons);
    // However the sheet closes, the box shows what is stored now.
    connect(sheet, &QDialog::finished, this, [this] {
        // Builds started from now on use the new branding, while a mail already under way signs
        // off with the copy it took.
        m_branding = BrandingStore::load();
        showBrandingBox();
    });
    m_brandingSheet = sheet;
    sheet->open();
}

void ReportsSheet::showWeeklyPack()
{
    Project* current = project();
    if (m_weeklySheet || !current)
        return;
    // The weekly pack gets the same maker and clock as this sheet, so a builder or a time set for
    // a test holds there too.
    auto* sheet = new WeeklyPackSheet(m_context, *current, this, m_maker, m_clock);
    m_weeklySheet = sheet;
    sheet->open();
}

// Null as long as no weekly pack has been opened, since the cast of a null pointer gives null.
WeeklyPackSheet* ReportsSheet::weeklySheet() const { return qobject_cast<WeeklyPackSheet*>(m_weeklySheet.data()); }
