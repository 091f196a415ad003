/*
 * Drives the application's windows, sheets and alerts into chosen states and has the shared
 * fixture save a picture of each under a given name. Each test builds its own widgets, fills them
 * through the accessors a view exposes, and calls saveShot at each state worth seeing. Hardly
 * anything is asserted, so the result is the pictures themselves, and a state that fails to appear
 * shows only in its image. Order matters within a test, as later shots build on the projects,
 * selection or text left by earlier ones.
 */
#include "App/HelpContent.h"
#include "App/HelpView.h"
#include "App/MainWindow.h"
#include "App/NewProjectSheet.h"
#include "App/RootView.h"
#include "Board/BoardService.h"
#include "Kit/Appearance.h"
#include "Kit/AssigneeBadge.h"
#include "Kit/ErrorAlert.h"
#include "Kit/ViewHelpers.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Reports/BrandingSettingsView.h"
#include "Reports/BrandingStore.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ScreenshotSupport.h"

using Screenshots = ScreenshotTest;

TEST_F(Screenshots, HelpWindow)
{
    HelpWindow window;
    window.show();
    saveShot(&window, "help-start");
    for (const QString id : {"board", "csv", "glossary", "forecast"}) {
        auto* list = window.view()->topicList();
        for (int i = 0; i < list->count(); ++i) {
            // The topic's id is kept in the item's user role, so the choice does not depend on the
            // topic's title or row. An id that no item carries leaves the selection alone, and the
            // shot would then repeat the topic before it.
            if (list->item(i)->data(Qt::UserRole).toString() == id)
                list->setCurrentRow(i);
        }
        saveShot(&window, "help-" + id);
        // The end of the topic: its last line, not a blank pane.
        if (auto* scroll = window.view()->findChild<QScrollArea*>()) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            saveShot(&window, "help-" + id + "-end");
        }
    }
    // The search text holds markup, so the picture shows whether the pane prints the query as
    // typed or renders it in bold.
    QTest::keyClicks(window.view()->searchField(), "zzz <b>x</b>");
    saveShot(&window, "help-no-results");
    window.view()->searchField()->clear();
    window.view()->topicList()->clearSelection();
    saveShot(&window, "help-no-selection");
    window.view()->topicList()->setCurrentRow(4);
    window.resize(1400, 760);
    saveShot(&window, "help-wide");
}

TEST_F(Screenshots, BrandingForm)
{
    // Stores default branding first, so that the empty form does not show details saved earlier.
    BrandingStore::save({});
    {
        // The inner scope destroys this window before the filled form is built in a second one.
        SettingsWindow window;
        window.show();
        saveShot(&window, "settings-empty");
    }
    QImage logo(900, 300, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
    logo.fill(Qt::transparent);
    {
        // The scope ends the painter before the image is saved. The disc spans x 20 to 280 and the
        // text box starts at 300, so the two do not overlap on the 900 pixel canvas.
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x25, 0x63, 0xEB));
        p.setPen(Qt::NoPen);
        p.drawEllipse(20, 20, 260, 260);
        QFont f("DejaVu Sans", 120, QFont::Bold);
        p.setFont(f);
        p.setPen(QColor(0x1F, 0x23, 0x28));
        p.drawText(QRect(300, 0, 600, 300), Qt::AlignVCenter, "Acme");
    }
    const QString path = QDir(shotFolder()).filePath("logo-source.png");
    logo.save(path);
    SettingsWindow window;
    window.show();
    QTest::keyClicks(window.form()->preparedByField(), "Ada Lovelace");
    QTest::keyClicks(window.form()->organisationField(), "Acme Analytics Ltd");
    QTest::keyClicks(window.form()->contactField(), "ada@acme.example");
    window.form()->importLogo(path);
    saveShot(&window, "settings-filled");
    // No file of this name is written here, so the import has nothing to read and the form is
    // pictured with its problem.
    window.form()->importLogo(QDir(shotFolder()).filePath("missing.png"));
    saveShot(&window, "settings-problem");
}

TEST_F(Screenshots, ErrorAlert)
{
    QWidget host;
    host.resize(600, 400);
    host.show();
    ErrorAlert alert(&host);
    alert.show("The column \"Done\" still holds tickets. Move them out first.");
    // Runs the event loop for a moment so that the alert is laid out and painted before its
    // picture.
    QTest::qWait(200);
    saveShot(alert.alert(), "error-alert");
}

TEST_F(Screenshots, Icons)
{
    QStringList symbols;
    for (const HelpTopic& topic : HelpContent::topics())
        symbols.append(topic.symbol);
    symbols << "lightbulb"
            << "magnifyingglass"
            << "exclamationmark.triangle"
            << "gearshape"
            << "photo";
    // Each symbol gets a 56 pixel column after a 16 pixel margin. With 10 symbols the sheet is 576
    // wide, and the last column starts at 520, which leaves room for its 48 pixel drawing.
    QImage sheet(symbols.size() * 56 + 16, 140, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < symbols.size(); ++i) {
        p.drawPixmap(16 + i * 56, 16, symbolPixmap(symbols[i], QColor(0x1F, 0x23, 0x28), 24, 1));
        p.drawPixmap(16 + i * 56, 60, symbolPixmap(symbols[i], accentColour(), 48, 1));
    }
    // The painter must let go of the image before it is saved.
    p.end();
    ASSERT_TRUE(sheet.save(QDir(shotFolder()).filePath("icons.png")));
}

TEST_F(Screenshots, MainWindow)
{
    auto container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    MainWindow window(context);
    window.resize(1100, 700);
    window.show();
    RootView* root = window.rootView();
    saveShot(&window, "main-empty");

    root->showNewProject();
    // A name of nothing but a line break is there to be refused. The sheet has to stay open after
    // this create, since the same sheet is then given a proper name and submitted again.
    root->newProjectSheet()->nameField()->setText("\n");
    root->newProjectSheet()->prefixField()->setText("frc");
    root->newProjectSheet()->create();
    saveShot(root->newProjectSheet(), "main-new-project-problem");
    root->newProjectSheet()->nameField()->setText("Website relaunch");
    root->newProjectSheet()->create();
    QApplication::processEvents();

    BoardService service(context);
    for (const char* name :
         {"Mobile app 2.0", "Data platform", "Customer portal with a very long name indeed", "R&D <b>lab</b>"}) {
        Project* p = service.createProject(name, std::nullopt, Instant::now(), ColumnTemplate::standard());
        // The name's length modulo 7 gives the projects differing ticket counts without a table:
        // 14 characters give 0, 13 give 6, 44 give 2 and the last 14 give 0.
        for (int i = 0; i < int(qstrlen(name)) % 7; ++i)
            service.createTicket(*p, "t", "", TicketPriority::medium, nullptr, nullptr, std::nullopt, {},
                                 Instant::now());
    }
    QApplication::processEvents();
    saveShot(&window, "main-projects");
    root->loadDemo();
    QApplication::processEvents();
    saveShot(&window, "main-demo");

    root->confirmDelete(*root->projects().back());
    saveShot(root->deleteConfirmation(), "main-delete-confirmation");
    // Cancel keeps the project, so the backup below still includes it.
    root->deleteConfirmation()->button(QMessageBox::Cancel)->click();

    const QString backup = QDir(shotFolder()).filePath("backup.json");
    root->startBackup();
    saveShot(root->backupPanel(), "main-backup-panel");
    // The panel is wanted only for its picture. The backup is then written straight to a known
    // path and restored into the same store it came from, which brings up the summary.
    root->backupPanel()->reject();
    root->writeBackup(backup);
    root->restoreFrom(backup);
    saveShot(root->restoreAlert(), "main-restore-summary");
    root->restoreAlert()->button(QMessageBox::Ok)->click();
    QApplication::processEvents();
    QMenu* menu = root->newProjectMenuButton()->menu();
    // popup returns at once, where exec would block until the menu closed and the shot could not
    // be taken. The point is the button's lower left corner.
    menu->popup(root->newProjectMenuButton()->mapToGlobal(QPoint(0, root->newProjectMenuButton()->height())));
    saveShot(menu, "main-toolbar-menu");
    menu->close();
}

TEST_F(Screenshots, AssigneeBadges)
{
    auto container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    QWidget strip;
    strip.setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(&strip);
    // The names cover two words, lower case, a single word, three words, an accented first letter
    // and no name.
    for (const char* name : {"Ada Lovelace", "grace hopper", "Linus", "Margaret Heafield Hamilton", "Émile Zola", ""})
        layout->addWidget(new AssigneeBadge(*context.insert(std::make_unique<Person>(name, std::nullopt))));
    strip.show();
    saveShot(&strip, "assignee-badges");
}

TEST_F(Screenshots, TheShellAtThreeSizes)
{
    auto container = Persistence::makeContainer(true);
    ModelContext& context = container->mainContext();
    BoardService service(context);
    service.loadDemoProject(Instant::now());
    service.createProject("Quarterly platform migration for the northern region", std::nullopt, Instant::now(),
                          ColumnTemplate::standard());
    MainWindow window(context);
    window.show();
    for (const QSize size : {QSize(1440, 900), QSize(1024, 700), QSize(900, 600)}) {
        window.resize(size);
        // Lets the layout settle at the new size before the picture.
        QTest::qWait(50);
        const QString name = QStringLiteral("shell-%1x%2").arg(size.width()).arg(size.height());
        saveShot(&window, name);
        window.rootView()->select(window.rootView()->projects().back());
        QTest::qWait(50);
        saveShot(&window, name + "-long-name");
        // Goes back to the first project, so the next size starts from it and not from the long
        // name.
        window.rootView()->select(window.rootView()->projects().front());
    }
    HelpWindow* help = window.showHelp();
    help->resize(1400, 760);
    for (int row : {1, 3}) {
        help->view()->topicList()->setCurrentRow(row);
        QTest::qWait(50);
        auto* scroll = help->findChild<QScrollArea*>();
        // The wait above comes first because the bar's maximum follows from the laid-out topic;
        // read too early, it could stop short of the end.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        saveShot(help, QStringLiteral("help-scrolled-to-end-%1").arg(row));
    }
}
