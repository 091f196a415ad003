/*
 * Checks the pages that show progress by epic: how rows are split over pages, what the tiles and
 * cells say, and where the words land in the PDF. Rows and a project summary go into
 * EpicProgressPage::pages, the helper frames numbers the resulting pages, and
 * ReportBuilder::render and PdfFile turn them into text and word boxes. Tile and cell texts are
 * compared directly, while the tests of long names and large counts rely on the boxes.
 */
#include "Reports/EpicProgressPage.h"

#include "Kit/ReportColours.h"
#include "Reports/ReportBuilder.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "PdfSupport.h"

namespace {

// The status is set by hand and not worked out from the counts or the date, so a row may be called
// complete with 0 tickets done. index % 11 keeps done between 0 and the total of 10; index 15
// gives 4.
EpicStatusRow row(int index, EpicStatus status, std::optional<CivilDate> due = CivilDate(2026, 11, 30))
{
    EpicStatusRow made;
    made.id = QUuid::createUuid();
    made.name = QStringLiteral("Epic %1").arg(index);
    made.colorHex = QStringLiteral("#34C759");
    made.total = 10;
    made.done = index % 11;
    made.due = due;
    made.status = status;
    return made;
}

// The first tile draws on this, 12 of 40 or 30 %. The epic counts in the tiles follow the rows
// passed beside it, so the same summary serves tests with different numbers of epics.
const ProjectSummary summary{40, 20, 8, 12, 1, 0, 3};

ReportMeta meta()
{
    ReportBranding branding;
    branding.preparedBy = QStringLiteral("Sam Reid");
    return {
        QStringLiteral("Website relaunch"), QStringLiteral("Prepared for Northwind"),  Instant(1'790'000'000), branding,
        ReportAudience::customer,           UserCalendar{QTimeZone::utc(), Qt::Monday}};
}

// Numbers the pages from 1 and tells each frame how many there are. The pages stay shared with the
// caller, which can still measure them afterwards.
std::vector<ReportFrame> frames(const std::vector<std::shared_ptr<EpicProgressPage>>& pages)
{
    std::vector<ReportFrame> framed;
    for (size_t i = 0; i < pages.size(); ++i)
        framed.emplace_back(meta(), QStringLiteral("Progress by epic"), std::nullopt, int64_t(i + 1),
                            int64_t(pages.size()), pages[i]);
    return framed;
}

} // namespace

TEST(EpicProgressPage, ProjectWithoutEpicsIsOnePageOfTilesTheSentenceAndTheLegend)
{
    const auto pages = EpicProgressPage::pages({}, summary);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_TRUE(pages[0]->first());
    const auto tiles = pages[0]->tiles();
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0].title, "TICKETS DONE");
    EXPECT_EQ(tiles[0].value, "12");
    EXPECT_EQ(tiles[0].detail, "of 40 (30%)");
    // Value and detail are separate texts on the tile and are joined here to be compared in one
    // go.
    EXPECT_EQ(tiles[1].value + u' ' + tiles[1].detail, "0 of 0");
    // With no epics to count, the last two tiles are gray; one late epic turns the last of them
    // red, as the next test shows.
    EXPECT_EQ(tiles[2].colour, ReportColours::gray());
    EXPECT_EQ(tiles[3].colour, ReportColours::gray());

    const auto bytes = ReportBuilder::render(frames(pages));
    ASSERT_TRUE(bytes);
    const QString text = PdfFile(*bytes, QStringLiteral("epics-none")).pageText(1);
    EXPECT_TRUE(text.contains("This project has no epics yet."));
    EXPECT_TRUE(text.contains("Status rules. Complete: every ticket is done."));
    EXPECT_TRUE(text.contains("EPICS COMPLETE"));
}

TEST(EpicProgressPage, TilesCountEveryEpicOfTheReportNotOnlyTheFirstPage)
{
    std::vector<EpicStatusRow> rows;
    // Fifteen rows fill the first page, three of them complete. The late row added after the loop
    // is the sixteenth and opens the second page.
    for (int i = 0; i < 15; ++i)
        rows.push_back(row(i, i < 3 ? EpicStatus::complete : EpicStatus::onTrack));
    rows.push_back(row(15, EpicStatus::late, CivilDate(2026, 9, 1)));
    const auto pages = EpicProgressPage::pages(rows, summary);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]->rows().size(), 15u);
    EXPECT_EQ(pages[1]->rows().size(), 1u);
    EXPECT_FALSE(pages[1]->first());
    const auto tiles = pages[0]->tiles();
    EXPECT_EQ(tiles[1].value + u' ' + tiles[1].detail, "3 of 16");
    // The late epic stands on the second page; its tile says so on the first.
    EXPECT_EQ(tiles[3].value, "1");
    EXPECT_EQ(tiles[3].colour, ReportColours::red());

    const auto bytes = ReportBuilder::render(frames(pages));
    ASSERT_TRUE(bytes);
    const PdfFile pdf(*bytes, QStringLiteral("epics-two-pages"));
    EXPECT_TRUE(pdf.checks());
    const QString first = pdf.pageText(1);
    const QString second = pdf.pageText(2);
    EXPECT_TRUE(first.contains("Page 1 of 2"));
    EXPECT_TRUE(second.contains("Page 2 of 2"));
    EXPECT_TRUE(first.contains("LATE"));
    // The tiles belong to the first page only, while the status rules are repeated on the second.
    EXPECT_FALSE(second.contains("TICKETS DONE"));
    EXPECT_TRUE(second.contains("Epic 15"));
    EXPECT_TRUE(second.contains("1 Sep 2026"));
    EXPECT_TRUE(second.contains("Late"));
    EXPECT_TRUE(second.contains("Status rules."));

    // Fifteen epics are one page, without a page number.
    rows.pop_back();
    EXPECT_EQ(EpicProgressPage::pages(rows, summary).size(), 1u);
}

TEST(EpicProgressPage, CellTexts)
{
    // An epic without tickets or a due date still gets texts for both cells: "0/0", with no
    // division by the total, and a dash.
    EpicStatusRow empty = row(1, EpicStatus::noDate, std::nullopt);
    empty.total = 0;
    empty.done = 0;
    EXPECT_EQ(EpicProgressPage::doneText(empty), "0/0");
    EXPECT_EQ(EpicProgressPage::dueText(empty), QStringLiteral("\u2014"));
    EXPECT_EQ(EpicProgressPage::dueText(row(1, EpicStatus::onTrack)), "30 Nov 2026");
    const std::pair<EpicStatus, const char*> labels[] = {{EpicStatus::complete, "Complete"},
                                                         {EpicStatus::late, "Late"},
                                                         {EpicStatus::atRisk, "At risk"},
                                                         {EpicStatus::onTrack, "On track"},
                                                         {EpicStatus::noDate, "No date"}};
    for (const auto& [status, text] : labels)
        EXPECT_EQ(EpicProgressPage::statusLabel(status), text);
}

TEST(EpicProgressPage, FullPageWithLongNamesFitsAndKeepsEveryColumnInItsPlace)
{
    std::vector<EpicStatusRow> rows;
    for (int i = 0; i < 15; ++i) {
        EpicStatusRow made = row(i, EpicStatus::atRisk);
        made.name = QStringLiteral("Payments platform migration with a name far too long for its column %1").arg(i);
        // A colour that cannot be parsed must not keep the page from being rendered.
        made.colorHex = QStringLiteral("not a colour");
        rows.push_back(made);
    }
    const auto pages = EpicProgressPage::pages(rows, summary);
    ASSERT_EQ(pages.size(), 1u);
    const auto framed = frames(pages);
    EXPECT_LE(pages[0]->heightFor(523), framed[0].contentRect().height());

    const auto bytes = ReportBuilder::render(framed);
    ASSERT_TRUE(bytes);
    const auto words = PdfFile(*bytes, QStringLiteral("epics-long-names")).words();
    ASSERT_EQ(words.size(), 1u);
    // The progress column starts 110 + 44 + 70 + 62 + 4 × 8 points left of the right margin.
    const double progressLeft = 595 - 36 - 318;
    int names = 0;
    for (const auto& word : words[0]) {
        if (word.text == "Payments") {
            ++names;
            EXPECT_LT(word.box.left(), progressLeft);
        }
        // "column" stands near the end of the name, so finding it whole means that the name was
        // printed at full length.
        if (word.text == "column")
            ADD_FAILURE() << "the long name was not cut";
        // This takes in the footer's own words too, which is why the limit lies 30 points below
        // the footer's top.
        EXPECT_LE(word.box.bottom(), framed[0].footerTop() + 30);
    }
    // One "Payments" per row shows that no row was dropped to make the page fit.
    EXPECT_EQ(names, 15);
}

TEST(EpicProgressPage, CountsOfThousandsWidenTheirCellAndTheLongNameGivesWay)
{
    EpicStatusRow thousands = row(1, EpicStatus::atRisk);
    thousands.name = QString(300, u'N');
    thousands.done = 1100;
    thousands.total = 3610;
    EpicStatusRow more = row(2, EpicStatus::onTrack);
    more.done = 12345;
    more.total = 99999;
    const auto pages = EpicProgressPage::pages({thousands, more}, summary);
    const auto bytes = ReportBuilder::render(frames(pages));
    ASSERT_TRUE(bytes);
    const auto words = PdfFile(*bytes, QStringLiteral("epics-thousands")).words();
    ASSERT_EQ(words.size(), 1u);
    // countsLeft starts at the page's width and shrinks to the leftmost count. The others start at
    // 0, which means not found yet.
    double nameRight = 0, countsLeft = 595, progressHeader = 0, headerTop = 0;
    QStringList counts;
    for (const auto& word : words[0]) {
        // The cut name is recognised as a word that begins with N and ends with an ellipsis.
        if (word.text.startsWith(u'N') && word.text.endsWith(QChar(0x2026)))
            nameRight = word.box.right();
        if (word.text.contains(u'/')) {
            counts << word.text;
            countsLeft = std::min(countsLeft, word.box.left());
        }
        // The table's header, not the page's title above it.
        if (word.text == "Progress" && word.box.top() > headerTop) {
            progressHeader = word.box.left();
            headerTop = word.box.top();
        }
    }
    // Any word with a slash was collected, so this also shows that both counts are whole and in
    // row order.
    EXPECT_EQ(counts, QStringList({"1100/3610", "12345/99999"}));
    ASSERT_GT(nameRight, 0) << "the long name was not cut with an ellipsis";
    // The room came out of the name's column: the bar and the counts stay clear of it.
    EXPECT_LT(nameRight, progressHeader);
    // The progress column is 110 points wide and must end before the wider of the two counts
    // begins.
    EXPECT_LT(progressHeader + 110, countsLeft);
}
