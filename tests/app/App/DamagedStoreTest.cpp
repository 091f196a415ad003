#include "DamagedStore.h"

#include "App/MainWindow.h"
#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Board/BoardService.h"
#include "Board/ColumnView.h"
#include "Board/FilterBar.h"
#include "Board/ProjectWindowBoard.h"
#include "Board/TicketCard.h"
#include "Board/TicketDetailView.h"
#include "DevPacks/DevPackSheet.h"
#include "Kit/ContentUnavailableView.h"
#include "Kit/ErrorAlert.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// A store whose ticket history or comments hold a damaged page, used as a
// user would: the ticket opened, a search typed. Nothing ends the process,
// and the window the user works in says what is wrong.

namespace {

const QString damagedSentence = QStringLiteral("The database file is damaged and cannot be read");

void writeStore(const QString& path)
{
    auto container = Persistence::openContainer(path);
    BoardService service(container->mainContext());
    Project* project = service.loadDemoProject(Instant::now());
    int n = 0;
    for (Ticket* ticket : project->tickets().toVector()) {
        if (ticket->assignee() && !ticket->isArchived())
            service.setThisWeek(*ticket, true);
        for (int i = 0; i < 3; ++i) {
            ++n;
            service.addComment(*ticket, QStringLiteral("Comment %1 of a thread that runs a little long").arg(n),
                               Instant::now());
        }
    }
}

bool showsDamage(const ErrorAlert* alert)
{
    return alert->pending() && alert->pending()->startsWith(damagedSentence) && alert->alert()
           && alert->alert()->isVisible();
}

void dismiss(ErrorAlert* alert)
{
    if (QMessageBox* box = alert->alert())
        QTest::keyClick(box, Qt::Key_Escape);
    QApplication::processEvents();
}

} // namespace

TEST(DamagedStore, OpeningATicketAndSearchingSayWhatIsWrongAndGoOn)
{
    QTemporaryDir folder;
    const QString sound = folder.filePath(QStringLiteral("Sound.store"));
    writeStore(sound);
    for (const char* table : {"TicketEvent", "TicketComment"}) {
        SCOPED_TRACE(table);
        const QString path = folder.filePath(QString::fromLatin1(table) + QStringLiteral(".store"));
        ASSERT_TRUE(QFile::copy(sound, path));
        damageOnePage(path, table);
        auto container = Persistence::openContainer(path);
        ModelContext& context = container->mainContext();
        MainWindow window(context);
        window.resize(1300, 850);
        window.show();
        QApplication::setActiveWindow(&window);
        Project* project = context.fetch<Project>().front();
        window.rootView()->select(project);
        QApplication::processEvents();
        auto* projectWindow = qobject_cast<ProjectWindow*>(window.rootView()->projectView());
        ASSERT_NE(projectWindow, nullptr);

        // A letter typed into the search, before the idle reading has met the damage.
        QTest::keyClicks(projectWindow->filterBar()->searchField(), "a");
        QApplication::processEvents();
        ErrorAlert* mainAlert = window.rootView()->errorAlert();
        const bool commentsDamaged = QString::fromLatin1(table) == QLatin1String("TicketComment");
        if (commentsDamaged) {
            EXPECT_TRUE(showsDamage(mainAlert));
        }
        dismiss(mainAlert);
        // Under the search, for as long as there is one: comments were left out.
        QLabel* note = projectWindow->filterBar()->searchNote();
        EXPECT_EQ(note->isVisible(), commentsDamaged);
        QTest::keyClick(projectWindow->filterBar()->searchField(), Qt::Key_Backspace);
        QApplication::processEvents();
        EXPECT_FALSE(note->isVisible());
        if (commentsDamaged) {
            // A word found only in comments: the empty board says why.
            QLineEdit* field = projectWindow->filterBar()->searchField();
            QTest::keyClicks(field, "thread that runs");
            QApplication::processEvents();
            for (const ColumnView* column : projectWindow->board()->columnViews())
                EXPECT_TRUE(column->cards().empty());
            EXPECT_TRUE(note->isVisible());
            EXPECT_EQ(note->text(), "Comments could not be read and were not searched.");
            EXPECT_GE(note->y(), field->mapTo(projectWindow->filterBar(), QPoint(0, field->height())).y());
            EXPECT_TRUE(projectWindow->filterBar()->rect().contains(note->geometry()));
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Backspace);
            QApplication::processEvents();
            EXPECT_FALSE(note->isVisible());
        }

        // The ticket opened from its card: the editor shows the rest of it, and says why a part is missing.
        Ticket* ticket = nullptr;
        for (Ticket* candidate : project->tickets())
            if (!candidate->isArchived() && candidate->column()) {
                ticket = candidate;
                break;
            }
        ASSERT_NE(ticket, nullptr);
        TicketCard* card = projectWindow->board()->columnView(ticket->column())->showCard(ticket);
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
        QApplication::processEvents();
        TicketDetailView* editor = projectWindow->ticketEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return showsDamage(editor->errorAlert()); }, 2000));
        // The alert came up over the editor and has the keyboard: Return closes
        // the alert, not the editor behind it.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == editor->errorAlert()->alert(); }, 2000));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(editor->errorAlert()->pending().has_value());
        ASSERT_EQ(projectWindow->ticketEditor(), editor);
        EXPECT_TRUE(editor->isVisible());
        editor->reject();
        QApplication::processEvents();

        if (QString::fromLatin1(table) != QLatin1String("TicketComment"))
            continue;
        // The week's development packs, which copy the comments: made without them once they are left out.
        auto* packs = new DevPackSheet(context, *project, &window);
        packs->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return showsDamage(packs->errorAlert()); }, 2000));
        EXPECT_TRUE(packs->controller().plan().packs.empty());
        // Tickets are flagged: the empty list says why there is no pack, and how to make one.
        ASSERT_NE(packs->emptyState(), nullptr);
        EXPECT_EQ(packs->emptyState()->titleLabel()->text(), "The comments cannot be read");
        EXPECT_EQ(packs->emptyState()->descriptionLabel()->text(),
                  "Turn off \"Include the comments on each ticket\" to make the packs without them.");
        EXPECT_FALSE(packs->saveAllButton()->isEnabled());
        dismiss(packs->errorAlert());
        auto* includeComments = packs->findChild<QCheckBox*>(QStringLiteral("includeComments"));
        ASSERT_NE(includeComments, nullptr);
        includeComments->click();
        EXPECT_FALSE(packs->controller().plan().packs.empty());
        EXPECT_EQ(packs->emptyState(), nullptr);
        EXPECT_TRUE(packs->saveAllButton()->isEnabled());
        EXPECT_FALSE(packs->errorAlert()->pending().has_value());
        packs->close();
        QApplication::processEvents();
    }
}
