/*
 * Takes a ticket file from the chooser to the report of its import. A chosen path goes to load,
 * which reads it in the background while a timer shows the progress; readEnded stores the rows,
 * showState previews them, and runImport brings them into the project and keeps the report. Each
 * of these steps changes the members first and then calls showState, which derives what is visible
 * and enabled from them. One read counts at a time: dropRead ends the current one before another
 * starts or the sheet closes. The templates are saved on a separate path, through
 * openTemplatePanel.
 */
#include "Import/ImportView.h"

#include "Formats/ImportTemplate.h"
#include "Formats/TicketFileText.h"
#include "Import/ImportIssueList.h"
#include "Import/ImportIssueModel.h"
#include "Import/TicketFileRead.h"
#include "Kit/Appearance.h"
#include "Kit/BackgroundRun.h"
#include "Kit/DayText.h"
#include "Kit/ElidedNamesLabel.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/ReadControl.h"
#include "Model/UserCalendar.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// How often the sheet shows how far a read has come.
constexpr int readingTick = 100;

// The style hint matters where the named family is not installed: Qt then looks for another font
// of fixed width.
QFont monospaced(QFont font)
{
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

// Keeps the project's id rather than the reference, so the methods look the project up again when
// they need it and can cope when it is gone. All widgets are made here once; later steps just
// show, hide and fill them.
ImportView::ImportView(ModelContext& context, Project& project, QWidget* parent, Clock clock)
    : Sheet(parent),
      m_context(context),
      m_projectID(project.id()),
      m_readRun(new BackgroundRun(this)),
      m_readingTimer(new QTimer(this))
{
    m_clock = std::move(clock);
    setObjectName(QStringLiteral("importView"));
    setWindowTitle(QStringLiteral("Import tickets"));
    setFixedSize(680, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    QLabel* title = pageTitle(QStringLiteral("Import tickets"));
    layout->addWidget(title);
    layout->addWidget(secondaryLabel(
        QStringLiteral("Only title is required. Save the template to see every column with its allowed values, "
                       "fill it in, then choose it here as an Excel (.xlsx) or CSV file. An Excel file is read "
                       "from its first sheet."),
        TextStyle::callout));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_chooseButton = new QPushButton(QStringLiteral("Choose file…"));
    // The button can be reached with Tab, but a click on it does not take the keyboard focus.
    m_chooseButton->setFocusPolicy(Qt::TabFocus);
    actions->addWidget(m_chooseButton);
    m_templateButton = new QToolButton;
    m_templateButton->setObjectName(QStringLiteral("templateMenu"));
    m_templateButton->setText(QStringLiteral("Save a template…"));
    m_templateButton->setPopupMode(QToolButton::InstantPopup);
    // Dressed as the push buttons beside it, with the menu's arrow inside.
    m_templateButton->setStyleSheet(QStringLiteral(
        "QToolButton { background: white; color: #1F2328; border: 1px solid #CDD1D6; border-radius: 6px;"
        " padding: 4px 22px 4px 14px; min-height: 20px; }"
        "QToolButton:hover { background: #F3F4F6; }"
        "QToolButton:pressed { background: #E5E7EB; }"
        "QToolButton::menu-indicator { subcontrol-origin: padding; subcontrol-position: center right; right: 8px; }"));
    // The button is the menu's parent because setMenu does not take ownership of it.
    auto* templates = new QMenu(m_templateButton);
    m_excelTemplateAction = templates->addAction(QStringLiteral("Excel or LibreOffice (with dropdowns)…"));
    m_csvTemplateAction = templates->addAction(QStringLiteral("CSV (one example row)…"));
    m_templateButton->setMenu(templates);
    actions->addWidget(m_templateButton);
    m_guideButton = new QPushButton(QStringLiteral("Column guide"));
    m_guideButton->setFocusPolicy(Qt::TabFocus);
    actions->addWidget(m_guideButton);
    m_fileNameLabel = secondaryLabel(QString(), TextStyle::body);
    m_fileNameLabel->setObjectName(QStringLiteral("fileName"));
    m_fileNameLabel->setWordWrap(false);
    // Takes what the buttons leave, whatever the name's length; showFileName elides to it.
    m_fileNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Resizes of the label arrive in eventFilter, which elides the name again for the new width.
    m_fileNameLabel->installEventFilter(this);
    actions->addWidget(m_fileNameLabel, 1);
    layout->addLayout(actions);

    m_readingRow = new QWidget;
    auto* reading = new QHBoxLayout(m_readingRow);
    reading->setContentsMargins(0, 0, 0, 0);
    reading->setSpacing(10);
    m_readingLabel = new ElidedNamesLabel(1);
    m_readingLabel->setObjectName(QStringLiteral("readingFile"));
    m_readingLabel->setFont(fontFor(TextStyle::callout));
    setSecondaryColour(m_readingLabel);
    reading->addWidget(m_readingLabel, 1);
    m_readingBar = new QProgressBar;
    m_readingBar->setObjectName(QStringLiteral("readingProgress"));
    // The same scale as readingPercent, so its result can be set as the value unchanged.
    m_readingBar->setRange(0, 100);
    m_readingBar->setTextVisible(false);
    m_readingBar->setFixedSize(160, 8);
    reading->addWidget(m_readingBar);
    m_readingRow->hide();
    layout->addWidget(m_readingRow);
    m_readingTimer->setInterval(readingTick);
    connect(m_readingTimer, &QTimer::timeout, this, &ImportView::showReadingProgress);

    m_guideArea = new QScrollArea;
    m_guideArea->setObjectName(QStringLiteral("columnGuide"));
    m_guideArea->setWidgetResizable(true);
    m_guideArea->setFrameShape(QFrame::NoFrame);
    m_guideArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_guideArea->setFixedHeight(240);
    // The second rule reaches the guide, a child of the viewport, which is a child of the area. It
    // is made transparent so that the tint of the area shows behind the text.
    m_guideArea->setStyleSheet(
        QStringLiteral("QScrollArea#columnGuide { background: rgba(60, 60, 67, 0.07); border-radius: 8px; }"
                       "QScrollArea#columnGuide > QWidget > QWidget { background: transparent; }"));
    m_guideArea->setWidget(makeGuide());
    m_guideArea->hide();
    layout->addWidget(m_guideArea);

    m_summary = textLabel(QString(), TextStyle::headline);
    m_summary->setObjectName(QStringLiteral("importSummary"));
    layout->addWidget(m_summary);
    // The toggled handler below keeps m_extendHistory equal to the box, and runImport reads the
    // member. The preview does not take it into account, so a toggle needs no showState.
    m_historyToggle = new QCheckBox(QStringLiteral("Move the project start back to the earliest ticket"));
    m_historyToggle->setChecked(m_extendHistory);
    layout->addWidget(m_historyToggle);
    m_movedStart = textLabel(QString(), TextStyle::callout);
    m_movedStart->setObjectName(QStringLiteral("movedStart"));
    layout->addWidget(m_movedStart);
    m_issueList = new ImportIssueList;
    m_issueList->setMinimumHeight(60);
    layout->addWidget(m_issueList, 1);
    // While the issue list is visible its stretch factor of 1 claims the spare height. When it is
    // hidden this spacer takes that height instead and holds the button row at the bottom.
    layout->addStretch(0);

    m_cancelButton = new QPushButton(QStringLiteral("Cancel"));
    m_importButton = new QPushButton(QStringLiteral("Import"));
    m_closeButton = new QPushButton(QStringLiteral("Close"));
    layout->addLayout(buttonRow({}, {m_cancelButton, m_importButton, m_closeButton}));

    connect(m_chooseButton, &QPushButton::clicked, this, &ImportView::chooseFile);
    connect(m_excelTemplateAction, &QAction::triggered, this, &ImportView::saveExcelTemplate);
    connect(m_csvTemplateAction, &QAction::triggered, this, &ImportView::saveCSVTemplate);
    connect(m_guideButton, &QPushButton::clicked, this, [this] { setShowingGuide(!m_showingGuide); });
    connect(m_historyToggle, &QCheckBox::toggled, this, [this](bool on) { m_extendHistory = on; });
    // Has two meanings: during a read it ends the read and leaves the sheet open, otherwise it
    // closes the sheet.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        if (isReading())
            stopReading();
        else
            reject();
    });
    connect(m_importButton, &QPushButton::clicked, this, &ImportView::runImport);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* closeShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    // Closes the sheet even in the middle of a read, unlike Cancel and Escape; done then drops the
    // read.
    connect(closeShortcut, &QShortcut::activated, this, &QDialog::reject);

    // Comes last because showState touches nearly all the widgets made above.
    showState();
    m_chooseButton->setFocus();
}

// The text is made at the first call and kept for the life of the program, so the returned
// reference stays valid.
const QString& ImportView::csvTemplate()
{
    static const QString text = TicketTemplate::csv();
    return text;
}

// The guide is built from the template's own field list, so a column added there appears here too.
// A field without an example just lacks that line.
QWidget* ImportView::makeGuide() const
{
    auto* guide = new QWidget;
    auto* layout = new QVBoxLayout(guide);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    for (const TemplateField& field : TicketTemplate::fields()) {
        auto* entry = new QVBoxLayout;
        entry->setSpacing(2);
        entry->addWidget(
            textLabel(field.required ? field.name + QStringLiteral("  (required)") : field.name, TextStyle::headline));
        entry->addWidget(textLabel(field.meaning, TextStyle::callout));
        entry->addWidget(secondaryLabel(QStringLiteral("Allowed: ") + field.allowed, TextStyle::callout));
        if (!field.example.isEmpty()) {
            QLabel* example = secondaryLabel(QStringLiteral("Example: ") + field.example, TextStyle::callout);
            example->setFont(monospaced(example->font()));
            entry->addWidget(example);
        }
        layout->addLayout(entry);
    }
    layout->addWidget(textLabel(QStringLiteral("In Excel or LibreOffice Calc keep dates as text in these formats. "
                                               "The template is already set up that way. Export only the Tickets "
                                               "sheet as CSV."),
                                TextStyle::callout));
    return guide;
}

// The flag, the area and the button's title change together here, so the button's handler has only
// to pass the opposite of the flag.
void ImportView::setShowingGuide(bool showing)
{
    m_showingGuide = showing;
    m_guideArea->setVisible(showing);
    m_guideButton->setText(showing ? QStringLiteral("Hide column guide") : QStringLiteral("Column guide"));
}

void ImportView::chooseFile()
{
    // A second request brings the open panel forward rather than stacking another on it.
    if (m_openPanel) {
        m_openPanel->raise();
        return;
    }
    auto* panel = new QFileDialog(this, QStringLiteral("Choose a ticket file"));
    panel->setObjectName(QStringLiteral("importOpenPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilters(
        {QStringLiteral("Ticket files (*.csv *.CSV *.tsv *.txt *.xlsx *.XLSX)"), QStringLiteral("All files (*)")});
    panel->setDirectory(QDir::homePath());
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QFileDialog::fileSelected, this, &ImportView::load);
    m_openPanel = panel;
    panel->open();
}

// An empty path is ignored before anything is dropped, so a read under way goes on. Any other path
// replaces that read, even when it names the same file.
void ImportView::load(const QString& path)
{
    if (path.isEmpty())
        return;
    dropRead();
    auto control = std::make_shared<ReadControl>();
    // The watcher is attached before the work starts, so it misses nothing of the read.
    if (m_readWatcher)
        control->setWatcher(m_readWatcher);
    m_readControl = control;
    // Kept apart from m_fileName until the read succeeds, so a read that is stopped or refused
    // leaves the name of the earlier file in place.
    m_readingName = QFileInfo(path).fileName();
    // The work gets its own copies of the path and the time zone and a share of the control, so it
    // touches no member of the sheet from the background.
    m_readRun->start(
        [path, control, zone = QTimeZone::systemTimeZone()] { return TicketFileRead::read(path, zone, *control); },
        [this](TicketFileRead read) { readEnded(std::move(read)); },
        [this](const QString& sentence) {
            // A failure of the work itself is turned into a refused read, so readEnded is the one
            // place where reads end, well or badly.
            TicketFileRead failed;
            failed.refusal = sentence;
            readEnded(std::move(failed));
        });
    m_readingTimer->start();
    showState();
}

// The rows or the report of an earlier file are untouched, so showState brings back what the sheet
// showed before this read began.
void ImportView::stopReading()
{
    if (!isReading())
        return;
    dropRead();
    showState();
    // The read was what the keyboard waited for; the way to another is here.
    m_chooseButton->setFocus();
}

// Ends the current read without redrawing anything; a caller that keeps the sheet open calls
// showState afterwards. It can also be called with no read under way: there is then no control to
// stop, and the rest changes nothing of note.
void ImportView::dropRead()
{
    // Stopped, not only forgotten: its work would run on for seconds and
    // hold the file's memory the while.
    if (m_readControl)
        m_readControl->stop();
    m_readRun->invalidate();
    m_readControl.reset();
    m_readingTimer->stop();
}

void ImportView::readEnded(TicketFileRead read)
{
    // Comes first so that the sheet no longer counts as reading when showState decides what to
    // show.
    dropRead();
    if (read.stopped || read.refusal) {
        // m_parsed, m_report and m_fileName are not yet changed here, so the sheet returns to its
        // earlier state before the alert with the reason comes up. A stopped read without a
        // refusal ends silently.
        showState();
        if (read.refusal)
            m_errorAlert->show(*read.refusal);
        return;
    }
    m_parsed = std::move(read.parsed);
    // An old report has to go, because showState prefers a report to a preview and would go on
    // showing the last import instead of the new rows.
    m_report.reset();
    m_fileName = m_readingName;
    showState();
    // What the sheet is for now, also when the chooser was opened by Return
    // on "Choose file…", which would otherwise get the keyboard back.
    if (m_importButton->isEnabled())
        m_importButton->setFocus();
}

// Covers a sheet that is destroyed without passing through done. After done the control is already
// reset, so there is nothing left to stop.
ImportView::~ImportView()
{
    // The work holds its own share of the control and nothing of the sheet.
    if (m_readControl)
        m_readControl->stop();
}

// QDialog's accept and reject both come through here, so this one override stops the read for
// Close, Cancel, Escape and Ctrl+W.
void ImportView::done(int result)
{
    dropRead();
    Sheet::done(result);
}

void ImportView::keyPressEvent(QKeyEvent* event)
{
    // Escape stops the read first; the next one closes the sheet.
    if (isReading() && event->matches(QKeySequence::Cancel)) {
        // Returns before the base class sees the key, since a dialog answers Escape by closing.
        stopReading();
        event->accept();
        return;
    }
    Sheet::keyPressEvent(event);
}

void ImportView::runImport()
{
    if (!m_parsed || isReading())
        return;
    // The project may have been deleted while the sheet was open; the call then does nothing.
    Project* project = m_context.object<Project>(m_projectID);
    if (!project)
        return;
    // The report is stored inside the attempt, and its presence is what moves showState from the
    // preview to the result. When the attempt returns false, showState is not called and the
    // preview stays, with the parsed rows still there for another try.
    if (m_errorAlert->attempt(
            [&] { m_report = importTickets(m_context, *m_parsed, *project, m_clock.now(), m_extendHistory); },
            ResourceError::outOfMemoryReadingFile()))
        showState();
}

void ImportView::saveExcelTemplate()
{
    Project* project = m_context.object<Project>(m_projectID);
    if (!project)
        return;
    // Made from the project as it is at this moment, and kept in a member because the file is
    // written later, once a name has been chosen in the panel.
    m_excelTemplate = XLSXDocument{TicketTemplate::xlsx(*project, QTimeZone::systemTimeZone())};
    openTemplatePanel(
        XLSXDocument::nameFilters(), QStringLiteral("vendrimo-import-template.xlsx"),
        [this](const QString& path) { return m_excelTemplate ? m_excelTemplate->write(path) : std::nullopt; });
}

void ImportView::saveCSVTemplate()
{
    // This template does not depend on the project, so no lookup is needed and the write function
    // captures nothing.
    openTemplatePanel(CSVDocument::nameFilters(), QStringLiteral("forecast-template.csv"),
                      [](const QString& path) { return CSVDocument{csvTemplate()}.write(path); });
}

// Shared by both templates, which differ in their filters, their suggested name and the function
// that writes the file. That function is moved into the panel's handler and so lives as long as
// the panel.
void ImportView::openTemplatePanel(const QStringList& nameFilters, const QString& fileName,
                                   std::function<SaveResult(const QString&)> write)
{
    // A panel still there from an earlier request is replaced, not raised as in chooseFile,
    // because it may belong to the other kind of template.
    delete m_templatePanel;
    auto* panel = new QFileDialog(this, QStringLiteral("Save a template"));
    panel->setObjectName(QStringLiteral("templatePanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilters(nameFilters);
    // Taken from the suggested name, so with "forecast-template.csv" a typed "tickets" is saved as
    // "tickets.csv".
    panel->setDefaultSuffix(QFileInfo(fileName).suffix());
    panel->setDirectory(QDir::homePath());
    panel->selectFile(fileName);
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QFileDialog::fileSelected, this, [this, write = std::move(write)](const QString& path) {
        // The write function returns a value only when it fails, so a successful save shows
        // nothing.
        if (const auto failure = write(path))
            m_errorAlert->show(*failure);
    });
    m_templatePanel = panel;
    panel->open();
}

// Counts rows, not issues, since one row can have several errors. Errors on rows 3, 3 and 7 with a
// warning on row 5 give 2: the set holds row 3 once, and a warning does not leave its row out.
qsizetype ImportView::skippedRows(const QList<ImportIssue>& issues)
{
    QSet<qsizetype> rows;
    for (const ImportIssue& issue : issues) {
        if (issue.isError)
            rows.insert(issue.rowNumber);
    }
    return rows.size();
}

QString ImportView::readyText(qsizetype rows, qsizetype skipped)
{
    return plainIntegerText(rows) + QStringLiteral(" tickets ready to import, ") + plainIntegerText(skipped)
           + QStringLiteral(" rows skipped.");
}

QString ImportView::reportText(const ImportReport& report)
{
    return QStringLiteral("Imported ") + plainIntegerText(report.imported) + QStringLiteral(" tickets, created ")
           + plainIntegerText(report.createdEpics) + QStringLiteral(" epics and ")
           + plainIntegerText(report.createdPeople) + QStringLiteral(" people.");
}

// The fraction is clamped first, so the result stays within 0 and 100. For example 0.999 gives 99,
// and 1.2 gives 100.
int ImportView::readingPercent(double fraction)
{
    // Rounded down, so that 100% is never shown while the rows are still to come.
    return int(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
}

// The file name is passed as a name, apart from the words around it, so the label can tell the two
// kinds of text apart. A fraction of 0.427 reads as 42%.
NamedText ImportView::readingText(const QString& fileName, double fraction)
{
    return NamedText()
        .words(QStringLiteral("Reading \u201C"))
        .name(fileName)
        .words(QStringLiteral("\u201D\u2026 ") + plainIntegerText(readingPercent(fraction)) + u'%');
}

// The same instant can fall on different days in different zones, so the zone decides which day is
// named.
QString ImportView::movedStartText(Instant start, const QTimeZone& zone, const QLocale& locale)
{
    const QDate day = UserCalendar{zone}.dayOf(start);
    return QStringLiteral("The project start moved back to ") + abbreviatedDayText(day, locale)
           + QStringLiteral(", so the imported weeks count as real throughput.");
}

// The one place that turns the members into what is seen. It can be called at any time and changes
// neither the parsed rows nor the report.
void ImportView::showState()
{
    // At most one of the three is true, and all are false before the first file. The order
    // matters: after an import m_parsed is still set beside m_report, and the report has to win.
    const bool reading = isReading();
    const bool done = !reading && m_report.has_value();
    const bool preview = !reading && !done && m_parsed.has_value();
    qsizetype ready = 0;
    if (done) {
        m_summary->setText(reportText(*m_report));
        if (m_report->projectHistoryExtendedTo)
            m_movedStart->setText(movedStartText(*m_report->projectHistoryExtendedTo));
        m_issueList->setIssues(m_report->issues);
    } else if (preview) {
        // The import's own checks, on the project as it stands, so the count
        // and the issues are what Import will give.
        const Project* project = m_context.object<Project>(m_projectID);
        // If the project is gone, the count is 0 and the issues are those of the file itself, so
        // Import stays disabled.
        ImportPreview expected =
            project ? previewImport(*m_parsed, *project, m_clock.now()) : ImportPreview{0, m_parsed->issues};
        // A project without the numbers for the rows says so here, rather
        // than offering an Import that would be refused.
        m_summary->setText(expected.refusal ? expected.refusal->sentence()
                                            : readyText(expected.ready, skippedRows(expected.issues)));
        // The issues are moved away here, so skippedRows has to count them before this line.
        m_issueList->setIssues(std::move(expected.issues));
        // A refusal counts as no rows ready, even if some rows are valid, and that disables Import
        // below.
        ready = expected.refusal ? 0 : expected.ready;
    } else if (!reading) {
        m_issueList->setIssues({});
    }
    m_readingRow->setVisible(reading);
    // Filled in at once, because the timer's first tick comes an interval later and the row would
    // show old figures until then.
    if (reading)
        showReadingProgress();
    m_summary->setVisible(done || preview);
    m_historyToggle->setVisible(preview);
    m_movedStart->setVisible(done && m_report->projectHistoryExtendedTo.has_value());
    // Asks the model, so it has to come after the list was filled above. While a file is being
    // read the list is hidden but keeps its old issues.
    m_issueList->setVisible((done || preview) && !m_issueList->issueModel()->issues().isEmpty());

    m_cancelButton->setVisible(!done);
    m_importButton->setVisible(!done);
    m_importButton->setEnabled(preview && ready > 0);
    m_closeButton->setVisible(done);
    // Return follows the visible button: Import until the report is there, Close from then on.
    m_importButton->setDefault(!done);
    m_closeButton->setDefault(done);
    // The button that had the focus, Import, was hidden just above, so the focus is placed on the
    // one that remains.
    if (done)
        m_closeButton->setFocus();
    showFileName();
}

void ImportView::showReadingProgress()
{
    if (!m_readControl)
        return;
    const double fraction = m_readControl->fraction();
    // Laid out afresh only when the figure moves, not at every tick.
    NamedText text = readingText(m_readingName, fraction);
    if (text.text() != m_readingLabel->text())
        m_readingLabel->setText(std::move(text));
    // The figure the sentence gives, so that the two never disagree. The bar
    // repaints itself only once its value has moved by a chunk's width, some
    // five points at its size, while the sentence moves by every point.
    const int percent = readingPercent(fraction);
    if (percent != m_readingBar->value()) {
        m_readingBar->setValue(percent);
        m_readingBar->update();
    }
}

void ImportView::showFileName()
{
    // The file being read goes before the last one that was read. With neither, the name is empty
    // and so is the label.
    const QString name = isReading() ? m_readingName : m_fileName.value_or(QString());
    m_fileNameLabel->setText(
        m_fileNameLabel->fontMetrics().elidedText(name, Qt::ElideMiddle, std::max(0, m_fileNameLabel->width())));
    // The tooltip gives the full name, since the label may show it shortened in the middle.
    m_fileNameLabel->setToolTip(plainToolTip(name));
}

bool ImportView::eventFilter(QObject* watched, QEvent* event)
{
    // The label's room changes with the guide button's title.
    if (watched == m_fileNameLabel && event->type() == QEvent::Resize)
        showFileName();
    // The event is passed on, not consumed, so the label still handles its own resize.
    return QDialog::eventFilter(watched, event);
}
