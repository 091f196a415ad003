/*
 * Tests the reports window, from the file names and mail texts it derives up to whole runs through
 * its buttons. The static helpers are called directly. The window tests show a real sheet, pick a
 * kind in its list and press Save or Email; a fake maker records each build and lets the test
 * decide when and how it ends, and a fake mail program records its arguments. Two tests use the
 * real builder instead. A sheet held in ShownReports is declared after its fixture and fake, so it
 * is destroyed before them.
 */
#include "Reports/ReportsSheet.h"

#include "App/ProjectWindow.h"
#include "Kit/CapsuleLabel.h"
#include "Kit/ErrorAlert.h"
#include "Kit/ViewHelpers.h"
#include "Reports/BrandingSettingsView.h"
#include "Reports/BrandingStore.h"
#include "Reports/ProjectSetupSheet.h"
#include "Reports/ReportLetter.h"
#include "Reports/WeeklyPackSheet.h"

#include <QAction>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "FakeMailProgram.h"
#include "FakeReportMaker.h"
#include "LabelChecks.h"
#include "PdfSupport.h"
#include "StoreFixture.h"

namespace {

// Owns a sheet that has no parent. The sheet can delete itself when closed, so it is held in a
// QPointer: the pointer is then null and the delete in the destructor does nothing. One
// constructor takes the fake and, if needed, a fixed clock; the other takes any maker, such as the
// real builder.
struct ShownReports {
    ShownReports(BoardFixture& f, const FakeReportMaker& fake, Clock clock = Clock())
        : sheet(new ReportsSheet(f.context, *f.project, nullptr, fake.maker(), std::move(clock)))
    {
        sheet->show();
        QApplication::processEvents();
    }
    ShownReports(BoardFixture& f, ReportMaker maker)
        : sheet(new ReportsSheet(f.context, *f.project, nullptr, std::move(maker)))
    {
        sheet->show();
        QApplication::processEvents();
    }
    ~ShownReports() { delete sheet.data(); }
    ReportsSheet* operator->() const { return sheet.data(); }
    QPointer<ReportsSheet> sheet;
};

// Picks a kind the way a user does, with a mouse click in the middle of its row, so the list's own
// selection handling runs. The click goes to the viewport because visualItemRect gives viewport
// coordinates and item views take their mouse events there. Rows are found by title, so the header
// rows are passed over. A missing row is recorded as a failure but does not stop the test.
void clickKind(ReportsSheet& sheet, ReportKind kind)
{
    QListWidget* list = sheet.kindList();
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == title(kind)) {
            const QRect rect = list->visualItemRect(list->item(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
    }
    ADD_FAILURE() << "no row for " << title(kind).toStdString();
}

// The company is left empty, so a test that needs one has to call updateSetup itself.
void setRecipients(BoardFixture& f, const QString& clientName, const QString& clientEmail, const QString& internalName,
                   const QString& internalEmail)
{
    f.service.updateSetup(*f.project, clientName, QString(), clientEmail, internalName, internalEmail);
}

// Branding is kept in the settings: each test starts and ends without one.
struct CleanBranding {
    CleanBranding() { BrandingStore::save({}); }
    // Clearing in the destructor also covers a test that leaves early at a failed ASSERT.
    ~CleanBranding() { BrandingStore::save({}); }
};

} // namespace

TEST(ReportLetter, FileBaseNames)
{
    struct Case {
        QString text;
        QString expected;
    };
    // The two halves of one emoji in UTF-16. Alone, each is not a character and becomes a dash;
    // together they are kept.
    const QChar loneHigh(0xD83D);
    const QChar loneLow(0xDE00);
    // Separators and control characters become one dash each, without runs being merged: a low, a
    // low and a high half in a row give three dashes. The control range ends at 0x9F, so the
    // no-break space 0xA0 stays. Spaces and dots at either end are kept as well.
    const Case cases[] = {
        {"Q3: Web/App - Forecast history", "Q3- Web-App - Forecast history"},
        {"A\tB\nC", "A-B-C"},
        {QString("nul") + QChar(0) + "x" + QChar(0x7F), "nul-x-"},
        {QString("C1") + QChar(0x80) + "x" + QChar(0x85) + "y" + QChar(0x9F) + QChar(0xA0),
         QString("C1-x-y-") + QChar(0xA0)},
        {QString("half") + loneHigh + "x" + loneLow + loneLow + loneHigh, "half-x---"},
        {QString("pair ") + loneHigh + loneLow, QString("pair ") + loneHigh + loneLow},
        {"  spaced  . ", "  spaced  . "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportLetter::fileBaseName({}, c.text, {}), c.expected) << c.text.toStdString();
    // Every part is made safe, not only the project's name.
    EXPECT_EQ(ReportLetter::fileBaseName("a/", "b:", " - c\n"), "a-b- - c-");

    // Cut at a character, never inside one, leaving room for ".pdf".
    const QString cut = ReportLetter::fileBaseName({}, QString(300, u'é'), {});
    // The base name may take 251 bytes, since \".pdf\" needs 4 of the 255. Each é takes 2 bytes,
    // so 124 of them make 248 and the ellipsis adds 3.
    EXPECT_EQ(cut, QString(124, u'é') + u'…');
    EXPECT_EQ((cut + ".pdf").toUtf8().size(), 255);
    const QString emoji = ReportLetter::fileBaseName({}, QString("a") + QString::fromUtf8("😀").repeated(80), {});
    // One byte for the letter and 61 emoji of 4 bytes make 245, or 248 with the ellipsis. A 62nd
    // emoji would bring it to 252, one too many, so three bytes stay unused rather than splitting
    // it.
    EXPECT_EQ(emoji, QString("a") + QString::fromUtf8("😀").repeated(61) + u'…');
    // A name cut inside a character made of several stays whole or goes whole.
    const QString flag = QString::fromUtf8("🇩🇪");
    // A flag is two code points of 4 bytes each. Of the 320 bytes here, 31 whole flags take 248,
    // and with the ellipsis the name is exactly 251 bytes long.
    const QString flags = ReportLetter::fileBaseName({}, flag.repeated(40), {});
    EXPECT_EQ(flags, flag.repeated(31) + u'…');
}

TEST(ReportLetter, ALongProjectNameGivesWayToThePrefixTitleAndDate)
{
    // 90 characters of three bytes each: 270 bytes, more than a file name holds.
    const QString project =
        QString::fromUtf8("\u6570\u636E\u5E73\u53F0").repeated(22) + QString::fromUtf8("\u9879\u76EE");
    // 22 times 4 characters plus 2 makes 90. The check guards the test's own input: a shorter name
    // would never need cutting.
    ASSERT_EQ(project.toUtf8().size(), 270);

    QSet<QString> names;
    for (const ReportKind kind : allReportKinds) {
        const QString name = ReportsSheet::fileName(project, kind);
        SCOPED_TRACE(name.toStdString());
        EXPECT_LE((name + ".pdf").toUtf8().size(), 255);
        // The title must survive whole at the end, so the cut has to fall in the project's name;
        // cutting the finished string would remove the title first.
        EXPECT_TRUE(name.endsWith(QStringLiteral(" - ") + title(kind)));
        EXPECT_EQ(name.startsWith(QStringLiteral("INTERNAL - ")), audience(kind) == ReportAudience::inHouse);
        // The first 40 characters are 120 bytes, so a good part of the project's name must remain
        // beside the prefix and title.
        EXPECT_TRUE(name.contains(project.left(40)));
        names.insert(name);
    }
    // The set drops duplicates, so two kinds cut down to the same name would make it smaller than
    // the list of kinds.
    EXPECT_EQ(names.size(), qsizetype(allReportKinds.size())) << "each kind keeps its own file";

    const Instant monday = Instant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 0), QTimeZone::utc()));
    // Seven days of 86,400 seconds lead from 14 to 21 December. The date stands at the end of the
    // name, so packs of the same project from different weeks do not replace each other in one
    // folder.
    const Instant nextMonday = monday.addingSeconds(7 * 86'400);
    for (const ReportAudience pack : {ReportAudience::customer, ReportAudience::inHouse}) {
        const QString thisWeek = WeeklyPackSheet::name(project, pack, monday);
        const QString nextWeek = WeeklyPackSheet::name(project, pack, nextMonday);
        EXPECT_TRUE(thisWeek.endsWith(QStringLiteral(" pack 2026-12-14"))) << thisWeek.toStdString();
        EXPECT_TRUE(nextWeek.endsWith(QStringLiteral(" pack 2026-12-21"))) << nextWeek.toStdString();
        EXPECT_LE((thisWeek + ".pdf").toUtf8().size(), 255);
        EXPECT_EQ(thisWeek.startsWith(QStringLiteral("INTERNAL - ")), pack == ReportAudience::inHouse);
    }
    // Both packs can be saved into the same folder, so equal names would let one overwrite the
    // other.
    EXPECT_NE(WeeklyPackSheet::name(project, ReportAudience::customer, monday),
              WeeklyPackSheet::name(project, ReportAudience::inHouse, monday));
}

TEST(ReportLetter, GreetingsAndSignOffs)
{
    // Only the first word of the name is used. Blanks before it are skipped, and a name of nothing
    // but blanks counts as no name, so no stray space is left before the comma.
    const std::pair<QString, QString> greetings[] = {
        {"Robin Hale", "Hello Robin,"},
        {" Ana  Maria Silva", "Hello Ana,"},
        {"   ", "Hello,"},
        {"", "Hello,"},
    };
    for (const auto& [name, expected] : greetings)
        EXPECT_EQ(ReportLetter::greeting(name), expected) << name.toStdString();
    EXPECT_EQ(ReportLetter::signOff(""), "Kind regards");
    // Unlike the greeting, the sign-off takes the name as it stands, with its outer spaces.
    EXPECT_EQ(ReportLetter::signOff(" Kit Farrow "), "Kind regards,\n Kit Farrow ");
}

TEST(ReportsSheet, FileNamesCarryTheAudience)
{
    // The slash in the project's name would read as a folder, so it becomes a dash. The prefix
    // depends on the kind alone: the forecast of the same project has none.
    EXPECT_EQ(ReportsSheet::fileName("Apollo 2/3", ReportKind::risks), "INTERNAL - Apollo 2-3 - Risks and blockers");
    EXPECT_EQ(ReportsSheet::fileName("Apollo 2/3", ReportKind::forecast), "Apollo 2-3 - Delivery forecast");
    EXPECT_EQ(ReportsSheet::fileName("Q3: Web/App", ReportKind::forecastHistory), "Q3- Web-App - Forecast history");
}

TEST(ReportsSheet, MailOfEachAudience)
{
    BoardFixture f;
    // The client is complete while the internal recipient has a blank name and no address. A
    // mix-up of the two would therefore show at once, as a client name or address in an internal
    // mail.
    f.service.updateSetup(*f.project, "Robin Hale", "Hale Ltd", "robin@client.test", " ", "");
    f.project->setName("Apollo");
    ReportBranding branding;
    branding.preparedBy = "Kit Farrow";
    branding.organisation = "Farrow & Co";

    const ReportsSheet::Mail client = ReportsSheet::mail(*f.project, ReportKind::epicProgress, branding);
    EXPECT_EQ(client.to, "robin@client.test");
    EXPECT_EQ(client.subject, "Apollo: Progress by epic");
    EXPECT_EQ(client.body, "Hello Robin,\n\nPlease find attached the progress by epic report for Apollo.\n\n"
                           "Kind regards,\nKit Farrow");

    // With no preparer the mail ends at \"Kind regards\", although the organisation is still set:
    // it does not step in as the signature.
    branding.preparedBy.clear();
    for (ReportKind kind : allReportKinds) {
        const ReportsSheet::Mail mail = ReportsSheet::mail(*f.project, kind, branding);
        const bool internal = audience(kind) == ReportAudience::inHouse;
        SCOPED_TRACE(title(kind).toStdString());
        // Compared with the audience instead of expected outright, so a client report that carries
        // the mark fails just as an internal one without it does.
        EXPECT_EQ(mail.subject.startsWith("[Internal] "), internal);
        // Never the other audience's address.
        EXPECT_EQ(mail.to, internal ? "" : "robin@client.test");
        EXPECT_TRUE(mail.body.startsWith(internal ? "Hello,\n\n" : "Hello Robin,\n\n"));
        EXPECT_TRUE(mail.body.endsWith(".\n\nKind regards"));
    }
    EXPECT_EQ(ReportsSheet::mail(*f.project, ReportKind::fullProject, branding).body,
              "Hello,\n\nPlease find attached the full project report for Apollo.\n\nKind regards");
}

TEST(ReportsSheet, ThisMonthEndsWithTheStartOfToday)
{
    const UserCalendar calendar = UserCalendar::current();
    // Noon on the first of the month. The period ends where today starts, so here both of its ends
    // are the same instant, the start of 1 March.
    const Instant firstNoon = Instant(calendar.startOfDay(QDate(2026, 3, 1)).secondsSince1970 + 12 * 3600.0);
    EXPECT_EQ(ReportsSheet::thisMonth(firstNoon, calendar),
              (ReportOptions{calendar.startOfDay(QDate(2026, 3, 1)), calendar.startOfDay(QDate(2026, 3, 1))}));
    // At 23:00 on the 31st the end is still the start of the 31st, not the start of 1 April: the
    // hour of the day makes no difference.
    const Instant lateInMonth = Instant(calendar.startOfDay(QDate(2026, 3, 31)).secondsSince1970 + 23 * 3600.0);
    EXPECT_EQ(ReportsSheet::thisMonth(lateInMonth, calendar),
              (ReportOptions{calendar.startOfDay(QDate(2026, 3, 1)), calendar.startOfDay(QDate(2026, 3, 31))}));
}

TEST(ReportsSheet, OpensOnTheDeliveryForecastAndFollowsTheKind)
{
    // Declared first so that it is destroyed last: the stored branding is cleared again after the
    // sheet is gone.
    CleanBranding clean;
    BoardFixture f;
    FakeReportMaker fake;
    ShownReports shown(f, fake);
    ReportsSheet& sheet = *shown.sheet;
    EXPECT_EQ(sheet.size(), QSize(800, 600));

    // The two headers cannot be selected.
    EXPECT_FALSE(sheet.kindList()->item(0)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(sheet.kindList()->item(0)->text(), "For the client");
    // The headers are rows 0 and 5, which leaves rows 1 to 4 for the client kinds and 6 to 10 for
    // the internal ones: 9 kinds and 2 headers make 11 rows.
    EXPECT_EQ(sheet.kindList()->item(5)->text(), "Internal");
    EXPECT_EQ(sheet.kindList()->count(), 11);

    struct Shown {
        QString title, tag, box, email;
        bool period, note;
    };
    // Reads the window afresh on each call, so a value taken before a click keeps the old state.
    const auto shownNow = [&] {
        return Shown{sheet.titleLabel()->text(),  sheet.audienceTag()->text(),    sheet.recipientBox()->title(),
                     sheet.emailButton()->text(), sheet.periodBox()->isVisible(), sheet.internalNote()->isVisible()};
    };
    // What client kinds have in common is checked here; just the title and whether the period box
    // shows are left to the caller.
    const auto expectClient = [&](const QString& kindTitle, bool period) {
        const Shown s = shownNow();
        EXPECT_EQ(s.title, kindTitle);
        EXPECT_EQ(s.tag, "FOR THE CLIENT");
        EXPECT_EQ(sheet.audienceTag()->colour(), accentColour());
        EXPECT_EQ(s.box, "Prepared for and sent to (client)");
        EXPECT_EQ(s.email, "Email to client…");
        EXPECT_EQ(s.period, period);
        EXPECT_FALSE(s.note);
    };
    expectClient("Delivery forecast", false);
    EXPECT_EQ(sheet.explanationLabel()->text(), explanation(ReportKind::forecast));
    EXPECT_EQ(sheet.recipientLines(), QStringList{"No client set up yet."});

    clickKind(sheet, ReportKind::workload);
    EXPECT_EQ(sheet.effectiveKind(), ReportKind::workload);
    Shown s = shownNow();
    EXPECT_EQ(s.title, "Workload by person");
    EXPECT_EQ(s.tag, "INTERNAL");
    EXPECT_EQ(sheet.audienceTag()->colour(), warningColour());
    EXPECT_EQ(s.box, "Prepared for and sent to (internal)");
    EXPECT_EQ(s.email, "Email to internal…");
    EXPECT_FALSE(s.period);
    EXPECT_TRUE(s.note);
    EXPECT_EQ(sheet.recipientLines(),
              QStringList{"No internal recipient set up yet. The report will say \"Internal use only\"."});

    clickKind(sheet, ReportKind::completed);
    expectClient("Completed this period", true);

    // Nothing selected is the delivery forecast.
    sheet.select(std::nullopt);
    // The list shows no choice while the right side falls back to the forecast, so the two may
    // differ and the kind must not be read from the list's selection alone.
    EXPECT_TRUE(sheet.kindList()->selectedItems().isEmpty());
    expectClient("Delivery forecast", false);

    EXPECT_EQ(sheet.brandingLines(),
              (QStringList{"Not set. Reports will say only \"" + ReportBranding::creditLine + "\".", "No logo"}));
}

TEST(ReportsSheet, ThePeriodStaysAcrossKindsAndReachesEveryBuild)
{
    BoardFixture f;
    FakeReportMaker fake;
    const UserCalendar calendar = UserCalendar::current();
    // Ten in the morning on the first of a month. With the clock fixed there, the presets give the
    // same dates on whatever day the test runs.
    const Instant firstOfMonth = Instant(calendar.startOfDay(QDate(2026, 5, 1)).secondsSince1970 + 10 * 3600.0);
    ShownReports shown(f, fake, Clock::fixed(firstOfMonth));
    ReportsSheet& sheet = *shown.sheet;
    EXPECT_EQ(sheet.options(), ReportOptions::lastDays(14, firstOfMonth));

    clickKind(sheet, ReportKind::completed);
    // This preset runs from the start of the month to the start of today. On the first both are 1
    // May, which the default of 14 days cannot produce by chance.
    sheet.presetButton(3)->click();
    EXPECT_EQ(sheet.options().from, calendar.startOfDay(QDate(2026, 5, 1)));
    EXPECT_EQ(sheet.options().to, calendar.startOfDay(QDate(2026, 5, 1)));
    EXPECT_EQ(sheet.fromPicker()->date(), QDate(2026, 5, 1));

    sheet.presetButton(2)->click();
    EXPECT_EQ(sheet.options(), ReportOptions::lastDays(28, firstOfMonth));
    sheet.fromPicker()->setFocus();
    sheet.fromPicker()->setDate(QDate(2026, 2, 3));
    EXPECT_EQ(sheet.options().from, calendar.startOfDay(QDate(2026, 2, 3)));
    // A hand-picked start with the end left by the 28-day preset. No preset yields this pair, so
    // finding it again later shows that the period was kept and not worked out anew.
    const ReportOptions chosen = sheet.options();

    clickKind(sheet, ReportKind::risks);
    clickKind(sheet, ReportKind::completed);
    EXPECT_EQ(sheet.options(), chosen);
    EXPECT_EQ(sheet.fromPicker()->date(), QDate(2026, 2, 3));

    // Another kind than the one whose period was edited is built, and the maker must still be
    // given the chosen period.
    clickKind(sheet, ReportKind::flowHealth);
    sheet.saveButton()->click();
    ASSERT_EQ(fake.calls().size(), 1u);
    EXPECT_EQ(fake.calls()[0].kind, ReportKind::flowHealth);
    EXPECT_EQ(fake.calls()[0].options, chosen);
}

TEST(ReportsSheet, WhileBuildingOnlyTheBuildButtonsWait)
{
    BoardFixture f;
    FakeReportMaker fake;
    ShownReports shown(f, fake);
    ReportsSheet& sheet = *shown.sheet;
    clickKind(sheet, ReportKind::risks);
    // The key goes to the list, which has the focus after the click, and must still reach the
    // default button.
    QTest::keyClick(sheet.kindList(), Qt::Key_Return);
    ASSERT_EQ(fake.calls().size(), 1u) << "Return presses Save PDF…";
    EXPECT_EQ(fake.calls()[0].kind, ReportKind::risks);
    EXPECT_TRUE(sheet.working());
    EXPECT_TRUE(sheet.progress()->isVisible());
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_FALSE(sheet.emailButton()->isEnabled());
    for (QWidget* usable : std::initializer_list<QWidget*>{sheet.kindList(), sheet.closeButton(), sheet.weeklyButton()})
        EXPECT_TRUE(usable->isEnabled());

    // The kind is the one pressed, though the list moves on meanwhile.
    clickKind(sheet, ReportKind::forecast);
    EXPECT_TRUE(sheet.presetButton(0)->isEnabled());
    // The fake holds the build open until this call, which is what makes the busy state above
    // visible. The list now stands on the forecast, a client kind: if the sheet took the kind from
    // the list at this point, an internal report would be offered under a name without
    // \"INTERNAL\".
    fake.finish(0, pagesPDF({"risks"}));
    EXPECT_FALSE(sheet.working());
    EXPECT_FALSE(sheet.progress()->isVisible());
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    ASSERT_NE(sheet.savePanel(), nullptr);
    EXPECT_EQ(QFileInfo(sheet.savePanel()->selectedFiles().value(0)).fileName(),
              "INTERNAL - Mobile app - Risks and blockers.pdf");
    sheet.savePanel()->reject();
}

TEST(ReportsSheet, ABuildWithoutAPdfShowsTheAlert)
{
    BoardFixture f;
    FakeReportMaker fake;
    fake.answerWith([](ReportKind) { return FakeReportMaker::noPDF(); });
    ShownReports shown(f, fake);
    // Save and Email both start with a build, so both must report its failure in the same way.
    for (QPushButton* button : {shown->saveButton(), shown->emailButton()}) {
        button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown->errorAlert()->alert() != nullptr; }, 5000));
        EXPECT_EQ(shown->errorAlert()->pending(), ReportsSheet::buildFailure);
        EXPECT_EQ(shown->savePanel(), nullptr);
        EXPECT_FALSE(shown->working());
        // The alert has to be gone before the next round, or the wait there would be met by the
        // old one.
        shown->errorAlert()->alert()->accept();
        QApplication::processEvents();
    }
}

TEST(ReportsSheet, SavePdfWritesTheBuiltReport)
{
    BoardFixture f;
    f.add("Write the release notes", f.done);
    QTemporaryDir folder;
    // The real builder runs here, hence the longer wait below.
    ShownReports shown(f, ReportBuilder::makePDF);
    clickKind(*shown.sheet, ReportKind::epicProgress);
    shown->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->savePanel() != nullptr; }, 20000));
    const QString path = folder.filePath("epics.pdf");
    // Sending the panel's signal stands for the user's choice of a file. The report is written
    // while the signal is handled, so the file can be checked on the next line.
    emit shown->savePanel()->fileSelected(path);
    ASSERT_TRUE(QFileInfo(path).isFile());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PdfFile pdf(file.readAll());
    EXPECT_GE(pdf.pageCount(), 1);
    EXPECT_EQ(shown->errorAlert()->pending(), std::nullopt);
}

TEST(ReportsSheet, AStoreFailureWhileTheForecastIsPreparedIsSaidAsItIs)
{
    // The first forecast of a project saves its cold-start filler; here that save fails.
    StoreFixture f;
    f.add(QStringLiteral("Open work"));
    f.project->setFillerCounts({});
    // Everything is saved while the store is still free, so the filler is the change left to save
    // once the build starts.
    f.context.save();
    QPointer<ReportsSheet> sheet(new ReportsSheet(f.context, *f.project, nullptr, ReportBuilder::makePDF));
    sheet->show();
    QApplication::processEvents();
    clickKind(*sheet, ReportKind::forecast);
    // Only the click happens under the lock and the wait follows outside it, so the failing save
    // has to be tried within the click itself.
    whileStoreLocked(f.path, [&] { sheet->saveButton()->click(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->working(); }, 20000));
    ASSERT_TRUE(sheet->errorAlert()->pending().has_value());
    EXPECT_TRUE(sheet->errorAlert()->pending()->startsWith("The changes could not be saved"))
        << sheet->errorAlert()->pending()->toStdString();
    EXPECT_EQ(sheet->savePanel(), nullptr);
    delete sheet.data();
}

TEST(ReportsSheet, MailGoesOnlyToTheKindsAudience)
{
    CleanBranding clean;
    BoardFixture f;
    setRecipients(f, "Robin Hale", "robin@client.test", "Bo Lund", "");
    FakeReportMaker fake;
    fake.answerWith([](ReportKind kind) { return std::optional<std::optional<QByteArray>>(pagesPDF({title(kind)})); });
    ShownReports shown(f, fake);
    ReportsSheet& sheet = *shown.sheet;
    FakeMailProgram mail;

    sheet.emailButton()->click();
    // Eight arguments: the UTF-8 switch, the subject and body with their switches, the attachment
    // with its switch, and the address last. Until the program has run there is no record at all,
    // which value_or turns into an empty list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.arguments().value_or(QStringList()).size() == 8; }, 10000));
    QStringList arguments = *mail.arguments();
    EXPECT_EQ(arguments.mid(0, 5), (QStringList{"--utf8", "--subject", "Mobile app: Delivery forecast", "--body",
                                                "Hello Robin,\n\nPlease find attached the delivery forecast report "
                                                "for Mobile app.\n\nKind regards"}));
    EXPECT_EQ(arguments.value(5), "--attach");
    EXPECT_EQ(QFileInfo(arguments.value(6)).fileName(), "Mobile app - Delivery forecast.pdf");
    EXPECT_EQ(arguments.value(7), "robin@client.test");

    // The internal recipient has no address: the message opens unaddressed,
    // never to the client.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.working(); }, 10000)) << "the first message was handed over";
    // Removes the record of the first message, so what is read next can only come from the second.
    QFile::remove(qEnvironmentVariable("FAKE_MAIL_LOG"));
    clickKind(sheet, ReportKind::accuracy);
    EXPECT_EQ(sheet.recipientLines(), (QStringList{"Bo Lund", "No email address"}));
    sheet.emailButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.arguments().value_or(QStringList()).size() == 7; }, 10000));
    // Seven arguments are a message without an address. The pause gives an eighth one time to
    // arrive before the size is checked again below.
    QTest::qWait(100);
    arguments = *mail.arguments();
    EXPECT_EQ(arguments.value(2), "[Internal] Mobile app: Forecast accuracy");
    // The name is used for the greeting although no address goes with it.
    EXPECT_TRUE(arguments.value(4).startsWith("Hello Bo,\n\n"));
    EXPECT_EQ(QFileInfo(arguments.value(6)).fileName(), "INTERNAL - Mobile app - Forecast accuracy.pdf");
    EXPECT_EQ(arguments.size(), 7) << arguments.join('|').toStdString();
    EXPECT_FALSE(arguments.join('|').contains("robin@client.test"));
}

TEST(ReportsSheet, MailKeepsTheSheetBusyUntilHandedOverAndSaysWhenItFails)
{
    BoardFixture f;
    setRecipients(f, "Robin", "robin@client.test", "", "");
    FakeReportMaker fake;
    fake.answerWith([](ReportKind kind) { return std::optional<std::optional<QByteArray>>(pagesPDF({title(kind)})); });
    ShownReports shown(f, fake);
    ReportsSheet& sheet = *shown.sheet;
    const QString noMailApp = QStringLiteral("No mail app could be opened. Use Save PDF and attach the file yourself.");

    // Nothing on the desktop opens mail: said at once.
    {
        FakeMailProgram mail;
        mail.removeMailHandler();
        sheet.emailButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.errorAlert()->pending().has_value(); }, 10000));
        EXPECT_EQ(sheet.errorAlert()->pending(), noMailApp);
        EXPECT_FALSE(sheet.working());
        // No record means that the mail program was never started.
        EXPECT_EQ(mail.arguments(), std::nullopt);
        sheet.errorAlert()->alert()->button(QMessageBox::Ok)->click();
    }

    // A launcher that is still trying when the hand-over window ends, then
    // gives up: busy until the window ends, told when it gives up.
    FakeMailProgram mail;
    // The delay must be longer than the hand-over window; a shorter one would raise the alert
    // while the sheet is still busy, and the check for no alert below would fail.
    mail.failLate("3.5");
    sheet.emailButton()->click();
    // A record shows that the launcher has started; the sheet must stay busy beyond that point.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.arguments().has_value(); }, 10000));
    EXPECT_TRUE(sheet.working());
    EXPECT_TRUE(sheet.progress()->isVisible());
    EXPECT_FALSE(sheet.emailButton()->isEnabled());
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.working(); }, 10000));
    EXPECT_TRUE(sheet.emailButton()->isEnabled());
    EXPECT_EQ(sheet.errorAlert()->pending(), std::nullopt) << "handed over, as far as anyone can tell yet";
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.errorAlert()->pending().has_value(); }, 10000));
    EXPECT_EQ(sheet.errorAlert()->pending(), noMailApp);
    // One build for each press: a failed hand-over does not build the report again.
    EXPECT_EQ(fake.calls().size(), 2u);
}

TEST(ReportsSheet, ClosingDuringABuildOpensNoPanelButAMailStillOpens)
{
    BoardFixture f;
    setRecipients(f, "Robin", "robin@client.test", "", "");
    FakeReportMaker fake;
    FakeMailProgram mail;
    // Not held in ShownReports, because this sheet deletes itself when closed.
    auto* sheet = new ReportsSheet(f.context, *f.project, nullptr, fake.maker());
    sheet->show();
    sheet->saveButton()->click();
    // Ends the first build without a PDF. The build buttons wait while one is running, so the
    // Email press below would otherwise have no effect.
    fake.fail(0);
    sheet->emailButton()->click();
    ASSERT_EQ(fake.calls().size(), 2u);
    QPointer<ReportsSheet> watch(sheet);
    sheet->close();
    // The sheet is deleted from the event loop, so the test has to let events run until the
    // pointer turns null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 5000));

    // The sheet no longer exists when this answer comes. The mail must therefore go out with what
    // was taken at the press, including the address, and without touching the sheet.
    fake.finish(1, pagesPDF({"late"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.arguments().value_or(QStringList()).size() == 8; }, 10000));
    EXPECT_EQ(mail.arguments()->value(7), "robin@client.test");
    // The mail program's end, and the watch on it, within the test.
    EXPECT_TRUE(FakeMailProgram::waitForPrograms());
}

TEST(ReportsSheet, RecipientAndBrandingBoxesFollowTheirSheets)
{
    CleanBranding clean;
    BoardFixture f;
    FakeReportMaker fake;
    ShownReports shown(f, fake);
    ReportsSheet& sheet = *shown.sheet;

    sheet.showProjectSetup();
    ProjectSetupSheet* setup = sheet.setupSheet();
    ASSERT_NE(setup, nullptr);
    setup->clientNameField()->setText("Robin Hale");
    setup->clientCompanyField()->setText("Hale Ltd");
    setup->saveButton()->click();
    EXPECT_EQ(sheet.recipientLines(), (QStringList{"Robin Hale", "Hale Ltd", "No email address"}));

    sheet.showBranding();
    QDialog* branding = sheet.brandingSheet();
    ASSERT_NE(branding, nullptr);
    // The form is a child inside the dialog, so it is looked up by its type.
    auto* form = branding->findChild<BrandingSettingsView*>();
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->preparedByField(), "Kit Farrow");
    // Escape closes it as well as Done does.
    QTest::keyClick(branding, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(sheet.branding().preparedBy, "Kit Farrow");
    EXPECT_EQ(sheet.brandingLines().value(0), "Prepared by Kit Farrow");

    sheet.showWeeklyPack();
    EXPECT_NE(sheet.weeklySheet(), nullptr);
}

TEST(ReportsSheet, TheProjectWindowsReportsEntryOpensIt)
{
    BoardFixture f;
    ProjectWindow window(f.context, *f.project);
    window.resize(1300, 800);
    window.show();
    QApplication::processEvents();
    QAction* entry = nullptr;
    for (QAction* action : window.toolbar()->actions()) {
        if (action->iconText() == "Reports")
            entry = action;
    }
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    ReportsSheet* sheet = window.reportsSheet();
    ASSERT_NE(sheet, nullptr);
    // A second press must bring back the sheet that is already open, not make another.
    entry->trigger();
    EXPECT_EQ(window.reportsSheet(), sheet);
    sheet->reject();
    QApplication::processEvents();
    EXPECT_EQ(window.reportsSheet(), nullptr);
}

TEST(ReportsSheet, TheButtonRowStaysPutAsTheInternalNoteComesAndGoes)
{
    CleanBranding clean;
    BoardFixture f;
    FakeReportMaker fake;
    ShownReports shown(f, fake);
    ReportsSheet& sheet = *shown.sheet;
    // Pending events are handled first so that the layout has settled. The button's own y is
    // relative to its parent, so it is mapped to the sheet to be comparable between kinds.
    const auto buttonRowTop = [&] {
        QApplication::processEvents();
        return sheet.saveButton()->mapTo(&sheet, QPoint(0, 0)).y();
    };
    const int top = buttonRowTop();
    // The kinds go from internal to client with a period box and back to internal, so both the
    // note and the period box come and go.
    for (ReportKind kind : {ReportKind::workload, ReportKind::completed, ReportKind::fullProject}) {
        clickKind(sheet, kind);
        EXPECT_EQ(buttonRowTop(), top) << title(kind).toStdString();
        if (sheet.internalNote()->isVisible()) {
            // The note starts no higher than the button row, so it cannot push the row down. Its
            // geometry is in its parent's coordinates, which match the button's only while the
            // sheet itself is that parent.
            EXPECT_GE(sheet.internalNote()->geometry().top(), sheet.saveButton()->mapTo(&sheet, QPoint(0, 0)).y());
        }
    }
    EXPECT_TRUE(sheet.internalNote()->isVisible());
}

TEST(ReportsSheet, LongRecipientAndBrandingTextsAreCutRatherThanLaidOverOneAnother)
{
    CleanBranding clean;
    BoardFixture f;
    // A thousand letters without a space give word wrap nowhere to break, so the line has to be
    // cut.
    const QString word(1000, u'w');
    f.project->setClientName(QStringLiteral("Robin ") + word);
    f.project->setClientCompany(QStringLiteral("Hale ") + word);
    f.project->setClientEmail(word + QStringLiteral("@example.org"));
    f.project->setInternalName(QStringLiteral("Kit ") + word);
    f.project->setInternalEmail(QString(1000, u'i') + QStringLiteral("@example.org"));
    f.context.save();
    BrandingStore::save({QStringLiteral("Kit ") + word, QStringLiteral("Farrow ") + word, word, std::nullopt});
    FakeReportMaker fake;
    ShownReports shown(f, fake);
    ReportsSheet& sheet = *shown.sheet;
    // A client kind without the period box, one with it, and an internal kind, so both recipients
    // are shown and the height left for the boxes varies.
    for (ReportKind kind : {ReportKind::forecast, ReportKind::completed, ReportKind::workload}) {
        clickKind(sheet, kind);
        QApplication::processEvents();
        const std::string what = title(kind).toStdString();
        const QStringList faults = labelFaults(&sheet);
        EXPECT_TRUE(faults.isEmpty()) << what << ":\n" << faults.join(u'\n').toStdString();
        for (QGroupBox* box : {sheet.recipientBox(), sheet.brandingBox()}) {
            const QList<QLabel*> lines = shownLabels(box);
            // An empty list would let the loop below pass without checking anything.
            ASSERT_FALSE(lines.isEmpty()) << what;
            for (QLabel* line : lines) {
                if (!endsInEllipsis(line))
                    continue;
                // The whole text is the cut line's tool tip.
                EXPECT_EQ(line->toolTip(), plainToolTip(line->text())) << what;
                // The label's position is mapped into the box, since both rectangles must be in
                // the same coordinates for the test.
                EXPECT_TRUE(box->contentsRect().contains(QRect(line->mapTo(box, QPoint(0, 0)), line->size()))) << what;
            }
        }
    }
    // Shows that at least one line really was cut; otherwise the loop could have skipped them all.
    EXPECT_TRUE(endsInEllipsis(shownLabels(sheet.brandingBox()).constFirst()));
}
