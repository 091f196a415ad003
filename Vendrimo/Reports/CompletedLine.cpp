/*
 * Cuts the changelog into pages in a single pass over the groups. Each heading and item is checked
 * against the last page by fits() and then placed by append(), which keeps the used height up to
 * date; newPage() starts that height afresh. Both pages() overloads share this pass.
 */
#include "Reports/CompletedLine.h"

#include "Reports/CompletedPage.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace {

using Page = CompletedLine::Page;

std::vector<Page> paginate(const CompletedReport& report, int64_t capacity, double room)
{
    // At least 2, because fits() checks the count before it accepts an empty page: with a limit of
    // 1 the first heading would be turned away and leave a blank page.
    const auto limit = static_cast<size_t>(std::max<int64_t>(capacity, 2));
    std::vector<Page> pages(1);
    bool firstPage = true;
    double used = CompletedPage::topHeight(true);

    // The height a line adds below what the last page holds.
    const auto added = [&](const CompletedLine& line, bool pageEmpty) {
        return (pageEmpty && !firstPage ? 0 : CompletedPage::lineSpacing) + CompletedPage::lineHeight(line);
    };
    // Whether `lines` more lines fit the last page: by count, and by height
    // for the lines given. An empty page takes anything, or nothing would
    // ever be placed.
    const auto fits = [&](size_t lines, std::initializer_list<const CompletedLine*> measured) {
        const Page& page = pages.back();
        if (page.size() + lines > limit)
            return false;
        if (page.empty())
            return true;
        double height = used;
        for (const CompletedLine* line : measured)
            height += added(*line, false);
        return height <= room;
    };
    const auto newPage = [&] {
        pages.emplace_back();
        firstPage = false;
        used = CompletedPage::topHeight(false);
    };
    const auto append = [&](CompletedLine line) {
        used += added(line, pages.back().empty());
        pages.back().push_back(std::move(line));
    };

    for (const CompletedGroup& group : report.groups) {
        CompletedLine heading{CompletedLine::Group{group.id, group.epicName, group.colorHex,
                                                   static_cast<int64_t>(group.items.size()), false}};
        // A heading needs room for itself and one item below it.
        bool room = false;
        if (group.items.empty()) {
            room = fits(2, {&heading});
        } else {
            const CompletedLine first{group.items.front()};
            room = fits(2, {&heading, &first});
        }
        if (!room)
            newPage();
        append(heading);
        // append() took a copy, so the heading already placed stays unmarked and only repeats are
        // continued. With a capacity of 3, four items give heading, 1, 2 and then continued
        // heading, 3, 4.
        std::get<CompletedLine::Group>(heading.value).continued = true;
        for (const CompletedItem& item : group.items) {
            CompletedLine line{item};
            if (!fits(1, {&line})) {
                newPage();
                append(heading);
            }
            // Not checked again after a page break, so an item too tall for the room is still
            // placed.
            append(std::move(line));
        }
    }
    return pages;
}

} // namespace

QString CompletedLine::id() const
{
    if (const Group* heading = group())
        return QStringLiteral("g-") + heading->id + u'-'
               + (heading->continued ? QStringLiteral("true") : QStringLiteral("false"));
    // Only the UUID is put in upper case; the prefix stays as it is.
    return QStringLiteral("i-") + item()->id.toString(QUuid::WithoutBraces).toUpper();
}

std::vector<CompletedLine::Page> CompletedLine::pages(const CompletedReport& report, int64_t capacity)
{
    // No height exceeds infinity, so only the line count ends a page.
    return paginate(report, capacity, std::numeric_limits<double>::infinity());
}

std::vector<CompletedLine::Page> CompletedLine::pages(const CompletedReport& report, int64_t capacity, double room)
{
    return paginate(report, capacity, room);
}
