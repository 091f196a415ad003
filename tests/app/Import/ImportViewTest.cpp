#include "Import/ImportView.h"

#include "App/ProjectWindow.h"
#include "Board/BoardError.h"
#include "Formats/ImportTemplate.h"
#include "Formats/TicketFileText.h"
#include "Formats/TicketSheet.h"
#include "Import/ImportIssueList.h"
#include "Import/ImportIssueModel.h"
#include "Import/TicketFileRead.h"
#include "Kit/BackgroundRun.h"
#include "Kit/DayText.h"
#include "Kit/ElidedNamesLabel.h"
#include "Kit/ErrorAlert.h"
#include "Model/FileWrite.h"
#include "Model/IntegerText.h"
#include "Model/ReadControl.h"
#include "Model/UserCalendar.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <malloc.h>
#include <memory>
#include <optional>
#include <vector>

#include "BoardFixture.h"
#include "DeviceInPlace.h"
#include "FifoInPlace.h"
#include "HeldRead.h"
#include "LargeTicketFiles.h"
#include "ScreenshotSupport.h"
#include "ShownReading.h"
#include "StoreLock.h"
#include "TestData.h"

namespace {

// A board project, the sheet on it, and files to choose from.
class ImportViewTest : public ::testing::Test {
protected:
    void TearDown() override { delete view; }

    ImportView* open(Project* project = nullptr)
    {
        view = new ImportView(f.context, project ? *project : *f.project);
        view->setAttribute(Qt::WA_DeleteOnClose, false);
        view->show();
        return view;
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Chooses the file through the open panel, as a user would, and waits
    // for its read unless told not to.
    void choose(const QString& path, bool wait = true)
    {
        view->chooseButton()->click();
        QFileDialog* panel = view->openPanel();
        ASSERT_NE(panel, nullptr);
        panel->selectFile(path);
        static_cast<QDialog*>(panel)->accept();
        QApplication::processEvents();
        if (wait)
            waitForRead();
    }

    void load(const QString& path)
    {
        view->load(path);
        waitForRead();
    }

    void waitForRead()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isReading(); }, 60000));
    }

    // Dismisses the alert and returns the sentence it showed ("" when none).
    QString takeAlert()
    {
        QMessageBox* alert = view->errorAlert()->alert();
        if (!alert)
            return {};
        const QString text = alert->informativeText().isEmpty() ? alert->text() : alert->informativeText();
        alert->button(QMessageBox::Ok)->click();
        QApplication::processEvents();
        return text;
    }

    QStringList listedTexts() const
    {
        QStringList texts;
        QAbstractItemModel* model = view->issueList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }

    QStringList listedSymbols() const
    {
        QStringList symbols;
        QAbstractItemModel* model = view->issueList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            symbols << model->index(row, 0).data(ImportIssueModel::symbolRole).toString();
        return symbols;
    }

    QStringList projectTitles() const
    {
        QStringList titles;
        for (const Ticket* ticket : f.project->tickets())
            titles << ticket->title();
        titles.sort();
        return titles;
    }

    BoardFixture f;
    QTemporaryDir folder;
    ImportView* view = nullptr;
};

const QByteArray goodAndBad = "title,column,priority,created_at,due_date\n"
                              "Write spec,Done,High,2026-01-05,\n"
                              ",Backlog,,,\n"
                              "Review,In Progress,P1,,\n"
                              "Ship,Backlog,,2026-13-01,tomorrow\n";

} // namespace

TEST_F(ImportViewTest, TheEmptySheetOffersOnlyTheFileAndTheTemplates)
{
    open();
    EXPECT_EQ(view->size(), QSize(680, 600));
    EXPECT_TRUE(view->isModal() || view->windowModality() == Qt::WindowModal);
    EXPECT_FALSE(view->summaryLabel()->isVisible());
    EXPECT_FALSE(view->historyToggle()->isVisible());
    EXPECT_FALSE(view->issueList()->isVisible());
    EXPECT_TRUE(view->cancelButton()->isVisible());
    EXPECT_TRUE(view->importButton()->isVisible());
    EXPECT_FALSE(view->importButton()->isEnabled());
    EXPECT_TRUE(view->importButton()->isDefault());
    EXPECT_FALSE(view->closeButton()->isVisible());
    EXPECT_TRUE(view->historyToggle()->isChecked());

    // The guide toggles with its two titles, in any state.
    EXPECT_EQ(view->guideButton()->text(), "Column guide");
    EXPECT_FALSE(view->guideArea()->isVisible());
    view->guideButton()->click();
    EXPECT_TRUE(view->guideArea()->isVisible());
    EXPECT_EQ(view->guideButton()->text(), "Hide column guide");
    EXPECT_LE(view->guideArea()->height(), 240);
    QStringList shown;
    for (const QLabel* label : view->guideArea()->widget()->findChildren<QLabel*>())
        shown << label->text();
    EXPECT_TRUE(shown.contains("title  (required)"));
    EXPECT_TRUE(shown.contains("blocked"));
    EXPECT_TRUE(shown.contains("Example: 2026-10-01T09:00:00Z"));
    EXPECT_FALSE(shown.contains("Example: ")); // fields without an example show no line
    EXPECT_EQ(shown.filter(QRegularExpression("^Allowed: ")).size(), TicketTemplate::fields().size());
    view->guideButton()->click();
    EXPECT_FALSE(view->guideArea()->isVisible());
    EXPECT_EQ(view->guideButton()->text(), "Column guide");
}

TEST_F(ImportViewTest, APreviewCountsReadyAndSkippedRowsAndListsEveryIssue)
{
    open();
    choose(write("plan.csv", goodAndBad));
    ASSERT_TRUE(view->parsed());
    EXPECT_EQ(view->fileName(), "plan.csv");
    EXPECT_EQ(view->fileNameLabel()->text(), "plan.csv");
    // The last row carries two date errors and is still one skipped row.
    EXPECT_EQ(view->summaryLabel()->text(), "2 tickets ready to import, 2 rows skipped.");
    EXPECT_TRUE(view->historyToggle()->isVisible());
    EXPECT_TRUE(view->issueList()->isVisible());
    EXPECT_EQ(
        listedTexts(),
        QStringList({
            "Row 3: The title is empty. Row skipped.",
            "Row 4: Priority \"P1\" is not recognised; Medium was used.",
            "Row 5: created_at \"2026-13-01\" is not a valid date. Use 2026-10-05 or 2026-10-05T09:30:00Z. Row "
            "skipped.",
            "Row 5: due_date \"tomorrow\" is not a valid date. Use 2026-10-05 or 2026-10-05T09:30:00Z. Row skipped.",
            // The import's own checks follow the parser's.
            "Row 2: No completed_at for a ticket in a Done column; created_at was used.",
        }));
    EXPECT_EQ(listedSymbols(), QStringList({"xmark.octagon.fill", "exclamationmark.triangle.fill", "xmark.octagon.fill",
                                            "xmark.octagon.fill", "exclamationmark.triangle.fill"}));
    EXPECT_FALSE(view->issueList()->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(view->importButton()->isEnabled());
    EXPECT_TRUE(f.project->tickets().empty()); // nothing until Import
}

TEST_F(ImportViewTest, ThePreviewPromisesWhatTheImportThenDoes)
{
    open();
    // Row 3 parses but names no column of the board; row 4 is finished before
    // it started; row 5's Done column without a finish only warns.
    choose(write("plan.csv", "title,column,started_at,completed_at\n"
                             "Write spec,Backlog,,\n"
                             "Review,Someday,,\n"
                             "Ship,Done,2026-03-10,2026-03-01\n"
                             "Tidy,Done,,\n"));
    EXPECT_EQ(view->summaryLabel()->text(), "2 tickets ready to import, 2 rows skipped.");
    const QStringList previewed = listedTexts();
    EXPECT_EQ(previewed, QStringList({
                             "Row 3: Unknown column \"Someday\". Row skipped.",
                             "Row 4: completed_at is earlier than started_at. Row skipped.",
                             "Row 5: No completed_at for a ticket in a Done column; created_at was used.",
                         }));
    EXPECT_TRUE(f.project->tickets().empty());

    view->importButton()->click();
    ASSERT_TRUE(view->report());
    EXPECT_EQ(view->summaryLabel()->text(), "Imported 2 tickets, created 0 epics and 0 people.");
    EXPECT_EQ(listedTexts(), previewed);
    EXPECT_EQ(projectTitles(), QStringList({"Tidy", "Write spec"}));
}

TEST_F(ImportViewTest, WhatAFileHoldsDecidesWhatThePreviewShows)
{
    open();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* summary;
        bool canImport;
    };
    const Case cases[] = {
        {"header.csv", "title,column\n", "0 tickets ready to import, 0 rows skipped.", false},
        {"untitled.csv", "title,column\nGood,\n  ,Backlog\n", "1 tickets ready to import, 1 rows skipped.", true},
        {"semicolons.txt", "Summary;Status\nWrite spec;In Progress\n", "1 tickets ready to import, 0 rows skipped.",
         true},
        // Every row names a column the board does not have: nothing would come in.
        {"nowhere.csv", "title,column\nOne,Someday\n", "0 tickets ready to import, 1 rows skipped.", false},
        {"windows.csv", testData("csv/windows-1252.csv"), "2 tickets ready to import, 0 rows skipped.", true},
    };
    for (const Case& c : cases) {
        choose(write(c.name, c.bytes));
        EXPECT_EQ(takeAlert(), "") << c.name;
        EXPECT_EQ(view->fileName(), c.name);
        EXPECT_EQ(view->summaryLabel()->text(), c.summary) << c.name;
        EXPECT_EQ(view->importButton()->isEnabled(), c.canImport) << c.name;
        EXPECT_EQ(view->issueList()->isVisible(), !listedTexts().isEmpty()) << c.name;
    }
    ASSERT_EQ(view->parsed()->rows.size(), 2);
    EXPECT_EQ(view->parsed()->rows[0].title, QStringLiteral("Café crème"));
    EXPECT_EQ(view->parsed()->rows[1].title, QStringLiteral("Résumé – über"));
}

TEST_F(ImportViewTest, AFileThatCannotBeReadKeepsThePreviewAndSaysWhy)
{
    open();
    choose(write("plan.csv", goodAndBad));
    const std::optional<ParsedImport> before = view->parsed();

    QFile large(folder.filePath("huge.csv"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(TicketFileText::maxFileSize + 1)); // sparse: costs no disk
    large.close();

    // A folder, a pipe with no writer and a device whose bytes never end are
    // refused at once, by name: a read of the pipe would wait for good.
    const FifoInPlace fifo(folder.filePath("tickets.csv"));
    ASSERT_TRUE(fifo.made());
    const DeviceInPlace device(folder.filePath("zero.csv"));
    ASSERT_TRUE(device.made());
    const auto notAFile = [](const QString& path) {
        const QFileInfo info(path);
        return QString::fromUtf8("\u201C%1\u201D in the folder \u201C%2\u201D could not be read. It is a folder, a "
                                 "device or a pipe, not a file.")
            .arg(info.fileName(), info.absolutePath());
    };

    struct Case {
        QString path;
        QString sentence;
    };
    const char* utf16 = "The file is saved as UTF-16 text, which cannot be imported. Save it again as CSV in UTF-8 and "
                        "import that file.";
    const char* utf32 = "The file is saved as UTF-32 text, which cannot be imported. Save it again as CSV in UTF-8 and "
                        "import that file.";
    const Case cases[] = {
        {write("binary.csv", "title\nA\x81\n"), "The file could not be read as text."},
        {write("utf16.csv", QByteArray("\xFF\xFEt\0i\0t\0l\0e\0\n\0", 14)), utf16},
        {write("utf16be.csv", QByteArray("\0t\0i\0t\0l\0e\0\n", 12)), utf16},
        // UTF-32's little-endian mark begins with UTF-16's.
        {write("utf32.csv", QByteArray("\xFF\xFE\0\0t\0\0\0i\0\0\0\n\0\0\0", 16)), utf32},
        {write("utf32be.csv", QByteArray("\0\0\xFE\xFF\0\0\0t\0\0\0i\0\0\0\n", 16)), utf32},
        {write("picture.csv", testData("image/picture.png")), "The file could not be read as text."},
        {write("nul.csv", QByteArray("title\nA\0\xE9\n", 10)), "The file could not be read as text."},
        {write("empty.csv", ""), "The file is empty."},
        {write("no-title.csv", "description,estimate\nx,3\n"), "The first row must contain a \"title\" column."},
        {write("open.csv", "title\n\"never closed\n"),
         "The file ends inside a quoted field. A closing quote is missing."},
        {write("notes.xlsx", "title\nA\n"), "The file is not an Excel workbook (.xlsx)."},
        {large.fileName(),
         "The file is too large to be opened. Split its rows into smaller files and import them one by one."},
        {folder.path(), notAFile(folder.path())},
        {fifo.path(), notAFile(fifo.path())},
        {device.path(), notAFile(device.path())},
    };
    for (const Case& c : cases) {
        load(c.path);
        EXPECT_EQ(takeAlert(), c.sentence) << c.path.toStdString();
        EXPECT_EQ(view->parsed(), before);
        EXPECT_EQ(view->fileName(), "plan.csv");
        EXPECT_EQ(view->summaryLabel()->text(), "2 tickets ready to import, 2 rows skipped.");
    }

    EXPECT_FALSE(fifo.waited()) << "the read waited on the pipe";

    // Closing the panel without a choice changes nothing either.
    view->chooseButton()->click();
    ASSERT_NE(view->openPanel(), nullptr);
    view->openPanel()->reject();
    QApplication::processEvents();
    EXPECT_EQ(view->parsed(), before);
    EXPECT_EQ(takeAlert(), "");
}

TEST_F(ImportViewTest, AWorkbookIsKnownByItsNameInAnyLetterCase)
{
    f.add("From the sheet", f.backlog);
    f.add("Second", f.done);
    const QByteArray workbook = TicketSheet::xlsx(*f.project, QTimeZone::utc());
    open();
    choose(write("TICKETS.XLSX", workbook));
    EXPECT_EQ(takeAlert(), "");
    ASSERT_TRUE(view->parsed());
    EXPECT_EQ(view->parsed()->rows.size(), 2);
    EXPECT_EQ(view->summaryLabel()->text(), "2 tickets ready to import, 0 rows skipped.");
}

TEST_F(ImportViewTest, ImportShowsTheReportAndOnlyCloseUntilAnotherFileIsChosen)
{
    open();
    choose(write("plan.csv", "title,column,epic,assignee,created_at\n"
                             "Write spec,Done,Docs,Ada,2026-01-05\n"
                             "Review,Nowhere,,,\n"
                             "Ship,,Docs,ada,\n"));
    view->importButton()->click();
    ASSERT_TRUE(view->report());
    EXPECT_EQ(view->summaryLabel()->text(), "Imported 2 tickets, created 1 epics and 1 people.");
    EXPECT_EQ(projectTitles(), QStringList({"Ship", "Write spec"}));
    EXPECT_FALSE(view->historyToggle()->isVisible());
    EXPECT_TRUE(view->closeButton()->isVisible());
    EXPECT_TRUE(view->closeButton()->isDefault());
    EXPECT_FALSE(view->cancelButton()->isVisible());
    EXPECT_FALSE(view->importButton()->isVisible());
    EXPECT_TRUE(listedTexts().contains("Row 3: Unknown column \"Nowhere\". Row skipped."));

    // Another file: back to its preview, with Cancel and Import.
    choose(write("more.csv", "title\nAnother\n"));
    EXPECT_FALSE(view->report());
    EXPECT_EQ(view->summaryLabel()->text(), "1 tickets ready to import, 0 rows skipped.");
    EXPECT_TRUE(view->cancelButton()->isVisible());
    EXPECT_TRUE(view->importButton()->isEnabled());
    EXPECT_FALSE(view->closeButton()->isVisible());
    EXPECT_FALSE(view->issueList()->isVisible());

    // Return presses Import, then Close.
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(view->report());
    EXPECT_EQ(view->report()->imported, 1);
    QSignalSpy closed(view, &QDialog::finished);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(ImportViewTest, TheHistoryToggleDecidesWhetherTheProjectStartMoves)
{
    const QByteArray early = "title,created_at\nOld work,2020-03-04T12:00:00Z\n";
    const Instant start = f.project->createdAt();
    open();
    choose(write("early.csv", early));
    view->historyToggle()->click();
    EXPECT_FALSE(view->extendHistory());
    view->importButton()->click();
    ASSERT_TRUE(view->report());
    EXPECT_FALSE(view->report()->projectHistoryExtendedTo);
    EXPECT_EQ(f.project->createdAt(), start);
    EXPECT_FALSE(view->movedStartLabel()->isVisible());

    // The toggle keeps its value for the next file; switched on, the start moves.
    choose(write("early-again.csv", early));
    EXPECT_FALSE(view->historyToggle()->isChecked());
    view->historyToggle()->click();
    view->importButton()->click();
    ASSERT_TRUE(view->report());
    ASSERT_TRUE(view->report()->projectHistoryExtendedTo);
    EXPECT_LT(f.project->createdAt(), start);
    EXPECT_TRUE(view->movedStartLabel()->isVisible());
    const QDate day = UserCalendar::current().dayOf(*view->report()->projectHistoryExtendedTo);
    EXPECT_EQ(view->movedStartLabel()->text(), "The project start moved back to " + abbreviatedDayText(day)
                                                   + ", so the imported weeks count as real throughput.");
}

TEST(ImportViewTexts, TheMovedStartIsWrittenInTheUsersLocaleAndZone)
{
    const Instant lateUTC(1775433600 - 3600); // 2026-04-05T23:00:00Z
    EXPECT_EQ(ImportView::movedStartText(lateUTC, QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates)),
              "The project start moved back to Apr 5, 2026, so the imported weeks count as real throughput.");
    EXPECT_EQ(ImportView::movedStartText(lateUTC, QTimeZone("Europe/Berlin"),
                                         QLocale(QLocale::English, QLocale::UnitedKingdom)),
              "The project start moved back to 6 Apr 2026, so the imported weeks count as real throughput.");

    EXPECT_EQ(ImportView::skippedRows({{3, "a", true}, {3, "b", true}, {4, "c", false}, {5, "d", true}}), 2);
    EXPECT_EQ(ImportView::readyText(50000, 1), "50000 tickets ready to import, 1 rows skipped.");
}

TEST_F(ImportViewTest, AProjectWithoutColumnsRefusesTheImportAndKeepsThePreview)
{
    auto* bare = f.context.insert(std::make_unique<Project>(QStringLiteral("Bare"), QStringLiteral("BAR"), f.now));
    f.context.save();
    open(bare);
    choose(write("plan.csv", "title\nOne\n"));
    view->importButton()->click();
    EXPECT_EQ(takeAlert(), "The board needs at least one Backlog column and one Done column.");
    EXPECT_FALSE(view->report());
    EXPECT_TRUE(view->parsed());
    EXPECT_TRUE(view->importButton()->isVisible());
    EXPECT_TRUE(view->importButton()->isEnabled());
    EXPECT_TRUE(bare->tickets().empty());
}

// A project without a ticket number for each ready row says so in the
// preview, in the sentence Import would be refused with, and offers no Import.
TEST_F(ImportViewTest, AProjectWithoutNumbersForTheRowsSaysSoBeforeImport)
{
    const QString usedUp =
        QStringLiteral("This project has used up its ticket numbers, so no more tickets can be added to it.");
    ASSERT_EQ(BoardError::noTicketNumberLeft().sentence(), usedUp);
    // One number left: the largest is never given.
    f.project->setNextTicketNumber(std::numeric_limits<qint64>::max() - 1);
    f.context.save();
    open();
    choose(write("two.csv", "title\nOne\nTwo\n"));
    EXPECT_TRUE(view->summaryLabel()->isVisible());
    EXPECT_EQ(view->summaryLabel()->text(), usedUp);
    EXPECT_FALSE(view->importButton()->isEnabled());
    EXPECT_EQ(takeAlert(), "");

    choose(write("one.csv", "title\nOne\n"));
    EXPECT_EQ(view->summaryLabel()->text(), "1 tickets ready to import, 0 rows skipped.");
    ASSERT_TRUE(view->importButton()->isEnabled());
    view->importButton()->click();
    ASSERT_TRUE(view->report());
    EXPECT_EQ(view->report()->imported, 1);

    // Used up now: the same file again is not offered.
    choose(write("one.csv", "title\nOne\n"));
    EXPECT_EQ(view->summaryLabel()->text(), usedUp);
    EXPECT_FALSE(view->importButton()->isEnabled());
    EXPECT_EQ(projectTitles(), QStringList({"One"}));
}

TEST(ImportViewStore, AFailedSaveLeavesNothingAndASecondImportBringsEachTicketOnce)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Vendrimo.store");
    std::unique_ptr<ModelContainer> container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    context.setBusyTimeout(0);
    BoardService service(context);
    Project* project = service.createProject(QStringLiteral("Atlas"), std::nullopt, Instant::now(),
                                             {{QStringLiteral("Backlog"), ColumnType::backlog, std::nullopt},
                                              {QStringLiteral("Done"), ColumnType::done, std::nullopt}});
    const QUuid projectID = project->id();
    const qint64 nextNumber = project->nextTicketNumber();

    const QString file = folder.filePath("plan.csv");
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("title,epic,assignee\nOne,Docs,Ada\nTwo,,\n");
    csv.close();

    ImportView view(context, *project);
    view.setAttribute(Qt::WA_DeleteOnClose, false);
    view.show();
    view.load(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isReading(); }));
    whileStoreLocked(path, [&] { view.importButton()->click(); });
    ASSERT_NE(view.errorAlert()->alert(), nullptr);
    view.errorAlert()->alert()->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(view.report());
    EXPECT_TRUE(view.importButton()->isVisible());
    project = context.object<Project>(projectID);
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(project->tickets().empty());
    EXPECT_TRUE(project->epics().empty());
    EXPECT_EQ(context.count<Person>(), 0);
    EXPECT_EQ(project->nextTicketNumber(), nextNumber);

    view.importButton()->click();
    ASSERT_TRUE(view.report());
    EXPECT_EQ(view.report()->imported, 2);
    EXPECT_EQ(project->tickets().size(), 2);
    EXPECT_EQ(project->epics().size(), 1);
    EXPECT_EQ(context.count<Person>(), 1);
}

TEST_F(ImportViewTest, BothTemplatesAreSavedThroughTheirPanelsAndReadBack)
{
    f.service.createEpic(*f.project, QStringLiteral("Docs"), std::nullopt, std::nullopt);
    open();
    QMenu* menu = view->templateButton()->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions(), QList<QAction*>({view->excelTemplateAction(), view->csvTemplateAction()}));
    EXPECT_EQ(view->templateButton()->text(), "Save a template…");

    struct Case {
        QAction* action;
        const char* proposed;
    };
    const Case cases[] = {
        {view->csvTemplateAction(), "forecast-template.csv"},
        {view->excelTemplateAction(), "vendrimo-import-template.xlsx"},
    };
    for (const Case& c : cases) {
        c.action->trigger();
        QFileDialog* panel = view->templatePanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(QFileInfo(panel->selectedFiles().value(0)).fileName(), c.proposed);
        const QString path = folder.filePath(c.proposed);
        panel->selectFile(path);
        static_cast<QDialog*>(panel)->accept();
        QApplication::processEvents();
        EXPECT_EQ(takeAlert(), "");

        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << c.proposed;
        const ParsedImport parsed = TicketCSV::parse(TicketFileText::text(saved.readAll(), c.proposed));
        EXPECT_TRUE(parsed.issues.isEmpty()) << c.proposed;
        if (QString(c.proposed).endsWith(".csv")) {
            ASSERT_EQ(parsed.rows.size(), 1);
            EXPECT_EQ(parsed.rows[0].title, "Write the first page");
        } else {
            EXPECT_TRUE(parsed.rows.isEmpty());
            EXPECT_EQ(view->excelTemplate()->data, TicketTemplate::xlsx(*f.project, QTimeZone::systemTimeZone()));
        }
    }

    // A save that cannot be written says which file, where, and why.
    view->csvTemplateAction()->trigger();
    emit view->templatePanel()->fileSelected(folder.path());
    const QFileInfo target(folder.path());
    EXPECT_EQ(takeAlert(), QString::fromUtf8("\u201C%1\u201D couldn\u2019t be saved in the folder \u201C%2\u201D. %3.")
                               .arg(target.fileName(), target.absolutePath(), systemReason(EISDIR)));
}

TEST_F(ImportViewTest, TheKeyboardClosesTheSheet)
{
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        open();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        QSignalSpy closed(view, &QDialog::finished);
        QTest::keySequence(view, keys);
        EXPECT_EQ(closed.count(), 1) << keys.toString().toStdString();
        EXPECT_FALSE(view->isVisible());
        delete view;
        view = nullptr;
    }
}

namespace {

// A team's sheet long enough that reading it takes seconds, in many pieces
// on any machine, stored as it is (one byte of file for each byte read, far
// within the 1,000 : 1 rule) and within the rows a workbook may hold, so that
// a read left to run to its end ends with its rows; made once.
const QByteArray& slowWorkbook()
{
    static const QByteArray bytes = ZipArchive::stored(LargeTicketFiles::teamsWorkbookParts(99'000));
    return bytes;
}

// Just past the file's bytes, into its rows.
constexpr double pastTheFile = TicketFileRead::fileShare + 0.01;

// What the process holds, in MiB, as the kernel counts it; none where it does
// not say, and under AddressSanitizer, whose quarantine of freed blocks is not
// the read's holding.
std::optional<double> residentMiB()
{
#if defined(__SANITIZE_ADDRESS__)
    return std::nullopt;
#else
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return std::nullopt;
#endif
}

} // namespace

TEST_F(ImportViewTest, ALongReadKeepsTheSheetAnsweringAndEscapeStopsIt)
{
    f.add("Already here", f.backlog);
    const QStringList tickets = projectTitles();
    open();
    choose(write("plan.csv", goodAndBad));
    const std::optional<ParsedImport> before = view->parsed();
    const QString summary = view->summaryLabel()->text();
    const QString slow = write("team.xlsx", slowWorkbook());
    // What the test freed goes back first, so that only the read's holding counts.
    malloc_trim(0);
    const std::optional<double> residentBefore = residentMiB();

    // Held in the file's bytes and twice in its rows.
    const std::vector<double> points = {TicketFileRead::fileShare / 2, 0.2, 0.35};
    HeldRead hold(points);
    view->setReadWatcher(hold.watcher());
    ShownReading shown(view);
    choose(slow, false);
    ASSERT_TRUE(view->isReading());
    const std::shared_ptr<const ReadControl> control = view->readControl();
    EXPECT_TRUE(view->readingLabel()->isVisible());
    EXPECT_TRUE(view->readingBar()->isVisible());
    EXPECT_TRUE(view->readingLabel()->text().startsWith(QString::fromUtf8("Reading \u201Cteam.xlsx\u201D\u2026 ")));
    EXPECT_EQ(view->fileNameLabel()->text(), "team.xlsx");
    // Nothing to import until the rows are in; another file may be chosen.
    EXPECT_FALSE(view->importButton()->isEnabled());
    EXPECT_TRUE(view->chooseButton()->isEnabled());
    EXPECT_FALSE(view->summaryLabel()->isVisible());
    EXPECT_FALSE(view->historyToggle()->isVisible());
    EXPECT_FALSE(view->issueList()->isVisible());

    // While the read is held at each point, the window turns: its line comes
    // to the read's figure there, and the bar beside it is drawn at that
    // figure. A window that waited for the read would show neither.
    for (int at = 1; at <= int(points.size()); ++at) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return hold.gaveWay() || (hold.holds() == at && hold.held()); }, 120'000))
            << "the read never came to " << points[std::size_t(at - 1)];
        ASSERT_FALSE(hold.gaveWay()) << "the window waited for the held read";
        const int figure = ImportView::readingPercent(*hold.held());
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.last() == figure && shown.comparedAt(figure); }, 120'000))
            << "the window showed " << shown.last() << "% while the read was held at " << figure << '%';
        if (at < int(points.size()))
            hold.release();
    }
    const QList<int> figures = shown.figures();
    EXPECT_TRUE(std::is_sorted(figures.begin(), figures.end())) << ::testing::PrintToString(figures.toVector());
    EXPECT_TRUE(shown.disagreements().isEmpty()) << shown.disagreements().join(u'\n').toStdString();

    QSignalSpy ended(view->readRun(), &BackgroundRun::ended);
    // The keyboard was elsewhere in the sheet; after the stop it is where
    // another file is chosen.
    view->guideButton()->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(view->isVisible()) << "the first Escape stops the read and leaves the sheet open";
    EXPECT_FALSE(view->isReading());
    EXPECT_TRUE(control->stopped());
    EXPECT_TRUE(hold.held()) << "the stop waited for the read to move on";
    EXPECT_FALSE(view->readingLabel()->isVisible());
    EXPECT_FALSE(view->readingBar()->isVisible());
    EXPECT_EQ(view->parsed(), before);
    EXPECT_EQ(view->fileName(), "plan.csv");
    EXPECT_EQ(view->fileNameLabel()->text(), "plan.csv");
    EXPECT_TRUE(view->summaryLabel()->isVisible());
    EXPECT_EQ(view->summaryLabel()->text(), summary);
    EXPECT_TRUE(view->issueList()->isVisible());
    EXPECT_TRUE(view->importButton()->isEnabled());
    EXPECT_EQ(view->focusWidget(), view->chooseButton());

    // Let go, the work ends at its next look, short of the file's end, while
    // the window's thread waits here without turning: the read hands its end
    // to the window as an event and goes, and what it read never arrives.
    hold.release();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(120'000)) << "the read's end waited for the window";
    EXPECT_FALSE(hold.gaveWay()) << "the window waited for the held read";
    EXPECT_EQ(ended.count(), 0) << "the read's end reached the window on the read's thread";
    EXPECT_LT(control->fraction(), 1.0) << "the read ran to its end";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->readRun()->isRunning(); }, 120'000));
    ASSERT_EQ(ended.count(), 1);
    EXPECT_FALSE(ended.at(0).at(1).toBool());
    QApplication::processEvents();
    EXPECT_EQ(view->parsed(), before);
    EXPECT_EQ(view->summaryLabel()->text(), summary);
    EXPECT_EQ(takeAlert(), "");
    EXPECT_EQ(projectTitles(), tickets);
    // Nor does the memory it took stay with the process: hundreds of MiB
    // while it read, what the C library keeps at the top of the worker's
    // first heap (up to 64 MiB, which no trim of a thread's arena gives back)
    // afterwards.
    const std::optional<double> residentAfter = residentMiB();
    if (residentBefore && residentAfter) {
        EXPECT_LT(*residentAfter - *residentBefore, 72.0);
    }

    // Nothing read any more: Escape closes the sheet, as ever.
    QSignalSpy closed(view, &QDialog::finished);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(ImportViewTest, AReadThatEndsShowsWhatReadingAtOnceShowed)
{
    const QByteArray workbook = ZipArchive::stored(LargeTicketFiles::teamsWorkbookParts(1'000));
    open();
    view->load(write("team.xlsx", workbook));
    // The read runs to its end while the window's thread waits here without
    // turning, and its rows wait for the window's next turn.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(120'000)) << "the read waited for the window";
    EXPECT_TRUE(view->isReading());
    EXPECT_FALSE(view->parsed());
    waitForRead();
    EXPECT_EQ(takeAlert(), "");
    ASSERT_TRUE(view->parsed());
    EXPECT_EQ(*view->parsed(), TicketFileText::rows(workbook, "team.xlsx", QTimeZone::systemTimeZone()));
    EXPECT_EQ(view->fileName(), "team.xlsx");
    EXPECT_FALSE(view->readingLabel()->isVisible());
    EXPECT_TRUE(view->summaryLabel()->isVisible());
    // The board has no "Doing" column: a third of the rows is skipped.
    EXPECT_EQ(view->summaryLabel()->text(), "666 tickets ready to import, 334 rows skipped.");
    ASSERT_TRUE(view->importButton()->isEnabled());
    EXPECT_EQ(view->focusWidget(), view->importButton());
    EXPECT_TRUE(f.project->tickets().empty());
    EXPECT_FALSE(view->readRun()->isRunning());

    EXPECT_EQ(ImportView::readingText("plan.csv", 0.0).text(),
              QString::fromUtf8("Reading \u201Cplan.csv\u201D\u2026 0%"));
    // Rounded down: 100% only once the rows are in.
    EXPECT_EQ(ImportView::readingText("plan.csv", 0.999).text(),
              QString::fromUtf8("Reading \u201Cplan.csv\u201D\u2026 99%"));
    const NamedText text = ImportView::readingText("a, b.csv", 0.4);
    ASSERT_EQ(text.parts.size(), 3u);
    EXPECT_EQ(text.parts[1], (NamedText::Part{"a, b.csv", true}));
}

// Choosing and stopping a large file again and again leaves one read at work
// at a time: the file chosen last is read once the stopped reads have ended,
// and the memory they took goes back.
TEST_F(ImportViewTest, ChoosingAgainRightAfterAStopReadsOnlyTheFileChosenLast)
{
    const QString slow = write("team.xlsx", slowWorkbook());
    const QString more = write("more.csv", "title\nAnother\n");
    open();
    malloc_trim(0);
    const std::optional<double> residentBefore = residentMiB();
    // The first read is held at its first look until every stop is in; the
    // others wait for their turn behind it.
    HeldRead hold({0.0});
    view->setReadWatcher(hold.watcher());
    QSignalSpy ended(view->readRun(), &BackgroundRun::ended);
    std::vector<std::shared_ptr<const ReadControl>> stopped;
    for (int time = 0; time < 4; ++time) {
        choose(slow, false);
        ASSERT_TRUE(view->isReading());
        stopped.push_back(view->readControl());
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(view->isReading());
    }
    hold.letGo();
    choose(more);
    EXPECT_EQ(takeAlert(), "");
    EXPECT_EQ(view->fileName(), "more.csv");
    EXPECT_EQ(view->summaryLabel()->text(), "1 tickets ready to import, 0 rows skipped.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->readRun()->isRunning(); }, 120'000));
    EXPECT_FALSE(hold.gaveWay()) << "the window waited for the held read";
    ASSERT_EQ(ended.count(), 5);
    const auto delivered =
        std::count_if(ended.begin(), ended.end(), [](const QList<QVariant>& run) { return run.at(1).toBool(); });
    EXPECT_EQ(delivered, 1) << "the stopped reads' rows never arrive";
    for (const auto& control : stopped)
        EXPECT_LT(control->fraction(), 1.0) << "a stopped read ran to its end";
    const std::optional<double> residentAfter = residentMiB();
    if (residentBefore && residentAfter) {
        EXPECT_LT(*residentAfter - *residentBefore, 72.0);
    }
}

// Cancel, another file and closing the sheet each stop a read under way: its
// work ends short of the file's end and what it read never arrives.
TEST_F(ImportViewTest, CancelAnotherFileOrClosingStopsTheRead)
{
    const QString slow = write("team.xlsx", slowWorkbook());
    const QString more = write("more.csv", "title\nAnother\n");
    struct Case {
        const char* what;
        std::function<void()> interrupt;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"Cancel", [&] { view->cancelButton()->click(); },
         [&] {
             EXPECT_TRUE(view->isVisible());
             EXPECT_FALSE(view->parsed());
             EXPECT_FALSE(view->fileName());
             EXPECT_FALSE(view->summaryLabel()->isVisible());
             EXPECT_FALSE(view->importButton()->isEnabled());
             EXPECT_EQ(view->focusWidget(), view->chooseButton());
         }},
        // Its read waits for its turn until the stopped one has ended.
        {"another file", [&] { choose(more, false); },
         [&] {
             EXPECT_EQ(view->fileName(), "more.csv");
             EXPECT_EQ(view->summaryLabel()->text(), "1 tickets ready to import, 0 rows skipped.");
             EXPECT_EQ(view->focusWidget(), view->importButton());
         }},
        {"closing", [&] { view->close(); }, [&] { EXPECT_FALSE(view->isVisible()); }},
        // Quit closes every window, the sheet among them.
        {"quitting", [&] { QApplication::closeAllWindows(); }, [&] { EXPECT_FALSE(view->isVisible()); }},
        // The sheet goes at once, as one deleted on close does, the read under way.
        {"deleting",
         [&] {
             delete view;
             view = nullptr;
         },
         [] {}},
    };
    for (const Case& c : cases) {
        open();
        HeldRead hold({pastTheFile});
        view->setReadWatcher(hold.watcher());
        choose(slow, false);
        ASSERT_TRUE(view->isReading()) << c.what;
        const std::shared_ptr<const ReadControl> control = view->readControl();
        ASSERT_TRUE(QTest::qWaitFor([&] { return hold.gaveWay() || hold.held(); }, 120'000))
            << c.what << ": the read never came past the file's bytes";
        ASSERT_FALSE(hold.gaveWay()) << c.what << ": the window waited for the held read";
        c.interrupt();
        // Stopped, and no longer waited for, while the read is still held.
        EXPECT_TRUE(control->stopped()) << c.what;
        EXPECT_TRUE(hold.held()) << c.what << ": the stop waited for the read to move on";
        if (view) {
            EXPECT_NE(view->readControl(), control) << c.what;
        }
        hold.letGo();
        if (view)
            waitForRead();
        c.check();
        // The pool runs nothing else here: when it is idle, the read has ended.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(120'000)) << c.what;
        EXPECT_FALSE(hold.gaveWay()) << c.what << ": the window waited for the held read";
        EXPECT_LT(control->fraction(), 1.0) << c.what << ": the read ran to its end";
        QApplication::processEvents();
        if (view) {
            EXPECT_FALSE(view->readRun()->isRunning()) << c.what;
            EXPECT_NE(view->fileName(), "team.xlsx") << c.what;
            EXPECT_EQ(takeAlert(), "") << c.what;
        }
        EXPECT_TRUE(f.project->tickets().empty()) << c.what;
        delete view;
        view = nullptr;
    }
}

TEST(ProjectWindowImport, TheToolbarsImportOpensTheSheetForTheProject)
{
    BoardFixture f;
    ProjectWindow window(f.context, *f.project);
    window.show();
    QAction* entry = window.toolbarAction(QStringLiteral("Import"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    ImportView* sheet = window.importView();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(sheet->parsed());
    sheet->close();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.importView(), nullptr);
}
