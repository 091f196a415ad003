#pragma once

#include "Reports/CompletedReport.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// One line of the completed-work changelog: a group's heading or one
// finished ticket. The changelog runs over as many pages as it needs; a group
// cut by a page break repeats its heading, marked continued, on the next.
struct CompletedLine {
    struct Group {
        QString id;
        QString name;
        std::optional<QString> colorHex;
        int64_t count = 0; // items of the whole group, not only of this page
        bool continued = false;

        friend bool operator==(const Group&, const Group&) = default;
    };

    std::variant<Group, CompletedItem> value;

    const Group* group() const { return std::get_if<Group>(&value); }
    const CompletedItem* item() const { return std::get_if<CompletedItem>(&value); }

    // "g-<group id>-true|false" for a heading, "i-<TICKET UUID>" for an item.
    QString id() const;

    using Page = std::vector<CompletedLine>;

    // The changelog cut into pages of at most `capacity` lines, headings
    // included, in the report's order. A heading never stands last on a page,
    // so at least one of its items follows it; an empty report gives one
    // empty page. Capacities below 2 count as 2, the least that holds a
    // heading with its first item.
    static std::vector<Page> pages(const CompletedReport& report, int64_t capacity);

    // The same, and a page also ends where the next line would make it taller
    // than `room` points as CompletedPage lays it out (many small groups are
    // taller than as many items). A first line that is taller than the room
    // alone still gets its page.
    static std::vector<Page> pages(const CompletedReport& report, int64_t capacity, double room);

    friend bool operator==(const CompletedLine&, const CompletedLine&) = default;
};
