/*
 * Measures and draws one page of finished tickets, grouped under headings, with each line kept to
 * a single row. The static height functions give the size of one line and of the headline.
 * heightFor() adds these up with lineSpacing between neighbours, and paint() walks down the page
 * in the same steps. The two hold no shared layout, so a change to a padding, font or gap in one
 * must be made in the other, or drawn lines will run past the measured height.
 */
#include "Reports/CompletedPage.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"
#include "Kit/TicketCodeWidth.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double headlinePadding = 6;
constexpr double headingPadding = 6;
constexpr double dotSize = 8;
constexpr double headingSpacing = 6;
constexpr double itemIndent = 14;
constexpr double itemSpacing = 8;
constexpr double referenceWidth = 56;
constexpr double dayWidth = 52;

QFont headlineFont() { return ReportText::font(12, true); }
QFont headingFont() { return ReportText::font(11, true); }
QFont bodyFont() { return ReportText::font(10); }
QFont referenceFont() { return ReportText::font(9, true); }

// The dot and the name share this row, so the taller of the two sets it; a smaller font could
// otherwise leave the dot sticking out.
double headingRowHeight() { return std::max(dotSize, ReportText::lineHeight(headingFont())); }
double itemRowHeight() { return std::max(ReportText::lineHeight(referenceFont()), ReportText::lineHeight(bodyFont())); }

// A line of text centred in a row of `rowHeight` starting at `top`.
QString drawCentred(QPainter& painter, double x, double top, double width, double rowHeight, const QFont& font,
                    const QColor& colour, const QString& text, Qt::Alignment alignment = Qt::AlignLeft)
{
    // Half of the spare height goes above the text: a 12 point line in a 16 point row starts 2
    // points below `top`.
    const double y = top + (rowHeight - ReportText::lineHeight(font)) / 2;
    return ReportText::drawLine(painter, QRectF(x, y, width, 0), font, colour, text, alignment);
}

} // namespace

CompletedPage::CompletedPage(const CompletedReport& report, std::vector<CompletedLine> lines, bool first)
    : m_report{report.from, report.to, {}, report.total}, m_lines(std::move(lines)), m_first(first)
{
}

// Only a total of exactly 1 takes the singular, so an empty period reads "0 tickets completed from
// ...".
QString CompletedPage::headline(const CompletedReport& report)
{
    return plainIntegerText(report.total) + (report.total == 1 ? QStringLiteral(" ticket") : QStringLiteral(" tickets"))
           + QStringLiteral(" completed from ") + displayText(report.from) + QStringLiteral(" to ")
           + displayText(report.to);
}

QString CompletedPage::emptyText() { return QStringLiteral("No tickets were completed in this period."); }

QString CompletedPage::headingName(const CompletedLine::Group& group)
{
    return group.continued ? group.name + QStringLiteral(" (continued)") : group.name;
}

// Leaves out lineSpacing, which depends on whether something stands above the line; whoever adds
// up lines must add that gap too.
double CompletedPage::lineHeight(const CompletedLine& line)
{
    return line.group() ? headingPadding + headingRowHeight() : itemRowHeight();
}

double CompletedPage::topHeight(bool first)
{
    return first ? ReportText::lineHeight(headlineFont()) + headlinePadding : 0;
}

// The width has no effect because nothing on the page wraps. With two ticket rows of height 14, a
// first page needs topHeight(true) + 6 + 14 + 6 + 14, while a later page needs 14 + 6 + 14, as its
// first line has no gap above it.
double CompletedPage::heightFor(double) const
{
    double height = topHeight(m_first);
    bool above = m_first;
    const auto add = [&](double child) {
        height += (above ? lineSpacing : 0) + child;
        above = true;
    };
    if (m_lines.empty())
        add(ReportText::lineHeight(bodyFont()));
    for (const CompletedLine& line : m_lines)
        add(lineHeight(line));
    return height;
}

void CompletedPage::paint(QPainter& painter, const QRectF& rect) const
{
    double y = rect.top();
    bool above = false;
    // Called before each block, it adds the gap only from the second block on, which mirrors
    // `above` in heightFor().
    const auto next = [&] {
        if (above)
            y += lineSpacing;
        above = true;
    };

    if (m_first) {
        next();
        ReportText::drawLine(painter, QRectF(rect.left(), y, rect.width(), 0), headlineFont(), ReportColours::ink(),
                             headline(m_report));
        y += topHeight(true);
    }
    if (m_lines.empty()) {
        next();
        ReportText::drawLine(painter, QRectF(rect.left(), y, rect.width(), 0), bodyFont(), ReportColours::secondary(),
                             emptyText());
    }

    const double rowHeight = itemRowHeight();
    // As wide as the page's widest code needs, so that no ticket number is cut.
    std::vector<QString> references;
    for (const CompletedLine& line : m_lines)
        if (const CompletedItem* item = line.item())
            references.push_back(item->reference);
    // The column never gets narrower than 56. If the widest code measures 70, it becomes 70 and
    // the titles start at 14 + 70 + 8 = 92 from the left edge, the same for every row of the page.
    const double referenceColumn =
        std::max(referenceWidth, TicketCodeWidth::inPoints(TicketCodeWidth::widestCode(references), referenceFont()));
    for (const CompletedLine& line : m_lines) {
        next();
        if (const CompletedLine::Group* group = line.group()) {
            // The padding lies above the heading only and is part of lineHeight(), so it comes on
            // top of the gap from next().
            y += headingPadding;
            const double height = headingRowHeight();
            const QColor dot = colorFromHex(group->colorHex.value_or(QString())).value_or(ReportColours::gray());
            painter.setPen(Qt::NoPen);
            painter.setBrush(dot);
            painter.drawEllipse(QRectF(rect.left(), y + (height - dotSize) / 2, dotSize, dotSize));
            painter.setBrush(Qt::NoBrush);

            const QString count = plainIntegerText(group->count);
            const double countWidth = ReportText::width(bodyFont(), count);
            const double nameLeft = rect.left() + dotSize + headingSpacing;
            // A long name gives way; " (continued)" always shows.
            const QString suffix = headingName(*group).mid(group->name.size());
            // The count's width is set aside first, so a long name is shortened before it can push
            // the count past the right edge.
            const double nameRoom = std::max(0.0, rect.right() - nameLeft - headingSpacing - countWidth);
            const QString name = ReportText::nameWithFigures(headingFont(), group->name, suffix, nameRoom);
            drawCentred(painter, nameLeft, y, nameRoom, height, headingFont(), ReportColours::ink(), name);
            // The count follows the end of the name as drawn, not a fixed column, so the shortened
            // name must be measured here.
            const double countLeft = nameLeft + ReportText::width(headingFont(), name) + headingSpacing;
            drawCentred(painter, countLeft, y, countWidth, height, bodyFont(), ReportColours::secondary(), count);
            y += height;
        } else {
            // A line without a group is taken to hold a ticket; the pointer is used without a
            // check.
            const CompletedItem& item = *line.item();
            const double left = rect.left() + itemIndent;
            drawCentred(painter, left, y, referenceColumn, rowHeight, referenceFont(), ReportColours::ink(),
                        item.reference);
            const double titleLeft = left + referenceColumn + itemSpacing;
            // The day keeps a fixed 52 points at the right edge and the title gets what remains.
            // On a width of 500 with a 56 point code column, the title runs from 78 to 440; on a
            // very narrow page its width stops at 0.
            const double dayLeft = rect.right() - dayWidth;
            drawCentred(painter, titleLeft, y, std::max(0.0, dayLeft - itemSpacing - titleLeft), rowHeight, bodyFont(),
                        ReportColours::ink(), item.title);
            drawCentred(painter, dayLeft, y, dayWidth, rowHeight, bodyFont(), ReportColours::secondary(),
                        displayShort(item.completed), Qt::AlignRight);
            y += rowHeight;
        }
    }
}
