/*
 * Checks the frame around a report page and the PDF made from a list of frames. Tests build a
 * ReportMeta with meta(), wrap simple content in frames with pages() or directly, and then either
 * ask a frame for its content area and footer texts or render the list and read text, words and
 * page sizes back from the bytes. One fixed instant falls on different days in UTC and Berlin, so
 * a day printed from the wrong calendar shows up.
 */
#include "Reports/ReportFrame.h"

#include "Kit/ReportText.h"
#include "Reports/ReportBuilder.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "PdfSupport.h"

namespace {

// Content that writes its lines from the top, one a line, and claims a
// height of its own.
class LinesContent : public PageContent {
public:
    explicit LinesContent(QStringList lines, double height = 0) : m_lines(std::move(lines)), m_height(height) {}
    double heightFor(double) const override { return m_height; }
    void paint(QPainter& painter, const QRectF& rect) const override
    {
        double y = rect.top();
        for (const QString& line : m_lines) {
            // The rectangle passed has zero height, and the step of 14 takes no notice of where
            // the area ends, so keep the lines few.
            ReportText::drawLine(painter, QRectF(rect.left(), y, rect.width(), 0), ReportText::font(10), Qt::black,
                                 line);
            y += 14;
        }
    }

private:
    QStringList m_lines;
    double m_height;
};

const UserCalendar berlin{QTimeZone("Europe/Berlin"), Qt::Monday};

// 23:30 UTC on 4 October 2026: already 5 October in Berlin.
const Instant lateEvening = Instant::fromDateTime(QDateTime(QDate(2026, 10, 4), QTime(23, 30), QTimeZone::utc()));

// The branding texts are all filled in, so that a test can take single parts away. The instant is
// lateEvening in the Berlin calendar, which dates the footer 5 October.
ReportMeta meta(ReportAudience audience, QString preparedFor = QStringLiteral("Prepared for Ada Byrne, Northwind"))
{
    ReportBranding branding;
    branding.preparedBy = QStringLiteral("Sam Reid");
    branding.organisation = QStringLiteral("Reid Consulting");
    branding.contact = QStringLiteral("sam@reid.example");
    return {QStringLiteral("Website relaunch"), std::move(preparedFor), lateEvening, branding, audience, berlin};
}

// Page numbers start at 1, and each body names its own page, so a page rendered with another's
// content would be noticed.
std::vector<ReportFrame> pages(const ReportMeta& meta, int count, std::optional<QString> subtitle = std::nullopt)
{
    std::vector<ReportFrame> frames;
    for (int i = 1; i <= count; ++i)
        frames.emplace_back(meta, QStringLiteral("Progress by epic"), subtitle, i, count,
                            std::make_shared<LinesContent>(QStringList{QStringLiteral("Body of page %1").arg(i)}));
    return frames;
}

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into bytes and has to be open before the image is saved to it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(ReportRender, ClientReportOfTwoPagesNumbersBothAndCarriesNoInternalMark)
{
    const auto bytes =
        ReportBuilder::render(pages(meta(ReportAudience::customer), 2, QStringLiteral("As of 4 Oct 2026")));
    ASSERT_TRUE(bytes);
    const PdfFile pdf(*bytes, QStringLiteral("frame-client-two-pages"));
    // A4 in points, rounded to whole numbers.
    EXPECT_EQ(pdf.pageSizes(), (QStringList{"595 x 842", "595 x 842"}));
    EXPECT_TRUE(pdf.checks());
    for (int page = 1; page <= 2; ++page) {
        const QString text = pdf.pageText(page);
        EXPECT_TRUE(text.contains("Website relaunch")) << text.toStdString();
        EXPECT_TRUE(text.contains("Prepared for Ada Byrne, Northwind"));
        EXPECT_TRUE(text.contains("Progress by epic"));
        EXPECT_TRUE(text.contains("As of 4 Oct 2026"));
        EXPECT_TRUE(text.contains(QStringLiteral("Body of page %1").arg(page)));
        // Name and organisation share one line, joined by a comma.
        EXPECT_TRUE(text.contains("Prepared by Sam Reid, Reid Consulting"));
        EXPECT_TRUE(text.contains("sam@reid.example"));
        // The footer's day is the user's day, not the UTC one.
        EXPECT_TRUE(text.contains(QStringLiteral("Created with Vendrimo \u00B7 5 Oct 2026")));
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 2").arg(page)));
        EXPECT_FALSE(text.contains("INTERNAL"));
    }
}

TEST(ReportRender, OnePageInternalReportIsMarkedAndUnnumbered)
{
    const auto bytes =
        ReportBuilder::render(pages(meta(ReportAudience::inHouse, QStringLiteral("Internal use only")), 1));
    ASSERT_TRUE(bytes);
    const PdfFile pdf(*bytes, QStringLiteral("frame-internal"));
    EXPECT_EQ(pdf.pageSizes(), QStringList{"595 x 842"});
    const QString text = pdf.pageText(1);
    EXPECT_TRUE(text.contains("INTERNAL"));
    EXPECT_TRUE(text.contains("Internal use only"));
    // The comparison is case-sensitive, so the body's own "page 1" does not count; a single page
    // carries no number.
    EXPECT_FALSE(text.contains("Page "));
    EXPECT_TRUE(pdf.checks());
}

TEST(ReportRender, EmptyListGivesAValidDocumentWithoutPages)
{
    const auto bytes = ReportBuilder::render({});
    ASSERT_TRUE(bytes);
    const PdfFile pdf(*bytes);
    // An empty list still gives bytes, so a caller cannot take a result as a sign that there are
    // pages.
    EXPECT_EQ(pdf.qpdfPageCount(), 0);
    EXPECT_TRUE(pdf.checks());
}

TEST(ReportRender, TextExtractsAsWrittenInEveryScript)
{
    ReportMeta internal = meta(ReportAudience::inHouse);
    internal.projectName = QString::fromUtf8("مشروع الموقع");
    const std::vector<ReportFrame> frames{
        ReportFrame(internal, QStringLiteral("Completed this period"), std::nullopt, 1, 1,
                    std::make_shared<LinesContent>(QStringList{QStringLiteral("finished office affluent"),
                                                               QString::fromUtf8("Café Zoë, Łódź — naïve")}))};
    const auto bytes = ReportBuilder::render(frames);
    ASSERT_TRUE(bytes);
    const QString text = PdfFile(*bytes).pageText(1);
    // No ligature glyph: a reader searching "fi" finds it.
    EXPECT_TRUE(text.contains("finished office affluent")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Café Zoë, Łódź — naïve")));
    // One of the two words is enough, since extraction may return right-to-left text in pieces or
    // in another order.
    EXPECT_TRUE(text.contains(QString::fromUtf8("مشروع")) || text.contains(QString::fromUtf8("الموقع")))
        << text.toStdString();
}

TEST(ReportFrame, HeaderLeavesOutWhatIsMissing)
{
    const auto frame = [](ReportMeta meta, std::optional<QString> subtitle = std::nullopt) {
        // Null content is enough here, as the header and footer are measured without it.
        return ReportFrame(std::move(meta), QStringLiteral("Delivery forecast"), std::move(subtitle), 1, 1, nullptr);
    };
    const ReportMeta full = meta(ReportAudience::customer);
    ReportMeta noPreparedFor = full;
    noPreparedFor.preparedFor.clear();
    ReportMeta withLogo = full;
    // At 200 pixels high it exceeds the limit, so the height of the header comes from the capped
    // 36 and not from the image.
    withLogo.branding.logoPNG = png(100, 200);
    ReportMeta brokenLogo = full;
    brokenLogo.branding.logoPNG = QByteArray("not an image at all");

    const double fullTop = frame(full).contentRect().top();
    // Without a prepared-for line the header is one line shorter.
    EXPECT_LT(frame(noPreparedFor).contentRect().top(), fullTop);
    // A logo is at most 36 points high, and then sets the header's height.
    EXPECT_NEAR(frame(withLogo).contentRect().top(), ReportFrame::padding + 36 + 6 + 0.75 + ReportFrame::spacing, 0.01);
    // Bytes that are no image leave no gap.
    EXPECT_DOUBLE_EQ(frame(brokenLogo).contentRect().top(), fullTop);
    EXPECT_TRUE(ReportFrame::decodeLogo(brokenLogo.branding).isNull());
    const QImage logo = ReportFrame::decodeLogo(withLogo.branding);
    // The decoded image keeps its full 100 by 200; the cap applies only when it is placed.
    EXPECT_EQ(logo.size(), QSize(100, 200));
    // Content spans the page between the paddings.
    EXPECT_DOUBLE_EQ(frame(full).contentRect().width(), 595 - 72);
}

TEST(ReportFrame, FooterTextsAndRoom)
{
    ReportMeta blank = meta(ReportAudience::customer);
    // Resets the whole branding, logo included; project, instant and calendar stay as meta() set
    // them.
    blank.branding = {};
    const ReportFrame onePage(blank, QStringLiteral("Delivery forecast"), std::nullopt, 1, 1, nullptr);
    const ReportFrame secondOfThree(blank, QStringLiteral("Delivery forecast"), std::nullopt, 2, 3, nullptr);
    EXPECT_EQ(onePage.creditText(), QStringLiteral("Created with Vendrimo \u00B7 5 Oct 2026"));
    EXPECT_EQ(onePage.pageNumberText(), std::nullopt);
    EXPECT_EQ(secondOfThree.pageNumberText(), QStringLiteral("Page 2 of 3"));
    // A page number takes a second footer line from the content.
    EXPECT_GT(onePage.contentRect().height(), secondOfThree.contentRect().height());

    // Same instant, other calendar: 23:30 UTC on 4 October is 01:30 on 5 October in Berlin, so the
    // UTC footer reads a day earlier.
    ReportMeta utc = blank;
    utc.calendar = UserCalendar{QTimeZone::utc(), Qt::Monday};
    EXPECT_EQ(ReportFrame(utc, QString(), std::nullopt, 1, 1, nullptr).creditText(),
              QStringLiteral("Created with Vendrimo \u00B7 4 Oct 2026"));

    // Branding with no name, no organisation and no contact: the left block is
    // empty and the credit line stays on the right.
    const auto bytes = ReportBuilder::render({onePage});
    ASSERT_TRUE(bytes);
    const auto words = PdfFile(*bytes).words();
    ASSERT_EQ(words.size(), 1u);
    int footerWords = 0;
    for (const auto& word : words[0]) {
        // Title and header words lie above the footer and are passed over.
        if (word.box.top() < onePage.footerTop())
            continue;
        ++footerWords;
        // The division is between integers, so the bound is 297.
        EXPECT_GT(word.box.left(), 595 / 2) << word.text.toStdString();
    }
    // The middle dot counts as a word: three words, the dot and three parts of the date.
    EXPECT_EQ(footerWords, 7); // Created with Vendrimo · 5 Oct 2026
}
