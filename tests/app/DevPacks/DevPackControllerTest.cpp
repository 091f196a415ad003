/*
 * Checks the weekly packs of flagged tickets made for each person: the wording of names and mails,
 * the PDF and zip, saving to a folder, moving tickets and clearing flags. The first two tests call
 * static text functions, while the others work on DevPackFixture's project through a controller
 * and call rebuildPlan() before they read plan(). Packs are picked by their place in that plan.
 * Moving tickets and clearing flags renew the plan, so an entry can change or vanish after such a
 * call. Saving, moving and clearing return an outcome that carries an error text on failure.
 */
#include "DevPacks/DevPackController.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include "DevPackFixture.h"
#include "DiskLimits.h"
#include "PdfSupport.h"

namespace {

const QTimeZone berlin("Europe/Berlin");

struct DevPackControllerTest : ::testing::Test, DevPackFixture {
    // Makes a new controller at each call, with empty branding. The plan belongs to the
    // controller, so a test keeps one in a variable and does not call this again.
    DevPackController controller() { return DevPackController(context, *project, ReportBranding{}); }
};

} // namespace

TEST(DevPackTexts, WeekIsTheMondayOfTheIsoWeekInTheUsersZone)
{
    // 23:30 UTC on Sunday 15 March is 00:30 on Monday in Berlin, one hour ahead, while 03:00 UTC
    // on Monday is still 20:00 on Sunday in Los Angeles, seven hours behind. 1 January 2027 is a
    // Friday, so its week, and the year shown, are those of Monday 28 December 2026.
    const struct {
        const char* instant;
        const char* zone;
        const char* week;
    } cases[] = {
        {"2026-03-09T00:00:00Z", "UTC", "Week of 9 Mar 2026"},
        {"2026-03-15T23:59:59Z", "UTC", "Week of 9 Mar 2026"}, // Sunday
        {"2026-03-16T00:00:00Z", "UTC", "Week of 16 Mar 2026"},
        {"2026-03-15T23:30:00Z", "Europe/Berlin", "Week of 16 Mar 2026"}, // already Monday there
        {"2026-03-16T03:00:00Z", "America/Los_Angeles", "Week of 9 Mar 2026"},
        {"2027-01-01T12:00:00Z", "UTC", "Week of 28 Dec 2026"},
    };
    for (const auto& c : cases) {
        const QDateTime at = QDateTime::fromString(QString::fromUtf8(c.instant), Qt::ISODate);
        EXPECT_EQ(DevPackController::weekText(Instant(double(at.toSecsSinceEpoch())), QTimeZone(c.zone)),
                  QString::fromUtf8(c.week))
            << c.instant << " " << c.zone;
    }
}

TEST(DevPackTexts, NamesSubjectAndBody)
{
    const QString week = QStringLiteral("Week of 9 Mar 2026");
    // The slash becomes a hyphen because this text is used as a file name; the mail subject below
    // keeps the project's name as it is.
    EXPECT_EQ(DevPackController::baseName("Acme/Web", "Ann Lee", week),
              QStringLiteral("Acme-Web - tickets for Ann Lee - Week of 9 Mar 2026"));
    EXPECT_EQ(DevPackController::mailSubject("Acme/Web", week),
              QStringLiteral("Acme/Web: your tickets for the week of 9 mar 2026"));
    // The true adds the clause about the zip. The greeting takes only the first word of the name.
    EXPECT_EQ(
        DevPackController::mailBody("Ann Lee", week, true, "Sam Park"),
        QStringLiteral("Hello Ann,\n\nAttached are your tickets for the week of 9 mar 2026: a PDF with each ticket "
                       "in full, and a zip with the files attached to them.\n\nWhen a ticket is ready for "
                       "review, reply to this email with the ticket number and a short note.\n\nKind regards,\n"
                       "Sam Park"));
    // A name of one word is greeted whole, no zip means no clause about it, and an empty sender
    // ends the mail at the closing words without a blank line after them.
    const QString alone = DevPackController::mailBody("Cher", week, false, QString());
    EXPECT_TRUE(alone.startsWith(QStringLiteral("Hello Cher,")));
    EXPECT_TRUE(alone.contains(QStringLiteral(": a PDF with each ticket in full.\n\n")));
    EXPECT_TRUE(alone.endsWith(QStringLiteral("\n\nKind regards")));

    // Names that would make file names longer than a file system allows give
    // way, between characters and the longer first; the week that tells this
    // pack from last week's stays.
    const QString longName = QString(200, u'\u00E9');
    // Two characters 45 times make 90, at 3 bytes each in UTF-8 that is 270 bytes; the long name
    // above is 200 characters of 2 bytes, so 400.
    const QString longProject = QString::fromUtf8("\u6570\u636E").repeated(45);
    const QString ellipsis = QStringLiteral("\u2026");
    struct Case {
        QString project, person, expectedStart;
    };
    // The limit counts UTF-8 bytes. A short name stays whole beside a long one. When both are long
    // they end up with nearly equal shares: 33 * 3 bytes plus 3 for the ellipsis are 102 for the
    // project, 50 * 2 + 3 = 103 for the person.
    const Case cases[] = {
        {"Acme", longName, "Acme - tickets for " + QString(100, u'\u00E9') + ellipsis},
        {longProject, "Ann Lee", longProject.left(65) + ellipsis + " - tickets for Ann Lee"},
        {longProject, longName,
         longProject.left(33) + ellipsis + " - tickets for " + QString(50, u'\u00E9') + ellipsis},
    };
    for (const Case& c : cases) {
        const QString cut = DevPackController::baseName(c.project, c.person, week);
        EXPECT_LE(cut.toUtf8().size(), DevPackController::longestBaseName);
        EXPECT_EQ(cut, c.expectedStart + " - Week of 9 Mar 2026");
        // The number that tells apart two packs of the same name counts against the same limit, so
        // the names must give way for it as well.
        const QString second = DevPackController::baseName(c.project, c.person, week, 2);
        EXPECT_LE(second.toUtf8().size(), DevPackController::longestBaseName);
        EXPECT_TRUE(second.endsWith(" - Week of 9 Mar 2026 2")) << second.toStdString();
    }

    // Megabytes of 1,000,000 bytes, rounded up: a single byte over 20 million already reads 21, so
    // the figure does not understate the size.
    EXPECT_EQ(DevPackController::megabytes(20'000'000), 20);
    EXPECT_EQ(DevPackController::megabytes(20'000'001), 21);
    EXPECT_EQ(DevPackController::megabytes(0), 0);
    EXPECT_EQ(DevPackController::ticketsText(1), QStringLiteral("1 ticket"));
    EXPECT_EQ(DevPackController::ticketsText(2), QStringLiteral("2 tickets"));
    // The verb changes with the count, not just the noun.
    EXPECT_EQ(DevPackController::unassignedTitle(1), QStringLiteral("1 flagged ticket has nobody assigned"));
    EXPECT_EQ(DevPackController::unassignedTitle(3), QStringLiteral("3 flagged tickets have nobody assigned"));
}

TEST_F(DevPackControllerTest, BuildsThePdfAndTheZipOfAPack)
{
    Person* ann = person("Ann Lee", "ann@example.com");
    Ticket* ticket = flagged("Checkout", ann);
    linkFile(*ticket, "spec.pdf", 1000);
    const QString gone = linkFile(*ticket, "gone.txt", 10);
    // Deleted after it was linked, so the ticket still refers to a file that the build cannot
    // read. The build must succeed all the same and report it.
    QFile::remove(gone);
    DevPackController packs = controller();
    packs.rebuildPlan();
    ASSERT_EQ(packs.plan().packs.size(), 1u);

    // The instant and the zone are passed in, so the week in the names does not depend on the
    // machine's clock or time zone.
    const auto built = packs.build(packs.plan().packs[0], monday9March, QTimeZone::utc());
    ASSERT_TRUE(built);
    EXPECT_EQ(built->baseName, QStringLiteral("Atlas - tickets for Ann Lee - Week of 9 Mar 2026"));
    EXPECT_TRUE(built->hasZip());
    EXPECT_EQ(built->notAttached(), QStringList({"ATL-1/gone.txt"}));
    EXPECT_EQ(built->bytes(), built->pdf.size() + built->files.zipSize());
    const auto attachments = built->attachments();
    // The indexing below needs both entries: the PDF comes first, then the zip.
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0].name, built->baseName + ".pdf");
    EXPECT_EQ(attachments[1].name, built->baseName + " - files.zip");
    // The missing file is named in the PDF itself, so the reader learns of it without the notice
    // shown to the sender.
    EXPECT_TRUE(PdfFile(built->pdf)
                    .text()
                    .contains(QStringLiteral("These could not be included. Ask for them if you "
                                             "need them: ATL-1/gone.txt")));
}

TEST_F(DevPackControllerTest, SavesEveryPackIntoTheFolderWithoutOverwritingOneOfTheSameRun)
{
    // Ann/Lee and Ann:Lee both turn into Ann-Lee as a file name, so the two packs would collide
    // without a number.
    Ticket* first = flagged("One", person("Ann/Lee", "ann@example.com"));
    Ticket* second = flagged("Two", person("Ann:Lee"));
    flagged("Three", person("Bo"));
    linkFile(*first, "notes.txt", 5);
    linkFile(*second, "other.txt", 5);
    const QString gone = linkFile(*first, "gone.txt", 5);
    QFile::remove(gone);
    DevPackController packs = controller();
    packs.rebuildPlan();

    QTemporaryDir folder;
    const QString into = folder.filePath(QStringLiteral("Week 11"));
    ASSERT_TRUE(QDir().mkpath(into));
    for (int run = 0; run < 2; ++run) { // a second run replaces the first one's files
        const auto outcome = packs.saveAll(into, monday9March, QTimeZone::utc());
        EXPECT_EQ(outcome.error, std::nullopt);
        // The notice gives the folder's own name and not its path, and counts packs, not files.
        EXPECT_EQ(outcome.notice, QStringLiteral("Saved 3 packs in Week 11. Not attached: ATL-1/gone.txt."));
    }
    const QString base = QStringLiteral("Atlas - tickets for Ann-Lee - Week of 9 Mar 2026");
    QStringList names = QDir(into).entryList(QDir::Files, QDir::Name);
    SCOPED_TRACE(names.join(u'|').toStdString());
    // Three packs make five files, as Bo has no attachments and so no zip. The 2 belongs to the
    // base name and stands before " - files.zip". After two runs there is still no 3: numbers are
    // given within one run only.
    EXPECT_EQ(names, QStringList({base + " - files.zip", base + " 2 - files.zip", base + " 2.pdf", base + ".pdf",
                                  "Atlas - tickets for Bo - Week of 9 Mar 2026.pdf"}));

    QProcess unzip;
    // With -t, unzip checks the entries without extracting them, so this runs an independent
    // reader over the written zip.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), QDir(into).filePath(base + " - files.zip")});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0);
}

TEST_F(DevPackControllerTest, SavingIntoAFolderThatCannotTakeFilesSaysWhichFile)
{
    flagged("One", person("Ann"));
    DevPackController packs = controller();
    packs.rebuildPlan();
    // A folder that is not there, in the test's own: a save that made it
    // would write only there.
    QTemporaryDir folder;
    const auto outcome = packs.saveAll(folder.filePath(QStringLiteral("gone/packs")), monday9March, QTimeZone::utc());
    ASSERT_TRUE(outcome.error);
    // Looks only for the file name, since the rest of the sentence holds a reason that comes from
    // the system.
    EXPECT_TRUE(outcome.error->contains(QStringLiteral("Atlas - tickets for Ann - Week of 9 Mar 2026.pdf")));
    EXPECT_EQ(outcome.notice, std::nullopt);
}

// Each of a pack's files, the PDF and the zip the writer streams into, fails
// with the system's reason when the disk or the file-size limit stops it, and
// the sentence names the files saved before it; no part of a file is left.
TEST_F(DevPackControllerTest, AWriteThatFailsPartWaySaysWhyAndWhichFilesWereSavedBefore)
{
    Ticket* ticket = flagged("One", person("Ann"));
    linkFile(*ticket, "notes.txt", 200'000);
    flagged("Two", person("Bo"));
    DevPackController packs = controller();
    packs.rebuildPlan();
    const QString ann = QStringLiteral("Atlas - tickets for Ann - Week of 9 Mar 2026");
    const QString bo = QStringLiteral("Atlas - tickets for Bo - Week of 9 Mar 2026");
    const QString annZip = ann + " - files.zip";
    // Measures Ann's PDF by building it first with the same instant and zone, so that the limit
    // below can be set just above it.
    const qint64 annPdf = packs.build(packs.plan().packs[0], monday9March, QTimeZone::utc())->pdf.size();

    // An empty reason leaves just the opening of the sentence, which the second case uses as a
    // prefix.
    const auto sentence = [](const QString& folder, const QString& name, const QString& reason) {
        return saveFailure(QDir(folder).filePath(name), reason);
    };
    {
        // The PDF fits under the limit, the zip of 200,000 bytes does not.
        QTemporaryDir folder;
        FileSizeLimit limit(rlim_t(annPdf + 4096));
        const auto outcome = packs.saveAll(folder.path(), monday9March, QTimeZone::utc());
        EXPECT_EQ(outcome.error, sentence(folder.path(), annZip, "The zip could not be written: " + fileTooLarge())
                                     + QString::fromUtf8(" Saved before it: \u201C%1.pdf\u201D.").arg(ann));
        // Hidden entries are listed too, so a temporary file left by the broken zip would show up.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({ann + ".pdf"}));
    }
    {
        // Both of Ann's files are written; Bo's PDF cannot take the place of a folder.
        QTemporaryDir folder;
        // A folder of the same name stops the write even for a privileged user, whom file
        // permissions would not hold back.
        ASSERT_TRUE(QDir(folder.path()).mkdir(bo + ".pdf"));
        const auto outcome = packs.saveAll(folder.path(), monday9March, QTimeZone::utc());
        ASSERT_TRUE(outcome.error);
        EXPECT_TRUE(outcome.error->startsWith(sentence(folder.path(), bo + ".pdf", QString())))
            << outcome.error->toStdString();
        // Ann's pack comes first in the plan, so both her files are on disk when Bo's PDF fails,
        // and the sentence joins them with "and".
        EXPECT_TRUE(outcome.error->endsWith(
            QString::fromUtf8(" Saved before it: \u201C%1.pdf\u201D and \u201C%2\u201D.").arg(ann, annZip)))
            << outcome.error->toStdString();
    }
    SmallFileSystem disk(QStringLiteral("128k"));
    // The skip returns from the test, so this part stands last, when the two cases above have
    // already run.
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a file system of its own is not allowed here";
    for (const qint64 left : {0, 4096}) {
        SCOPED_TRACE(left);
        disk.fill(left);
        const auto outcome = packs.saveAll(disk.path(), monday9March, QTimeZone::utc());
        // The very first file fails here, so the sentence ends without a list of files saved
        // before it.
        EXPECT_EQ(outcome.error, sentence(disk.path(), ann + ".pdf", noSpaceLeft()));
        EXPECT_EQ(disk.entries(), QStringList());
    }
}

TEST_F(DevPackControllerTest, MovesOnlyBacklogTicketsToTheFirstInProgressColumn)
{
    Person* ann = person("Ann", "ann@example.com");
    Ticket* backlog = flagged("Backlog one", ann, "Backlog");
    Ticket* todo = flagged("To do one", ann, "To Do");
    Ticket* review = flagged("In review", ann, "Review");
    Ticket* loose = flagged("No column", ann);
    // A flagged ticket can be in no column at all; the move has to pass over it and must not give
    // it one.
    loose->setColumn(nullptr);
    context.save();
    DevPackController packs = controller();
    packs.rebuildPlan();

    const auto outcome = packs.moveToInProgress(packs.plan().packs[0], now);
    EXPECT_EQ(outcome.error, std::nullopt);
    // Two of the four: the tickets in Backlog and To Do. The one in Review is not pulled back.
    EXPECT_EQ(outcome.notice, QStringLiteral("Moved 2 tickets to In Progress."));
    EXPECT_EQ(backlog->column()->name(), QStringLiteral("In Progress"));
    EXPECT_EQ(todo->column()->name(), QStringLiteral("In Progress"));
    EXPECT_TRUE(backlog->startedAt());
    EXPECT_EQ(review->column()->name(), QStringLiteral("Review"));
    EXPECT_EQ(loose->column(), nullptr);
    EXPECT_EQ(packs.plan().packs[0].tickets[0].columnName, QStringLiteral("In Progress")) << "plan rebuilt";

    // A second move finds nothing left to do, which counts as success with a count of 0, not as an
    // error.
    EXPECT_EQ(packs.moveToInProgress(packs.plan().packs[0], now).notice,
              QStringLiteral("Moved 0 tickets to In Progress."));
}

// The move is one command: one save for all the pack's tickets, so that a
// move refused half-way takes back the ones before it.
TEST_F(DevPackControllerTest, MovingAPackToInProgressIsOneSave)
{
    Person* ann = person("Ann");
    // The third ticket starts in To Do, so the single save has to span more than one source
    // column.
    const std::vector<Ticket*> moving = {flagged("One", ann), flagged("Two", ann), flagged("Three", ann, "To Do")};
    DevPackController packs = controller();
    packs.rebuildPlan();

    int saves = 0;
    // The connection ends when the receiver is destroyed. It is declared after the counter and so
    // goes first, before the variable that the lambda refers to.
    QObject receiver;
    QObject::connect(&context, &ModelContext::changed, &receiver, [&](const ModelChange& change) {
        // The signal carries other causes as well, so only saves are counted.
        if (change.cause == ModelChange::Cause::save)
            ++saves;
    });
    EXPECT_EQ(packs.moveToInProgress(packs.plan().packs[0], now).error, std::nullopt);
    EXPECT_EQ(saves, 1);
    for (Ticket* ticket : moving)
        EXPECT_EQ(ticket->column()->name(), QStringLiteral("In Progress"));
}

TEST_F(DevPackControllerTest, MovingWithoutAnInProgressColumnMovesNothing)
{
    Person* ann = person("Ann");
    Ticket* ticket = flagged("One", ann);
    // Review has to go as well, so that no column is left that could take the tickets in place of
    // In Progress.
    for (const char* name : {"In Progress", "Review"})
        service.deleteColumn(*columnNamed(QString::fromUtf8(name)));
    DevPackController packs = controller();
    packs.rebuildPlan();
    const auto outcome = packs.moveToInProgress(packs.plan().packs[0], now);
    EXPECT_EQ(outcome.error, QStringLiteral("This project has no In Progress column."));
    EXPECT_EQ(ticket->column()->name(), QStringLiteral("Backlog"));
}

TEST_F(DevPackControllerTest, ClearingFlagsEmptiesThePackAndAFailedSaveKeepsThem)
{
    Person* ann = person("Ann");
    Ticket* ticket = flagged("One", ann);
    flagged("Other's", person("Bo"));
    DevPackController packs = controller();
    packs.rebuildPlan();
    // A copy, because clearing the flags renews the plan, and a reference into its list could be
    // left dangling; the pack is used again for the second attempt.
    const DevPack annsPack = packs.plan().packs[0];

    whileStoreLocked(path, [&] {
        const auto failed = packs.clearFlags(annsPack);
        EXPECT_TRUE(failed.error);
    });
    // The flag is read from the ticket in memory: a failed save has to restore it there too, or
    // the next save that works would write the cleared flag after all.
    EXPECT_TRUE(ticket->thisWeek());
    EXPECT_EQ(packs.plan().packs.size(), 2u);

    EXPECT_EQ(packs.clearFlags(annsPack).error, std::nullopt);
    EXPECT_FALSE(ticket->thisWeek());
    // The plan is current without a call to rebuildPlan(). Ann had one flagged ticket, so her pack
    // is gone and Bo's moves to index 0.
    ASSERT_EQ(packs.plan().packs.size(), 1u);
    EXPECT_EQ(packs.plan().packs[0].name, QStringLiteral("Bo"));
}

TEST_F(DevPackControllerTest, AFirstCoverWithFilesToReportGivesRowsToTheNextCover)
{
    Person* ann = person("Ann", "ann@example.com");
    for (int i = 1; i <= 24; ++i) {
        Ticket* ticket = flagged(QStringLiteral("Ticket %1").arg(i), ann);
        // Tickets 1 to 3 each lose their file, which gives the cover a list of what is not
        // attached; ticket 4 adds one that can be attached.
        if (i <= 3)
            QFile::remove(linkFile(*ticket, QStringLiteral("gone %1.txt").arg(i), 3));
        else if (i == 4)
            linkFile(*ticket, "spec.pdf", 10);
    }
    // Built here and not by controller(), whose branding is empty: the name given is the one the
    // cover's "Questions:" line must show.
    DevPackController packs(context, *project, ReportBranding{"Sam Park", "", "sam@example.com", {}});
    packs.rebuildPlan();
    const auto built = packs.build(packs.plan().packs[0], monday9March, QTimeZone::utc());
    ASSERT_TRUE(built);
    const PdfFile pdf(built->pdf, QStringLiteral("devpack-files"));
    // Pages count from 1 here, while words() below is indexed from 0, so words[0] is this same
    // first cover.
    const QString first = pdf.pageText(1), second = pdf.pageText(2);
    EXPECT_TRUE(first.contains(QStringLiteral("Not attached")));
    EXPECT_TRUE(first.contains(QStringLiteral("Questions: Sam Park")));
    EXPECT_FALSE(first.contains(QStringLiteral("ATL-24 ")));
    EXPECT_TRUE(second.contains(QStringLiteral("ATL-24 ")))
        << "the second cover takes the rows the first had no room for";
    // Only the first cover greets the reader; the next one just carries on with the rows.
    EXPECT_FALSE(second.contains(QStringLiteral("Hello")));
    // The cover's last line stands above the footer.
    const auto words = pdf.words();
    ASSERT_FALSE(words.empty());
    const auto questions = std::find_if(words[0].begin(), words[0].end(),
                                        [](const auto& word) { return word.text == QStringLiteral("Questions:"); });
    ASSERT_NE(questions, words[0].end());
    // Positions grow downwards, so standing above the footer means a bottom edge smaller than 842
    // - 36 - 40 = 766.
    EXPECT_LT(questions->box.bottom(), 842 - 36 - 40);
}
