/*
 * Fills a demo ticket with content for the editor's sections and saves pictures of the editor in
 * several window sizes and states. Both tests pick the ticket with the longest event history,
 * change it through the service, save the context and then open it in a new ProjectWindow for each
 * size. The first test asserts little beyond what it needs to reach each picture. The second also
 * checks the refusal alert's width and wording, and that opening the file did not wait on the
 * pipe.
 */
#include "App/ProjectWindow.h"
#include "Board/BoardService.h"
#include "Board/DemoProject.h"
#include "Board/TicketActionsSection.h"
#include "Board/TicketDetailView.h"
#include "Board/TicketFilesSection.h"
#include "Kit/Appearance.h"
#include "Kit/ErrorAlert.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "FifoInPlace.h"
#include "ScreenshotSupport.h"

// Pictures of the ticket editor on a demo ticket that uses every section.

namespace {

// Skips archived tickets and those without a column. The comparison is strict, so a tie keeps the
// earlier ticket: with 3, 7 and 7 events the second one wins. Returns null when no ticket
// qualifies, which callers must check.
Ticket* busiestTicket(const Project& project)
{
    Ticket* busiest = nullptr;
    for (Ticket* ticket : project.tickets())
        if (!ticket->isArchived() && ticket->column()
            && (!busiest || ticket->events().size() > busiest->events().size()))
            busiest = ticket;
    return busiest;
}

// Saves one picture for each size, named after it, such as ticket-editor-1100x780. The editor is
// left at its minimum size, so a caller that goes on must resize it again.
void shoot(TicketDetailView* editor, const QString& name)
{
    for (const QSize size : {QSize(1100, 780), QSize(1024, 700), editor->minimumSize()}) {
        editor->resize(size);
        saveShot(editor, QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height()));
    }
}

} // namespace

using TicketEditorScreenshots = DemoScreenshotTest;

TEST_F(TicketEditorScreenshots, DemoTicket)
{
    Ticket* ticket = busiestTicket(*project);
    ASSERT_NE(ticket, nullptr);

    // Must outlive the pictures: the folder and the brief in it are deleted when this goes out of
    // scope.
    QTemporaryDir folder;
    // The ampersand matters: Qt can take one in a widget's text for a shortcut mark, and the
    // picture shows whether it survives.
    QFile brief(folder.filePath("Client brief – payments & checkout flow, second revision.pdf"));
    ASSERT_TRUE(brief.open(QIODevice::WriteOnly));
    brief.write("%PDF-1.4\n");
    brief.close();
    service.addFileLink(*ticket, brief.fileName(), now);
    // Never created, so the pictures include a linked file that is missing.
    service.addFileLink(*ticket, folder.filePath("Moved away/wireframes.sketch"), now);
    service.addChecklistItem(*ticket, "Agree the error states with design & support");
    // The angle brackets show whether the title is drawn as plain text or taken for markup.
    service.addChecklistItem(*ticket, "Write the <migration> notes");
    service.setChecklistItem(*ticket->sortedChecklist().front(), true);
    service.addComment(*ticket,
                       "Checked with the payments team: the sandbox keys expire on Friday, so the "
                       "integration tests must run before then.",
                       now);
    service.addComment(*ticket, "Blocked until the API contract is signed off.", now);
    for (Ticket* other : project->tickets()) {
        if (other == ticket || other->isArchived() || ticket->outgoingLinks().size() >= 2)
            continue;
        // The service throws when it refuses a link, for example one that already exists. That
        // ticket is passed over and the loop tries the next, until there are two outgoing links.
        try {
            const LinkKind kind = ticket->outgoingLinks().empty() ? LinkKind::blockedBy : LinkKind::relatedTo;
            service.addLink(*ticket, *other, kind, now);
        } catch (const UserFacingError&) {
        }
    }
    ticket->setTags({"payments", "api", "Q3 launch"});
    ticket->setDetails("Move the checkout onto the new payments API.\n\nKeep the old flow behind a switch until the "
                       "contract is signed.");
    context.save();

    for (const QSize windowSize : {QSize(1440, 900), QSize(1366, 768)}) {
        ProjectWindow window(context, *project);
        window.resize(windowSize);
        window.show();
        window.openTicket(ticket);
        TicketDetailView* editor = window.ticketEditor();
        ASSERT_NE(editor, nullptr);
        const QString name = QStringLiteral("ticket-editor-in-%1x%2").arg(windowSize.width()).arg(windowSize.height());
        // Keeps the editor inside the window: 1100x780 fits in 1440x900, but in 1366x768 it
        // becomes 1100x768.
        editor->resize(QSize(1100, 780).boundedTo(windowSize));
        saveShot(editor, name);
        // These names do not carry the window's size, so a second round would write over the same
        // pictures.
        if (windowSize.width() == 1440) {
            shoot(editor, QStringLiteral("ticket-editor"));
            editor->resize(1100, 780);
            QTest::mouseClick(editor->actionsSection()->deleteButton(), Qt::LeftButton);
            QApplication::processEvents();
            // The question has to open without blocking, or the click above would not return to
            // take its picture.
            ASSERT_NE(editor->deleteConfirmation(), nullptr);
            saveShot(editor->deleteConfirmation(), QStringLiteral("ticket-editor-delete-question"));
            // Cancelled because the same ticket is still needed for the next window and the
            // archived picture.
            editor->deleteConfirmation()->button(QMessageBox::Cancel)->click();
            // An emptied title: the ticket keeps its own and the field says why.
            editor->titleField()->setFocus();
            editor->titleField()->selectAll();
            QTest::keyClick(editor->titleField(), Qt::Key_Backspace);
            saveShot(editor, QStringLiteral("ticket-editor-blank-title"));
        }
        window.openTicket(nullptr);
        QApplication::processEvents();
    }

    // Comes last, since the pictures above need the ticket while it is still active.
    service.archive(*ticket, now);
    ProjectWindow window(context, *project);
    window.resize(1440, 900);
    window.show();
    window.openTicket(ticket);
    ASSERT_NE(window.ticketEditor(), nullptr);
    window.ticketEditor()->resize(1100, 780);
    saveShot(window.ticketEditor(), QStringLiteral("ticket-editor-archived"));
}

// The refusal to open a linked file that a pipe has replaced, in a folder whose
// name is one long word: the names are cut, the sentence is whole, and the
// alert stays on the screen at each size of the window.
TEST_F(TicketEditorScreenshots, LinkedFileRefusal)
{
    Ticket* ticket = busiestTicket(*project);
    ASSERT_NE(ticket, nullptr);
    QTemporaryDir root;
    const QString folder = root.filePath(QString(180, u'w'));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file name has 17 + 120 + 4 = 141 characters and the folder's 180, both under the 255
    // that common file systems allow for one name.
    const QString path = folder + "/Quarterly-report-" + QString(120, u'q') + ".pdf";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    // Linked while it is still an ordinary file; adding a pipe would be refused, so the swap comes
    // afterwards.
    service.addFileLink(*ticket, path, now);
    context.save();
    const FifoInPlace fifo(path);
    ASSERT_TRUE(fifo.made());

    // The invalid last size stands for the smallest window, worked out below from its size hint
    // and minimum size. The picture names therefore use the window's actual size.
    for (const QSize windowSize : {QSize(1440, 900), QSize(1024, 700), QSize()}) {
        ProjectWindow window(context, *project);
        window.resize(windowSize.isValid() ? windowSize : window.minimumSizeHint().expandedTo(window.minimumSize()));
        window.show();
        window.openTicket(ticket);
        TicketDetailView* editor = window.ticketEditor();
        ASSERT_NE(editor, nullptr);
        TicketFilesSection* files = editor->filesSection();
        // The link just added is expected in the last row.
        const std::size_t last = files->rows().size() - 1;
        QTest::mouseClick(files->openButton(last), Qt::LeftButton);
        QApplication::processEvents();
        QMessageBox* alert = editor->errorAlert()->alert();
        ASSERT_NE(alert, nullptr);
        saveShot(editor, QStringLiteral("ticket-editor-file-refusal-%1x%2").arg(window.width()).arg(window.height()));
        saveShot(alert,
                 QStringLiteral("ticket-editor-file-refusal-alert-%1x%2").arg(window.width()).arg(window.height()));
        EXPECT_LE(alert->frameGeometry().width(), alert->screen()->availableGeometry().width());
        // Only the end is compared, because the names before it may be cut.
        EXPECT_TRUE(alert->informativeText().endsWith(
            QString::fromUtf8("\u201D could not be read. It is a pipe, not a file.")));
        alert->button(QMessageBox::Ok)->click();
        window.openTicket(nullptr);
        QApplication::processEvents();
    }
    // Asked after all three windows have tried to open the file.
    EXPECT_FALSE(fifo.waited());
}
