/*
 * Paints the blocks of a ticket page from top to bottom, each in the height it already carries.
 * The height reported and the painting add up the same block heights, so the page takes up just
 * the room it announced. Wrapped text therefore has to be allowed for in the blocks before they
 * are handed over.
 */
#include "DevPacks/DevPackTicketPage.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"

#include <QPainter>

DevPackTicketPage::DevPackTicketPage(std::vector<DevPackPDF::Block> blocks) : m_blocks(std::move(blocks)) {}

QFont DevPackTicketPage::titleFont() { return ReportText::font(15, true); }
QFont DevPackTicketPage::headingFont() { return ReportText::font(11, true); }
QFont DevPackTicketPage::lineFont() { return ReportText::font(10); }
QFont DevPackTicketPage::continuedFont() { return ReportText::font(10, true); }

// The width is not used, since the block heights already depend on it. A title and two plain lines
// of standard height give 21 + 13.5 + 13.5 = 48; no blocks give 0.
double DevPackTicketPage::heightFor(double) const
{
    double height = 0;
    for (const auto& block : m_blocks)
        height += block.height;
    return height;
}

void DevPackTicketPage::paint(QPainter& painter, const QRectF& rect) const
{
    using Kind = DevPackPDF::Block::Kind;
    static const QFont title = titleFont(), heading = headingFont(), line = lineFont(), continued = continuedFont();
    const QColor ink = ReportColours::ink();
    double y = rect.top();
    for (const auto& block : m_blocks) {
        // Text sits centred in its box, as a row of that height shows it.
        const auto centred = [&](const QFont& font, double top, double boxHeight, const QColor& colour) {
            const double offset = (boxHeight - ReportText::lineHeight(font)) / 2;
            ReportText::drawLine(painter, QRectF(rect.left(), top + offset, rect.width(), 0), font, colour, block.text);
        };
        switch (block.kind) {
        case Kind::title:
            // A height above the standard one marks a title that needs more than one line, so it
            // is wrapped from the top of its box.
            if (block.height > DevPackPDF::Block::fixedHeight(Kind::title))
                ReportText::drawWrapped(painter, QRectF(rect.left(), y, rect.width(), block.height), title, ink,
                                        block.text);
            else
                centred(title, y, block.height, ink);
            break;
        case Kind::heading:
            // The padding stays above the text and sets the heading off from what comes before.
            centred(heading, y + headingPadding, block.height - headingPadding, ink);
            break;
        case Kind::continued:
            centred(continued, y, block.height, ReportColours::secondary());
            break;
        case Kind::line:
            if (block.height > DevPackPDF::Block::fixedHeight(Kind::line))
                ReportText::drawWrapped(painter, QRectF(rect.left(), y, rect.width(), block.height), line, ink,
                                        block.text);
            else
                centred(line, y, block.height, ink);
            break;
        case Kind::gap:
            break;
        }
        // A gap draws nothing but still moves the next block down.
        y += block.height;
    }
}
