/*
 * Turns a pack into a finished PDF: covers with the table of tickets first, then every ticket in
 * full on pages of its own. A ticket's texts are wrapped by character count into lines, the lines
 * become blocks with a height, and flow() deals the blocks out to pages. The character limits do
 * not know how wide the glyphs are, so line and title heights are also checked against the real
 * width. makePDF() gathers the pages first and frames them last, once their number is known.
 */
#include "DevPacks/DevPackPDF.h"

#include "DevPack/DevPackFiles.h"
#include "DevPacks/DevPackCoverPage.h"
#include "DevPacks/DevPackTicketPage.h"
#include "Kit/ReportText.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Model/Text.h"
#include "Reports/ReportBuilder.h"

#include <algorithm>

namespace DevPackPDF {

namespace {

QString factsLine(const DevTicketBrief& brief, const UserCalendar& calendar)
{
    // The priority is always there, so the line is never empty; status and due day join only when
    // the brief has them.
    QStringList facts{QStringLiteral("Priority: ") + label(brief.priority)};
    if (!brief.columnName.isEmpty())
        facts << QStringLiteral("Status: ") + brief.columnName;
    if (brief.dueDate)
        facts << QStringLiteral("Due: ") + displayText(civilDateLocal(*brief.dueDate, calendar));
    return facts.join(QStringLiteral("     "));
}

// How tall a title or line block is drawn at `width`: its fixed height, or
// more when its text wraps there. Most texts are short enough that no run of
// glyphs could reach the edge, and are not laid out at all.
double measuredHeight(Block::Kind kind, const QString& text, double width)
{
    const bool title = kind == Block::Kind::title;
    // Made once and kept, since this runs for every line of every ticket.
    static const QFont titleFont = DevPackTicketPage::titleFont(), lineFont = DevPackTicketPage::lineFont();
    const double fixed = Block::fixedHeight(kind);
    const double widestGlyph = title ? 15 : 10; // one em of the font
    // At a width of 500, a line of 40 characters is at most 400 wide and skips the layout, while
    // one of 60 might reach 600 and is measured. size() counts UTF-16 units, so an emoji counts at
    // least twice, which only leads to measuring more often.
    if (text.size() * widestGlyph <= width)
        return fixed;
    // A text that fits on one line after all still gets the fixed height, so measured and
    // unmeasured lines stay evenly spaced.
    return std::max(fixed, ReportText::wrappedHeight(title ? titleFont : lineFont, text, width));
}

// What a heading needs below it so that it is never left alone at a page's foot.
double neededWithNext(const std::vector<Block>& blocks, size_t i)
{
    const Block& block = blocks[i];
    // Looks one block ahead only: a heading 20 high before a line of 14 asks for 34. A heading
    // that ends the list asks for just its own height.
    if (block.kind == Block::Kind::heading && i + 1 < blocks.size())
        return block.height + blocks[i + 1].height;
    return block.height;
}

} // namespace

QStringList wrap(const QString& text, int width)
{
    QString normalised = text;
    // Done before the split, so that Windows line ends leave no carriage return on the lines.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    for (const QString& paragraph : normalised.split(u'\n')) {
        const QString trimmed = Text::trimmedHorizontal(paragraph);
        // A blank line is kept, so paragraphs stay apart in print.
        if (trimmed.isEmpty()) {
            lines << QString();
            continue;
        }
        QString current;
        qsizetype currentLength = 0;
        // Skipping empty parts makes a run of spaces count as one.
        for (const QString& piece : trimmed.split(u' ', Qt::SkipEmptyParts)) {
            QStringList characters = Text::graphemes(piece);
            // A piece longer than a line is cut into full lines: 25 characters at width 10 give
            // 10, 10 and a rest of 5 that later words can join. Cutting by grapheme keeps an
            // accent with its letter. The width must be above 0, or the piece would never get
            // shorter and the loop would not end.
            while (characters.size() > width) {
                // The line begun so far goes out first, or the cut piece would print ahead of the
                // words before it.
                if (!current.isEmpty()) {
                    lines << current;
                    current.clear();
                    currentLength = 0;
                }
                lines << characters.mid(0, width).join(QString());
                characters = characters.mid(width);
            }
            const QString word = characters.join(QString());
            const qsizetype length = characters.size();
            if (current.isEmpty()) {
                current = word;
                currentLength = length;
            } else if (currentLength + 1 + length <= width) {
                // The space counts too: at width 10, "hello" and "four" make 5 + 1 + 4 = 10 and
                // share a line, while a word of five letters would make 11 and start the next.
                current += u' ' + word;
                currentLength += 1 + length;
            } else {
                lines << current;
                current = word;
                currentLength = length;
            }
        }
        if (!current.isEmpty())
            lines << current;
    }
    // Blank lines at the end would only take up page height. A text of nothing but blanks
    // therefore gives no lines at all, and its caller adds no blocks.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::vector<Block> blocks(const DevTicketBrief& brief, const UserCalendar& calendar, double contentWidth)
{
    std::vector<Block> made;
    const auto add = [&](Block::Kind kind, const QString& text = QString()) {
        made.push_back(Block::make(kind, text));
    };
    const auto addLine = [&](const QString& text) {
        Block block = Block::make(Block::Kind::line, text);
        // Replaces the fixed height from make(), so that flow() counts the extra height of a line
        // that wraps on the page.
        block.height = measuredHeight(Block::Kind::line, text, contentWidth);
        made.push_back(block);
    };
    const auto addWrapped = [&](const QString& text, int width, const QString& indent = QString()) {
        // The indent is not part of the wrap width, but addLine() measures it together with the
        // text, so the height still holds.
        for (const QString& line : wrap(text, width))
            addLine(indent + line);
    };

    // A page lays out what it prints: a line's text its shown part, a text read
    // whole (the description, a comment) up to the longest field this version writes.
    const auto shown = [](const QString& text) { return Text::shownPart(text); };
    const auto read = [](const QString& text) { return Text::shownPart(text, Text::maxReadLength); };
    for (const QString& line : wrap(shown(brief.title), titleWidth)) {
        Block block = Block::make(Block::Kind::title, line);
        block.height = measuredHeight(Block::Kind::title, line, contentWidth);
        made.push_back(block);
    }
    add(Block::Kind::gap);
    addLine(factsLine(brief, calendar));
    if (brief.epicName)
        addWrapped(QStringLiteral("Epic: ") + shown(*brief.epicName), textWidth);
    if (!brief.tags.isEmpty()) {
        QStringList tags;
        for (const QString& tag : brief.tags)
            tags << shown(tag);
        addWrapped(QStringLiteral("Tags: ") + shown(Text::joinedTags(tags)), textWidth);
    }
    if (brief.isBlocked)
        addLine(QStringLiteral("BLOCKED. Check before starting."));
    for (const QString& entry : brief.blockedBy)
        addWrapped(QStringLiteral("Waits for: ") + shown(entry), textWidth);
    for (const QString& entry : brief.blocks)
        addWrapped(QStringLiteral("Blocks: ") + shown(entry), textWidth);
    for (const QString& entry : brief.related)
        addWrapped(QStringLiteral("Related: ") + shown(entry), textWidth);

    // Checked after trimming, because a description of spaces alone would leave a heading with
    // nothing under it.
    if (!Text::trimmed(brief.details).isEmpty()) {
        add(Block::Kind::heading, QStringLiteral("Description"));
        addWrapped(read(brief.details), textWidth);
    }
    if (!brief.checklist.empty()) {
        const auto done = std::count_if(brief.checklist.begin(), brief.checklist.end(),
                                        [](const DevTicketBrief::ChecklistLine& line) { return line.isDone; });
        add(Block::Kind::heading, QStringLiteral("Checklist (") + plainIntegerText(done) + QStringLiteral(" of ")
                                      + plainIntegerText(qint64(brief.checklist.size())) + QStringLiteral(" done)"));
        for (const auto& item : brief.checklist) {
            const QStringList lines = wrap(shown(item.title), checklistWidth);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // Only an item's first line carries the box; the lines it wraps onto are indented
                // instead, so they do not look like items of their own.
                const QString prefix = i > 0 ? QStringLiteral("       ")
                                             : (item.isDone ? QStringLiteral("[x]  ") : QStringLiteral("[ ]  "));
                addLine(prefix + lines[i]);
            }
        }
    }
    if (!brief.comments.empty()) {
        add(Block::Kind::heading, QStringLiteral("Comments"));
        for (const auto& comment : brief.comments) {
            addLine(displayText(civilDateLocal(comment.date, calendar)) + u':');
            addWrapped(read(comment.body), commentWidth, QStringLiteral("   "));
            add(Block::Kind::gap);
        }
    }
    if (!brief.fileNames.isEmpty()) {
        add(Block::Kind::heading,
            QStringLiteral("Attached files (in the zip, folder ") + brief.reference + QStringLiteral(")"));
        for (const QString& name : brief.fileNames)
            addWrapped(QStringLiteral("\u2022 ") + shown(name), textWidth);
    }
    return made;
}

std::vector<std::vector<Block>> flow(const std::vector<Block>& blocks, const QString& reference)
{
    // Starts with one page, so the result has a page even for an empty list of blocks.
    std::vector<std::vector<Block>> pages(1);
    double used = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks[i];
        // With room for 600 and 580 used, a heading of 20 followed by a line of 14 needs 614 and
        // moves to the next page with its line. A block is not split: one taller than the room
        // left on a fresh page is still placed there whole.
        if (used + neededWithNext(blocks, i) > pageBlockHeight && !pages.back().empty()) {
            pages.emplace_back();
            pages.back().push_back(Block::make(Block::Kind::continued, reference + QStringLiteral(" (continued)")));
            // The continuation line takes room as well, so the count does not restart at 0.
            used = Block::fixedHeight(Block::Kind::continued);
        }
        // Fewer than two blocks on a later page means that only the continuation line is there,
        // where a gap would be wasted space. The test follows the page break, so it also drops a
        // gap that caused the break.
        if (block.kind == Block::Kind::gap && pages.size() > 1 && pages.back().size() < 2)
            continue;
        pages.back().push_back(block);
        used += block.height;
    }
    return pages;
}

QString subtitle(const QString& title)
{
    // Only the start of the title is counted, which keeps a huge title cheap; isCut() then tells
    // whether more follows. A title of exactly subtitleLength characters stays whole, and one
    // character more brings the cut and the ellipsis.
    const QString start = Text::leadingPart(title);
    if (!Text::isCut(title) && Text::graphemeCount(start) <= subtitleLength)
        return title;
    return Text::leftGraphemes(start, subtitleLength) + QStringLiteral("\u2026");
}

std::optional<QByteArray> makePDF(const DevPack& pack, const QString& projectName, const QString& weekText,
                                  const ReportBranding& branding, const DevPackFiles* files, Instant now,
                                  const UserCalendar& calendar)
{
    ReportMeta meta{
        projectName, QStringLiteral("Development pack for ") + pack.name, now, branding, ReportAudience::customer,
        calendar};
    struct Page {
        QString title;
        std::optional<QString> subtitle;
        std::shared_ptr<const PageContent> content;
    };
    std::vector<Page> pages;

    const auto summary = DevPackCoverPage::FilesSummary::of(files);
    // Used both to measure the cover and to lay out the tickets. It has to be the width the
    // content is painted at, or the measured heights would not hold on the page.
    const double width = ReportFrame::pageSize.width() - 2 * ReportFrame::padding;
    // The first cover also carries the greeting, the files and how to reply:
    // when those and 24 rows would run into the footer, it takes fewer rows
    // and the next covers the rest.
    const double coverRoom =
        ReportFrame(meta, QStringLiteral("Development pack"), weekText, 1, 2, nullptr).contentRect().height();
    size_t firstRows = std::min<size_t>(ticketsPerCover, pack.tickets.size());
    // Builds a trial cover just for measuring. `rows` must not exceed the number of tickets, or
    // the range would run past the end.
    const auto firstCover = [&](size_t rows) {
        return DevPackCoverPage(pack, {pack.tickets.begin(), pack.tickets.begin() + qsizetype(rows)}, true, branding,
                                summary, calendar);
    };
    // Drops one row at a time until the cover fits, and stops at 1, so the first cover of a pack
    // with tickets lists at least one. An empty pack starts at 0 and skips the loop.
    while (firstRows > 1 && firstCover(firstRows).heightFor(width) > coverRoom)
        --firstRows;
    // Added even when empty, so a pack without tickets still gets its first cover.
    std::vector<std::vector<DevTicketBrief>> chunks{
        {pack.tickets.begin(), pack.tickets.begin() + qsizetype(firstRows)}};
    // With 24 rows a cover, a pack of 50 whose first cover takes 22 leaves 28, which fill one more
    // cover and put 4 on a third.
    for (auto& rest : ReportBuilder::chunked(
             std::vector<DevTicketBrief>(pack.tickets.begin() + qsizetype(firstRows), pack.tickets.end()),
             ticketsPerCover))
        chunks.push_back(std::move(rest));
    // Each cover gets the whole pack besides its own share, because the greeting counts all
    // tickets. Only the first chunk makes a first cover.
    for (size_t i = 0; i < chunks.size(); ++i)
        pages.push_back(
            {QStringLiteral("Development pack"), weekText,
             std::make_shared<DevPackCoverPage>(pack, std::move(chunks[i]), i == 0, branding, summary, calendar)});

    for (const DevTicketBrief& brief : pack.tickets) {
        for (auto& page : flow(blocks(brief, calendar, width), brief.reference))
            pages.push_back(
                {brief.reference, subtitle(brief.title), std::make_shared<DevPackTicketPage>(std::move(page))});
    }

    std::vector<ReportFrame> frames;
    frames.reserve(pages.size());
    // Each frame is given the total, so no frame can be made before the last ticket has been laid
    // out.
    const auto count = int64_t(pages.size());
    for (size_t i = 0; i < pages.size(); ++i)
        frames.emplace_back(meta, pages[i].title, pages[i].subtitle, int64_t(i) + 1, count,
                            std::move(pages[i].content));
    // When this comes back empty, DevPackController::build() returns nothing as well, and
    // saveAll() stops at that pack.
    return ReportBuilder::render(frames);
}

} // namespace DevPackPDF
