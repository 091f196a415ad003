/*
 * Checks how the completed tickets of a period are split over pages and what the printed pages
 * say. Helpers build reports from plain counts, and CompletedLine::pages turns a report into lists
 * of heading and item lines, limited by a line count and, if given, by a height. Each list goes
 * into a CompletedPage inside a ReportFrame; ReportBuilder::render makes a PDF of the frames, and
 * PdfFile reads its text back. The tests of splitting and of single texts stop before the PDF.
 */
#include "Reports/CompletedPage.h"

#include "Reports/ReportBuilder.h"

#include <gtest/gtest.h>

#include "PdfSupport.h"
#include "ReportPageChecks.h"

namespace {

// References restart at WEB-1 in each group, so only the random ids tell tickets of different
// groups apart. The days run from 1 to 14 October and start over, so the fifteenth item is on 1
// October again and none falls outside the report's period.
CompletedGroup group(const QString& name, int items, const QString& title = QStringLiteral("Ticket"))
{
    CompletedGroup made{name.toUpper(), name, QStringLiteral("3366FF"), {}};
    for (int i = 0; i < items; ++i)
        made.items.push_back({QUuid::createUuid(), QStringLiteral("WEB-%1").arg(i + 1),
                              title + QStringLiteral(" %1").arg(i + 1), std::nullopt, CivilDate(2026, 10, 1 + i % 14)});
    return made;
}

// The total is summed from made.groups, because the parameter has been moved from by then. It
// starts at 0, which is what a report without groups keeps.
CompletedReport report(std::vector<CompletedGroup> groups)
{
    CompletedReport made{CivilDate(2026, 10, 1), CivilDate(2026, 10, 14), std::move(groups), 0};
    for (const CompletedGroup& g : made.groups)
        made.total += int64_t(g.items.size());
    return made;
}

// Each page as its lines: "G name count" for a heading ("G+" continued), "i" for an item.
std::vector<std::vector<std::string>> shape(const std::vector<CompletedLine::Page>& pages)
{
    std::vector<std::vector<std::string>> shapes;
    for (const auto& page : pages) {
        // The entry is added before its lines are read, so a page without lines still appears, as
        // an empty list.
        shapes.emplace_back();
        for (const CompletedLine& line : page) {
            if (const auto* heading = line.group())
                shapes.back().push_back((heading->continued ? "G+ " : "G ") + heading->name.toStdString() + " "
                                        + std::to_string(heading->count));
            else
                shapes.back().push_back("i");
        }
    }
    return shapes;
}

std::vector<std::string> items(int count) { return std::vector<std::string>(count, "i"); }

// Joins two lists of expected lines, so that a case can write a heading followed by 35 items
// briefly. The left side is taken by value, and the append changes only that copy.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The fixed instant, the UTC zone and the fixed first weekday keep the pages independent of the
// machine's clock and region.
ReportMeta meta()
{
    ReportBranding branding;
    branding.preparedBy = QStringLiteral("Sam Reid");
    branding.contact = QStringLiteral("sam@reid.example · +44 20 7946 0000");
    return {QStringLiteral("Website relaunch"),
            QStringLiteral("Prepared for Ada Byrne, Northwind"),
            Instant(1'790'000'000),
            branding,
            ReportAudience::customer,
            UserCalendar{QTimeZone::utc(), Qt::Monday}};
}

} // namespace

TEST(CompletedLine, PagesHoldAtMostTheCapacityAndNeverEndOnAHeading)
{
    using Shape = std::vector<std::vector<std::string>>;
    struct Case {
        const char* name;
        std::vector<int> groups;
        Shape pages;
    };
    // The capacity is 36 lines, headings included. 35 items and their heading fill a page, and a
    // 36th item moves on under a repeated heading. After 34 items one place is left, so heading B
    // moves to the next page instead of standing last. After 33 items two are left, which hold
    // heading B and its first item.
    const Case cases[] = {
        {"nothing finished", {}, {{}}},
        {"a group that fills a page exactly", {35}, {std::vector<std::string>{"G A 35"} + items(35)}},
        {"one item more continues under a repeated heading",
         {36},
         {std::vector<std::string>{"G A 36"} + items(35), {"G+ A 36", "i"}}},
        {"a heading never takes a page's last place",
         {34, 2},
         {std::vector<std::string>{"G A 34"} + items(34), {"G B 2", "i", "i"}}},
        {"a heading with one place and its item",
         {33, 2},
         {std::vector<std::string>{"G A 33"} + items(33) + std::vector<std::string>{"G B 2", "i"}, {"G+ B 2", "i"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CompletedGroup> groups;
        // Groups are named A, B and so on by position, to match the expected lines.
        for (size_t i = 0; i < c.groups.size(); ++i)
            groups.push_back(group(QString(QChar(u'A' + int(i))), c.groups[i]));
        EXPECT_EQ(shape(CompletedLine::pages(report(groups), 36)), c.pages);
    }
    // A capacity too small for a heading and an item still gives each heading its item.
    EXPECT_EQ(shape(CompletedLine::pages(report({group("A", 2)}), 0)), (Shape{{"G A 2", "i"}, {"G+ A 2", "i"}}));
}

TEST(CompletedLine, IdsNameTheGroupOrTheTicket)
{
    // A heading's id carries the group's id and whether it is continued, so the headings of one
    // group on two pages get different ids.
    const CompletedReport made = report({group("A", 1)});
    const auto pages = CompletedLine::pages(made, 36);
    ASSERT_EQ(pages[0].size(), 2u);
    EXPECT_EQ(pages[0][0].id(), "g-A-false");
    EXPECT_EQ(pages[0][1].id(), "i-" + made.groups[0].items[0].id.toString(QUuid::WithoutBraces).toUpper());
    // A copy, so that setting the flag leaves the line in pages as it was.
    CompletedLine continued = pages[0][0];
    std::get<CompletedLine::Group>(continued.value).continued = true;
    EXPECT_EQ(continued.id(), "g-A-true");
}

TEST(CompletedPage, HeadlineAndHeadingTexts)
{
    // Only a count of exactly one takes the singular; zero reads as a plural.
    EXPECT_EQ(CompletedPage::headline(report({})), "0 tickets completed from 1 Oct 2026 to 14 Oct 2026");
    EXPECT_EQ(CompletedPage::headline(report({group("A", 1)})), "1 ticket completed from 1 Oct 2026 to 14 Oct 2026");
    EXPECT_EQ(CompletedPage::headline(report({group("A", 12)})), "12 tickets completed from 1 Oct 2026 to 14 Oct 2026");
    EXPECT_EQ(CompletedPage::headingName({"A", "Checkout", std::nullopt, 3, true}), "Checkout (continued)");
    EXPECT_EQ(CompletedPage::headingName({"A", "Checkout", std::nullopt, 3, false}), "Checkout");
}

TEST(CompletedPage, ManySmallGroupsMoveToTheNextPageBeforeTheyPassTheRoom)
{
    // Each group needs two lines, its heading and one item, so 40 groups make 80 lines. At 36
    // lines a page that is 18, 18 and 4 groups, the three pages expected below.
    std::vector<CompletedGroup> groups;
    for (int i = 0; i < 40; ++i)
        groups.push_back(group(QStringLiteral("Epic %1").arg(i), 1));
    const CompletedReport made = report(groups);
    // A frame without content, used only to learn how much room a page offers.
    const ReportFrame probe(meta(), "Completed this period", QStringLiteral("1 Oct 2026 to 14 Oct 2026"), 1, 2,
                            nullptr);
    const QRectF room = probe.contentRect();

    // By lines alone 18 headings and their items would share one page, taller than the room.
    const auto byLines = CompletedLine::pages(made, 36);
    ASSERT_EQ(byLines.size(), 3u);
    // Confirms that the line count alone is not enough here; otherwise the checks that follow
    // would prove nothing.
    EXPECT_GT(CompletedPage(made, byLines[0], true).heightFor(room.width()), room.height());

    const auto byRoom = CompletedLine::pages(made, 36, room.height());
    EXPECT_LT(byRoom[0].size(), byLines[0].size());
    // The first page is measured with its flag set because it also carries the headline, which
    // takes height from its lines.
    for (size_t i = 0; i < byRoom.size(); ++i) {
        EXPECT_LE(CompletedPage(made, byRoom[i], i == 0).heightFor(room.width()), room.height()) << i;
        EXPECT_LE(byRoom[i].size(), 36u);
        // back() may not be called on an empty page, so such a page is skipped.
        if (!byRoom[i].empty()) {
            EXPECT_FALSE(byRoom[i].back().group()) << i;
        }
    }
}

TEST(CompletedPage, FullPagesWithLongTitlesFitAboveTheFooter)
{
    const QString longTitle = QStringLiteral("Rework the checkout so that saved cards, vouchers and gift cards all "
                                             "apply in one step without a reload");
    const CompletedReport made = report({group(QStringLiteral("A very long epic name that goes on and on and on and on "
                                                              "and on across the page"),
                                               70, longTitle),
                                         group("B", 3)});
    std::vector<ReportFrame> frames;
    const ReportFrame probe(meta(), "Completed this period", QStringLiteral("1 Oct 2026 to 14 Oct 2026"), 1, 2,
                            nullptr);
    const auto pages = CompletedLine::pages(made, 36, probe.contentRect().height());
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        // The frame and the test share this page, so it can still be measured after it has been
        // handed over.
        auto page = std::make_shared<CompletedPage>(made, pages[i], i == 0);
        frames.emplace_back(meta(), "Completed this period", QStringLiteral("1 Oct 2026 to 14 Oct 2026"),
                            int64_t(i + 1), int64_t(pages.size()), page);
        EXPECT_LE(page->heightFor(523), frames.back().contentRect().height()) << i;
    }
    const auto bytes = ReportBuilder::render(frames);
    ASSERT_TRUE(bytes);
    const PdfFile pdf(*bytes, QStringLiteral("completed-long"));
    ASSERT_EQ(pdf.pageCount(), 3);
    EXPECT_TRUE(pdf.checks());
    const QString first = pdf.pageText(1);
    // The headline counts both groups, 70 + 3 = 73, and stands on the first page only.
    EXPECT_TRUE(first.contains("73 tickets completed from 1 Oct 2026 to 14 Oct 2026")) << first.toStdString();
    EXPECT_TRUE(first.contains("WEB-1"));
    EXPECT_TRUE(first.contains("1 Oct"));
    EXPECT_TRUE(pdf.pageText(2).contains("(continued)"));
    EXPECT_FALSE(pdf.pageText(2).contains("tickets completed from"));

    expectPagesWithinRoom(pdf, frames);
}

// Thousands in plain digits, whatever the machine's language: the headline
// and the count beside the epic's heading, on its first page and where it
// continues.
TEST(CompletedPage, ThousandsCompletedReadInPlainDigits)
{
    const CompletedReport made = report({group("Checkout", 1234)});
    EXPECT_EQ(CompletedPage::headline(made), "1234 tickets completed from 1 Oct 2026 to 14 Oct 2026");
    const ReportFrame probe(meta(), "Completed this period", QStringLiteral("1 Oct 2026 to 14 Oct 2026"), 1, 2,
                            nullptr);
    const auto pages = CompletedLine::pages(made, 36, probe.contentRect().height());
    // With at most 35 items beside a heading, 1234 items need at least 36 pages. Only the first
    // two are rendered, but their frames are still given the full number of pages.
    ASSERT_GT(pages.size(), 2u);
    std::vector<ReportFrame> frames;
    for (size_t i = 0; i < 2; ++i)
        frames.emplace_back(meta(), "Completed this period", QStringLiteral("1 Oct 2026 to 14 Oct 2026"),
                            int64_t(i + 1), int64_t(pages.size()),
                            std::make_shared<CompletedPage>(made, pages[i], i == 0));
    const auto bytes = ReportBuilder::render(frames);
    ASSERT_TRUE(bytes);
    const PdfFile pdf(*bytes, QStringLiteral("completed-thousands"));
    // simplified() turns each run of white space into one space, so a name and a count that stand
    // apart on the page read as "Checkout 1234".
    const QString first = pdf.pageText(1).simplified();
    EXPECT_TRUE(first.contains("1234 tickets completed from 1 Oct 2026 to 14 Oct 2026")) << first.toStdString();
    EXPECT_TRUE(first.contains("Checkout 1234")) << first.toStdString();
    const QString second = pdf.pageText(2).simplified();
    // The continued heading repeats the count of the whole group, not of the items still to come.
    EXPECT_TRUE(second.contains("Checkout (continued) 1234")) << second.toStdString();
}

TEST(CompletedPage, EmptyPeriodShowsHeadlineAndItsSentence)
{
    const CompletedReport empty = report({});
    // A report without tickets still gives one page, with no lines, so the headline and the
    // sentence have somewhere to stand.
    const auto pages = CompletedLine::pages(empty, 36);
    ASSERT_EQ(pages.size(), 1u);
    const auto bytes = ReportBuilder::render({ReportFrame(meta(), "Completed this period", std::nullopt, 1, 1,
                                                          std::make_shared<CompletedPage>(empty, pages[0], true))});
    ASSERT_TRUE(bytes);
    const QString text = PdfFile(*bytes, QStringLiteral("completed-empty")).pageText(1);
    EXPECT_TRUE(text.contains("0 tickets completed from 1 Oct 2026 to 14 Oct 2026"));
    EXPECT_TRUE(text.contains("No tickets were completed in this period."));
}

TEST(CompletedPage, ALongReferenceReadsWholeAndALongGroupNameGivesWayToItsCount)
{
    // 300 wide letters cannot fit on one line, so the heading has to be cut.
    CompletedGroup long_ = group(QString(300, u'N'), 2);
    long_.items[0].reference = QStringLiteral("SHOPPI-12345");
    const CompletedReport made = report({long_});
    const auto pages = CompletedLine::pages(made, 36);
    ASSERT_EQ(pages.size(), 1u);
    const auto bytes = ReportBuilder::render({ReportFrame(meta(), "Completed this period", std::nullopt, 1, 1,
                                                          std::make_shared<CompletedPage>(made, pages[0], true))});
    ASSERT_TRUE(bytes);
    const QString text = PdfFile(*bytes, QStringLiteral("completed-long-reference")).pageText(1).simplified();
    EXPECT_TRUE(text.contains("SHOPPI-12345")) << text.toStdString();
    // The name ends in an ellipsis and the group's count of 2 still follows it in full.
    EXPECT_TRUE(text.contains(QStringLiteral("N\u2026 2"))) << text.toStdString();
}
