/*
 * Runs ReportMailer::compose against a fake launcher script and checks both what reaches the
 * command line and what is left on disk. A test creates its FakeMailProgram first, because that
 * points PATH and TMPDIR at folders of its own, then sends through composePack. Afterwards it
 * reads the recorded arguments and follows the attachment paths in them back to the written files.
 * The fake has to outlive those checks, since its folders go with it.
 */
#include "Reports/ReportMailer.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FakeMailProgram.h"

using ReportMailer::MailAttachment;

namespace {

const QString noMailApp =
    QStringLiteral("No mail app could be opened. Use Save all to a folder and attach the files yourself.");

// Turns the callback into a return value by spinning the event loop for up to ten seconds: nullopt
// means the message was handed over, a text is the failure shown to the user.
std::optional<QString> composePack(const QString& to, const std::vector<MailAttachment>& attachments)
{
    QObject receiver;
    // Kept apart from `failure`, because success is also nullopt and could not be told from still
    // waiting.
    bool answered = false;
    std::optional<QString> failure;
    ReportMailer::compose(to, QStringLiteral("Acme/Web: your tickets for the week of 9 mar 2026"),
                          QStringLiteral("Hello Ann,\n\nAttached are your tickets."), attachments, &receiver,
                          [&](std::optional<QString> why, ReportMailer::Stage) {
                              answered = true;
                              failure = std::move(why);
                          });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    return failure;
}

std::vector<MailAttachment> packFiles()
{
    return {
        MailAttachment::bytes(QStringLiteral("Acme-Web - tickets for Ann Lee - Week of 9 Mar 2026.pdf"), "%PDF"),
        MailAttachment::bytes(QStringLiteral("Acme-Web - tickets for Ann Lee - Week of 9 Mar 2026 - files.zip"), "PK")};
}

QStringList attached(const QStringList& arguments)
{
    QStringList files;
    // Stopping one short of the end means a trailing --attach with no value is skipped. For
    // --attach a --attach b x the result is a, b.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("--attach"))
            files << arguments[i + 1];
    return files;
}

} // namespace

TEST(PackMail, HandsOverSubjectBodyAndEveryFileFromANewPrivateFolder)
{
    FakeMailProgram fake;
    // The spaces around the address are deliberate: the last argument must come out trimmed.
    EXPECT_EQ(composePack(QStringLiteral(" ann@example.com "), packFiles()), std::nullopt);
    const auto arguments = fake.arguments();
    ASSERT_TRUE(arguments);
    const QStringList files = attached(*arguments);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(arguments->mid(0, 5),
              (QStringList{"--utf8", "--subject", "Acme/Web: your tickets for the week of 9 mar 2026", "--body",
                           "Hello Ann,\n\nAttached are your tickets."}));
    EXPECT_EQ(arguments->last(), QStringLiteral("ann@example.com"));

    const QString folder = QFileInfo(files[0]).absolutePath();
    EXPECT_EQ(QFileInfo(files[1]).absolutePath(), folder);
    // With user id 1000 the parent is vendrimo-1000/VendrimoPacks under the fake's TMPDIR.
    EXPECT_EQ(QFileInfo(folder).absolutePath(),
              fake.temporary() + QStringLiteral("/vendrimo-") + QString::number(::getuid()) + "/VendrimoPacks");
    // Text that does not parse gives a null QUuid, so this shows that the folder is named by a
    // UUID.
    EXPECT_FALSE(QUuid::fromString(QFileInfo(folder).fileName()).isNull());
    EXPECT_EQ(QFileInfo(folder).fileName(), QFileInfo(folder).fileName().toUpper());
    EXPECT_TRUE(files[1].endsWith(QStringLiteral("Week of 9 Mar 2026 - files.zip")));
    QFile zip(files[1]);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    EXPECT_EQ(zip.readAll(), QByteArray("PK"));
    struct stat status {};
    // lstat does not follow links, so the mode is that of the entry itself; the mask leaves only
    // the permission bits.
    ASSERT_EQ(::lstat(QFile::encodeName(files[0]).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // A second message with the same names gets a folder of its own.
    EXPECT_EQ(composePack(QStringLiteral("ann@example.com"), packFiles()), std::nullopt);
    EXPECT_NE(QFileInfo(attached(*fake.arguments())[0]).absolutePath(), folder);
}

TEST(PackMail, AddressesThatAreNotPlainOpenTheMessageUnaddressed)
{
    FakeMailProgram fake;
    for (const QString& to : {QString(), QStringLiteral("ann@example.com?attach=/etc/passwd"),
                              QStringLiteral("a@b.com, c@d.com"), QStringLiteral("--help@x.com")}) {
        EXPECT_EQ(composePack(to, {}), std::nullopt);
        // Comparing the whole list proves that no address was added at the end, not even a
        // shortened one.
        EXPECT_EQ(*fake.arguments(),
                  (QStringList{"--utf8", "--subject", "Acme/Web: your tickets for the week of 9 mar 2026", "--body",
                               "Hello Ann,\n\nAttached are your tickets."}))
            << to.toStdString();
    }
}

TEST(PackMail, NamesThatWouldCutTheAttachmentListAreMended)
{
    FakeMailProgram fake;
    // The apostrophe and the comma each become a hyphen, while the space stays.
    EXPECT_EQ(composePack(QStringLiteral("ann@example.com"),
                          {MailAttachment::bytes(QStringLiteral("O'Neil, Ann.pdf"), "%PDF")}),
              std::nullopt);
    EXPECT_EQ(QFileInfo(attached(*fake.arguments()).value(0)).fileName(), QStringLiteral("O-Neil- Ann.pdf"));
}

TEST(PackMail, NoMailProgramKeepsTheFilesAndSaysWhatToDo)
{
    const struct {
        const char* exit;
        bool removed;
    } cases[] = {{"3", false}, {"4", false}, {nullptr, true}};
    for (const auto& c : cases) {
        // A fresh fake clears the switches and brings an empty temporary folder, so the single
        // pack folder counted below belongs to this case.
        FakeMailProgram fake;
        if (c.exit)
            qputenv("FAKE_MAIL_EXIT", c.exit);
        if (c.removed)
            fake.removeFromPath();
        EXPECT_EQ(composePack(QStringLiteral("ann@example.com"), packFiles()), noMailApp);
        const QDir packs(fake.temporary() + QStringLiteral("/vendrimo-") + QString::number(::getuid())
                         + "/VendrimoPacks");
        const QStringList folders = packs.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(folders.size(), 1);
        EXPECT_EQ(QDir(packs.filePath(folders[0])).entryList(QDir::Files).size(), 2);
    }
}

TEST(PackMail, AFileThatCannotBeWrittenStopsBeforeTheMailProgram)
{
    FakeMailProgram fake;
    // The writer reports failure by returning a text, which ends up inside the message expected
    // below.
    const MailAttachment failing{QStringLiteral("late.zip"),
                                 [](QIODevice&) -> std::optional<QString> { return QStringLiteral("Disk full"); }};
    EXPECT_EQ(composePack(QStringLiteral("ann@example.com"), {packFiles()[0], failing}),
              QStringLiteral("The pack could not be prepared for email: Disk full."));
    // The script creates its log on starting, so no arguments means it never ran.
    EXPECT_FALSE(fake.arguments()) << "no mail program was asked";
}
