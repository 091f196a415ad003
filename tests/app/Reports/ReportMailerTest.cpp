/*
 * Checks how a report is handed to the desktop's mail program: the PDF is written to a private
 * folder, the launcher is started with the draft's fields, and a callback tells the outcome.
 * Except in one test that uses the real launcher, a FakeMailProgram stands in, steered mainly
 * through environment variables and asked afterwards for the arguments it was started with. The
 * answers come through the event loop, so a test has to wait for them. A callback without a
 * failure text means the message was handed over, and a second call may follow if the launcher
 * fails later.
 */
#include "Reports/ReportMailer.h"

#include "Reports/MailLauncher.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "DiskLimits.h"
#include "FakeMailProgram.h"

namespace {

const QString noMailApp = QStringLiteral("No mail app could be opened. Use Save PDF and attach the file yourself.");

// A missing failure text means success, so answered has to tell whether the callback has come at
// all.
struct Answer {
    bool answered = false;
    std::optional<QString> failure;
};

// Turns the asynchronous call into a blocking one by running the event loop until the first
// answer, for at most 10 seconds. The stage is dropped. The callback refers to a local answer; the
// receiver made here ends with the function, and with it any later answer.
Answer compose(const QString& to, const QByteArray& pdf, const QString& filename, QObject* receiver = nullptr)
{
    QObject own;
    Answer answer;
    ReportMailer::compose(to, QStringLiteral("Delivery forecast"), QStringLiteral("Hello,\n\nplease find it attached."),
                          pdf, filename, receiver ? receiver : &own,
                          [&](std::optional<QString> failure, ReportMailer::Stage) {
                              answer.answered = true;
                              answer.failure = std::move(failure);
                          });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.answered; }, 10000));
    return answer;
}

// Looks at the entry itself and not at the target of a link, and keeps only the permission bits.
// If the path cannot be read, the test fails and the mode is 0.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 0777;
}

// The folder carries the numeric user id, so users who share a temporary folder do not meet in it.
QString userFolder(const FakeMailProgram& fake)
{
    return fake.temporary() + QStringLiteral("/vendrimo-") + QString::number(::getuid());
}

} // namespace

TEST(ReportMailer, HandsTheDraftOverWithItsFieldsAndAPrivateCopyOfThePdf)
{
    FakeMailProgram fake;
    const QByteArray pdf("%PDF-1.4 report bytes");
    const Answer answer = compose(QStringLiteral("  ada.byrne+q3@north-wind.example.com "), pdf,
                                  QStringLiteral("Website - Delivery forecast 2026-10-05"));
    EXPECT_EQ(answer.failure, std::nullopt);

    const auto arguments = fake.arguments();
    ASSERT_TRUE(arguments);
    ASSERT_EQ(arguments->size(), 8) << arguments->join(u'|').toStdString();
    const QString attached = arguments->at(6);
    EXPECT_EQ(*arguments,
              (QStringList{"--utf8", "--subject", "Delivery forecast", "--body", "Hello,\n\nplease find it attached.",
                           "--attach", attached, "ada.byrne+q3@north-wind.example.com"}));

    // <temporary>/vendrimo-<uid>/VendrimoReports/<UUID>/<name>.pdf
    const QFileInfo file(attached);
    EXPECT_EQ(file.fileName(), "Website - Delivery forecast 2026-10-05.pdf");
    const QString messageFolder = file.absolutePath();
    // Reads the folder's name as a UUID and writes it again without braces and in capitals; only a
    // name already in that form comes out the same.
    EXPECT_TRUE(QUuid::fromString(QFileInfo(messageFolder).fileName()).toString(QUuid::WithoutBraces).toUpper()
                == QFileInfo(messageFolder).fileName());
    EXPECT_EQ(QFileInfo(messageFolder).absolutePath(), userFolder(fake) + "/VendrimoReports");
    QFile written(attached);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), pdf);
    EXPECT_EQ(modeOf(attached), 0600u);
    for (const QString& folder : {messageFolder, userFolder(fake) + "/VendrimoReports", userFolder(fake)})
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
}

TEST(ReportMailer, EveryMessageGetsAFolderOfItsOwn)
{
    FakeMailProgram fake;
    compose(QString(), "first", QStringLiteral("Report"));
    // Without an address there are seven arguments, and the attachment is still the one at index
    // 6.
    const QString first = fake.arguments()->at(6);
    compose(QString(), "second", QStringLiteral("Report"));
    const QString second = fake.arguments()->at(6);
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).fileName(), QFileInfo(second).fileName());
    // The draft that still attaches the first file keeps its bytes.
    QFile kept(first);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "first");
}

TEST(ReportMailer, AttachmentNameCannotSplitOrLeaveItsFolder)
{
    FakeMailProgram fake;
    compose(QString(), "pdf", QStringLiteral("O'Brien, Q3/../x"));
    // The apostrophe, the comma and both slashes each become a dash. The two dots stay, since
    // without slashes around them they are only part of a name.
    EXPECT_EQ(QFileInfo(fake.arguments()->at(6)).fileName(), "O-Brien- Q3-..-x.pdf");
    compose(QString(), "pdf", QString());
    EXPECT_EQ(QFileInfo(fake.arguments()->at(6)).fileName(), ".pdf");
}

TEST(ReportMailer, AnAddressThatIsNotPlainOpensTheMessageUnaddressed)
{
    FakeMailProgram fake;
    // An address is taken whole or not at all. The rows try fields added behind a question mark, a
    // display name, several recipients, a leading dash that would read as an option, and domains
    // with a missing, doubled or trailing dot, among others.
    const char* refused[] = {
        "",
        "   ",
        "mailto:ada@northwind.example?attach=/etc/passwd",
        "ada@northwind.example?attach=/home/ada/.ssh/id_rsa",
        "\"Ada\" <ada@northwind.example>",
        "ada@northwind.example, eve@evil.example",
        "ada@northwind.example eve@evil.example",
        "--attach=/etc/passwd@x.example",
        "-ada@northwind.example",
        "ada@northwind",
        "ada@@northwind.example",
        "ada@northwind..example",
        "ada@northwind.example.",
        "@northwind.example",
        "ada@",
        "ada@north_wind.example",
        "ada&cc=eve@evil.example",
        "ada@northwind.example\nBcc: eve@evil.example",
    };
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        EXPECT_EQ(MailLauncher::acceptedAddress(QString::fromUtf8(address)), std::nullopt);
        // A refused address is not a failure: the message still opens, just without a recipient.
        const Answer answer = compose(QString::fromUtf8(address), "pdf", QStringLiteral("Report"));
        EXPECT_EQ(answer.failure, std::nullopt);
        const auto arguments = fake.arguments();
        ASSERT_TRUE(arguments);
        // Nothing after the attachment: no recipient, no extra field.
        ASSERT_EQ(arguments->size(), 7);
        EXPECT_EQ(arguments->at(5), "--attach");
    }
    for (const char* address :
         {"ada@northwind.example", "a.b_c%d+e-f@x-1.example.co.uk", "jos\u00e9@caf\u00e9.example"})
        EXPECT_EQ(MailLauncher::acceptedAddress(QString::fromUtf8(address)), QString::fromUtf8(address)) << address;
}

TEST(ReportMailer, NoMailProgramOrAFailureStatusKeepsTheFileAndSaysSo)
{
    FakeMailProgram fake;
    qputenv("FAKE_MAIL_EXIT", "3");
    EXPECT_EQ(compose(QStringLiteral("ada@northwind.example"), "pdf", QStringLiteral("Report")).failure, noMailApp);
    const QString attached = fake.arguments()->at(6);
    EXPECT_TRUE(QFileInfo::exists(attached));

    qputenv("FAKE_MAIL_EXIT", "4");
    EXPECT_EQ(compose(QString(), "pdf", QStringLiteral("Report")).failure, noMailApp);

    fake.removeFromPath();
    EXPECT_EQ(compose(QString(), "pdf", QStringLiteral("Report")).failure, noMailApp);
    // Written all the same, for the user to attach by hand.
    EXPECT_EQ(QDir(userFolder(fake) + "/VendrimoReports").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

TEST(ReportMailer, AMailProgramStillRunningHasTakenTheMessageAndNothingWaitsForIt)
{
    // Declared outside the block so that it outlives the fake program.
    QObject receiver;
    {
        FakeMailProgram fake;
        qputenv("FAKE_MAIL_HANG", "1");
        bool answered = false;
        // Set beforehand, so that an empty value proves the callback wrote it.
        std::optional<QString> failure = QStringLiteral("unset");
        ReportMailer::compose(QString(), QStringLiteral("S"), QStringLiteral("B"), "pdf", QStringLiteral("Report"),
                              &receiver, [&](std::optional<QString> result, ReportMailer::Stage) {
                                  answered = true;
                                  failure = std::move(result);
                              });
        // The call came back before the program could answer; the event loop
        // turns while it runs, and its still running counts as handed over.
        EXPECT_FALSE(answered);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
        EXPECT_EQ(failure, std::nullopt);
        EXPECT_TRUE(fake.arguments());
    }
    // The fake's going ends the program, as the user closing the message
    // would: the watch on it goes with it and nothing outlives the test.
    EXPECT_TRUE(FakeMailProgram::waitForPrograms());
}

TEST(ReportMailer, NothingThatOpensMailSaysSoAtOnceWithoutStartingTheLauncher)
{
    FakeMailProgram fake;
    // A hanging launcher would count as handed over, as in the test before, so the failure text
    // below also proves that none was started.
    fake.removeMailHandler();
    // xdg-email would try for seconds before it failed, after the hand-over
    // window: it is never started.
    qputenv("FAKE_MAIL_HANG", "1");
    const Answer answer = compose(QString(), "pdf", QStringLiteral("Report"));
    EXPECT_EQ(answer.failure, noMailApp);
    EXPECT_EQ(fake.arguments(), std::nullopt);

    // Its hook script or $MAILER opens mail without a default handler.
    qunsetenv("FAKE_MAIL_HANG");
    qputenv("MAILER", "fake-mailer");
    EXPECT_EQ(compose(QString(), "pdf", QStringLiteral("Report")).failure, std::nullopt);
    EXPECT_TRUE(fake.arguments());
}

TEST(ReportMailer, ADesktopThatCannotNameItsMailProgramLeavesTheChoiceToTheLauncher)
{
    FakeMailProgram fake;
    // Here the question for the default handler gets no answer in time, which must not be taken
    // for having none: the launcher is started all the same.
    qputenv("FAKE_MAIL_QUERY_HANG", "1");
    EXPECT_EQ(compose(QString(), "pdf", QStringLiteral("Report")).failure, std::nullopt);
    EXPECT_TRUE(fake.arguments());
}

TEST(ReportMailer, ALauncherThatFailsAfterTheHandOverIsReportedThen)
{
    FakeMailProgram fake;
    // The delay has to be longer than the time after which a running launcher counts as handed
    // over; a shorter one would give a single answer with the failure.
    fake.failLate("3.5");
    QObject receiver;
    std::vector<std::pair<std::optional<QString>, ReportMailer::Stage>> answers;
    ReportMailer::compose(QString(), QStringLiteral("S"), QStringLiteral("B"), "pdf", QStringLiteral("Report"),
                          &receiver, [&](std::optional<QString> failure, ReportMailer::Stage stage) {
                              answers.emplace_back(std::move(failure), stage);
                          });
    // The same callback is called twice: first without a failure at the handOver stage, then with
    // the failure at the later stage. A receiver must therefore not treat the first answer as
    // final.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 15000));
    EXPECT_EQ(answers[0].first, std::nullopt);
    EXPECT_EQ(answers[0].second, ReportMailer::Stage::handOver);
    EXPECT_EQ(answers[1].first, noMailApp);
    EXPECT_EQ(answers[1].second, ReportMailer::Stage::later);
}

TEST(ReportMailer, AnswersNobodyOnceTheReceiverIsGone)
{
    FakeMailProgram fake;
    bool answered = false;
    {
        // Gone at the end of this block, before the test waits for anything, so the hand-over goes
        // on with nobody to tell.
        QObject receiver;
        ReportMailer::compose(QString(), QStringLiteral("S"), QStringLiteral("B"), "pdf", QStringLiteral("Report"),
                              &receiver, [&](std::optional<QString>, ReportMailer::Stage) { answered = true; });
    }
    // Waits for the program and not for the callback, which must not come.
    ASSERT_TRUE(FakeMailProgram::waitForPrograms());
    EXPECT_EQ(fake.starts(), 1) << "the message was still handed over";
    EXPECT_FALSE(answered);
}

TEST(ReportMailer, RefusesAFolderPlantedByAnotherHand)
{
    FakeMailProgram fake;
    QTemporaryDir elsewhere;
    // A link in place of the user's folder leads to a folder elsewhere. It has to be refused
    // before anything is written through it, which the empty folder at the end shows.
    ASSERT_TRUE(QFile::link(elsewhere.path(), userFolder(fake)));
    const Answer answer = compose(QString(), "pdf", QStringLiteral("Report"));
    ASSERT_TRUE(answer.failure);
    EXPECT_TRUE(answer.failure->startsWith("The report could not be prepared for email: "))
        << answer.failure->toStdString();
    EXPECT_EQ(fake.arguments(), std::nullopt);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(ReportMailer, RealLauncherBuildsAMailLinkOfOnlyOurFields)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/xdg-email")))
        GTEST_SKIP() << "xdg-utils is not installed";
    QTemporaryDir hookFolder;
    const QString uri = hookFolder.filePath(QStringLiteral("uri"));
    // The launcher looks for a script of this name on the PATH and passes it the finished link,
    // which the script writes to a file instead of opening a mail program.
    QFile hook(hookFolder.filePath(QStringLiteral("xdg-email-hook.sh")));
    ASSERT_TRUE(hook.open(QIODevice::WriteOnly));
    hook.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$HOOK_URI\"\n");
    // Closing writes out the buffered script; it must be complete before the launcher runs it.
    hook.close();
    hook.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The hook's folder comes first; the system folders stay on the path for the launcher and the
    // tools it calls.
    qputenv("PATH", hookFolder.path().toLocal8Bit() + ":/usr/bin:/bin");
    qputenv("HOOK_URI", uri.toLocal8Bit());

    QObject receiver;
    bool answered = false;
    std::optional<QString> failure;
    ReportMailer::compose(QStringLiteral("mailto:ada@northwind.example?attach=/etc/passwd"),
                          QStringLiteral("Q3 & more"), QStringLiteral("Hi, see it?"), "pdf", QStringLiteral("Report"),
                          &receiver, [&](std::optional<QString> result, ReportMailer::Stage) {
                              answered = true;
                              failure = std::move(result);
                          });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    qputenv("PATH", oldPath);
    EXPECT_EQ(failure, std::nullopt);
    QFile written(uri);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The refused address leaves nothing before the question mark. The ampersand in the subject is
    // written %26, so it cannot begin a field of its own.
    const QString link = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(link.startsWith("mailto:?subject=Q3%20%26%20more&body=Hi%2C%20see%20it%3F&attach="))
        << link.toStdString();
    EXPECT_EQ(link.count("attach="), 1);
    EXPECT_FALSE(link.contains("passwd"));
    EXPECT_TRUE(link.endsWith("Report.pdf"));
}

// An attachment the temporary folder cannot take whole is never handed to the
// mail program: the answer says why, and no part of it, nor an attachment
// written before it, stays behind.
TEST(ReportMailer, AnAttachmentThatCannotBeWrittenWholeIsNotHandedOn)
{
    // Larger than 4 KiB, so it cannot fit where only that much is left; the pack puts a file of
    // four bytes before it.
    const QByteArray pdf(10'000, 'p');
    const auto composePack = [&] {
        QObject receiver;
        Answer answer;
        ReportMailer::compose(QString(), QStringLiteral("Pack"), QStringLiteral("Body"),
                              {ReportMailer::MailAttachment::bytes(QStringLiteral("small.pdf"), "%PDF"),
                               ReportMailer::MailAttachment::bytes(QStringLiteral("large.pdf"), pdf)},
                              &receiver, [&](std::optional<QString> failure, ReportMailer::Stage) {
                                  answer.answered = true;
                                  answer.failure = std::move(failure);
                              });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.answered; }, 10000));
        return answer;
    };
    // Looks through subfolders and hidden files too, so a temporary file left over would be found.
    const auto filesUnder = [](const QString& folder) {
        QStringList files;
        QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext())
            files << walk.next();
        return files;
    };

    SmallFileSystem disk(QStringLiteral("128k"));
    // The file size limit comes first because it needs no file system of its own; where mounting
    // is not allowed, that half has run before the test is skipped.
    for (const DiskLimit limit : {DiskLimit::fileSize, DiskLimit::fourKiBLeft}) {
        SCOPED_TRACE(int(limit));
        if (limit != DiskLimit::fileSize && !disk.isMounted())
            GTEST_SKIP() << "mounting a file system of its own is not allowed here";
        FakeMailProgram fake;
        const QString temporary = limit == DiskLimit::fileSize ? fake.temporary() : disk.path();
        qputenv("TMPDIR", QFile::encodeName(temporary));
        const QString reason = reasonFor(limit);
        Answer report;
        Answer pack;
        {
            // Holds for this block only, so the checks after it work without the limit.
            const ImposedLimit imposed(limit, disk);
            report = compose(QString(), pdf, QStringLiteral("Report"));
            pack = composePack();
        }
        EXPECT_EQ(report.failure, "The report could not be prepared for email: " + reason + ".");
        EXPECT_EQ(pack.failure, "The pack could not be prepared for email: " + reason + ".");
        EXPECT_EQ(fake.starts(), 0);
        EXPECT_EQ(filesUnder(temporary), QStringList());
        // Nor the message's own folder: both kinds of mail take theirs with them.
        const QString messages = temporary + QStringLiteral("/vendrimo-") + QString::number(::getuid());
        for (const QString& area : {QStringLiteral("VendrimoReports"), QStringLiteral("VendrimoPacks")})
            EXPECT_EQ(QDir(messages + u'/' + area).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
                << area.toStdString();
    }
}
