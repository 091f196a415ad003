/*
 * Measures and paints one report page in page points. headerHeight() and footerHeight() work out
 * the two bands from the texts present, contentRect() is what remains between them, and paint()
 * draws header, content and footer into those places. The measuring and painting methods repeat
 * the same fonts, gaps and conditions, so a line added to one must be added to the other or the
 * bands overlap the content. The logo can change the header's height, so the same image must go to
 * contentRect() and paint().
 */
#include "Reports/ReportFrame.h"

#include "Kit/Capsule.h"
#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Reports/LogoImport.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr double headerRowGap = 6;
constexpr double stackSpacing = 2;
constexpr double rowSpacing = 12;
constexpr double minimumFiller = 8;
constexpr double footerRowGap = 4;
constexpr double footerLineSpacing = 1;
constexpr double dividerWidth = 0.75;

QFont projectFont() { return ReportText::font(18, true); }
QFont smallFont() { return ReportText::font(9); }
QFont titleFont() { return ReportText::font(12, true); }
QFont markFont() { return ReportText::font(7, true); }
QFont footerFont() { return ReportText::font(8); }

// Beside the title of an internal report.
Capsule internalMark() { return {QStringLiteral("INTERNAL"), ReportColours::orange(), 0.18, 5, 2}; }

// Measured with markFont(), which paintHeader() sets again before it paints the capsule; the two
// must stay the same for the text to fit.
QSizeF markSize()
{
    const Capsule mark = internalMark();
    return mark.sizeAround({ReportText::width(markFont(), mark.text), ReportText::lineHeight(markFont())});
}

QSizeF logoSize(const QImage& logo)
{
    // A default QSizeF has a height of -1, so a missing logo never decides the maximum in
    // headerHeight().
    if (logo.isNull())
        return {};
    // Scales up as well as down until one side meets the box: 440 × 72 becomes 110 × 18, and 10 ×
    // 10 becomes 36 × 36.
    return QSizeF(logo.size()).scaled(ReportFrame::logoBox, Qt::KeepAspectRatio);
}

// `y` is the middle of the stroke. Callers add half the divider's width to the top of the strip
// reserved for it, so the line fills that strip exactly.
void drawDivider(QPainter& painter, double y)
{
    painter.setPen(QPen(ReportColours::divider(), dividerWidth));
    painter.drawLine(QPointF(ReportFrame::padding, y),
                     QPointF(ReportFrame::pageSize.width() - ReportFrame::padding, y));
}

} // namespace

ReportFrame::ReportFrame(ReportMeta meta, QString title, std::optional<QString> subtitle, int64_t number, int64_t count,
                         std::shared_ptr<const PageContent> content)
    : m_meta(std::move(meta)),
      m_title(std::move(title)),
      m_subtitle(std::move(subtitle)),
      m_number(number),
      m_count(count),
      m_content(std::move(content))
{
}

QImage ReportFrame::decodeLogo(const ReportBranding& branding)
{
    if (!branding.logoPNG)
        return {};
    return LogoImport::image(*branding.logoPNG, LogoImport::maxDimension);
}

QString ReportFrame::creditText() const
{
    return ReportBranding::creditLine + QStringLiteral(" \u00B7 ")
           + displayText(civilDateLocal(m_meta.generated, m_meta.calendar));
}

std::optional<QString> ReportFrame::pageNumberText() const
{
    // footerHeight() and paintFooter() both ask this method, so the second line on the right is
    // reserved exactly when it is drawn.
    if (m_count < 2)
        return std::nullopt;
    return QStringLiteral("Page ") + plainIntegerText(m_number) + QStringLiteral(" of ") + plainIntegerText(m_count);
}

// The row takes the tallest of the left texts, the right texts and the logo. The gap and divider
// added at the end are subtracted again by paintHeader() to recover the row's height.
double ReportFrame::headerHeight(const QImage& logo) const
{
    double left = ReportText::lineHeight(projectFont());
    if (!m_meta.preparedFor.isEmpty())
        left += stackSpacing + ReportText::lineHeight(smallFont());
    // The mark stands beside the title, so the taller of the two counts, not their sum.
    double right = std::max(ReportText::lineHeight(titleFont()),
                            m_meta.audience == ReportAudience::inHouse ? markSize().height() : 0.0);
    if (m_subtitle)
        right += stackSpacing + ReportText::lineHeight(smallFont());
    const double row = std::max({left, right, logoSize(logo).height()});
    return row + headerRowGap + dividerWidth;
}

double ReportFrame::footerHeight() const
{
    const double line = ReportText::lineHeight(footerFont());
    // The right side has at least the credit line, so `lines` is 1 or 2 and the spacing term below
    // cannot go negative. With both left lines and no page number, the height is 0.75 + 4 + two
    // lines + 1.
    const int leftLines = (m_meta.branding.preparedByLine() ? 1 : 0) + (m_meta.branding.contact.isEmpty() ? 0 : 1);
    const int rightLines = 1 + (pageNumberText() ? 1 : 0);
    const int lines = std::max(leftLines, rightLines);
    return dividerWidth + footerRowGap + lines * line + (lines - 1) * footerLineSpacing;
}

// The footer hangs from the bottom padding, so a second line moves its divider up and shortens the
// content area.
double ReportFrame::footerTop() const { return pageSize.height() - padding - footerHeight(); }

QRectF ReportFrame::contentRect() const { return contentRect(decodeLogo(m_meta.branding)); }

QRectF ReportFrame::contentRect(const QImage& logo) const
{
    const double top = padding + headerHeight(logo) + spacing;
    const double bottom = footerTop() - spacing;
    // The width is 595 - 72 = 523 points. The height stops at 0 if header and footer leave no
    // room.
    return {padding, top, pageSize.width() - 2 * padding, std::max(0.0, bottom - top)};
}

void ReportFrame::paint(QPainter& painter) const { paint(painter, decodeLogo(m_meta.branding)); }

// Saving and restoring the painter keeps the caller's pen, font and hints unchanged. No clip is
// set to the content rectangle, so content that is too tall runs into the footer, which is painted
// afterwards. Without content the page still gets its header and footer.
void ReportFrame::paint(QPainter& painter, const QImage& logo) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), pageSize), ReportColours::page());
    paintHeader(painter, logo);
    if (m_content)
        m_content->paint(painter, contentRect(logo));
    paintFooter(painter);
    painter.restore();
}

void ReportFrame::paintHeader(QPainter& painter, const QImage& logo) const
{
    const double width = pageSize.width() - 2 * padding;
    const double rowHeight = headerHeight(logo) - headerRowGap - dividerWidth;
    double x = padding;
    const double top = padding;

    // From here on `x` is the left edge of the project texts: 36 without a logo, or 36 + 110 + 12
    // = 158 beside one of full width.
    if (!logo.isNull()) {
        const QSizeF size = logoSize(logo);
        painter.drawImage(QRectF(QPointF(x, top + (rowHeight - size.height()) / 2), size), logo);
        x += size.width() + rowSpacing;
    }

    // The right block keeps its natural width; the project name gives way.
    const QFont title = titleFont();
    const bool internal = m_meta.audience == ReportAudience::inHouse;
    const QSizeF mark = markSize();
    const double titleRowWidth = ReportText::width(title, m_title) + (internal ? mark.width() + 6 : 0);
    const double subtitleWidth = m_subtitle ? ReportText::width(smallFont(), *m_subtitle) : 0;
    // The right block takes at most half of the 523 points, which is 261.5, however long the title
    // or subtitle is.
    const double rightWidth = std::min(std::max(titleRowWidth, subtitleWidth), width / 2);
    const double rightEdge = padding + width;

    const double titleRowHeight = std::max(ReportText::lineHeight(title), internal ? mark.height() : 0.0);
    const double rightHeight = titleRowHeight + (m_subtitle ? stackSpacing + ReportText::lineHeight(smallFont()) : 0);
    double y = top + (rowHeight - rightHeight) / 2;
    // The title gives way so that the mark keeps its full size. With a mark 40 points wide and the
    // block at its limit of 261.5, the title gets 261.5 - 46 = 215.5. The 6 points between mark
    // and title recur in the width, here and in the mark's position, and must agree.
    const double titleWidth =
        std::min(ReportText::width(title, m_title), rightWidth - (internal ? mark.width() + 6 : 0));
    ReportText::drawLine(
        painter,
        QRectF(rightEdge - titleWidth, y + (titleRowHeight - ReportText::lineHeight(title)) / 2, titleWidth, 0), title,
        ReportColours::ink(), m_title);
    if (internal) {
        const QRectF markRect(
            QPointF(rightEdge - titleWidth - 6 - mark.width(), y + (titleRowHeight - mark.height()) / 2), mark);
        painter.setFont(markFont());
        internalMark().paint(painter, markRect);
    }
    // A subtitle already shortened to its page's measure (a ticket's title)
    // is not cut again at half the width: beside the prepared-for line it
    // may take what that line leaves, once the line keeps its first words.
    const double gap = rowSpacing + minimumFiller + rowSpacing;
    // The prepared-for line is promised its own width, but no more than a quarter of the row,
    // 130.75 points.
    const double preparedForKept =
        m_meta.preparedFor.isEmpty() ? 0 : std::min(ReportText::width(smallFont(), m_meta.preparedFor), width / 4);
    // Without a logo and with a long prepared-for line, the subtitle may take 559 - 36 - 32 -
    // 130.75 = 360.25 points. The maximum keeps it from getting less than the right block's own
    // width.
    const double subtitleRoom = std::max(rightWidth, rightEdge - x - gap - preparedForKept);
    const double subtitleShown = std::min(subtitleWidth, subtitleRoom);
    if (m_subtitle) {
        y += titleRowHeight + stackSpacing;
        ReportText::drawLine(painter, QRectF(rightEdge - subtitleRoom, y, subtitleRoom, 0), smallFont(),
                             ReportColours::secondary(), *m_subtitle, Qt::AlignRight);
    }

    // The project name shares its height with the title, so it yields to the right block alone: at
    // the 261.5 limit and without a logo, it has 229.5 points.
    const double leftWidth = std::max(0.0, rightEdge - rightWidth - gap - x);
    // The prepared-for line also yields to the subtitle as shown. A subtitle filling its 360.25
    // points leaves 559 - 360.25 - 32 - 36 = 130.75, just the quarter promised above.
    const double preparedForWidth = std::max(0.0, rightEdge - std::max(rightWidth, subtitleShown) - gap - x);
    const double leftHeight = ReportText::lineHeight(projectFont())
                              + (m_meta.preparedFor.isEmpty() ? 0 : stackSpacing + ReportText::lineHeight(smallFont()));
    y = top + (rowHeight - leftHeight) / 2;
    ReportText::drawLine(painter, QRectF(x, y, leftWidth, 0), projectFont(), ReportColours::ink(), m_meta.projectName);
    if (!m_meta.preparedFor.isEmpty()) {
        y += ReportText::lineHeight(projectFont()) + stackSpacing;
        ReportText::drawLine(painter, QRectF(x, y, preparedForWidth, 0), smallFont(), ReportColours::secondary(),
                             m_meta.preparedFor);
    }

    drawDivider(painter, top + rowHeight + headerRowGap + dividerWidth / 2);
}

void ReportFrame::paintFooter(QPainter& painter) const
{
    const double top = footerTop();
    drawDivider(painter, top + dividerWidth / 2);
    const QFont font = footerFont();
    const double line = ReportText::lineHeight(font);
    const double width = pageSize.width() - 2 * padding;
    const double rowTop = top + dividerWidth + footerRowGap;

    const QString credit = creditText();
    const std::optional<QString> pageNumber = pageNumberText();
    // Credit and page number share one column as wide as the longer of them; the left texts get
    // what remains after a gap of 12 points.
    const double rightWidth =
        std::max(ReportText::width(font, credit), pageNumber ? ReportText::width(font, *pageNumber) : 0.0);
    const double rightLeft = padding + width - rightWidth;
    ReportText::drawLine(painter, QRectF(rightLeft, rowTop, rightWidth, 0), font, ReportColours::secondary(), credit,
                         Qt::AlignRight);
    if (pageNumber)
        ReportText::drawLine(painter, QRectF(rightLeft, rowTop + line + footerLineSpacing, rightWidth, 0), font,
                             ReportColours::secondary(), *pageNumber, Qt::AlignRight);

    const double leftWidth = std::max(0.0, rightLeft - padding - rowSpacing);
    double y = rowTop;
    // The contact line moves up to the first row when there is no prepared-by line, matching the
    // count in footerHeight().
    if (const auto preparedBy = m_meta.branding.preparedByLine()) {
        ReportText::drawLine(painter, QRectF(padding, y, leftWidth, 0), font, ReportColours::secondary(), *preparedBy);
        y += line + footerLineSpacing;
    }
    if (!m_meta.branding.contact.isEmpty())
        ReportText::drawLine(painter, QRectF(padding, y, leftWidth, 0), font, ReportColours::secondary(),
                             m_meta.branding.contact);
}
