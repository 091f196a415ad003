/*
 * Checks how a pack of tickets becomes a PDF, from the smallest step to the finished document.
 * Text is wrapped by character count, a ticket brief is turned into blocks with a kind and a
 * height, and the blocks are flowed onto pages; the early tests compare these steps as plain
 * values. The later ones call makePDF, read the bytes back through PdfFile and look at page counts
 * and page texts. Small builders supply numbered tickets, and a fixed calendar and date keep the
 * printed days the same on each run.
 */
#include "DevPacks/DevPackPDF.h"

#include "DevPacks/DevPackCoverPage.h"
#include "Reports/ReportFrame.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <limits>

#include "PdfSupport.h"

using DevPackPDF::Block;
using Kind = DevPackPDF::Block::Kind;

namespace {

// The zone is given explicitly so that expected days hold on machines in other zones: midnight UTC
// on 9 March is still 8 March in New York.
const UserCalendar utc{QTimeZone::utc(), Qt::Monday};
constexpr Instant monday9March = Instant(1'773'014'400); // 2026-03-09 00:00 UTC
// Room between the side paddings of a page. The heights of the facts line and the title are
// measured against it, so blocks() and heightFor() are given this same value throughout.
constexpr double width = ReportFrame::pageSize.width() - 2 * ReportFrame::padding;

// Fields left alone keep their defaults, which the tests rely on: such a brief prints a medium
// priority and no status, due date or sections. The id is new on each call.
DevTicketBrief briefNumbered(int number, const QString& title = QStringLiteral("Checkout page"))
{
    DevTicketBrief brief;
    brief.id = QUuid::createUuid();
    brief.reference = QStringLiteral("WEB-") + QString::number(number);
    brief.title = title;
    return brief;
}

// Numbers start at 1 while the vector starts at 0, so tickets[2] is WEB-3. Zero gives a pack
// without tickets, which still has to make a cover.
DevPack packOf(int tickets, const QString& name = QStringLiteral("Ann Lee"))
{
    DevPack pack{QUuid::createUuid(), name, QStringLiteral("ann@example.com"), QString(), {}};
    for (int i = 1; i <= tickets; ++i)
        pack.tickets.push_back(briefNumbered(i));
    return pack;
}

// Reduces a page to its sequence of kinds, so that one comparison checks both the order and the
// number of blocks.
std::vector<Kind> kinds(const std::vector<Block>& blocks)
{
    std::vector<Kind> list;
    for (const Block& block : blocks)
        list.push_back(block.kind);
    return list;
}

// Gaps come out as empty strings and so keep their place in the expected lists. Kinds have to be
// checked separately.
QStringList texts(const std::vector<Block>& blocks)
{
    QStringList list;
    for (const Block& block : blocks)
        list << block.text;
    return list;
}

// Identical blocks of 13.5 points each, used to fill a page to a known height: 40 of them take 540
// points.
std::vector<Block> lines(int count)
{
    return std::vector<Block>(size_t(count), Block::make(Kind::line, QStringLiteral("x")));
}

} // namespace

// A word joins the current line while the line, with the joining space, stays within the width: at
// 9, "abcd efgh" is exactly 9 characters and fits, while "ijkl" would make 14. A word longer than
// the width is cut into full pieces. Blank lines at the start and in the middle survive, those at
// the end are dropped, and runs of spaces collapse, but a tab between two words stays.
TEST(DevPackPDF, WrapsByCharactersGreedily)
{
    const struct {
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {"abcd efgh ijkl", 9, {"abcd efgh", "ijkl"}},
        {"abcd efgh ijkl", 4, {"abcd", "efgh", "ijkl"}},
        {"abcd efgh ijkl", 14, {"abcd efgh ijkl"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"abcdefghij k", 4, {"abcd", "efgh", "ij k"}}, // the cut word's rest takes a short word
        {"one\n\ntwo\n\n\n", 20, {"one", "", "two"}},
        {"one\r\n\r\ntwo", 20, {"one", "", "two"}},
        {"\n\nlead", 20, {"", "", "lead"}},
        {"", 20, {}},
        {"  spaced   out\t ", 20, {"spaced out"}},
        {"tab\tjoined", 20, {"tab\tjoined"}},
        {"caf\u00E9 e\u0301t\u00E9", 4, {"caf\u00E9", "e\u0301t\u00E9"}}, // characters, not code units
        {"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0", 4, {"\u65E5\u672C\u8A9E\u306E", "\u6587\u7AE0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DevPackPDF::wrap(c.text, c.width), c.lines) << c.text.toStdString() << " at " << c.width;
}

TEST(DevPackPDF, BlocksListEverySectionInOrder)
{
    DevTicketBrief brief = briefNumbered(7, QStringLiteral("Pay by card"));
    brief.priority = TicketPriority::urgent;
    brief.columnName = QStringLiteral("Backlog");
    // One hour past midnight: the facts line prints the day and drops the time.
    brief.dueDate = monday9March.addingSeconds(3600);
    brief.epicName = QStringLiteral("Payments");
    brief.tags = QStringList{"web", "pay"};
    brief.isBlocked = true;
    brief.blockedBy = QStringList{"WEB-2 Gateway"};
    brief.blocks = QStringList{"WEB-9 Receipts"};
    brief.related = QStringList{"WEB-3 Cart"};
    brief.details = QStringLiteral("First line\nSecond line");
    // The 90 letters overflow a line on purpose. 84 stay beside the box, not counting its
    // five-character prefix, and the remaining 6 move to a line indented by seven spaces.
    brief.checklist = {{"Design", true}, {QString(90, u'a'), false}};
    brief.comments = {{"Looks good", monday9March}};
    brief.fileNames = QStringList{"spec.pdf"};

    const auto blocks = DevPackPDF::blocks(brief, utc, width);
    // The empty strings are gaps, one after the title and one after the comment. The checklist
    // heading counts ticked items against the total, and the zip folder carries the ticket's
    // reference.
    EXPECT_EQ(texts(blocks), QStringList({"Pay by card",
                                          "",
                                          "Priority: Urgent     Status: Backlog     Due: 9 Mar 2026",
                                          "Epic: Payments",
                                          "Tags: web, pay",
                                          "BLOCKED. Check before starting.",
                                          "Waits for: WEB-2 Gateway",
                                          "Blocks: WEB-9 Receipts",
                                          "Related: WEB-3 Cart",
                                          "Description",
                                          "First line",
                                          "Second line",
                                          "Checklist (1 of 2 done)",
                                          "[x]  Design",
                                          "[ ]  " + QString(84, u'a'),
                                          "       aaaaaa",
                                          "Comments",
                                          "9 Mar 2026:",
                                          "   Looks good",
                                          "",
                                          "Attached files (in the zip, folder WEB-7)",
                                          "\u2022 spec.pdf"}));
    // Texts alone cannot tell a heading from a line, so the kinds are checked at a few places.
    // Index 9 is "Description", the first section heading.
    EXPECT_EQ(blocks[0].kind, Kind::title);
    EXPECT_EQ(blocks[1].kind, Kind::gap);
    EXPECT_EQ(blocks[9].kind, Kind::heading);
    EXPECT_EQ(blocks.back().kind, Kind::line);

    // Nothing optional: the title, a gap and the facts alone.
    DevTicketBrief bare = briefNumbered(1);
    // Details made of white space count as absent; otherwise a "Description" heading would stand
    // over nothing.
    bare.details = QStringLiteral(" \n ");
    EXPECT_EQ(texts(DevPackPDF::blocks(bare, utc, width)), QStringList({"Checkout page", "", "Priority: Medium"}));
}

// The facts stay one block however long they are, and the block's height is measured from the
// width of the text. With a fixed height of 13.5, flow() would set aside one line where drawing
// takes two, and the next block would run into it.
TEST(DevPackPDF, TheFactsLineIsNeverWrappedButTakesTheRoomItNeeds)
{
    DevTicketBrief brief = briefNumbered(1);
    brief.columnName = QString(120, u'W');
    const auto blocks = DevPackPDF::blocks(brief, utc, width);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2].text, "Priority: Medium     Status: " + QString(120, u'W'));
    // Two lines of 13.5 make 27 points; the bound of 26 leaves one point of slack.
    EXPECT_GT(blocks[2].height, 2 * 13.5 - 1) << "drawn on two lines, paginated as two";

    brief.columnName = QStringLiteral("Doing");
    EXPECT_EQ(DevPackPDF::blocks(brief, utc, width)[2].height, 13.5);

    // A title line of 62 wide capitals is wrapped on the page, not cut.
    brief.title = QString(62, u'W');
    const auto titled = DevPackPDF::blocks(brief, utc, width);
    EXPECT_EQ(titled[0].kind, Kind::title);
    EXPECT_GT(titled[0].height, 2 * 17.0);
    brief.title = QStringLiteral("Checkout");
    // A title on one line takes 21 points, against more than 34 for the wrapped one above.
    EXPECT_EQ(DevPackPDF::blocks(brief, utc, width)[0].height, 21);
}

// flow() fills pages of 590 points and opens a following page with a block that names the ticket.
// Here 580.5 + 39.5 = 620, so the heading moves on together with its line and the first page keeps
// just the 43 lines.
TEST(DevPackPDF, FlowKeepsHeadingsWithWhatFollowsAndMarksContinuations)
{
    // 43 lines fill 580.5 points; a heading and its line (39.5) do not fit under them.
    std::vector<Block> blocks = lines(43);
    blocks.push_back(Block::make(Kind::heading, QStringLiteral("Comments")));
    blocks.push_back(Block::make(Kind::line, QStringLiteral("after")));
    const auto pages = DevPackPDF::flow(blocks, QStringLiteral("WEB-1"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 43u);
    EXPECT_EQ(kinds(pages[1]), (std::vector<Kind>{Kind::continued, Kind::heading, Kind::line}));
    EXPECT_EQ(pages[1][0].text, QStringLiteral("WEB-1 (continued)"));

    // 590 points exactly still fit on one page.
    std::vector<Block> exact = lines(40); // 540
    exact.push_back(Block::make(Kind::heading, QStringLiteral("H")));
    exact.push_back(Block::make(Kind::continued, QStringLiteral("c"))); // 26 + 22 = 48 → 588
    exact.push_back(Block::make(Kind::gap));                            // 594: the gap moves on, and is dropped
    exact.push_back(Block::make(Kind::line, QStringLiteral("next")));
    // The first page ends at 588 points with 40 lines, the heading and the marker, 42 blocks in
    // all. The gap is on neither page, since space at the top of a page would separate nothing.
    const auto exactPages = DevPackPDF::flow(exact, QStringLiteral("WEB-2"));
    ASSERT_EQ(exactPages.size(), 2u);
    EXPECT_EQ(exactPages[0].size(), 42u);
    EXPECT_EQ(kinds(exactPages[1]), (std::vector<Kind>{Kind::continued, Kind::line}));

    // A gap on the first page is kept, whatever stands above it.
    EXPECT_EQ(DevPackPDF::flow({Block::make(Kind::gap)}, QStringLiteral("WEB-3")).front().size(), 1u);
    EXPECT_EQ(DevPackPDF::flow({}, QStringLiteral("WEB-3")).size(), 1u) << "a brief always yields a page";
}

// The limit counts the kept characters and not the ellipsis: 70 pass unchanged, 71 become 70 plus
// the ellipsis. The greeting takes the first word between spaces, so leading and doubled spaces
// are skipped. A tab does not separate words, and a name made of spaces comes back as it was.
TEST(DevPackPDF, SubtitleAndGreetingTexts)
{
    EXPECT_EQ(DevPackPDF::subtitle(QString(70, u'a')), QString(70, u'a'));
    EXPECT_EQ(DevPackPDF::subtitle(QString(71, u'a')), QString(70, u'a') + QStringLiteral("\u2026"));
    const struct {
        QString name, greeting;
    } cases[] = {{"Ann Lee", "Ann"}, {"  Bo  Li", "Bo"}, {"Cher", "Cher"},
                 {"", ""},           {"   ", "   "},     {"Tab\tName", "Tab\tName"}};
    for (const auto& c : cases)
        EXPECT_EQ(DevPackPDF::greetingName(c.name), c.greeting) << c.name.toStdString();
}

TEST(DevPackPDF, CoverTextsCountTheWholePackAndTheFiles)
{
    DevPack one = packOf(1);
    one.tickets[0].dueDate = monday9March;
    // The branding has a name but an empty address, so the questions line ends after the name.
    // With an address it goes on with a comma, as the whole-document test below expects.
    DevPackCoverPage cover(one, one.tickets, true, ReportBranding{"Sam Park", "Org", "", {}},
                           DevPackCoverPage::FilesSummary{1, {"WEB-1/gone.txt", "WEB-1/designs"}}, utc);
    EXPECT_EQ(cover.greeting(), QStringLiteral("Hello Ann,"));
    EXPECT_TRUE(cover.introduction().startsWith(QStringLiteral("These are the 1 ticket planned for you")));
    EXPECT_EQ(cover.filesText(), QStringLiteral("The files attached to your tickets come as a separate zip, with one "
                                                "folder per ticket. 1 file."));
    EXPECT_EQ(cover.notAttachedText(), QStringLiteral("These could not be included. Ask for them if you need them: "
                                                      "WEB-1/gone.txt, WEB-1/designs"));
    EXPECT_EQ(cover.questionsText(), QStringLiteral("Questions: Sam Park"));
    // The table's date drops the year, unlike the facts line on a ticket's own page: "9 Mar" here,
    // "9 Mar 2026" there.
    EXPECT_EQ(cover.rows(), (std::vector<QStringList>{{"WEB-1", "Checkout page", "Medium", "9 Mar"}}));

    const DevPack none = packOf(0, QString());
    // Leaving out the summary removes the files text, and blank branding removes the questions
    // line. Both come back as nullopt and not as empty text, so the cover can skip them. Without a
    // ticket to quote, the reply text uses ABC-1 as its example.
    DevPackCoverPage empty(none, {}, true, ReportBranding{}, std::nullopt, utc);
    EXPECT_EQ(empty.greeting(), QStringLiteral("Hello ,"));
    EXPECT_TRUE(empty.introduction().startsWith(QStringLiteral("These are the 0 tickets")));
    EXPECT_TRUE(empty.replyText().contains(QStringLiteral("(for example ABC-1)")));
    EXPECT_EQ(empty.filesText(), std::nullopt);
    EXPECT_EQ(empty.questionsText(), std::nullopt);
}

// 25 rows are one more than a cover holds, which forces a second cover. The first five tickets are
// changed so that each strains another part: the title limit, long details, many comments,
// Japanese text and a facts line wider than the page.
TEST(DevPackPDF, DocumentHasCoversThenTicketsNumberedTogether)
{
    DevPack pack = packOf(25);
    pack.tickets[0].title = QString(71, u'T');
    // 5000 letters make 500 runs of ten, each replaced by eleven characters: 5500 characters of
    // ordinary words that can break across lines and pages.
    pack.tickets[1].details = QString(5000, u'x').replace(QRegularExpression("x{10}"), QStringLiteral("wordy text "));
    for (int i = 0; i < 60; ++i)
        pack.tickets[2].comments.push_back({QStringLiteral("Comment %1 on the layout").arg(i), monday9March});
    pack.tickets[3].title = QStringLiteral("\u8CFC\u5165\u30DC\u30BF\u30F3\u3092\u76F4\u3059");
    pack.tickets[3].details =
        QStringLiteral("\u65E5\u672C\u8A9E\u306E\u8AAC\u660E\u6587\u3067\u3059\u3002").repeated(20);
    pack.tickets[4].columnName =
        QStringLiteral("A very long column name that makes the facts line wider than the page").repeated(2);

    const auto bytes =
        DevPackPDF::makePDF(pack, QStringLiteral("Acme/Web"), QStringLiteral("Week of 9 Mar 2026"),
                            ReportBranding{"Sam Park", "", "sam@example.com", {}}, nullptr, monday9March, utc);
    // Stops the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(bytes);
    const PdfFile pdf(*bytes, QStringLiteral("devpack"));
    EXPECT_TRUE(pdf.checks());
    const int pages = pdf.pageCount();
    // Two covers, one page for each of the 25 tickets and at least three more for the long ones.
    // It is a lower bound because the exact number depends on how the text wraps.
    EXPECT_GE(pages, 2 + 25 + 3);
    for (const QString& size : pdf.pageSizes())
        EXPECT_EQ(size, QStringLiteral("595 x 842"));

    const QString first = pdf.pageText(1);
    EXPECT_TRUE(first.contains(QStringLiteral("Hello Ann,")));
    EXPECT_TRUE(first.contains(QStringLiteral("Development pack for Ann Lee")));
    EXPECT_TRUE(first.contains(QStringLiteral("Week of 9 Mar 2026")));
    EXPECT_TRUE(first.contains(QStringLiteral("Questions: Sam Park, sam@example.com")));
    EXPECT_TRUE(first.contains(QStringLiteral("Page 1 of ") + QString::number(pages)));
    // The second cover carries the row that did not fit on the first, and repeats neither the
    // greeting nor the closing instructions.
    const QString second = pdf.pageText(2);
    EXPECT_TRUE(second.contains(QStringLiteral("WEB-25")));
    EXPECT_FALSE(second.contains(QStringLiteral("Hello")));
    EXPECT_FALSE(second.contains(QStringLiteral("When a ticket is ready for review")));
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("WEB-3 (continued)")));
    EXPECT_TRUE(pdf.pageText(pages).contains(QStringLiteral("Page ") + QString::number(pages) + " of "));

    // The pdffonts tool lists the fonts a PDF uses. Text set in another font would measure
    // differently and move the line and page breaks.
    const QString fonts = PdfFile::run(QStringLiteral("pdffonts"), {pdf.path()});
    EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVuSans"))) << fonts.toStdString();

    // Nothing is drawn below the footer's divider: every word of every page sits above it.
    const auto words = pdf.words();
    for (size_t page = 0; page < words.size(); ++page) {
        double lowestContent = 0;
        for (const auto& word : words[page])
            if (!word.text.startsWith(QStringLiteral("Page")) && word.box.bottom() < 842 - 36 - 30)
                lowestContent = std::max(lowestContent, word.box.bottom());
        EXPECT_LT(lowestContent, 842 - 36 - 20) << "page " << page + 1;
    }
}

TEST(DevPackPDF, ALongTitleIsShownAsItsFirstSeventyCharactersInThePageHeader)
{
    // The header is laid out by the frame, which must not cut again what the
    // pack has already shortened.
    const QString longTitle = QStringLiteral("Checkout: move the pay button above the fold on all product pages today");
    ASSERT_EQ(longTitle.size(), 71);
    DevPack pack = packOf(2);
    // One title is a character over the limit and the other exactly at it, so pages two and three
    // show both sides of the cut.
    pack.tickets[0].title = longTitle;
    pack.tickets[1].title = longTitle.left(70);
    const auto bytes = DevPackPDF::makePDF(pack, QStringLiteral("Acme"), QStringLiteral("Week of 9 Mar 2026"),
                                           ReportBranding{}, nullptr, monday9March, utc);
    ASSERT_TRUE(bytes);
    const PdfFile pdf(*bytes);
    ASSERT_EQ(pdf.pageCount(), 3);
    const QString shortened = pdf.pageText(2);
    EXPECT_TRUE(shortened.contains(longTitle.left(70) + QStringLiteral("\u2026"))) << shortened.toStdString();
    EXPECT_TRUE(shortened.contains(QStringLiteral("Development pack for Ann Lee"))) << shortened.toStdString();
    const QString whole = pdf.pageText(3);
    EXPECT_TRUE(whole.contains(longTitle.left(70))) << whole.toStdString();
    // The ellipsis is looked for on the whole page, so a second shortening by the frame would show
    // up here.
    EXPECT_FALSE(whole.contains(QStringLiteral("\u2026"))) << whole.toStdString();
}

// A pack without tickets still gives a document, whose cover states the zero. With a single page
// there is no page number to print.
TEST(DevPackPDF, AnEmptyPackIsOneCoverPage)
{
    const auto bytes = DevPackPDF::makePDF(packOf(0), QStringLiteral("Acme"), QStringLiteral("Week of 9 Mar 2026"),
                                           ReportBranding{}, nullptr, monday9March, utc);
    ASSERT_TRUE(bytes);
    const PdfFile pdf(*bytes);
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("These are the 0 tickets")));
    EXPECT_FALSE(pdf.text().contains(QStringLiteral("Page 1 of")));
}

TEST(DevPackPDF, TwentyFourRowsFitOneCoverUnlessItsOtherPartsNeedTheRoom)
{
    DevPack pack = packOf(24, QStringLiteral("Annabelle Featherstonehaugh"));
    const ReportBranding branding{"Sam Park", "", "sam@example.com", {}};
    const DevPackCoverPage full(
        pack, pack.tickets, true, branding,
        DevPackCoverPage::FilesSummary{12, {"WEB-1/gone.txt", "WEB-2/spec.pdf", "WEB-3/designs"}}, utc);
    // Built for its content height alone, with a title and subtitle like those of a real page.
    const ReportFrame frame(ReportMeta{"Acme", "Development pack for Annabelle", monday9March, branding, {}, utc},
                            QStringLiteral("Development pack"), QStringLiteral("Week of 9 Mar 2026"), 1, 30, nullptr);
    // If the full cover ever fitted, the test would no longer show rows and texts competing for
    // room, so it stops here.
    ASSERT_GT(full.heightFor(width), frame.contentRect().height()) << "the case this guards";

    // Without files the 24 rows fit on one cover, as they should.
    const auto plain = DevPackPDF::makePDF(pack, "Acme", "Week of 9 Mar 2026", branding, nullptr, monday9March, utc);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(PdfFile(*plain).pageText(2).contains(QStringLiteral("Priority  ")));
    // One cover and one page for each ticket; a second cover would make 26.
    EXPECT_EQ(PdfFile(*plain).pageCount(), 1 + 24);
}

// A code of a key of up to six letters and up to the largest number a ticket
// can hold reads whole beside a long title; a longer key, which only a
// backup brings, gives way at the widest code the application makes.
TEST(DevPackPDF, ALongReferenceOnTheCoverReadsWholeBesideALongTitle)
{
    // 2^63 - 1 has 19 digits, so a six-letter key makes a code of 26 characters with its hyphen,
    // and the twelve-letter key one of 32.
    const QString largest = QString::number(std::numeric_limits<qint64>::max());
    const struct {
        QString reference;
        bool whole;
    } cases[] = {{QStringLiteral("SHOPPI-12345"), true},
                 {QStringLiteral("USED-") + largest, true},
                 {QStringLiteral("WWWWWW-") + largest, true},
                 {QStringLiteral("MOBILE-") + largest, true},
                 {QStringLiteral("WWWWWWWWWWWW-") + largest, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference.toStdString());
        DevPack pack = packOf(1);
        pack.tickets[0].reference = c.reference;
        pack.tickets[0].title = QString(300, u'T');
        const auto bytes =
            DevPackPDF::makePDF(pack, "Acme", "Week of 9 Mar 2026", ReportBranding{}, nullptr, monday9March, utc);
        ASSERT_TRUE(bytes);
        // simplified() turns each run of white space into one space, so the code and the title can
        // be matched as neighbours.
        const QString cover = PdfFile(*bytes).pageText(1).simplified();
        // A whole code is followed directly by the title's first T. The cut one keeps its key, the
        // hyphen and some digits, starting with the 9 that begins the largest number, and has an
        // ellipsis before the title.
        if (c.whole)
            EXPECT_TRUE(cover.contains(c.reference + QStringLiteral(" T"))) << cover.toStdString();
        else
            EXPECT_TRUE(cover.contains(QRegularExpression(QStringLiteral("WWWWWWWWWWWW-9\\d*\u2026 TTTT"))))
                << cover.toStdString();
        EXPECT_TRUE(cover.contains(QStringLiteral("T\u2026"))) << cover.toStdString();
    }
}
