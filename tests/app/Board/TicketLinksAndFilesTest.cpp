#include "Board/LinkTargetModel.h"
#include "Board/LinkedFileOpening.h"
#include "Board/TicketFilesSection.h"
#include "Board/TicketLinksSection.h"
#include "Kit/PickerChoices.h"
#include "Model/FileWrite.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <cerrno>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

#include "DeviceInPlace.h"
#include "FifoInPlace.h"
#include "FileRights.h"
#include "ScreenshotSupport.h"
#include "TicketEditorFixture.h"

// The Links and Files sections: links seen from both tickets, the target
// picker, refusals; linked files in order, missing ones, removal, and what
// "Open" hands to the desktop.

namespace {

QStringList rowTexts(const TicketLinksSection* links)
{
    QStringList texts;
    for (const TicketLinksSection::Row& row : links->rows())
        texts << row.text;
    return texts;
}

QStringList candidateTexts(const TicketLinksSection* links) { return entries(links->targetPicker()); }

QString writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    file.close();
    if (permissions)
        file.setPermissions(permissions);
    return path;
}

// Records what the desktop is asked to open, instead of opening it.
class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    DesktopRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~DesktopRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

TEST(TicketEditorLinks, ShowsLinksFromBothSidesAndKeepsChoicesAfterARefusal)
{
    BoardFixture f;
    Ticket* a = f.add("Checkout", f.backlog);
    Ticket* b = f.add("Payments API", f.backlog);
    Ticket* archived = f.add("Old idea", f.backlog);
    Ticket* finished = f.add("Design", f.done);
    f.service.archive(*archived, f.now);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(a);
    ASSERT_NE(editor, nullptr);
    TicketLinksSection* links = editor->linksSection();
    EXPECT_TRUE(links->rows().empty());
    // Never itself or an archived ticket; Done tickets stay; by number.
    EXPECT_EQ(candidateTexts(links), QStringList({"Choose a ticket", "MOB-2  Payments API", "MOB-4  Design"}));
    EXPECT_EQ(entries(links->kindPicker()), QStringList({"Blocked by", "Related to"}));
    EXPECT_FALSE(links->addButton()->isEnabled());

    ASSERT_TRUE(choose(links->targetPicker(), "MOB-2  Payments API"));
    EXPECT_TRUE(links->addButton()->isEnabled());
    QTest::mouseClick(links->addButton(), Qt::LeftButton);
    EXPECT_EQ(rowTexts(links), QStringList({"Blocked by MOB-2"}));
    EXPECT_EQ(links->targetPicker()->currentText(), "Choose a ticket");
    EXPECT_FALSE(links->addButton()->isEnabled());
    EXPECT_TRUE(editor->blockedLabel()->isVisibleTo(editor));

    // The same link again: refused, both choices stay for another try.
    ASSERT_TRUE(choose(links->targetPicker(), "MOB-2  Payments API"));
    QTest::mouseClick(links->addButton(), Qt::LeftButton);
    EXPECT_EQ(takeAlert(editor), "These tickets are already linked that way.");
    EXPECT_EQ(links->targetPicker()->currentText(), "MOB-2  Payments API");
    EXPECT_EQ(links->linkKind(), LinkKind::blockedBy);

    // Related to the finished ticket: listed after the older link, its title struck.
    ASSERT_TRUE(choose(links->kindPicker(), "Related to"));
    ASSERT_TRUE(choose(links->targetPicker(), "MOB-4  Design"));
    QTest::mouseClick(links->addButton(), Qt::LeftButton);
    EXPECT_EQ(rowTexts(links), QStringList({"Blocked by MOB-2", "Related to MOB-4"}));
    EXPECT_EQ(links->kindPicker()->currentText(), "Related to");
    EXPECT_FALSE(links->rowTitleLabel(0)->font().strikeOut());
    EXPECT_TRUE(links->rowTitleLabel(1)->font().strikeOut());
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();

    // Seen from the other side.
    editor = shown.open(b);
    ASSERT_NE(editor, nullptr);
    links = editor->linksSection();
    EXPECT_EQ(rowTexts(links), QStringList({"Blocks MOB-1"}));
    ASSERT_NE(links->rowTitleLabel(0), nullptr);
    EXPECT_EQ(links->rowTitleLabel(0)->text(), "Checkout");
    ASSERT_TRUE(choose(links->targetPicker(), "MOB-1  Checkout"));
    QTest::mouseClick(links->addButton(), Qt::LeftButton);
    EXPECT_EQ(takeAlert(editor), "That would make the tickets wait on each other.");
    EXPECT_EQ(links->targetPicker()->currentText(), "MOB-1  Checkout");
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();

    editor = shown.open(finished);
    ASSERT_NE(editor, nullptr);
    links = editor->linksSection();
    EXPECT_EQ(rowTexts(links), QStringList({"Related to MOB-1"}));
    ASSERT_TRUE(choose(links->kindPicker(), "Related to"));
    ASSERT_TRUE(choose(links->targetPicker(), "MOB-1  Checkout"));
    QTest::mouseClick(links->addButton(), Qt::LeftButton);
    EXPECT_EQ(takeAlert(editor), "These tickets are already linked that way.");
    QTest::mouseClick(links->removeButton(0), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(links->rows().empty());
    EXPECT_EQ(a->outgoingLinks().size(), 1);
}

// The ticket picker's list is as wide as its entries within the screen, as
// every picker's is, though the picker asks for a few letters and has a model
// of its own: on the smallest window a title reads whole, among a few tickets
// and among more than are measured, which drop down as a list.
TEST(TicketEditorLinks, TheTicketListIsAsWideAsItsEntriesWithinTheScreen)
{
    AppliedAppearance appearance;
    for (const int more : {0, measuredPickerChoices}) {
        SCOPED_TRACE(more);
        BoardFixture f;
        Ticket* edited = f.add("Checkout", f.backlog);
        f.add("Set up repository and CI", f.backlog);
        f.add(QStringLiteral("Migrate the ledger ").repeated(30).trimmed(), f.backlog);
        f.addMany(more);
        EditorWindow shown(f);
        shown.window.resize(900, 600);
        TicketDetailView* editor = shown.open(edited);
        ASSERT_NE(editor, nullptr);
        editor->resize(QSize(900, 600).expandedTo(editor->minimumSize()));
        QApplication::processEvents();
        QComboBox* picker = editor->linksSection()->targetPicker();
        ASSERT_EQ(picker->count(), 3 + more);
        const QString title = QStringLiteral("MOB-2  Set up repository and CI");
        ASSERT_EQ(picker->itemText(1), title);
        picker->showPopup();
        QApplication::processEvents();
        QAbstractItemView* list = picker->view();
        ASSERT_TRUE(list->window()->isVisible());
        const int needed = list->fontMetrics().horizontalAdvance(title);
        EXPECT_GT(needed, picker->width()) << "the picker is narrower than the title";
        EXPECT_GE(list->viewport()->width(), needed);
        EXPECT_LE(list->window()->width(), picker->screen()->availableGeometry().width());
        picker->hidePopup();
        QApplication::processEvents();
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
    }
}

TEST(TicketEditorFiles, LinksPickedFilesInOrderShowsMissingOnesAndRemovesOnlyTheReference)
{
    QTemporaryDir folder;
    const QString first = writeFile(folder.filePath("brief.pdf"), "%PDF-1.4");
    const QString second = writeFile(folder.filePath("notes.txt"), "notes");
    const QString third = writeFile(folder.filePath("mock up.png"), "png");
    BoardFixture f;
    Ticket* ticket = f.add("With files", f.backlog);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    TicketFilesSection* files = editor->filesSection();
    EXPECT_TRUE(files->rows().empty());

    QTest::mouseClick(files->addButton(), Qt::LeftButton);
    QFileDialog* picker = files->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(picker->testOption(QFileDialog::DontUseNativeDialog));
    emit picker->filesSelected({first, second, third});
    picker->close();
    QApplication::processEvents();
    ASSERT_EQ(files->rows().size(), 3u);
    EXPECT_EQ(files->rows()[0].name, "brief.pdf");
    EXPECT_EQ(files->rows()[1].name, "notes.txt");
    EXPECT_EQ(files->rows()[2].name, "mock up.png");
    EXPECT_EQ(files->pathLabel(1)->text(), second);
    EXPECT_TRUE(files->openButton(1)->isEnabled());

    // One refused pick does not stop the others; its sentence is shown.
    files->addFiles({folder.filePath("a.txt"), QString(), folder.filePath("b.txt")});
    EXPECT_EQ(takeAlert(editor), "A name, title or path cannot be empty.");
    EXPECT_EQ(files->rows().size(), 5u);

    // Moved away: the row says so, "Open" is off, removing still works.
    ASSERT_TRUE(QFile::rename(second, folder.filePath("moved.txt")));
    // Coming back to the editor looks at the files again.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(editor, &activate);
    EXPECT_FALSE(files->rows()[1].reachable);
    EXPECT_EQ(files->pathLabel(1)->text(), "File not found: " + second);
    EXPECT_FALSE(files->openButton(1)->isEnabled());
    QTest::mouseClick(files->removeButton(0), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(files->rows().size(), 4u);
    EXPECT_EQ(files->rows()[0].name, "notes.txt");
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_EQ(ticket->fileLinks().size(), 4);
}

TEST(TicketEditorFiles, OpenHandsOnlySignedDocumentsToTheDesktop)
{
    QTemporaryDir folder;
    const QString document = writeFile(folder.filePath("spec.pdf"), "%PDF-1.4\n");
    const QString script = writeFile(folder.filePath("run.txt"), "#!/bin/sh\necho hi\n");
    const QString executable =
        writeFile(folder.filePath("tool"), "data", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString launcher = writeFile(folder.filePath("app.desktop"), "[Desktop Entry]\nExec=sh\n");
    const QString unsigned_ = writeFile(folder.filePath("restored.pdf"), "%PDF-1.4\n");
    const QString swapped = writeFile(folder.filePath("swapped.pdf"), "%PDF-1.4\n");
    const QString aliased = writeFile(folder.filePath("aliased.pdf"), "%PDF-1.4\n");
    BoardFixture f;
    Ticket* ticket = f.add("Open me", f.backlog);
    for (const QString& path : {document, script, executable, launcher, swapped, aliased})
        f.service.addFileLink(*ticket, path, f.now);
    // The same file, moved and reached through a link in its place: a link is
    // never followed to what it leads to.
    ASSERT_TRUE(QFile::rename(aliased, folder.filePath("moved.pdf")));
    ASSERT_TRUE(QFile::link(folder.filePath("moved.pdf"), aliased));
    // A pipe put where a linked file was: its read would wait for good.
    const FifoInPlace fifo(swapped);
    ASSERT_TRUE(fifo.made());
    // A link restored from another computer carries no token of this one.
    auto* restored =
        f.context.insert(std::make_unique<TicketFileLink>("restored.pdf", unsigned_, f.now.addingSeconds(3600)));
    restored->setTicket(ticket);
    f.context.save();

    DesktopRecorder desktop;
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    TicketFilesSection* files = editor->filesSection();
    ASSERT_EQ(files->rows().size(), 7u);

    struct Case {
        std::size_t row;
        QString alert;
    };
    const QString runnable = QStringLiteral("Programs, scripts and launchers are not opened from a ticket. Open it "
                                            "from its folder if you trust it.");
    const auto notVerified = [&](const QString& name) {
        return QString::fromUtf8("\u201C%1\u201D in the folder \u201C%2\u201D was not linked on this computer, or it "
                                 "has moved since. Add the file again to open it.")
            .arg(name, folder.path());
    };
    const std::vector<Case> cases{
        {0, {}},
        {1, runnable},
        {2, runnable},
        {3, runnable},
        {4,
         QString::fromUtf8("\u201Cswapped.pdf\u201D in the folder \u201C%1\u201D could not be read. It is a pipe, not "
                           "a file.")
             .arg(folder.path())},
        {5, notVerified("aliased.pdf")},
        {6, notVerified("restored.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(files->rows()[c.row].name.toStdString());
        ASSERT_TRUE(files->openButton(c.row)->isEnabled());
        QTest::mouseClick(files->openButton(c.row), Qt::LeftButton);
        EXPECT_EQ(takeAlert(editor), c.alert);
    }
    EXPECT_FALSE(fifo.waited()) << "the editor waited on the pipe";
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QFileInfo(document).canonicalFilePath()));
}

// What stands in a file's place, or a file the system will not open, is named
// as what it is, or refused with the system's reason, in the same words when
// it is added and when a file linked before is opened; nothing waits on the
// pipe, and nothing reaches the desktop. Everything stands in the test's own
// folder.
TEST(TicketEditorFiles, WhatCannotBeOpenedIsNamedWhenItIsAddedAndWhenItIsOpened)
{
    QTemporaryDir folder;
    BoardFixture f;
    Ticket* ticket = f.add("Kinds of files", f.backlog);
    // Linked while they were files; each is then replaced below.
    const QStringList names{"designs", "pipe.pdf", "zero.pdf", "locked.pdf"};
    for (const QString& name : names)
        f.service.addFileLink(*ticket, writeFile(folder.filePath(name), "%PDF-1.4\n"), f.now);
    ASSERT_TRUE(QFile::remove(folder.filePath("designs")));
    ASSERT_TRUE(QDir().mkdir(folder.filePath("designs")));
    ASSERT_TRUE(QFile::remove(folder.filePath("pipe.pdf")));
    const FifoInPlace fifo(folder.filePath("pipe.pdf"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::remove(folder.filePath("zero.pdf")));
    const DeviceInPlace device(folder.filePath("zero.pdf"));
    ASSERT_TRUE(device.made());
    const ModeFor locked(folder.filePath("locked.pdf"), 0);

    DesktopRecorder desktop;
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    TicketFilesSection* files = editor->filesSection();
    ASSERT_EQ(files->rows().size(), 4u);

    const auto unreadable = [&](const QString& name, const QString& reason) {
        return QString::fromUtf8("\u201C%1\u201D in the folder \u201C%2\u201D could not be read. %3")
            .arg(name, folder.path(), reason);
    };
    const QString reasons[] = {QStringLiteral("It is a folder, not a file."),
                               QStringLiteral("It is a pipe, not a file."),
                               QStringLiteral("It is a device, not a file."), systemReason(EACCES) + u'.'};
    for (std::size_t i = 0; i < std::size(reasons); ++i) {
        const QString& name = names[qsizetype(i)];
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.filePath(name);
        // Root passes over a file's mode; the user this stands for does not.
        std::optional<WithoutFileRights> user;
        if (name == "locked.pdf")
            user.emplace();

        ASSERT_TRUE(files->openButton(i)->isEnabled());
        QTest::mouseClick(files->openButton(i), Qt::LeftButton);
        EXPECT_EQ(takeAlert(editor), unreadable(name, reasons[i]));

        const std::size_t rows = files->rows().size();
        QTest::mouseClick(files->addButton(), Qt::LeftButton);
        QFileDialog* picker = files->picker();
        ASSERT_NE(picker, nullptr);
        emit picker->filesSelected({path});
        picker->close();
        QApplication::processEvents();
        if (name == "designs") {
            // A folder is linked by its path, and its open names it again.
            EXPECT_EQ(takeAlert(editor), QString());
            ASSERT_EQ(files->rows().size(), rows + 1);
            QTest::mouseClick(files->openButton(rows), Qt::LeftButton);
            EXPECT_EQ(takeAlert(editor), unreadable(name, reasons[i]));
        } else {
            EXPECT_EQ(takeAlert(editor), "The file could not be linked. " + unreadable(name, reasons[i]));
            EXPECT_EQ(files->rows().size(), rows);
        }
    }
    EXPECT_FALSE(fifo.waited()) << "the editor waited on the pipe";
    EXPECT_TRUE(device.isStillADevice());
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(ticket->fileLinks().size(), 5);
}

// By keyboard alone: Return on a refused file's Open shows why with the
// alert's OK ready for Return, and after it the keyboard is back on Open.
TEST(TicketEditorFiles, ARefusalByKeyboardGivesTheKeyboardBackToOpen)
{
    QTemporaryDir folder;
    BoardFixture f;
    Ticket* ticket = f.add("Kinds of files", f.backlog);
    f.service.addFileLink(*ticket, writeFile(folder.filePath("pipe.pdf"), "%PDF-1.4\n"), f.now);
    const FifoInPlace fifo(folder.filePath("pipe.pdf"));
    ASSERT_TRUE(fifo.made());
    DesktopRecorder desktop;
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    // A window manager activates the editor in its own time; the keyboard
    // reaches it only then.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    QPushButton* open = editor->filesSection()->openButton(0);
    open->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == open; }, 5000));

    QTest::keyClick(open, Qt::Key_Return);
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            alert = editor->errorAlert()->alert();
            return alert && QApplication::focusWidget() == alert->button(QMessageBox::Ok);
        },
        5000));
    EXPECT_TRUE(alert->informativeText().endsWith(" could not be read. It is a pipe, not a file."));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == open; }, 5000));
    EXPECT_EQ(editor->errorAlert()->alert(), nullptr);
    EXPECT_FALSE(fifo.waited());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

#include "TicketLinksAndFilesTest.moc"
