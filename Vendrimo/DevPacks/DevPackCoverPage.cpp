/*
 * Lays out the cover pages of a pack, measuring and painting with one routine. That routine walks
 * down the page with a running height and draws only when it has a painter, so heightFor() and
 * paint() cannot drift apart. The sentences come from small text methods, and those that return
 * nothing make their section disappear. What the page says about linked files is summed up
 * beforehand, so a cover does not depend on the files object once it is made.
 */
#include "DevPacks/DevPackCoverPage.h"

#include "DevPack/DevPackFiles.h"
#include "DevPacks/DevPackPageParts.h"
#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"
#include "Kit/TicketCodeWidth.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"

#include <QPainter>

#include <algorithm>

namespace {

QFont greetingFont() { return ReportText::font(12, true); }
QFont bodyFont() { return ReportText::font(10); }
QFont captionFont() { return ReportText::font(11, true); }
QFont tableHeaderFont() { return ReportText::font(9, true); }

// Between a cell's text and the next cell.
constexpr double cellGap = 6;

QString counted(qint64 count, const QString& noun)
{
    return plainIntegerText(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

std::optional<DevPackCoverPage::FilesSummary> DevPackCoverPage::FilesSummary::of(const DevPackFiles* files)
{
    // Without a files object there is no summary, and the first cover then leaves out both file
    // sections.
    if (!files)
        return std::nullopt;
    FilesSummary summary;
    // Left unset when there is no zip, which is different from a count of 0: filesText() asks
    // whether there is a count, not how large it is.
    if (files->hasZip())
        summary.zippedFiles = files->included().size();
    summary.notAttached = files->missing() + files->folders();
    return summary;
}

DevPackCoverPage::DevPackCoverPage(DevPack pack, std::vector<DevTicketBrief> tickets, bool first,
                                   ReportBranding branding, std::optional<FilesSummary> files, UserCalendar calendar)
    : m_pack(std::move(pack)),
      m_tickets(std::move(tickets)),
      m_first(first),
      m_branding(std::move(branding)),
      m_files(std::move(files)),
      m_calendar(std::move(calendar))
{
}

QString DevPackCoverPage::greeting() const
{
    return QStringLiteral("Hello ") + DevPackPDF::greetingName(m_pack.name) + u',';
}

QString DevPackCoverPage::introduction() const
{
    // Counts the whole pack, not this page's share: with 30 tickets over two covers, the first
    // still says 30.
    return QStringLiteral("These are the ") + counted(qint64(m_pack.tickets.size()), QStringLiteral("ticket"))
           + QStringLiteral(" planned for you this week, most important first. Each ticket follows in full after this "
                            "page.");
}

std::optional<QString> DevPackCoverPage::filesText() const
{
    // Two things can be absent here: the summary itself, and the zip within it.
    if (!m_files || !m_files->zippedFiles)
        return std::nullopt;
    return QStringLiteral("The files attached to your tickets come as a separate zip, with one folder per ticket. ")
           + counted(*m_files->zippedFiles, QStringLiteral("file")) + u'.';
}

std::optional<QString> DevPackCoverPage::notAttachedText() const
{
    if (!m_files || m_files->notAttached.isEmpty())
        return std::nullopt;
    return QStringLiteral("These could not be included. Ask for them if you need them: ")
           + m_files->notAttached.join(QStringLiteral(", "));
}

QString DevPackCoverPage::replyText() const
{
    // The first ticket serves as the example; an empty pack needs the fallback, because front() on
    // an empty vector is undefined.
    const QString example = m_pack.tickets.empty() ? QStringLiteral("ABC-1") : m_pack.tickets.front().reference;
    return QStringLiteral("Reply to the email with the ticket number (for example ") + example
           + QStringLiteral(
               ") and a short note on what was done and anything the reviewer should check. If a ticket is "
               "blocked or unclear, reply in the same way.");
}

std::optional<QString> DevPackCoverPage::questionsText() const
{
    // Collected in a list, so that with only one of the two given no stray comma is printed.
    QStringList who;
    if (!m_branding.preparedBy.isEmpty())
        who << m_branding.preparedBy;
    if (!m_branding.contact.isEmpty())
        who << m_branding.contact;
    if (who.isEmpty())
        return std::nullopt;
    return QStringLiteral("Questions: ") + who.join(QStringLiteral(", "));
}

std::vector<QStringList> DevPackCoverPage::rows() const
{
    std::vector<QStringList> rows;
    // The order of the cells must match the table header and the column widths in layOut(), which
    // also takes cell 0 as the reference. A ticket without a due date shows a dash, so that every
    // row has four cells.
    for (const DevTicketBrief& brief : m_tickets)
        rows.push_back(
            {brief.reference, brief.title, label(brief.priority),
             brief.dueDate ? displayShort(civilDateLocal(*brief.dueDate, m_calendar)) : QStringLiteral("\u2013")});
    return rows;
}

// The height of the rectangle can be 0 because the layout reads only its left, right, top and
// width.
double DevPackCoverPage::heightFor(double width) const { return layOut(nullptr, QRectF(0, 0, width, 0)); }

void DevPackCoverPage::paint(QPainter& painter, const QRectF& rect) const { layOut(&painter, rect); }

// Measures, and paints when given a painter, so that both agree to the point.
double DevPackCoverPage::layOut(QPainter* painter, const QRectF& rect) const
{
    const QColor ink = ReportColours::ink();
    const double width = rect.width();
    // The top of whatever comes next. Each step below must move it by the same amount with and
    // without a painter, or pages would be measured differently from how they print.
    double y = rect.top();
    bool firstPart = true;
    // The gap goes before a part, not after it, so none is left at the end, and a later cover
    // starts its table right at the top.
    const auto part = [&] {
        if (!firstPart)
            y += stackSpacing;
        firstPart = false;
    };
    const auto line = [&](const QFont& font, const QColor& colour, const QString& text, double padding = 0) {
        y += padding;
        if (painter)
            ReportText::drawLine(*painter, QRectF(rect.left(), y, width, 0), font, colour, text);
        y += ReportText::lineHeight(font);
    };
    // Both branches need the same font and width: drawWrapped() returns the height it used, which
    // has to equal the one measured without a painter.
    const auto wrapped = [&](const QColor& colour, const QString& text) {
        if (painter)
            y += ReportText::drawWrapped(*painter, QRectF(rect.left(), y, width, 0), bodyFont(), colour, text);
        else
            y += ReportText::wrappedHeight(bodyFont(), text, width);
    };
    // The line's thickness counts as height, so 24 rows add 12 points for their dividers alone.
    const auto divider = [&] {
        if (painter) {
            painter->setPen(QPen(ReportColours::divider(), 0.5));
            painter->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        }
        y += 0.5;
    };
    // The reference column is as wide as the widest code needs, so that no
    // ticket number is cut; the title gives the room.
    const std::vector<QStringList> briefs = rows();
    std::vector<QString> references;
    references.reserve(briefs.size());
    for (const QStringList& row : briefs)
        references.push_back(row[0]);
    // referenceColumn is the least width, gap included: a code 40 wide gives max(54, 40) + 6 = 60,
    // one 80 wide gives 86.
    const double reference = std::max(referenceColumn - cellGap,
                                      TicketCodeWidth::inPoints(TicketCodeWidth::widestCode(references), bodyFont()))
                             + cellGap;
    // A row is one line high whatever its text, 4 above, 4 below and the divider, so the table's
    // height depends only on the number of rows.
    const auto tableRow = [&](const QFont& font, const QColor& colour, const QStringList& cells) {
        y += rowPadding;
        if (painter) {
            // The title takes what the other columns leave: 500 wide with a reference of 60 gives
            // 500 - 60 - 55 - 70 = 315. A very wide code could make this negative, hence the floor
            // of 0.
            const double titleWidth = std::max(0.0, width - reference - priorityColumn - dueColumn);
            const double xs[] = {rect.left(), rect.left() + reference, rect.left() + reference + titleWidth,
                                 rect.left() + reference + titleWidth + priorityColumn};
            const double ws[] = {reference, titleWidth, priorityColumn, dueColumn};
            for (int i = 0; i < 4; ++i)
                ReportText::drawLine(*painter, QRectF(xs[i], y, std::max(0.0, ws[i] - cellGap), 0), font, colour,
                                     cells[i]);
        }
        y += ReportText::lineHeight(font) + rowPadding;
        divider();
    };

    if (m_first) {
        part();
        line(greetingFont(), ink, greeting());
        part();
        wrapped(ink, introduction());
    }

    // The header is repeated on every cover, so a table carried over to the next page can still be
    // read.
    part();
    tableRow(tableHeaderFont(), ReportColours::secondary(),
             {QStringLiteral("Ticket"), QStringLiteral("Title"), QStringLiteral("Priority"), QStringLiteral("Due")});
    for (const QStringList& row : briefs)
        tableRow(bodyFont(), ink, row);

    if (m_first) {
        if (const auto text = filesText()) {
            // Caption and text are separate parts, 10 apart. The caption's own padding is added
            // above it, so 10 + 6 = 16 sets it off from the table.
            part();
            line(captionFont(), ink, QStringLiteral("Files"), 6);
            part();
            wrapped(ink, *text);
        }
        if (const auto text = notAttachedText()) {
            part();
            line(captionFont(), ink, QStringLiteral("Not attached"), 4);
            part();
            wrapped(ink, *text);
        }
        // Outside the file sections, so the reply instructions appear on the first cover even when
        // there are no files.
        part();
        line(captionFont(), ink, QStringLiteral("When a ticket is ready for review"), 6);
        part();
        wrapped(ink, replyText());
        if (const auto text = questionsText()) {
            part();
            wrapped(ReportColours::secondary(), *text);
        }
    }
    // Measured from the rectangle's own top, so the result is the same wherever on the page the
    // cover is painted.
    return y - rect.top();
}
