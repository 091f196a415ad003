/*
 * Covers the two kinds of link a ticket can have: links to other tickets, and links to files on
 * disk. For ticket links the service refuses a self link, then a different project, then a
 * duplicate, then a loop of blocked_by links, and the tests build chains, diamonds and stored
 * loops to probe that search. For file links it stores a name and a path, plus a token for a
 * regular file it can open, which later gives access to the content. Real files, pipes and devices
 * in a temporary folder stand behind the file tests, and a refused link must leave nothing stored.
 */
#include "Model/FileLinkToken.h"
#include "Model/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include "BoardServiceTestSupport.h"
#include "DeviceInPlace.h"
#include "DiskLimits.h"
#include "FifoInPlace.h"
#include "FileRights.h"

namespace {

using LinksTest = PlanningTest;

constexpr LinkKind blockedBy = LinkKind::blockedBy;
constexpr LinkKind relatedTo = LinkKind::relatedTo;
constexpr Instant linkedAt = Instant(1'767'225'600); // 2026-01-01 00:00 UTC

} // namespace

TEST_F(LinksTest, ALinkJoinsBothTicketsAndIsStamped)
{
    Ticket* a = newTicket("A");
    Ticket* b = newTicket("B");
    // The source is the ticket that waits and the target the one it waits for; both sides list the
    // same link.
    TicketLink* link = service.addLink(*a, *b, blockedBy, linkedAt);
    EXPECT_EQ(link->source(), a);
    EXPECT_EQ(link->target(), b);
    EXPECT_EQ(link->kindRaw(), QStringLiteral("blocked_by"));
    EXPECT_EQ(link->createdAt(), linkedAt);
    EXPECT_TRUE(a->outgoingLinks().contains(link));
    EXPECT_TRUE(b->incomingLinks().contains(link));
    EXPECT_FALSE(context.hasChanges());

    service.removeLink(*link);
    EXPECT_TRUE(a->outgoingLinks().isEmpty());
    EXPECT_TRUE(b->incomingLinks().isEmpty());
    // Removing a link deletes its record and not merely the references to it, while both tickets
    // stay.
    EXPECT_EQ(context.count<TicketLink>(), 0);
    EXPECT_EQ(context.count<Ticket>(), 2);
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(LinksTest, RefusalsComeInTheirOrder)
{
    Ticket* a = newTicket("A");
    Ticket* b = newTicket("B");
    Ticket* elsewhere = newTicket("Elsewhere", newProject(QStringLiteral("Other")));
    Ticket* loose = newLooseTicket("Loose");
    Ticket* looseToo = newLooseTicket("Loose too");
    service.addLink(*a, *b, blockedBy, linkedAt);
    service.addLink(*a, *b, relatedTo, linkedAt); // another kind between the same two may coexist

    struct Case {
        const char* what;
        Ticket* from;
        Ticket* to;
        LinkKind kind;
        PMError expected;
    };
    // The order shows where two faults meet: a ticket without a project linked to itself is a self
    // link, not a project error. The kinds differ when reversed: related_to reads the same both
    // ways and is a duplicate, while blocked_by has a direction and closes a loop of two.
    const Case cases[] = {
        {"itself, without a project", loose, loose, blockedBy, PMError::linkToSelf()},
        {"itself", a, a, relatedTo, PMError::linkToSelf()},
        {"another project", a, elsewhere, relatedTo, PMError::differentProject()},
        {"source without a project", loose, a, relatedTo, PMError::differentProject()},
        {"target without a project", a, loose, relatedTo, PMError::differentProject()},
        {"both without a project", loose, looseToo, relatedTo, PMError::differentProject()},
        {"the same blocked_by again", a, b, blockedBy, PMError::duplicateLink()},
        {"the same related_to again", a, b, relatedTo, PMError::duplicateLink()},
        {"related_to the other way round", b, a, relatedTo, PMError::duplicateLink()},
        {"blocked_by the other way round", b, a, blockedBy, PMError::blockingCycle()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefusal(c.expected, [&] { service.addLink(*c.from, *c.to, c.kind, linkedAt); });
    }
    // The two links made before the table are still the only ones.
    EXPECT_EQ(context.count<TicketLink>(), 2);
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(LinksTest, ABlockedByLinkMayNotCloseALoop)
{
    // Chain: a waits on b, b waits on c.
    Ticket* a = newTicket("A");
    Ticket* b = newTicket("B");
    Ticket* c = newTicket("C");
    service.addLink(*a, *b, blockedBy, linkedAt);
    service.addLink(*b, *c, blockedBy, linkedAt);
    // a already reaches c through b, so c waiting on a would come back to its start after three
    // steps.
    expectRefusal(PMError::blockingCycle(), [&] { service.addLink(*c, *a, blockedBy, linkedAt); });
    service.addLink(*a, *c, blockedBy, linkedAt); // a shortcut, no loop
    service.addLink(*c, *a, relatedTo, linkedAt); // only blocked_by links wait

    // Diamond: top waits on left and right, both wait on bottom.
    Ticket* top = newTicket("Top");
    Ticket* left = newTicket("Left");
    Ticket* right = newTicket("Right");
    Ticket* bottom = newTicket("Bottom");
    service.addLink(*top, *left, blockedBy, linkedAt);
    service.addLink(*top, *right, blockedBy, linkedAt);
    service.addLink(*left, *bottom, blockedBy, linkedAt);
    service.addLink(*right, *bottom, blockedBy, linkedAt); // two paths to one ticket are no loop
    expectRefusal(PMError::blockingCycle(), [&] { service.addLink(*bottom, *top, blockedBy, linkedAt); });
    // Right already waits on bottom, so this loop has only two tickets in it.
    expectRefusal(PMError::blockingCycle(), [&] { service.addLink(*bottom, *right, blockedBy, linkedAt); });
    service.addLink(*top, *bottom, blockedBy, linkedAt);
    // Right reaches bottom but not left, so left may wait on right. From then on the opposite
    // direction is refused.
    service.addLink(*left, *right, blockedBy, linkedAt);
    expectRefusal(PMError::blockingCycle(), [&] { service.addLink(*right, *left, blockedBy, linkedAt); });
}

TEST_F(LinksTest, TheCycleSearchEndsOnLoopsAlreadyStored)
{
    // x and y wait on each other (stored before the check existed); b waits on x.
    Ticket* x = newTicket("X");
    Ticket* y = newTicket("Y");
    Ticket* a = newTicket("A");
    Ticket* b = newTicket("B");
    Ticket* c = newTicket("C");
    // Writes a link past the service's checks. The kind given to the constructor is replaced by
    // the raw text, which is how an unknown kind gets in. The caller has to save.
    const auto store = [&](Ticket* from, Ticket* to, const QString& raw) {
        TicketLink* link = make<TicketLink>(LinkKind::relatedTo, Instant(0));
        link->setKindRaw(raw);
        link->setSource(from);
        link->setTarget(to);
    };
    store(x, y, QStringLiteral("blocked_by"));
    store(y, x, QStringLiteral("blocked_by"));
    store(b, x, QStringLiteral("blocked_by"));
    // A kind this version does not know counts as related_to, and never blocks.
    store(c, y, QStringLiteral("depends_on"));
    context.save();

    // The search must pass through the loop of x and y without circling in it. Once a waits on b,
    // the chain a, b, x is complete, so x waiting on a is refused.
    service.addLink(*a, *b, blockedBy, linkedAt);
    expectRefusal(PMError::blockingCycle(), [&] { service.addLink(*x, *a, blockedBy, linkedAt); });
    // The stored link runs from c to y with an unknown kind. It counts as related_to, which has no
    // direction, so the same pair the other way round is a duplicate.
    expectRefusal(PMError::duplicateLink(), [&] { service.addLink(*y, *c, relatedTo, linkedAt); });
    // For the same reason c does not wait on y, and y may wait on c.
    service.addLink(*y, *c, blockedBy, linkedAt);
}

// ---- File links ------------------------------------------------------------

class FileLinksTest : public PlanningTest {
protected:
    // A new folder for each test, deleted with its contents when the fixture is destroyed.
    QTemporaryDir dir;

    QString write(const QString& name)
    {
        const QString path = dir.filePath(name);
        // The file is closed when this object goes out of scope, so its five bytes are written out
        // before the caller uses the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("brief");
        return path;
    }
};

TEST_F(FileLinksTest, APickedFileIsLinkedWithATokenThatNamesIt)
{
    Ticket* ticket = newTicket("Pay");
    const QString path = write(QStringLiteral("brief.pdf"));

    TicketFileLink* link = service.addFileLink(*ticket, path, linkedAt);
    EXPECT_EQ(link->name(), QStringLiteral("brief.pdf"));
    EXPECT_EQ(link->path(), path);
    EXPECT_EQ(link->addedAt(), linkedAt);
    EXPECT_EQ(link->ticket(), ticket);
    ASSERT_TRUE(link->bookmark().has_value());
    // The token leads to the canonical path, while path() keeps the one that was given. The two
    // can differ when the temporary folder is reached through a symbolic link.
    EXPECT_EQ(FileLinkToken::resolve(*link->bookmark()), std::optional<QString>(QFileInfo(path).canonicalFilePath()));
    EXPECT_EQ(link->withAccess([](const LinkedFile& file) { return file.read(); }), std::optional<QByteArray>("brief"));

    // Linking the same file again gives a second link.
    service.addFileLink(*ticket, path, linkedAt);
    EXPECT_EQ(ticket->fileLinks().size(), 2);
    EXPECT_FALSE(context.hasChanges());
}

// A path where nothing stands, or a folder, is linked by its path alone. A
// device, a pipe, a socket or a file the system will not open could never be
// opened or packed: it is refused, named as what it is or with the system's
// reason, in the words an open of the link would use, and nothing is stored.
TEST_F(FileLinksTest, WhatCannotBeOpenedIsNotLinkedAndWhatIsNotThereOrAFolderIsLinkedWithoutAToken)
{
    Ticket* ticket = newTicket("Pay");
    TicketFileLink* toMissing = service.addFileLink(*ticket, dir.filePath(QStringLiteral("gone.txt")), linkedAt);
    EXPECT_EQ(toMissing->name(), QStringLiteral("gone.txt"));
    EXPECT_FALSE(toMissing->bookmark().has_value());
    expectRefusal(PMError::emptyText(), [&] { service.addFileLink(*ticket, QString(), linkedAt); });

    // The path ends in a slash, yet the link's name must be "designs" and not empty.
    const QString folder = dir.filePath(QStringLiteral("designs/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Opening a pipe for reading normally waits until something opens it for writing, so the
    // refusal has to come without such an open. The check of waited() below looks for that.
    const FifoInPlace fifo(dir.filePath(QStringLiteral("pipe.txt")));
    ASSERT_TRUE(fifo.made());
    const DeviceInPlace device(dir.filePath(QStringLiteral("zero.txt")));
    ASSERT_TRUE(device.made());
    const QString locked = write(QStringLiteral("locked.txt"));
    // Gives the sentence of the refusal, or an empty string if the file was linked, so an
    // unexpected success fails the comparison. Errors of another type are not caught and fail the
    // test.
    const auto refusal = [&](const QString& path) {
        try {
            service.addFileLink(*ticket, path, linkedAt);
        } catch (const FileLinkToken::UnlinkableFile& error) {
            return error.sentence();
        }
        return QString();
    };
    // All three values go into one call of arg, which fills them in a single pass. In chained
    // calls a "%" mark inside the folder's path could be taken for a placeholder.
    const auto refused = [&](const char* name, const QString& reason) {
        return QString::fromUtf8(
                   "The file could not be linked. \u201C%1\u201D in the folder \u201C%2\u201D could not be "
                   "read. %3")
            .arg(QLatin1String(name), QDir::toNativeSeparators(dir.path()), reason);
    };
    TicketFileLink* toFolder = service.addFileLink(*ticket, folder, linkedAt);
    EXPECT_EQ(toFolder->name(), QStringLiteral("designs"));
    EXPECT_FALSE(toFolder->bookmark().has_value());
    EXPECT_EQ(refusal(fifo.path()), refused("pipe.txt", QStringLiteral("It is a pipe, not a file.")));
    EXPECT_EQ(refusal(device.path()), refused("zero.txt", QStringLiteral("It is a device, not a file.")));
    {
        // Mode 0 alone does not stop a process running as root, so the second guard is needed as
        // well for the open to fail with EACCES. Both end with this block.
        const ModeFor unreadable(locked, 0);
        const WithoutFileRights user;
        EXPECT_EQ(refusal(locked), refused("locked.txt", systemReason(EACCES) + u'.'));
    }
    EXPECT_FALSE(fifo.waited()) << "the pipe was waited on";
    EXPECT_TRUE(device.isStillADevice());
    // The missing file and the folder; none of the three refused paths added a link.
    EXPECT_EQ(ticket->fileLinks().size(), 2);
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(FileLinksTest, RemovingALinkLeavesTheFile)
{
    Ticket* ticket = newTicket("Pay");
    const QString path = write(QStringLiteral("brief.pdf"));
    TicketFileLink* link = service.addFileLink(*ticket, path, linkedAt);

    service.removeFileLink(*link);
    EXPECT_TRUE(ticket->fileLinks().isEmpty());
    EXPECT_EQ(context.count<TicketFileLink>(), 0);
    // The link only points at the file, so removing it must not touch the disk.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(context.hasChanges());
}

// Without this installation's key a link could never be opened or packed, so
// one that cannot be signed for want of the key is refused with the reason,
// and nothing is stored.
TEST_F(FileLinksTest, AFileIsNotLinkedWhenTheKeyCannotBeSaved)
{
    Ticket* ticket = newTicket("Pay");
    const QString path = write(QStringLiteral("brief.pdf"));
    // With no key on disk the next link has to write a new one, and that write is what the limit
    // below makes fail.
    QFile::remove(FileLinkToken::keyPath());
    {
        FileSizeLimit limit(16);
        try {
            service.addFileLink(*ticket, path, linkedAt);
            ADD_FAILURE() << "linked without a key";
        } catch (const FileLinkToken::KeyError& error) {
            // The sentence has to end with the system's own reason, set off as a sentence of its
            // own.
            EXPECT_TRUE(error.sentence().endsWith(QStringLiteral(". ") + fileTooLarge() + u'.'))
                << error.sentence().toStdString();
        }
    }
    EXPECT_TRUE(ticket->fileLinks().isEmpty());
    EXPECT_FALSE(context.hasChanges());
    // The limit ended with the block above, so the same call now saves a key and the link gets its
    // token. The earlier failure left nothing behind that would prevent it.
    EXPECT_TRUE(service.addFileLink(*ticket, path, linkedAt)->bookmark().has_value());
}
