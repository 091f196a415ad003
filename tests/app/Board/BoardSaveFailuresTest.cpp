/*
 * Makes a save or an export fail under an open project window and checks that the window reports
 * it while model and board keep what they had. The failing edit runs in the callback of
 * whileStoreLocked, on the same store file the fixture's context works with, and the test then
 * reads the window's error alert and the project. The export fails on its own path instead, and
 * the last test drives a lone filter bar to follow the keyboard focus.
 */
#include "App/ProjectWindow.h"
#include "Board/ColumnView.h"
#include "Board/FilterBar.h"
#include "Board/ProjectWindowBoard.h"
#include "Kit/ErrorAlert.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "StoreFixture.h"

// What the project window does when a save or a file write fails under it,
// and where the keyboard focus stays while the user works the filter bar.

namespace {

// Compared as a beginning, so whatever text follows the sentence is left open.
const QString savedSentencePrefix = QStringLiteral("The changes could not be saved");

// Declare it after the fixture, so that the window goes before the context and project it was
// built on. The window is made active because keyboard focus belongs to an active window.
struct Shown {
    explicit Shown(ModelContext& context, Project& project) : window(context, project)
    {
        window.resize(1300, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    ProjectWindow window;
};

// No pending message gives false, since has_value() is asked before the text is read.
bool saysTheChangesWereNotSaved(const ErrorAlert* alert)
{
    return alert->pending().has_value() && alert->pending()->startsWith(savedSentencePrefix);
}

} // namespace

TEST(BoardSaveFailures, ATicketWhoseDeletionCannotBeSavedStaysOnTheBoard)
{
    StoreFixture f;
    Ticket* ticket = f.add(QStringLiteral("Survivor"));
    Shown shown(f.context, *f.project);
    whileStoreLocked(f.path, [&] {
        shown.window.deleteTicket(*ticket);
        // Waiting inside the callback keeps the store locked until the failure is reported; after
        // it, a late save could still succeed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.window.errorAlert()->pending().has_value(); }));
    });
    EXPECT_TRUE(saysTheChangesWereNotSaved(shown.window.errorAlert()));
    EXPECT_EQ(f.project->tickets().size(), 1);
    QApplication::processEvents();
    // The board is read after another round of events, so a card dropped or redrawn late would
    // show up here.
    EXPECT_EQ(BoardFixture::titles(shown.window.board()->columnView(f.column(0))->cards()), QStringList({"Survivor"}));
}

TEST(BoardSaveFailures, AnEpicWhoseDeletionCannotBeSavedKeepsItsTickets)
{
    StoreFixture f;
    Epic* epic = f.service.createEpic(*f.project, QStringLiteral("Billing"), std::nullopt, std::nullopt);
    Ticket* ticket = f.add(QStringLiteral("Invoice"));
    f.service.assign(*ticket, epic);
    Shown shown(f.context, *f.project);
    whileStoreLocked(f.path, [&] {
        shown.window.deleteEpic(*epic);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.window.errorAlert()->pending().has_value(); }));
    });
    EXPECT_TRUE(saysTheChangesWereNotSaved(shown.window.errorAlert()));
    ASSERT_EQ(f.project->epics().size(), 1);
    // The epic is fetched from the project again, so the test does not rely on the pointer it
    // asked to delete.
    EXPECT_EQ(ticket->epic(), f.project->epics()[0]);
}

TEST(BoardSaveFailures, AnExcelExportThatCannotBeWrittenSaysSo)
{
    StoreFixture f;
    f.add(QStringLiteral("Row"));
    Shown shown(f.context, *f.project);
    // A plain file takes the name that the export path uses as a folder, so the path cannot be
    // created whatever rights the user has.
    QFile blocker(f.folder.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = f.folder.filePath(QStringLiteral("not-a-folder/tickets.xlsx"));

    shown.window.exportExcel();
    QFileDialog* panel = shown.window.exportPanel();
    ASSERT_NE(panel, nullptr);
    panel->selectFile(path);
    // QFileDialog makes accept() protected; through QDialog it is public and still runs the file
    // dialog's override.
    static_cast<QDialog*>(panel)->accept();
    QApplication::processEvents();
    ASSERT_TRUE(shown.window.errorAlert()->pending().has_value());
    EXPECT_TRUE(shown.window.errorAlert()->pending()->contains(QStringLiteral("couldn\u2019t be saved")))
        << shown.window.errorAlert()->pending()->toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(BoardSaveFailures, ARefusedNewTicketKeepsTheTypedTitle)
{
    StoreFixture f;
    Shown shown(f.context, *f.project);
    ColumnView* column = shown.window.board()->columnView(f.column(0));
    QLineEdit* field = column->addField();
    field->setFocus();
    QTest::keyClicks(field, "Write the release notes");
    // Unlike the deletions there is no wait: the alert has to be pending as soon as the key press
    // has been handled.
    whileStoreLocked(f.path, [&] { QTest::keyClick(field, Qt::Key_Return); });
    EXPECT_TRUE(saysTheChangesWereNotSaved(shown.window.errorAlert()));
    EXPECT_EQ(field->text(), "Write the release notes");
    EXPECT_TRUE(f.project->tickets().isEmpty());

    // Once the store takes saves again, Return adds it and empties the field.
    shown.window.errorAlert()->alert()->button(QMessageBox::Ok)->click();
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(f.project->tickets().size(), 1);
    EXPECT_EQ(f.project->tickets()[0]->title(), "Write the release notes");
    EXPECT_TRUE(field->text().isEmpty());
}

TEST(BoardSaveFailures, ClearingTheFilterWithTheMouseLeavesTheFocusInTheSearchField)
{
    BoardFixture f;
    FilterBar bar(f.context, *f.project);
    // The bar stands alone here, so the filters it emits are handed straight back to it.
    QObject::connect(&bar, &FilterBar::filterEdited, &bar, &FilterBar::setFilter);
    bar.resize(1400, 50);
    bar.show();
    QApplication::setActiveWindow(&bar);
    // hasFocus() is false in an inactive window, which would fail the checks below for the wrong
    // reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));

    QLineEdit* search = bar.searchField();
    QTest::mouseClick(search, Qt::LeftButton);
    ASSERT_TRUE(search->hasFocus());
    QTest::keyClicks(search, "pay");
    ASSERT_TRUE(bar.searchClearButton()->isVisible());
    QTest::mouseClick(bar.searchClearButton(), Qt::LeftButton);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(search->hasFocus()) << "focus went to the clear button";

    QTest::keyClicks(search, "pay");
    ASSERT_TRUE(bar.clearButton()->isVisible());
    QTest::mouseClick(bar.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(search->hasFocus()) << "focus went to Clear filters";
}
