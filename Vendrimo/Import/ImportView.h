#pragma once

#include "Formats/TicketCSV.h"
#include "Formats/TicketImport.h"
#include "Kit/Clock.h"
#include "Kit/FileDocuments.h"
#include "Kit/NamedText.h"
#include "Kit/Sheet.h"
#include "Kit/WrappingLabel.h"

#include <QFileDialog>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class BackgroundRun;
class ElidedNamesLabel;
class ImportIssueList;
class ModelContext;
class Project;
class ReadControl;
struct TicketFileRead;
class QAction;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

// The sheet in which tickets with their history come into one project from a
// CSV file or an Excel workbook. Choosing a file reads and parses it at once
// and shows a preview: how many tickets are ready, how many rows are skipped,
// and every problem by row, or that the project has no ticket numbers left
// for them, and then Import is not offered. Nothing is imported until Import
// is pressed; the sheet then shows the import's report and only Close.
// Choosing another file in any state starts a new preview, so one sheet can
// import several files; a file that cannot be read leaves what was shown and
// raises the alert.
//
// The file is read and parsed on the thread pool, so the sheet keeps
// answering while a large file takes seconds: it says which file it reads and
// how far it has come, offers no Import, and Cancel or Escape stop the read,
// as choosing another file or closing the sheet does; a stopped read leaves
// what was shown before. Only the preview and the import, which read and
// write the store, run on the window's thread.
//
// The sheet also explains every column of the format (the column guide) and
// saves the two import templates. It holds the project by identifier and
// everything it shows is a plain value, so no model object is read after the
// event loop has turned.
class ImportView : public Sheet {
    Q_OBJECT
public:
    ImportView(ModelContext& context, Project& project, QWidget* parent = nullptr, Clock clock = Clock());
    ~ImportView() override;

    // The CSV template (the header line and one example line), built once.
    static const QString& csvTemplate();

    // Opens the panel that chooses a ticket file; its choice goes to load().
    void chooseFile();
    // Starts reading the file at `path` (a workbook by its name, else text)
    // and parsing it, stopping a read under way. When it ends the sheet shows
    // its preview and forgets any report, or shows why it was refused.
    void load(const QString& path);
    // Stops the read under way, if any; the sheet shows what it showed before.
    void stopReading();
    // Whether the sheet waits for a read.
    bool isReading() const { return m_readControl != nullptr; }
    // Imports the parsed rows into the project (never while a file is read);
    // a refusal or a failed save is shown in the alert and the preview stays,
    // so Import can be pressed again.
    void runImport();

    // Build a template and open the save panel for it.
    void saveExcelTemplate();
    void saveCSVTemplate();

    void setShowingGuide(bool showing);

    const std::optional<QString>& fileName() const { return m_fileName; }
    const std::optional<ParsedImport>& parsed() const { return m_parsed; }
    const std::optional<ImportReport>& report() const { return m_report; }
    bool extendHistory() const { return m_extendHistory; }
    const std::optional<XLSXDocument>& excelTemplate() const { return m_excelTemplate; }

    // The rows left out: those carrying at least one error issue (a row with
    // two bad dates is one row).
    static qsizetype skippedRows(const QList<ImportIssue>& issues);
    // "12 tickets ready to import, 3 rows skipped."
    static QString readyText(qsizetype rows, qsizetype skipped);
    // "Imported 12 tickets, created 2 epics and 1 people."
    static QString reportText(const ImportReport& report);
    // The whole percent of a read's `fraction` that the sheet shows, in its
    // sentence and its bar alike.
    static int readingPercent(double fraction);
    // "Reading “plan.xlsx”… 40%", the name a part the label may cut.
    static NamedText readingText(const QString& fileName, double fraction);
    // "The project start moved back to Oct 5, 2026, so the imported weeks count
    // as real throughput.", the day as the locale writes it in the zone.
    static QString movedStartText(Instant start, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                                  const QLocale& locale = QLocale());

    // What a user sees and touches, for whoever drives the sheet.
    QPushButton* chooseButton() const { return m_chooseButton; }
    QToolButton* templateButton() const { return m_templateButton; }
    QAction* excelTemplateAction() const { return m_excelTemplateAction; }
    QAction* csvTemplateAction() const { return m_csvTemplateAction; }
    QPushButton* guideButton() const { return m_guideButton; }
    WrappingLabel* fileNameLabel() const { return m_fileNameLabel; }
    // Shown while a file is read.
    ElidedNamesLabel* readingLabel() const { return m_readingLabel; }
    // Its value, as drawn, is the percent the label gives.
    QProgressBar* readingBar() const { return m_readingBar; }
    // The runs of the reads, stale ones included.
    BackgroundRun* readRun() const { return m_readRun; }
    // The read under way (null when none), shared with its work, for whoever
    // follows it from outside: how far the work has come, and after a stop
    // how far it came before it ended.
    std::shared_ptr<const ReadControl> readControl() const { return m_readControl; }
    // For whoever follows the reads piece by piece from outside (a test):
    // handed to the control of every read started after, and called on the
    // read's thread as its work moves on, as ReadControl::setWatcher says.
    void setReadWatcher(std::function<void(double fraction)> watcher) { m_readWatcher = std::move(watcher); }
    QScrollArea* guideArea() const { return m_guideArea; }
    WrappingLabel* summaryLabel() const { return m_summary; }
    QCheckBox* historyToggle() const { return m_historyToggle; }
    WrappingLabel* movedStartLabel() const { return m_movedStart; }
    ImportIssueList* issueList() const { return m_issueList; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* importButton() const { return m_importButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    // The open panel, and the save panel of the template last asked for; null when closed.
    QFileDialog* openPanel() const { return m_openPanel; }
    QFileDialog* templatePanel() const { return m_templatePanel; }

    // Closing the sheet, however it is asked for, stops a read under way.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeGuide() const;
    void openTemplatePanel(const QStringList& nameFilters, const QString& fileName,
                           std::function<SaveResult(const QString&)> write);
    // Stops the read under way and forgets it, showing nothing.
    void dropRead();
    void readEnded(TicketFileRead read);
    void showState();
    void showFileName();
    void showReadingProgress();

    ModelContext& m_context;
    Clock m_clock;
    QUuid m_projectID;
    bool m_showingGuide = false;
    std::optional<XLSXDocument> m_excelTemplate;
    std::optional<QString> m_fileName;
    std::optional<ParsedImport> m_parsed;
    std::optional<ImportReport> m_report;
    bool m_extendHistory = true;
    // The read the sheet waits for and the name of its file; shared with the
    // work, which outlives the sheet when the sheet closes first.
    std::shared_ptr<ReadControl> m_readControl;
    QString m_readingName;
    std::function<void(double)> m_readWatcher;
    BackgroundRun* m_readRun;
    QTimer* m_readingTimer;

    QPushButton* m_chooseButton;
    QToolButton* m_templateButton;
    QAction* m_excelTemplateAction;
    QAction* m_csvTemplateAction;
    QPushButton* m_guideButton;
    WrappingLabel* m_fileNameLabel;
    QWidget* m_readingRow;
    ElidedNamesLabel* m_readingLabel;
    QProgressBar* m_readingBar;
    QScrollArea* m_guideArea;
    WrappingLabel* m_summary;
    QCheckBox* m_historyToggle;
    WrappingLabel* m_movedStart;
    ImportIssueList* m_issueList;
    QPushButton* m_cancelButton;
    QPushButton* m_importButton;
    QPushButton* m_closeButton;
    QPointer<QFileDialog> m_openPanel;
    QPointer<QFileDialog> m_templatePanel;
};
