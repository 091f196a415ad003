/*
 * Checks the window that joins a project's weekly reports into a client pack and an internal pack,
 * then saves both to a folder or mails one of them. ShownPack puts a sheet on screen with a fixed
 * clock, and a FakeReportMaker supplies the reports, so a test decides which report yields pages
 * and which fails. Work runs through the event loop: a test starts a save or a mail, waits for
 * working() to turn false, then reads the message, the pending alert, the recorded calls and the
 * files. The client pack is built and written before the internal one, and the failure tests
 * depend on that order. The join test reads its pages back with qpdf and pdftotext, so both tools
 * must be installed.
 */
#include "Reports/WeeklyPackSheet.h"

#include "Kit/ErrorAlert.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"
#include "Model/FileWrite.h"
#include "Reports/PDFJoin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "FakeMailProgram.h"
#include "FakeReportMaker.h"
#include "LabelChecks.h"
#include "PdfSupport.h"

namespace {

using Answer = std::optional<std::optional<QByteArray>>;

// Keeps the sheet in a QPointer because closing the window may delete it. The pointer then turns
// null by itself, and a test can ask whether the sheet is gone.
struct ShownPack {
    ShownPack(BoardFixture& f, const FakeReportMaker& fake, Instant now = Instant::now())
        : sheet(new WeeklyPackSheet(f.context, *f.project, nullptr, fake.maker(), Clock::fixed(now)))
    {
        // Shown for real, since Qt reports a child such as the message label as visible only while
        // its window is.
        sheet->show();
        QApplication::processEvents();
    }
    // After a close that already deleted the sheet this deletes a null pointer, which does
    // nothing.
    ~ShownPack() { delete sheet.data(); }
    WeeklyPackSheet* operator->() const { return sheet.data(); }
    QPointer<WeeklyPackSheet> sheet;
};

// Every report of a pack as pages named after it: "Risks and blockers 1", ...
QStringList pageTexts(ReportKind kind, int pages)
{
    // Pages count from 1, so three pages give the title followed by 1, 2 and 3.
    QStringList texts;
    for (int i = 1; i <= pages; ++i)
        texts << title(kind) + ' ' + QString::number(i);
    return texts;
}

// Plain files only, sorted by name: a directory standing where a pack would go is not listed, and
// a name starting with INTERNAL comes before one starting with Web-Site. A folder that does not
// exist gives an empty list.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

bool waitIdle(const WeeklyPackSheet& sheet)
{
    // Runs the event loop while it waits, without which the save or mail could not move on. False
    // means the sheet was still working after 20 seconds. The sheet is read by reference on each
    // poll, so it has to outlive the wait.
    return QTest::qWaitFor([&] { return !sheet.working(); }, 20000);
}

} // namespace

TEST(WeeklyPack, NamesRecipientsAndMail)
{
    // Half an hour before midnight UTC: a zone one hour ahead is already at 00:30 on 14 December,
    // so a name that took its day from there would not match the 13th.
    const Instant now = Instant::fromDateTime(QDateTime(QDate(2026, 12, 13), QTime(23, 30), QTimeZone::utc()));
    // The slash and the colon each become a dash while the space stays, so "A/B: Web" turns into
    // "A-B- Web".
    EXPECT_EQ(WeeklyPackSheet::name("A/B: Web", ReportAudience::customer, now),
              "A-B- Web - weekly client pack 2026-12-13");
    EXPECT_EQ(WeeklyPackSheet::name("Website", ReportAudience::inHouse, now),
              "INTERNAL - Website - weekly internal pack 2026-12-13");

    BoardFixture f;
    struct Case {
        QString clientName, company, clientEmail, internalName, internalEmail;
        QString client, internal;
    };
    // An address alone can stand for the internal recipient, and so can a name alone. With both a
    // name and an address the two are joined by a comma, and the company is left out.
    const Case cases[] = {
        {"", "", "", "", "", "No client set up yet", "No internal recipient set up yet"},
        {"", "Hale Ltd", "", "", "lead@us.test", "", "lead@us.test"},
        {"Robin Hale", "Hale Ltd", "robin@client.test", "Bo", "", "Robin Hale, robin@client.test", "Bo"},
    };
    // The last case stays in the project after the loop, and the mails below are addressed from
    // it: Robin Hale with an address, Bo without one.
    for (const Case& c : cases) {
        f.service.updateSetup(*f.project, c.clientName, c.company, c.clientEmail, c.internalName, c.internalEmail);
        EXPECT_EQ(WeeklyPackSheet::clientRecipient(*f.project), c.client);
        EXPECT_EQ(WeeklyPackSheet::internalRecipient(*f.project), c.internal);
    }

    f.project->setName("Website");
    ReportBranding branding;
    // The greeting takes just the first name, so "Robin Hale" is met with "Hello Robin". With no
    // preparer in the branding the text ends at "Kind regards", with neither a comma nor a name.
    const WeeklyPackSheet::Mail client = WeeklyPackSheet::mail(*f.project, ReportAudience::customer, branding);
    EXPECT_EQ(client.to, "robin@client.test");
    EXPECT_EQ(client.subject, "Website: weekly status pack");
    EXPECT_EQ(client.body,
              "Hello Robin,\n\nPlease find attached this week's status reports for Website.\n\nKind regards");
    branding.preparedBy = "Kit";
    const WeeklyPackSheet::Mail internal = WeeklyPackSheet::mail(*f.project, ReportAudience::inHouse, branding);
    // Bo has no address, which leaves the recipient empty but does not stop the subject and the
    // text from being made.
    EXPECT_EQ(internal.to, "");
    EXPECT_EQ(internal.subject, "[Internal] Website: weekly internal pack");
    EXPECT_EQ(internal.body, "Hello Bo,\n\nPlease find attached this week's internal reports for Website.\n\n"
                             "Kind regards,\nKit");
}

TEST(WeeklyPack, ShowsBothPacksWithWhatGoesIntoThem)
{
    BoardFixture f;
    f.service.updateSetup(*f.project, "", "Hale Ltd", "", "Bo", "bo@us.test");
    FakeReportMaker fake;
    ShownPack shown(f, fake);
    EXPECT_EQ(shown->size(), QSize(600, 520));
    EXPECT_EQ(shown->kindsLabel(ReportAudience::customer)->text(),
              "Delivery forecast, Progress by epic, Completed this period");
    EXPECT_EQ(shown->kindsLabel(ReportAudience::inHouse)->text(),
              "Risks and blockers, Workload by person, Flow health, Forecast accuracy");
    EXPECT_EQ(shown->recipientLabel(ReportAudience::customer)->text(), "To: ");
    EXPECT_EQ(shown->recipientLabel(ReportAudience::inHouse)->text(), "To: Bo, bo@us.test");
    // A new sheet starts on the seven-day period; other tests change it by clicking another days
    // button.
    EXPECT_TRUE(shown->daysButton(7)->isChecked());

    // The box follows the project's recipients.
    f.service.updateSetup(*f.project, "Robin", "", "", "Bo", "bo@us.test");
    // No events are processed after updateSetup, so the label has to be up to date by the time
    // that call returns.
    EXPECT_EQ(shown->recipientLabel(ReportAudience::customer)->text(), "To: Robin");

    QTest::keyClick(shown.sheet, Qt::Key_Escape);
    // Escape may hide the sheet or delete it, and either will do. The null test has to come first,
    // since the arrow would otherwise go through a null pointer.
    EXPECT_TRUE(shown.sheet.isNull() || !shown->isVisible());
}

// The sheet is of a fixed size: a recipient too long for it shows its first
// lines, the last cut with an ellipsis and the whole text in its tool tip,
// clear of the box's other texts.
TEST(WeeklyPack, ALongRecipientIsCutRatherThanRunUnderTheBox)
{
    BoardFixture f;
    // A thousand letters without a space: breaking lines between words cannot make this fit, so
    // the label has to cut inside the word.
    const QString word(1000, u'c');
    f.service.updateSetup(*f.project, "Robin " + word, "Hale " + word, "", "Bo " + word, "bo@us.test");
    FakeReportMaker fake;
    ShownPack shown(f, fake);
    for (ReportAudience pack : {ReportAudience::customer, ReportAudience::inHouse}) {
        auto* recipient = qobject_cast<WrappingLabel*>(shown->recipientLabel(pack));
        ASSERT_NE(recipient, nullptr);
        const QStringList lines = recipient->shownLines();
        EXPECT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines.constLast().endsWith(QChar(0x2026))) << lines.constLast().toStdString();
        // The tool tip is built from the label's full text, not from the two lines it shows.
        EXPECT_EQ(recipient->toolTip(), plainToolTip(recipient->text()));
        // The label is at least as tall as its text needs at this width, so no line is clipped at
        // the bottom.
        EXPECT_GE(recipient->height(), recipient->heightForWidth(recipient->width()));
    }
    const QStringList faults = labelFaults(shown.sheet);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();

    // A short one shows whole, with no tool tip to repeat it.
    f.service.updateSetup(*f.project, "Robin", "", "", "Bo", "bo@us.test");
    EXPECT_EQ(shown->recipientLabel(ReportAudience::customer)->toolTip(), QString());
}

TEST(WeeklyPack, APackJoinsItsReportsPagesInOrder)
{
    BoardFixture f;
    FakeReportMaker fake;
    // Different page counts make a wrong order visible. Only the client pack's kinds are listed,
    // and at() throws for another kind, so a stray internal report would not pass unnoticed.
    const std::map<ReportKind, int> pages{
        {ReportKind::forecast, 3}, {ReportKind::epicProgress, 1}, {ReportKind::completed, 2}};
    fake.answerWith([&](ReportKind kind) { return Answer(pagesPDF(pageTexts(kind, pages.at(kind)))); });
    // One instant serves the sheet, the build and the expected options. Reading the clock again
    // for the comparison would give a slightly different period.
    const Instant now = Instant::now();
    ShownPack shown(f, fake, now);
    shown->daysButton(28)->click();
    EXPECT_EQ(shown->days(), 28);

    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // PDF. The wait below looks at the outer one, so a failed build ends it at once and fails the
    // next check instead of timing out.
    std::optional<std::optional<QByteArray>> joined;
    QObject receiver;
    WeeklyPackSheet::buildPack(ReportAudience::customer, shown->days(), now, f.context, f.project->id(),
                               ReportBranding(), fake.maker(), &receiver,
                               [&](ReportBuilder::BuildResult built) { joined = std::move(built.pdf); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return joined.has_value(); }, 10000));
    ASSERT_TRUE(joined->has_value());

    // One after the other, each with the pack's period.
    ASSERT_EQ(fake.calls().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fake.calls()[i].kind, WeeklyPackSheet::kinds(ReportAudience::customer)[i]);
        EXPECT_EQ(fake.calls()[i].options, ReportOptions::lastDays(28, now));
    }
    const PdfFile pdf(**joined, "weekly-pack-joined");
    EXPECT_EQ(PdfFile::run("qpdf", {"--show-npages", pdf.path()}).trimmed(), "6");
    // Six pages in all: 1 to 3 are the forecast, 4 is epic progress, 5 and 6 are the completed
    // work.
    QStringList expected = pageTexts(ReportKind::forecast, 3) + pageTexts(ReportKind::epicProgress, 1)
                           + pageTexts(ReportKind::completed, 2);
    // The tools count pages from 1 and the list from 0, so page 4 is compared with entry 3. Giving
    // the same number to -f and -l extracts that single page, and the closing dash sends its text
    // to standard output.
    for (int page = 1; page <= 6; ++page) {
        const QString text =
            PdfFile::run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf.path(), "-"});
        EXPECT_EQ(text.trimmed(), expected.at(page - 1)) << page;
    }
    // Starts at a value other than success, so a run that never sets the status cannot pass for a
    // clean check.
    int status = -1;
    PdfFile::run("qpdf", {"--check", pdf.path()}, &status);
    EXPECT_EQ(status, 0);
}

TEST(WeeklyPack, JoiningRefusesWhatIsNoPdf)
{
    // One unreadable part refuses the whole join; the good page before it is not handed back as a
    // shorter pack.
    EXPECT_EQ(joinPDFs({pagesPDF({"one"}), QByteArray("no pdf at all")}), std::nullopt);
    EXPECT_EQ(joinPDFs({QByteArray()}), std::nullopt);
    // An empty list is no failure: the result holds a value, unlike the refusals above.
    EXPECT_TRUE(joinPDFs({}).has_value());
}

TEST(WeeklyPack, SaveBothWritesTheTwoPacksAndTellsWhere)
{
    BoardFixture f;
    // The slash would be a path separator in a file name, so the saved files are expected under
    // "Web-Site".
    f.project->setName("Web/Site");
    FakeReportMaker fake;
    fake.answerWith([](ReportKind kind) { return Answer(pagesPDF({title(kind)})); });
    const Instant now = Instant::fromDateTime(QDateTime(QDate(2026, 12, 13), QTime(9, 0), QTimeZone::utc()));
    ShownPack shown(f, fake, now);
    QTemporaryDir root;
    // A subfolder with a known name, because the notice gives just the last part of the path and
    // the temporary folder's own name is random.
    const QString folder = root.filePath("Packs");
    QDir().mkpath(folder);

    shown->saveButton()->click();
    // The click returns with the panel still open, which is what lets the test read its texts and
    // cancel it from the outside.
    QFileDialog* panel = shown->folderPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Save here");
    auto* prompt = panel->findChild<QLabel*>("folderMessage");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), "Choose a folder for the client pack and the internal pack.");
    panel->reject();
    EXPECT_TRUE(fake.calls().empty()) << "a cancelled panel builds nothing";

    // Goes past the panel straight to the saving. The fake has its answers ready, yet the sheet
    // must still count as working when this call returns, with saving and mailing disabled and
    // closing left possible.
    shown->saveBothInto(folder);
    EXPECT_TRUE(shown->working());
    EXPECT_FALSE(shown->saveButton()->isEnabled());
    EXPECT_FALSE(shown->emailButton(ReportAudience::customer)->isEnabled());
    EXPECT_TRUE(shown->closeButton()->isEnabled());
    ASSERT_TRUE(waitIdle(*shown.sheet));
    EXPECT_EQ(filesIn(folder), (QStringList{"INTERNAL - Web-Site - weekly internal pack 2026-12-13.pdf",
                                            "Web-Site - weekly client pack 2026-12-13.pdf"}));
    EXPECT_EQ(shown->message(), "Saved two PDFs in Packs.");
    EXPECT_TRUE(shown->messageLabel()->isVisible());
    // Sorted by name, the first file is the internal pack.
    QFile internal(QDir(folder).filePath(filesIn(folder).first()));
    ASSERT_TRUE(internal.open(QIODevice::ReadOnly));
    // Four internal reports of one page each.
    EXPECT_EQ(PdfFile(internal.readAll()).pageCount(), 4);

    // A later run that fails takes the notice away.
    fake.answerWith([](ReportKind kind) {
        // Both branches have the type optional of QByteArray, so the workload report gets an
        // Answer that is present but holds no PDF: the report was answered and failed. A bare
        // Answer(std::nullopt) would leave the outer optional empty instead.
        return Answer(kind == ReportKind::workload ? std::nullopt : std::optional<QByteArray>(pagesPDF({"x"})));
    });
    QTemporaryDir second;
    shown->saveBothInto(second.path());
    // Checked before the wait: the old notice goes when the new run starts, not when its failure
    // is known.
    EXPECT_EQ(shown->message(), std::nullopt);
    ASSERT_TRUE(waitIdle(*shown.sheet));
    // The client pack was written before the internal one failed, and the sentence says so.
    EXPECT_EQ(shown->errorAlert()->pending(),
              WeeklyPackSheet::saveBuildFailure
                  + QString::fromUtf8(" Saved before it: \u201CWeb-Site - weekly client pack 2026-12-13.pdf\u201D."));
    EXPECT_EQ(shown->message(), std::nullopt);
    EXPECT_FALSE(shown->messageLabel()->isVisible());
    // Nothing of the internal one.
    EXPECT_EQ(filesIn(second.path()), QStringList{"Web-Site - weekly client pack 2026-12-13.pdf"});
}

// A pack that cannot be written names the pack saved before it, so the user
// knows which of the two is in the folder.
TEST(WeeklyPack, APackThatCannotBeWrittenNamesThePackSavedBeforeIt)
{
    BoardFixture f;
    f.project->setName("Web/Site");
    FakeReportMaker fake;
    fake.answerWith([](ReportKind kind) { return Answer(pagesPDF({title(kind)})); });
    const Instant now = Instant::fromDateTime(QDateTime(QDate(2026, 12, 13), QTime(9, 0), QTimeZone::utc()));
    ShownPack shown(f, fake, now);
    QTemporaryDir folder;
    // A folder where the internal pack would go: no file can take its place.
    const QString internal = folder.filePath("INTERNAL - Web-Site - weekly internal pack 2026-12-13.pdf");
    // The directory must bear exactly the name the pack will get from the project name and the
    // fixed date. If the naming changes, this has to change with it, or nothing stands in the way
    // of the write.
    ASSERT_TRUE(QDir().mkpath(internal));

    shown->saveBothInto(folder.path());
    ASSERT_TRUE(waitIdle(*shown.sheet));
    ASSERT_TRUE(shown->errorAlert()->pending());
    const QString sentence = *shown->errorAlert()->pending();
    // Only the start and the end of the sentence are compared, which leaves room for a reason in
    // between.
    EXPECT_TRUE(sentence.startsWith(saveFailure(internal, QString()))) << sentence.toStdString();
    EXPECT_TRUE(sentence.endsWith(
        QString::fromUtf8(" Saved before it: \u201CWeb-Site - weekly client pack 2026-12-13.pdf\u201D.")))
        << sentence.toStdString();
    EXPECT_EQ(shown->message(), std::nullopt);
    EXPECT_EQ(filesIn(folder.path()), QStringList{"Web-Site - weekly client pack 2026-12-13.pdf"});
}

TEST(WeeklyPack, AFailingReportStopsTheRun)
{
    BoardFixture f;
    FakeReportMaker fake;
    // Epic progress is the second of the three client reports, so the run ends after two calls and
    // before anything is written.
    fake.answerWith([](ReportKind kind) {
        return Answer(kind == ReportKind::epicProgress ? std::nullopt : std::optional<QByteArray>(pagesPDF({"x"})));
    });
    ShownPack shown(f, fake);
    QTemporaryDir folder;
    shown->saveBothInto(folder.path());
    ASSERT_TRUE(waitIdle(*shown.sheet));
    // The sentence is compared whole: with no pack saved yet, nothing about an earlier one may
    // follow it.
    EXPECT_EQ(shown->errorAlert()->pending(), WeeklyPackSheet::saveBuildFailure);
    EXPECT_TRUE(filesIn(folder.path()).isEmpty());
    ASSERT_EQ(fake.calls().size(), 2u) << "the completed-work report and the internal pack are never built";
}

TEST(WeeklyPack, AFolderThatCannotBeWrittenShowsWhy)
{
    BoardFixture f;
    FakeReportMaker fake;
    fake.answerWith([](ReportKind) { return Answer(pagesPDF({"x"})); });
    ShownPack shown(f, fake);
    QTemporaryDir root;
    // Never created, so the write fails for want of the folder.
    const QString missing = root.filePath("gone");
    shown->saveBothInto(missing);
    ASSERT_TRUE(waitIdle(*shown.sheet));
    ASSERT_TRUE(shown->errorAlert()->pending().has_value());
    EXPECT_TRUE(shown->errorAlert()->pending()->contains("gone"));
    // The folder is not tried until the pack is ready: all three client reports are built, then
    // the write fails and the four internal ones are never asked for.
    EXPECT_EQ(fake.calls().size(), 3u) << "the internal pack is not built";
}

TEST(WeeklyPack, TheNextPanelStartsOnlyInAFolderBothPacksWentInto)
{
    BoardFixture f;
    FakeReportMaker fake;
    fake.answerWith([](ReportKind) { return Answer(pagesPDF({"x"})); });
    ShownPack shown(f, fake);
    // Opens the panel as a user would, notes the folder it starts in and cancels it, so that
    // nothing is saved and the next call gets a panel of its own. With no panel the result is an
    // empty string, which fails the comparison rather than crashing.
    const auto panelFolder = [&] {
        QTest::mouseClick(shown->saveButton(), Qt::LeftButton);
        QFileDialog* panel = shown->folderPanel();
        const QString folder = panel ? panel->directory().absolutePath() : QString();
        if (panel)
            panel->reject();
        return folder;
    };
    QTemporaryDir root;
    // Made absolute in the same way as the panel's folder, so the two strings can be compared
    // directly.
    const QString saved = QDir(root.filePath("Saved")).absolutePath();
    ASSERT_TRUE(QDir().mkpath(saved));
    shown->saveBothInto(saved);
    ASSERT_TRUE(waitIdle(*shown.sheet));
    ASSERT_FALSE(shown->errorAlert()->pending().has_value());
    EXPECT_EQ(panelFolder(), saved);

    // A folder that takes no file (a file stands in its place) is not remembered.
    const QString refusing = root.filePath("Refusing");
    QFile blocker(refusing);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    shown->saveBothInto(refusing);
    ASSERT_TRUE(waitIdle(*shown.sheet));
    ASSERT_TRUE(shown->errorAlert()->pending().has_value());
    shown->errorAlert()->alert()->button(QMessageBox::Ok)->click();
    EXPECT_EQ(panelFolder(), saved);

    // Nor is one where the first pack went and the second failed.
    fake.answerWith([](ReportKind kind) {
        // Workload belongs to the internal pack, so the client pack is already in the folder when
        // the run fails.
        return Answer(kind == ReportKind::workload ? std::nullopt : std::optional<QByteArray>(pagesPDF({"x"})));
    });
    const QString half = QDir(root.filePath("Half")).absolutePath();
    ASSERT_TRUE(QDir().mkpath(half));
    shown->saveBothInto(half);
    ASSERT_TRUE(waitIdle(*shown.sheet));
    // Proves that the run really stopped halfway: one pack written, the other not.
    EXPECT_EQ(filesIn(half).size(), 1);
    ASSERT_TRUE(shown->errorAlert()->pending().has_value());
    shown->errorAlert()->alert()->button(QMessageBox::Ok)->click();
    EXPECT_EQ(panelFolder(), saved);
}

TEST(WeeklyPack, MailGoesToThePacksOwnAudience)
{
    BoardFixture f;
    f.service.updateSetup(*f.project, "Robin Hale", "", "robin@client.test", "Bo Lund", "bo@us.test");
    FakeReportMaker fake;
    fake.answerWith([](ReportKind kind) { return Answer(pagesPDF({title(kind)})); });
    const Instant now = Instant::fromDateTime(QDateTime(QDate(2026, 12, 13), QTime(9, 0), QTimeZone::utc()));
    ShownPack shown(f, fake, now);
    FakeMailProgram mail;

    shown->emailButton(ReportAudience::inHouse)->click();
    // Waits for all eight arguments rather than for the first sign of the mail program, so the
    // reads up to index 7 below do not meet a shorter list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.arguments().value_or(QStringList()).size() == 8; }, 10000));
    ASSERT_TRUE(waitIdle(*shown.sheet));
    const QStringList arguments = *mail.arguments();
    EXPECT_EQ(arguments.value(2), "[Internal] Mobile app: weekly internal pack");
    EXPECT_TRUE(arguments.value(4).startsWith("Hello Bo,\n\nPlease find attached this week's internal reports"));
    EXPECT_EQ(QFileInfo(arguments.value(6)).fileName(), "INTERNAL - Mobile app - weekly internal pack 2026-12-13.pdf");
    EXPECT_EQ(arguments.value(7), "bo@us.test");
    // The client's address must not turn up anywhere in the call, not even in the text or the
    // attachment's path.
    EXPECT_FALSE(arguments.join('|').contains("robin@client.test"));
    // The attachment has to be on disk still after the sheet has gone idle, as the mail program
    // may read it later.
    QFile attached(arguments.value(6));
    ASSERT_TRUE(attached.open(QIODevice::ReadOnly));
    EXPECT_EQ(PdfFile(attached.readAll()).pageCount(), 4);

    // A pack that cannot be built opens no mail.
    QFile::remove(qEnvironmentVariable("FAKE_MAIL_LOG"));
    fake.answerWith([](ReportKind) { return FakeReportMaker::noPDF(); });
    shown->emailButton(ReportAudience::customer)->click();
    ASSERT_TRUE(waitIdle(*shown.sheet));
    EXPECT_EQ(shown->errorAlert()->pending(), WeeklyPackSheet::mailBuildFailure);
    EXPECT_FALSE(mail.arguments().has_value());
}

TEST(WeeklyPack, AMailProgramThatFailsAfterTheHandOverIsStillReported)
{
    BoardFixture f;
    f.service.updateSetup(*f.project, "Robin Hale", "", "robin@client.test", "Bo Lund", "bo@us.test");
    FakeReportMaker fake;
    fake.answerWith([](ReportKind kind) { return Answer(pagesPDF({title(kind)})); });
    ShownPack shown(f, fake);
    FakeMailProgram mail;
    mail.failLate("3.5");

    shown->emailButton(ReportAudience::customer)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.arguments().has_value(); }, 10000));
    // The mail program already has its arguments, but the sheet stays busy for a while longer and
    // keeps the other pack's button disabled.
    EXPECT_TRUE(shown->working());
    EXPECT_FALSE(shown->emailButton(ReportAudience::inHouse)->isEnabled());
    ASSERT_TRUE(waitIdle(*shown.sheet));
    // Going idle is not yet a sign of success: nothing is reported at this point, and the failure
    // arrives afterwards, which is why a second wait follows.
    EXPECT_EQ(shown->errorAlert()->pending(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->errorAlert()->pending().has_value(); }, 10000));
    // The sentence names this window's own button.
    EXPECT_EQ(shown->errorAlert()->pending(),
              "No mail app could be opened. Use Save both to a folder and attach the file yourself.");
}

TEST(WeeklyPack, ASaveGoesOnAfterTheWindowCloses)
{
    BoardFixture f;
    FakeReportMaker fake;
    // No answers are set on the fake, so each report stays open until the test finishes it by
    // hand. The sheet has no owner here and is expected to delete itself when closed.
    auto* sheet = new WeeklyPackSheet(f.context, *f.project, nullptr, fake.maker());
    sheet->show();
    QTemporaryDir folder;
    sheet->saveBothInto(folder.path());
    QPointer<WeeklyPackSheet> watch(sheet);
    // Closed before a single report is finished, so both packs have to be built and written
    // without the window.
    sheet->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 5000));

    // Three client reports and four internal ones. Each is asked for only once the one before it
    // is finished, so the loop waits for call i to appear before it answers it.
    for (size_t i = 0; i < 7; ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls().size() > i; }, 5000)) << i;
        fake.finish(i, pagesPDF({"page"}));
    }
    // Nothing is waited for after the last answer, so the internal pack must be on disk by the
    // time that finish() returns.
    EXPECT_EQ(filesIn(folder.path()).size(), 2);
}
