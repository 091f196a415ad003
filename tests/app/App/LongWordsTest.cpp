/*
 * Builds a project whose texts hold unbroken words of 300 or 1,000 letters, opens the main window
 * on it, and measures that its views, sheets and alerts stay within their widths. A test makes the
 * project, then the window, opens something, lets it settle, and hands the widgets to helpers that
 * return a list of problems, where an empty list passes. Settling comes before measuring, because
 * forecasts run in the background and layouts follow in later turns of the event loop. Two more
 * tests measure words in printed PDF pages, and the last one saves pictures. The branding is
 * shared through the application's settings, so the project clears it when destroyed.
 */
#include "App/BackupController.h"
#include "App/MainWindow.h"
#include "App/NewProjectSheet.h"
#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Board/AddColumnSheet.h"
#include "Board/ArchivedView.h"
#include "Board/ColumnSettingsSheet.h"
#include "Board/ColumnView.h"
#include "Board/FilterBar.h"
#include "Board/PeopleSheet.h"
#include "Board/PersonRow.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketTable.h"
#include "DevPack/DevPackPlan.h"
#include "DevPacks/DevPackController.h"
#include "DevPacks/DevPackPDF.h"
#include "Forecast/ForecastService.h"
#include "Forecast/ForecastView.h"
#include "Forecast/ScenarioSheet.h"
#include "Import/ImportView.h"
#include "Kit/AssigneeBadge.h"
#include "Kit/BackgroundRun.h"
#include "Kit/ContentUnavailableView.h"
#include "Planning/EpicCard.h"
#include "Planning/EpicDetailSheet.h"
#include "Planning/EpicsView.h"
#include "Planning/IterationFormSheet.h"
#include "Planning/IterationPanel.h"
#include "Planning/IterationsView.h"
#include "Planning/RoadmapView.h"
#include "Planning/TicketLine.h"
#include "Planning/TicketLineList.h"
#include "Reports/BrandingSettingsView.h"
#include "Reports/BrandingStore.h"
#include "Reports/ReportBuilder.h"
#include "Reports/ReportOptions.h"
#include "Reports/ReportsSheet.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

#include "ForecastFixture.h"
#include "LabelChecks.h"
#include "PdfSupport.h"
#include "PlanningFixture.h"
#include "ReportPageChecks.h"
#include "ScreenshotSupport.h"

// However long a word the user types, it breaks (or is cut) within its line:
// no view, panel, card or sheet grows wider than its window, and no button or
// field is pushed out of it.

namespace {

// A word of 300 letters, unbroken, after a few ordinary words.
QString longWord(QChar letter) { return QString(300, letter); }
// The space is the one place where the result can break between words. "Mobile" gives 6 + 1 + 300
// = 307 characters.
QString withLongWord(const QString& words, QChar letter) { return words + u' ' + longWord(letter); }
// "Kit" gives 3 + 1 + 1,000 = 1,004 characters, the length that the report test expects of the
// loaded branding.
QString withLongerWord(const QString& words, QChar letter) { return words + u' ' + QString(1000, letter); }

// A project whose every text the user gives holds a long word.
struct LongWordsProject : PlanningFixture {
    // The letter of a long word hints at the text it came from, m in the project's name and t in a
    // ticket's title, which helps when reading a failure or a picture.
    LongWordsProject()
    {
        project->setName(withLongWord(QStringLiteral("Mobile"), u'm'));
        // The recipient's and the branding's texts are longer still: an
        // address or a business name pasted whole.
        project->setClientName(withLongerWord(QStringLiteral("Client"), u'c'));
        project->setClientCompany(withLongerWord(QStringLiteral("Company"), u'u'));
        // There is no space anywhere in the addresses, so unlike the names they offer no ordinary
        // word to break after.
        project->setClientEmail(QString(1000, u'a') + QStringLiteral("@example.org"));
        project->setInternalName(withLongerWord(QStringLiteral("Lead"), u'w'));
        project->setInternalEmail(QString(1000, u'y') + QStringLiteral("@example.org"));
        // Written to the application's settings, not to this project's store, so it outlasts the
        // context unless the destructor clears it.
        BrandingStore::save({withLongerWord(QStringLiteral("Kit"), u'b'),
                             withLongerWord(QStringLiteral("Farrow"), u'o'),
                             withLongerWord(QStringLiteral("Contact"), u'z'), std::nullopt});
        backlog->setName(withLongWord(QStringLiteral("Backlog"), u'b'));
        inProgress->setName(withLongWord(QStringLiteral("Doing"), u'd'));
        epicMade = epic(withLongWord(QStringLiteral("Billing"), u'e'), daysFromToday(30));
        epicMade->setDetails(withLongWord(QStringLiteral("Details"), u'f'));
        person = service.createPerson(withLongWord(QStringLiteral("Mira"), u'p'));
        person->setEmail(longWord(u'a') + QStringLiteral("@example.org"));
        // Today lies inside this iteration, which runs from three days ago to ten days ahead. The
        // later one begins on day 11, so the two do not overlap.
        sprint = service.createIteration(*project, withLongWord(QStringLiteral("Sprint"), u's'), goal,
                                         daysFromToday(-3), daysFromToday(10));
        later = service.createIteration(*project, withLongWord(QStringLiteral("Later"), u'l'), QString(),
                                        daysFromToday(11), daysFromToday(24));
        // The first ticket goes into the backlog and the other two into the second column; the
        // first two belong to the sprint and the third to no iteration. With the second moved to
        // done below, backlog, in progress and done hold one each.
        for (int index = 0; index < 3; ++index) {
            Ticket* made = ticket(withLongWord(QStringLiteral("Checkout"), u't'), index == 0 ? backlog : inProgress,
                                  epicMade, index == 2 ? nullptr : sprint);
            made->setDetails(withLongWord(QStringLiteral("Description"), u'x'));
            made->setTags({longWord(u'g'), QStringLiteral("web")});
            made->setDueDate(daysFromToday(index + 2));
            service.setAssignee(*made, person);
            service.addChecklistItem(*made, withLongWord(QStringLiteral("Step"), u'k'));
            service.addComment(*made, withLongWord(QStringLiteral("Comment"), u'o'), now);
            service.setThisWeek(*made, true);
            tickets.push_back(made);
        }
        service.moveTicket(*tickets[1], *done, std::nullopt, now);
        // One more, done and put away, for the archive.
        Ticket* archived = ticket(withLongWord(QStringLiteral("Refund"), u'j'), done, epicMade);
        // This ticket is not added to the tickets list, whose entries the tests open from the
        // board.
        archived->setDetails(withLongWord(QStringLiteral("Description"), u'x'));
        service.setAssignee(*archived, person);
        service.archive(*archived, now);
        milestone = service.createMilestone(*project, withLongWord(QStringLiteral("Beta"), u'n'), daysFromToday(20),
                                            epicMade, withLongWord(QStringLiteral("Notes"), u'q'));
        context.save();
    }

    // The branding is the application's, kept in its settings: each test
    // leaves none behind.
    ~LongWordsProject() { BrandingStore::save({}); }

    // Set by its initialiser and so ready when the constructor's body makes the sprint with it.
    // The link is one unbroken run of more than 300 characters between ordinary words.
    const QString goal = QStringLiteral("Ship the checkout; see https://example.org/") + longWord(u'h')
                         + QStringLiteral(" for the plan.");
    Epic* epicMade = nullptr;
    Person* person = nullptr;
    Iteration* sprint = nullptr;
    Iteration* later = nullptr;
    Milestone* milestone = nullptr;
    std::vector<Ticket*> tickets;
};

// What a user can press or type in, as opposed to what is only read.
bool isControl(QWidget* widget)
{
    // Labels do not count as controls; labelFaultsShown() looks at those. Scroll areas do, which
    // takes in lists, tables and text editors.
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)
           || qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)
           || qobject_cast<QAbstractScrollArea*>(widget);
}

QString described(QWidget* widget, const QRect& where)
{
    // Only a button has its text quoted, and no more than 30 letters of it, so that a failure
    // stays readable when the text is a word of 300.
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        text = button->text().left(30);
    return QStringLiteral("%1 \"%2\" %3 at x %4..%5")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text, widget->objectName())
        .arg(where.left())
        .arg(where.right());
}

bool isWithin(const QWidget* widget, const std::vector<QWidget*>& areas)
{
    // An area is not its own ancestor, so a listed area itself is not "within" and still has to
    // fit the window. Null entries are passed over.
    for (const QWidget* area : areas)
        if (area && area->isAncestorOf(widget))
            return true;
    return false;
}

// What of `window` is wider than it: the window itself, each control that
// ends past its right edge or begins before its left, and each scroll area
// that scrolls sideways. The areas that scroll sideways by design are
// `sideways`: within them each control must end within its `container`
// (a board column), which the user's text does not widen.
QStringList outside(QWidget* window, int width, const std::vector<QWidget*>& sideways = {},
                    const std::function<QWidget*(QWidget*)>& container = {})
{
    QStringList found;
    // The window growing past the width it was given is the first sign that some text has forced a
    // minimum size on it.
    if (window->width() > width)
        found << QStringLiteral("%1 is %2 wide")
                     .arg(QString::fromLatin1(window->metaObject()->className()))
                     .arg(window->width());
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A sheet is a child of the window it belongs to, but a window of its own.
        if (widget->window() != window || !widget->isVisibleTo(window) || !isControl(widget) || widget->width() <= 0)
            continue;
        // Inside an area that scrolls by design, a place past the window's edge means nothing, so
        // the control is measured against its holder. Without a holder, as in the roadmap or a
        // table, it is not measured.
        if (isWithin(widget, sideways)) {
            QWidget* holder = container ? container(widget) : nullptr;
            if (!holder)
                continue;
            const QRect inHolder(widget->mapTo(holder, QPoint(0, 0)), widget->size());
            // right() is the last pixel inside: in a column 280 wide, a control that fills it has
            // left 0 and right 279 and passes, while right 280 is reported.
            if (inHolder.right() >= holder->width() || inHolder.left() < 0)
                found << described(widget, inHolder) + QStringLiteral(" in its column");
            continue;
        }
        // A listed area may scroll sideways, but it still goes through the edge check below like
        // other controls.
        const bool scrollsSideways = std::find(sideways.begin(), sideways.end(), widget) != sideways.end();
        // A maximum above 0 means that the contents are wider than the viewport by that many
        // pixels, even where the scroll bar itself is hidden.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget);
            area && !scrollsSideways && area->horizontalScrollBar()->maximum() > 0)
            found << described(widget, QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()))
                         + QStringLiteral(" scrolls %1 sideways").arg(area->horizontalScrollBar()->maximum());
        // The control shows within the window, and within every scroll area
        // around it: what lies past a viewport's edge is out of sight.
        const QRect where(widget->mapTo(window, QPoint(0, 0)), widget->size());
        // Starts as the whole width and is narrowed by each viewport around the control. With a
        // viewport spanning x 300 to 599, a button from 550 to 620 is reported although a window
        // 900 wide has room for it.
        int left = 0;
        int right = width - 1;
        for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
            // A scroll area also has children that are not its viewport, such as its scroll bars;
            // only the viewport cuts off what lies inside it.
            if (area && area->viewport() == up) {
                const QRect seen(up->mapTo(window, QPoint(0, 0)), up->size());
                left = std::max(left, seen.left());
                right = std::min(right, seen.right());
            }
        }
        if (where.right() > right || where.left() < left)
            found << described(widget, where) + QStringLiteral(" seen within x %1..%2").arg(left).arg(right);
    }
    return found;
}

void expectNone(const QStringList& problems, const std::string& what)
{
    // Reports every problem in one failure and lets the test go on, so that one run shows the
    // faults of all the later views too.
    EXPECT_TRUE(problems.isEmpty()) << what << ":\n" << problems.join(u'\n').toStdString();
}

bool anyRunUnderWay()
{
    // Finds runs as descendants of top-level widgets, so a BackgroundRun with no such widget above
    // it would not be waited for.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (const BackgroundRun* run : top->findChildren<BackgroundRun*>())
            if (run->isRunning())
                return true;
    return false;
}

// A view shows a forecast's rows only once its run has returned, and on a busy
// machine that may be any number of turns later: wait for every run, then let
// the layouts its result asked for be done.
void settle()
{
    // Waiting turns the event loop, which lets a run deliver its result. If the minute passes, the
    // failure is noted and the caller still goes on.
    EXPECT_TRUE(QTest::qWaitFor([] { return !anyRunUnderWay(); }, 60'000)) << "a background run never returned";
    // More than one turn, because handling one layout request may post another, as when a label
    // that wraps changes the height of what holds it.
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
}

// The sheets and dialogs open besides `main`: each no wider than `main`, and
// everything of each within it.
QStringList sheetsOutside(QWidget* main, int width)
{
    QStringList found;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Menus are top-level widgets as well, but they are no sheets and take their own width.
        if (top == main || !top->isVisible() || top->inherits("QMenu"))
            continue;
        const QString name = QString::fromLatin1(top->metaObject()->className());
        for (const QString& problem : outside(top, width))
            found << name + QStringLiteral(": ") + problem;
        // Measured twice: against the main window's width, then against the sheet's own. In a
        // sheet 500 wide over a window of 900, a button that ends at x 600 passes the first and
        // fails the second.
        for (const QString& problem : outside(top, top->width()))
            found << name + QStringLiteral(": ") + problem;
    }
    return found;
}

// The labels of `main` and of each sheet and alert open beside it that lie
// over one another, or are shorter than their text without an ellipsis.
QStringList labelFaultsShown(QWidget* main)
{
    // The main window's own faults come without a prefix; those of another window carry its class
    // name, so a failure tells where to look.
    QStringList found = labelFaults(main);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == main || !top->isVisible() || top->inherits("QMenu"))
            continue;
        const QString name = QString::fromLatin1(top->metaObject()->className());
        for (const QString& problem : labelFaults(top))
            found << name + QStringLiteral(": ") + problem;
    }
    return found;
}

// The parts of each ticket line shown in `view` that lie over one another.
QStringList ticketLineFaults(QWidget* view)
{
    QStringList found;
    for (TicketLine* line : view->findChildren<TicketLine*>()) {
        // A line hidden by a filter or a closed section may never have been laid out, so its
        // rectangles would say nothing.
        if (!line->isVisible())
            continue;
        using Part = TicketLine::Part;
        std::vector<NamedRect> parts{{QStringLiteral("dot"), line->partRect(Part::priorityDot)},
                                     {QStringLiteral("code"), line->partRect(Part::referenceCode)},
                                     {QStringLiteral("title"), line->partRect(Part::title)},
                                     {QStringLiteral("blocked"), line->partRect(Part::blockedMark)},
                                     {QStringLiteral("column"), line->partRect(Part::columnName)}};
        // A badge and a trailing widget are optional. Their geometry() is in their parent's
        // coordinates, so it can be compared with partRect() only because both are expected to sit
        // directly in the line.
        if (line->badge())
            parts.push_back({QStringLiteral("badge"), line->badge()->geometry()});
        if (line->trailing() && line->trailing()->isVisible())
            parts.push_back({QStringLiteral("trailing"), line->trailing()->geometry()});
        for (const QString& overlap : overlaps(parts))
            found << line->referenceCode() + QStringLiteral(": ") + overlap;
    }
    return found;
}

// Whether an alert has opened, as a sheet's refusal opens one.
bool alertShown()
{
    // Settles first, since an alert may open in a later turn than the click that caused it. An
    // alert left from an earlier step would count as well, so sheets are closed between steps.
    settle();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMessageBox*>(top))
            return true;
    return false;
}

// Presses the button of the sheet open besides `main` that reads `text`, as
// the user does to be asked whether to delete what it shows.
void pressDelete(QWidget* main, const QString& text)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == main || !top->isVisible() || top->inherits("QMenu"))
            continue;
        // The text has to match in full, with the ellipsis character at its end, so a button that
        // is worded differently is reported as missing.
        for (QPushButton* button : top->findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == text) {
                button->click();
                // Returns right after the click, which may open or close windows, so the list
                // gathered before it is not walked any further.
                return;
            }
    }
    ADD_FAILURE() << "no " << text.toStdString() << " in a sheet";
}

// Closes whatever is open besides the main window, alerts as well as sheets, and settles, so that
// the next step begins with the main window alone.
void closeSheets(QWidget* main)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != main && top->isVisible() && !top->inherits("QMenu"))
            top->close();
    settle();
}

// Declare it after the project: it is then destroyed first, while the context that its window was
// built on still exists. Its own destructor closes the sheets before the main window goes.
struct ShownWindow {
    ShownWindow(LongWordsProject& f, QSize size) : main(f.context)
    {
        main.resize(size);
        main.show();
        QApplication::setActiveWindow(&main);
        main.rootView()->select(f.project);
        settle();
        // Looked up after settling, once the selected project has its window. It is null if none
        // was made, which the main test asserts against before using it.
        window = main.findChild<ProjectWindow*>();
    }
    ~ShownWindow() { closeSheets(&main); }

    MainWindow main;
    ProjectWindow* window = nullptr;
};

// The least size is where a long word pushes something out first; the large one shows layouts that
// give way only when there is room to grow.
const std::vector<QSize> sizes{{900, 600}, {1440, 900}};

// A file to import whose every field is a long word, so that each of its
// problems quotes one.
QString writeImportFile(const QTemporaryDir& folder)
{
    const QString path = QDir(folder.path()).filePath(QStringLiteral("tickets.csv"));
    // The column titles come from the import's own template, so the file keeps fitting if fields
    // are added to it.
    const QString header = ImportView::csvTemplate().section(u'\n', 0, 0);
    QStringList row;
    // A row has one field more than the header has commas: 5 commas would give 6 fields.
    for (qsizetype field = 0; field < header.count(u',') + 1; ++field)
        row << longWord(u'i');
    QFile file(path);
    // The same row is written twice, so that problems come from more than one line. QFile closes
    // itself on return, before the path is used.
    if (file.open(QIODevice::WriteOnly))
        file.write((header + u'\n' + row.join(u',') + u'\n' + row.join(u',') + u'\n').toUtf8());
    return path;
}

} // namespace

// Every tab of the project window, and every sheet opened from it, at the
// window's least size and at a large one.
TEST(LongWords, NoViewOrSheetGrowsPastItsWindow)
{
    // Outside the loop, so that one import file serves both sizes; the folder and its contents are
    // removed when the test ends.
    QTemporaryDir folder;
    const QString importFile = writeImportFile(folder);

    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        LongWordsProject f;
        ShownWindow shown(f, size);
        ProjectWindow* window = shown.window;
        ASSERT_NE(window, nullptr);
        const int width = size.width();
        // The board's columns, the roadmap's timeline and the lists' columns
        // of set widths scroll sideways by design; a control on the board
        // ends within its column.
        const auto columnOf = [](QWidget* widget) -> QWidget* {
            for (QWidget* up = widget; up; up = up->parentWidget())
                if (qobject_cast<ColumnView*>(up))
                    return up;
            return nullptr;
        };
        // Gathered anew for every check and not kept, since the views in the window differ from
        // mode to mode and a kept pointer could outlive its view.
        const auto sideways = [&]() {
            std::vector<QWidget*> areas;
            for (BoardContent* board : shown.main.findChildren<BoardContent*>())
                areas.push_back(board);
            for (RoadmapView* roadmap : shown.main.findChildren<RoadmapView*>())
                areas.push_back(roadmap->canvasScrollArea());
            for (TicketTable* list : shown.main.findChildren<TicketTable*>())
                areas.push_back(list);
            return areas;
        };
        // The one step run after everything opened below: settle, then look at the main window's
        // controls, at those of the sheets beside it, and at the labels of both.
        const auto check = [&](const std::string& what) {
            settle();
            expectNone(outside(&shown.main, width, sideways(), columnOf), what);
            expectNone(sheetsOutside(&shown.main, width), what);
            expectNone(labelFaultsShown(&shown.main), what);
        };

        for (ProjectViewMode mode : allProjectViewModes) {
            window->setViewMode(mode);
            settle();
            const std::string what = title(mode).toStdString();
            if (mode == ProjectViewMode::board) {
                // The search field is found as the first line edit in the filter bar, so another
                // one placed before it would be taken instead.
                QLineEdit* search = window->filterBar()->findChild<QLineEdit*>();
                search->setText(withLongWord(QStringLiteral("find"), u'z'));
                check("board with a search");
                // Cleared so that the plain check of the board further down sees its tickets and
                // not the result of a search.
                search->clear();
            }
            if (mode == ProjectViewMode::roadmap) {
                auto* roadmap = qobject_cast<RoadmapView*>(window->content());
                ASSERT_NE(roadmap, nullptr);
                // The roadmap is checked before its sheets open, and the continue at the end of
                // this branch skips the general check below.
                check(what);
                roadmap->editMilestone(f.milestone);
                check("milestone sheet");
                // The button only asks. closeSheets() then closes the question unanswered, so the
                // milestone stays, as do the epic and the sprint that go through the same steps
                // below.
                pressDelete(&shown.main, QStringLiteral("Delete milestone\u2026"));
                ASSERT_TRUE(alertShown());
                check("milestone delete confirmation");
                closeSheets(&shown.main);
                roadmap->showNewMilestone();
                check("new milestone sheet");
                closeSheets(&shown.main);
                continue;
            }
            if (auto* archive = qobject_cast<ArchivedView*>(window->content())) {
                // Without its ticket the archive would show a short sentence in place of the long
                // texts, and the check would pass for nothing.
                EXPECT_FALSE(archive->emptyState()->isVisible()) << "the archive lists its ticket";
            }
            check(what);
            if (mode == ProjectViewMode::epics) {
                auto* epics = qobject_cast<EpicsView*>(window->content());
                ASSERT_NE(epics, nullptr);
                epics->newNameField()->setText(withLongWord(QStringLiteral("New"), u'e'));
                check("epics with a typed name");
                // The name of the epic that exists already, so that pressing the button brings up
                // an alert with the long name in it.
                epics->newNameField()->setText(f.epicMade->name());
                epics->addButton()->click();
                ASSERT_TRUE(alertShown());
                check("epics with a name that is taken");
                closeSheets(&shown.main);
                epics->edit(f.epicMade);
                check("epic sheet");
                pressDelete(&shown.main, QStringLiteral("Delete epic\u2026"));
                ASSERT_TRUE(alertShown());
                check("epic delete confirmation");
                closeSheets(&shown.main);
            }
            if (mode == ProjectViewMode::iterations) {
                auto* iterations = qobject_cast<IterationsView*>(window->content());
                ASSERT_NE(iterations, nullptr);
                // The panel is asked for after an iteration is selected and settled, since it is
                // the selected iteration's texts that are measured.
                iterations->select(f.sprint->id());
                settle();
                IterationPanel* panel = iterations->panel();
                check("iteration panel");
                // Makes sure that there are lines to measure: ticketLineFaults() finds nothing
                // wrong in a panel without them.
                EXPECT_FALSE(panel->findChildren<TicketLine*>().isEmpty());
                expectNone(ticketLineFaults(panel), "iteration panel's ticket lines");
                panel->searchField()->setText(withLongWord(QStringLiteral("find"), u't'));
                check("iteration panel with a search");
                panel->requestDelete();
                ASSERT_TRUE(alertShown());
                check("iteration delete confirmation");
                closeSheets(&shown.main);
                panel->openEditSheet();
                check("iteration form sheet");
                closeSheets(&shown.main);
                panel->openCloseSheet();
                check("iteration close sheet");
                closeSheets(&shown.main);
                iterations->openNewSheet();
                check("new iteration sheet");
                // No alert is asserted here. The check measures the sheet as well as anything open
                // beside it, so it covers the refusal in whichever of them it shows.
                iterations->newSheet()->nameField()->setText(f.sprint->name());
                iterations->newSheet()->saveButton()->click();
                check("new iteration sheet with a name that is taken");
                closeSheets(&shown.main);
            }
            if (mode == ProjectViewMode::forecast) {
                auto* forecast = qobject_cast<ForecastView*>(window->content());
                ASSERT_NE(forecast, nullptr);
                // Typed before the run, so that it is there for both the result and the log.
                forecast->logNoteField()->setText(withLongWord(QStringLiteral("Note"), u'r'));
                check("forecast with a note");
                ASSERT_TRUE(ForecastFixture::runAndWait(*forecast));
                check("forecast with its result");
                // Logged, the note stands in the log's row beside its figures.
                forecast->logButton()->click();
                EXPECT_EQ(f.project->sortedForecasts().size(), 1U);
                check("forecast with its result logged");
                forecast->modeButton(ForecastMode::byDate)->click();
                // Thirty days ahead, so that the forecast by date has days to count over; a result
                // is asserted before it is logged.
                forecast->targetPicker()->setDate(QDate::currentDate().addDays(30));
                ASSERT_TRUE(ForecastFixture::runAndWait(*forecast));
                ASSERT_TRUE(forecast->byDateResult().has_value());
                forecast->logButton()->click();
                check("forecast of how many by a date, logged");
                // Back to the first mode before comparing, since the steps above left the view in
                // the other one.
                forecast->modeButton(ForecastMode::when)->click();
                forecast->compareButton()->click();
                settle();
                ScenarioSheet* scenarios = forecast->scenarioSheet();
                ASSERT_NE(scenarios, nullptr);
                scenarios->rows().front().name->setText(withLongWord(QStringLiteral("Hire"), u'v'));
                check("scenario comparison");
                // The spy is made before the button is pressed, so the end of the run cannot come
                // before something listens for it.
                QSignalSpy compared(scenarios->backgroundRun(), &BackgroundRun::ended);
                scenarios->runButton()->click();
                ASSERT_TRUE(compared.wait(10000));
                ASSERT_NE(scenarios->resultsTable(), nullptr);
                check("scenario comparison with its results");
                closeSheets(&shown.main);
            }
        }

        window->setViewMode(ProjectViewMode::board);
        settle();
        // Pairs of a name for the failure text and a step that opens something. The steps capture
        // by reference and so must run within this pass of the loop, as they do just below.
        const std::vector<std::pair<const char*, std::function<void()>>> sheets{
            {"ticket editor", [&] { window->openTicket(f.tickets[0]); }},
            {"ticket delete confirmation",
             [&] {
                 window->openTicket(f.tickets[0]);
                 // The editor has to be on screen before its button can be found, as pressDelete()
                 // looks at visible ones only.
                 settle();
                 pressDelete(&shown.main, QStringLiteral("Delete ticket\u2026"));
                 EXPECT_TRUE(alertShown());
             }},
            {"column settings", [&] { window->editColumn(f.backlog); }},
            {"add column", [&] { window->showAddColumn(); }},
            {"people", [&] { window->showPeople(); }},
            {"project setup", [&] { window->showProjectSetup(); }},
            {"development packs", [&] { window->showDevPacks(); }},
            {"reports", [&] { window->openReports(); }},
            {"weekly pack",
             [&] {
                 window->openReports();
                 window->reportsSheet()->showWeeklyPack();
             }},
            {"import with its problems",
             [&] {
                 window->openImport();
                 settle();
                 window->importView()->load(importFile);
                 // Reading the file is waited for by itself: settle() knows about background runs
                 // under a window, not about isReading(). The problems quoting the long words are
                 // shown once it is done.
                 ASSERT_TRUE(QTest::qWaitFor([&] { return !window->importView()->isReading(); }));
             }},
        };
        for (const auto& [what, open] : sheets) {
            open();
            check(what);
            closeSheets(&shown.main);
        }

        // A name that is taken, where the sheets that name things say so.
        window->showAddColumn();
        settle();
        // The backlog's own name, with its long word, so the refusal is tested with a text of 300
        // letters to quote.
        window->addColumnSheet()->nameField()->setText(f.backlog->name());
        window->addColumnSheet()->addButton()->click();
        ASSERT_TRUE(alertShown());
        check("add column with a name that is taken");
        closeSheets(&shown.main);
        window->showPeople();
        settle();
        window->peopleSheet()->addField()->setText(f.person->name());
        window->peopleSheet()->addButton()->click();
        ASSERT_TRUE(alertShown());
        check("people with a name that is taken");
        closeSheets(&shown.main);

        // A name that is taken: the sheet's sentence quotes it.
        shown.main.rootView()->showNewProject();
        settle();
        // Held by the root view and not by the project's window, since a new project does not
        // belong to the one shown.
        NewProjectSheet* newProject = shown.main.rootView()->newProjectSheet();
        ASSERT_NE(newProject, nullptr);
        newProject->nameField()->setText(f.project->name());
        newProject->createButton()->click();
        check("new project with a name that is taken");
        closeSheets(&shown.main);

        // A column that holds tickets cannot go: the alert quotes its name.
        window->editColumn(f.backlog);
        settle();
        // The first ticket is still in the backlog, because the questions about deleting were
        // closed unanswered; that is what makes the column refuse.
        window->columnSheet()->deleteButton()->click();
        ASSERT_TRUE(alertShown());
        check("column settings refusing to delete");
        closeSheets(&shown.main);
        window->showPeople();
        settle();
        // The project's person gives the sheet at least one row; without it front() would have
        // nothing to return.
        ASSERT_FALSE(window->peopleSheet()->rows().empty());
        window->peopleSheet()->rows().front()->deleteButton()->click();
        ASSERT_TRUE(alertShown());
        check("person delete confirmation");
        closeSheets(&shown.main);
        // The confirmation before a project is deleted names it.
        shown.main.rootView()->confirmDelete(*f.project);
        ASSERT_TRUE(alertShown());
        check("project delete confirmation");
        closeSheets(&shown.main);

        // A backup into a folder that is not there: the alert quotes its path.
        shown.main.rootView()->backupController().takeBackup(f.now);
        // writeBackup() is given only a path, so takeBackup() has to come before it. The second
        // write below relies on that same call and differs in nothing but its path.
        shown.main.rootView()->writeBackup(
            QDir(folder.path()).filePath(longWord(u'f') + QStringLiteral("/backup.json")));
        ASSERT_TRUE(alertShown());
        check("backup into a folder that is not there");
        closeSheets(&shown.main);
        // Written and read back, the summary of what was added.
        const QString backup = QDir(folder.path()).filePath(QStringLiteral("backup.json"));
        shown.main.rootView()->writeBackup(backup);
        // Asserted before restoring, so that a failed write is not mistaken for a fault in reading
        // back.
        ASSERT_TRUE(QFile::exists(backup));
        shown.main.rootView()->restoreFrom(backup);
        ASSERT_TRUE(alertShown());
        check("restore summary");
        closeSheets(&shown.main);
        // The folder is shared by both sizes: with the old file gone, the next pass's check that
        // the file exists speaks of its own backup.
        QFile::remove(backup);

        // The application's own windows: the branding form holding its long
        // texts, and the help.
        shown.main.showSettings();
        // The settings are a window beside the main one, so sheetsOutside() holds them to the main
        // window's width as it does a sheet.
        check("settings");
        closeSheets(&shown.main);
        // The help is a window of its own, of its own size, beside the main
        // one rather than within it: only its texts are checked.
        shown.main.showHelp();
        settle();
        expectNone(labelFaultsShown(&shown.main), "help");
        closeSheets(&shown.main);
    }
}

// Every report of the project, its texts and the branding long: each page
// keeps its words within its room, and no word lies over another, as
// pdftotext finds them.
TEST(LongWords, NoReportPageLaysOneWordOverAnother)
{
    LongWordsProject f;
    // Logs a forecast with a long note, so that the project has one in its log, and then runs a
    // second one to hand to the reports as the current forecast.
    ForecastService(f.context).log(
        ForecastService(f.context).input(*f.project, ForecastService::todayUTC(f.now)).runWhen(), *f.project,
        withLongWord(QStringLiteral("Note"), u'r'), f.now);
    const std::optional<WhenForecast> forecast =
        ForecastService(f.context).input(*f.project, ForecastService::todayUTC(f.now)).runWhen();
    const ReportBranding branding = BrandingStore::load();
    // 1,004 is "Kit", a space and 1,000 letters. It shows that the long branding came back whole
    // from the settings; with short texts the pages would pass without being tested.
    ASSERT_EQ(branding.preparedBy.size(), 1004);
    for (ReportKind kind : allReportKinds) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        // The frames serve twice: they are rendered to the PDF, and they then tell
        // expectPagesWithinRoom() what room the pages were given.
        const std::vector<ReportFrame> frames =
            ReportBuilder::frames(kind, ReportOptions::lastDays(14, f.now), *f.project, branding, f.now, forecast);
        const auto bytes = ReportBuilder::render(frames);
        ASSERT_TRUE(bytes);
        const PdfFile pdf(*bytes, QStringLiteral("long-words-report-") + rawValue(kind));
        expectPagesWithinRoom(pdf, frames);
        expectNoWordOverAnother(pdf);
    }
}

// Each development pack of the project, its tickets' texts and the branding
// long: no word of it lies over another, and none runs past the page's
// margins.
TEST(LongWords, NoDevelopmentPackPageLaysOneWordOverAnother)
{
    LongWordsProject f;
    const DevPackPlan plan = devPackPlan(*f.project, true);
    // With no packs the loop below would check nothing and the test would pass.
    ASSERT_FALSE(plan.packs.empty());
    for (const DevPack& pack : plan.packs) {
        const auto bytes = DevPackPDF::makePDF(pack, f.project->name(),
                                               DevPackController::weekText(f.now, QTimeZone::systemTimeZone()),
                                               BrandingStore::load(), nullptr, f.now);
        ASSERT_TRUE(bytes);
        const PdfFile pdf(*bytes, QStringLiteral("long-words-development-pack"));
        expectNoWordOverAnother(pdf);
        for (const auto& words : pdf.words())
            for (const auto& word : words) {
                // Margins of 36 points on a page 595 points wide: words must lie between x 36 and
                // 559. The half point on either side allows for rounding in the positions read
                // back from the PDF.
                EXPECT_GE(word.box.left(), 36 - 0.5) << word.text.toStdString();
                EXPECT_LE(word.box.right(), 595 - 36 + 0.5) << word.text.toStdString();
            }
    }
}

// The iteration's goal holding a long link: its buttons stay in the window.
TEST(LongWords, AnIterationGoalWithALongLinkLeavesItsButtonsInTheWindow)
{
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        LongWordsProject f;
        ShownWindow shown(f, size);
        shown.window->setViewMode(ProjectViewMode::iterations);
        settle();
        auto* iterations = qobject_cast<IterationsView*>(shown.window->content());
        ASSERT_NE(iterations, nullptr);
        iterations->select(f.sprint->id());
        settle();
        IterationPanel* panel = iterations->panel();
        // The label must hold the whole link, or the buttons would stay in place merely because
        // the goal had been shortened.
        EXPECT_TRUE(panel->goalLabel()->text().contains(longWord(u'h')));
        const QStringList texts = panel->buttonTexts();
        ASSERT_FALSE(texts.isEmpty());
        for (const QString& text : texts) {
            QPushButton* button = panel->button(text);
            ASSERT_NE(button, nullptr) << text.toStdString();
            const QRect where(button->mapTo(&shown.main, QPoint(0, 0)), button->size());
            // right() is the last pixel inside, so in a window 900 wide a button may end at 899 at
            // the furthest.
            EXPECT_LT(where.right(), size.width()) << text.toStdString();
            EXPECT_GE(where.left(), 0) << text.toStdString();
        }
        const std::vector<QWidget*> fields{panel->searchField(), panel->backlogList()};
        for (QWidget* field : fields) {
            const QRect where(field->mapTo(&shown.main, QPoint(0, 0)), field->size());
            EXPECT_LT(where.right(), size.width());
        }
    }
}

// Pictures of the long words at three window sizes, for a person to look at.
TEST_F(ScreenshotTest, LongWordsInTheIterationPanelAndSheets)
{
    // Made once for all three sizes; the import file is written again in each pass over the one
    // before.
    QTemporaryDir folder;
    for (const QSize& size : {QSize(1440, 900), QSize(1024, 700), QSize(900, 600)}) {
        LongWordsProject f;
        ShownWindow shown(f, size);
        const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        shown.window->setViewMode(ProjectViewMode::iterations);
        settle();
        auto* iterations = qobject_cast<IterationsView*>(shown.window->content());
        iterations->select(f.sprint->id());
        saveShot(&shown.main, QStringLiteral("long-words-iteration") + suffix);
        iterations->panel()->openEditSheet();
        settle();
        saveShot(iterations->panel()->editSheet(), QStringLiteral("long-words-iteration-sheet") + suffix);
        closeSheets(&shown.main);
        shown.window->setViewMode(ProjectViewMode::epics);
        settle();
        saveShot(&shown.main, QStringLiteral("long-words-epics") + suffix);
        shown.window->openEpic(f.epicMade);
        settle();
        saveShot(shown.window->epicSheet(), QStringLiteral("long-words-epic-sheet") + suffix);
        // Its list of tickets, at the foot of the sheet.
        for (QScrollArea* area : shown.window->epicSheet()->findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        // Settles after the scroll areas were moved to their ends, so that the picture shows the
        // foot of the sheet.
        settle();
        saveShot(shown.window->epicSheet(), QStringLiteral("long-words-epic-sheet-tickets") + suffix);
        closeSheets(&shown.main);
        shown.window->setViewMode(ProjectViewMode::board);
        settle();
        shown.window->openTicket(f.tickets[0]);
        settle();
        // The editor is found by its class name among the top-level windows, and the weekly pack
        // further down likewise.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("TicketDetailView") && top->isVisible())
                saveShot(top, QStringLiteral("long-words-ticket-editor") + suffix);
        closeSheets(&shown.main);
        shown.window->setViewMode(ProjectViewMode::forecast);
        settle();
        auto* forecast = qobject_cast<ForecastView*>(shown.window->content());
        forecast->compareButton()->click();
        settle();
        ScenarioSheet* scenarios = forecast->scenarioSheet();
        scenarios->rows().front().name->setText(withLongWord(QStringLiteral("Hire"), u'v'));
        QSignalSpy compared(scenarios->backgroundRun(), &BackgroundRun::ended);
        scenarios->runButton()->click();
        // The result of the wait is not looked at: a run that takes longer than ten seconds still
        // gets its picture, whatever the sheet shows by then.
        compared.wait(10000);
        settle();
        saveShot(scenarios, QStringLiteral("long-words-scenarios") + suffix);
        closeSheets(&shown.main);
        shown.window->openImport();
        settle();
        shown.window->importView()->load(writeImportFile(folder));
        // An ASSERT here ends the whole test, so the remaining pictures of this size and the sizes
        // after it are not taken.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.window->importView()->isReading(); }));
        settle();
        saveShot(shown.window->importView(), QStringLiteral("long-words-import") + suffix);
        closeSheets(&shown.main);
        shown.window->openReports();
        settle();
        saveShot(shown.window->reportsSheet(), QStringLiteral("long-words-reports") + suffix);
        shown.window->reportsSheet()->showWeeklyPack();
        settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("WeeklyPackSheet") && top->isVisible())
                saveShot(top, QStringLiteral("long-words-weekly-pack") + suffix);
        closeSheets(&shown.main);
        shown.window->editColumn(f.backlog);
        settle();
        // The three alerts that follow, from the column, the project and the backup, are left open
        // together and pictured in one go below.
        shown.window->columnSheet()->deleteButton()->click();
        settle();
        shown.main.rootView()->confirmDelete(*f.project);
        settle();
        shown.main.rootView()->backupController().takeBackup(f.now);
        shown.main.rootView()->writeBackup(
            QDir(folder.path()).filePath(longWord(u'f') + QStringLiteral("/backup.json")));
        settle();
        // Numbers the pictures in the order in which Qt lists its top-level windows, so a number
        // does not say which alert it shows. The column's sheet is open too but is not a message
        // box, and is left out.
        int alert = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(top) && top->isVisible())
                saveShot(top, QStringLiteral("long-words-alert-%1").arg(++alert) + suffix);
        closeSheets(&shown.main);
        // The alerts were closed first, so the settings open over the main window alone.
        SettingsWindow* settings = shown.main.showSettings();
        settle();
        saveShot(settings, QStringLiteral("long-words-settings") + suffix);
        closeSheets(&shown.main);
    }
}
