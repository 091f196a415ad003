/*
 * Builds report data from a fixed day and a fixed random seed, so that runs can be compared with
 * each other. The first call of store() makes the columns, people and epics, then the tickets that
 * pick from them by index, then the links between tickets and the forecasts, and saves once at the
 * end. Later calls return the same object, so what one benchmark changes, the next one sees. Dates
 * are counted from `now`, not from the system clock.
 */
#pragma once

// The large project every report benchmark reads: 50,000 tickets over two
// years in five columns, 5,000 blocked-by links, 200 epics, 30 people and
// 1,500 logged forecasts (1,000 "when", 500 "by date"), held in memory and
// made once per program.

#include "Model/CivilDateConversions.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QString>
#include <QTimeZone>

#include <memory>
#include <random>
#include <vector>

namespace ReportStore {

inline constexpr int ticketCount = 50'000;
inline constexpr int linkCount = 5'000;
inline constexpr int epicCount = 200;
inline constexpr int personCount = 30;
inline constexpr int forecastCount = 1'500;
inline constexpr double day = 86'400.0;

// A Monday, so the first day of a week in `calendar`. `now` is 15:00 UTC on it, 16:00 in Berlin,
// so both zones agree on the date.
inline const CivilDate today(2026, 3, 2);
inline const Instant now = utcMidnight(today).addingSeconds(15 * 3600.0);
inline const UserCalendar calendar{QTimeZone("Europe/Berlin"), Qt::Monday};

struct Store {
    std::unique_ptr<ModelContainer> container;
    Project* project = nullptr;
};

inline Store& store()
{
    // Allocated once and not deleted, so the reference handed out stays valid until the process
    // ends.
    static Store* made = [] {
        auto* s = new Store;
        s->container = Persistence::makeContainer(true);
        ModelContext& c = s->container->mainContext();
        // All draws share this one generator: adding, dropping or moving a call to uniform() or
        // random() changes the values drawn after it.
        std::mt19937_64 random(42);
        const auto uniform = [&](double low, double high) {
            return std::uniform_real_distribution<double>(low, high)(random);
        };
        const Instant origin = now.addingSeconds(-730 * day);
        s->project = c.insert(std::make_unique<Project>(QStringLiteral("Large"), QStringLiteral("BIG"), origin));

        std::vector<BoardColumn*> columns;
        const std::pair<const char*, ColumnType> kinds[] = {{"Backlog", ColumnType::backlog},
                                                            {"To Do", ColumnType::backlog},
                                                            {"In Progress", ColumnType::inProgress},
                                                            {"Review", ColumnType::inProgress},
                                                            {"Done", ColumnType::done}};
        // The ticket loop picks columns by position, so the order here matters: 0 and 1 are
        // backlog, 2 and 3 in progress, 4 done.
        for (const auto& [name, type] : kinds) {
            BoardColumn* column = c.insert(std::make_unique<BoardColumn>(
                QString::fromLatin1(name), static_cast<qint64>(columns.size()), type, std::optional<qint64>(500)));
            column->setProject(s->project);
            columns.push_back(column);
        }
        std::vector<Person*> people;
        for (int i = 0; i < personCount; ++i)
            people.push_back(c.insert(std::make_unique<Person>(QStringLiteral("Person %1").arg(i), std::nullopt)));
        std::vector<Epic*> epics;
        for (int i = 0; i < epicCount; ++i) {
            Epic* epic = c.insert(std::make_unique<Epic>(QStringLiteral("Epic %1").arg(i), std::nullopt,
                                                         now.addingSeconds(uniform(-90, 180) * day)));
            if (i % 3 != 0)
                epic->setStartDate(now.addingSeconds(uniform(-200, 0) * day));
            epic->setProject(s->project);
            epics.push_back(epic);
        }

        std::vector<Ticket*> tickets;
        for (int i = 0; i < ticketCount; ++i) {
            const Instant created = origin.addingSeconds(uniform(0, 730) * day);
            Ticket* t = c.insert(std::make_unique<Ticket>(
                i + 1, QStringLiteral("Ticket %1 with a title of an ordinary length for a changelog").arg(i + 1),
                QString(), TicketPriority::medium, i, created));
            t->setProject(s->project);
            const double roll = uniform(0, 1);
            // About a quarter of the tickets land in backlog columns, a tenth in progress and the
            // rest in Done. A roll of 0.30 with i = 7 gives columns[2 + 1], Review.
            BoardColumn* column = roll < 0.25   ? columns[static_cast<std::size_t>(i % 2)]
                                  : roll < 0.35 ? columns[static_cast<std::size_t>(2 + i % 2)]
                                                : columns[4];
            t->setColumn(column);
            if (column->type() != ColumnType::backlog)
                t->setStartedAt(created.addingSeconds(uniform(0, 10) * day));
            // Done is not a backlog column, so the start date read here was set just above. The
            // cap keeps a ticket created in the last days from finishing after `now`.
            if (column->type() == ColumnType::done)
                t->setCompletedAt(std::min(now, t->startedAt()->addingSeconds(uniform(0, 20) * day)));
            if (i % 4 != 0)
                t->setAssignee(people[static_cast<std::size_t>(i % personCount)]);
            // Epics whose index is a multiple of 5 stay without tickets, because i % 200 is a
            // multiple of 5 exactly when i is. The other 160 epics get 250 tickets each.
            if (i % 5 != 0)
                t->setEpic(epics[static_cast<std::size_t>(i % epicCount)]);
            if (i % 3 == 0)
                t->setDueDate(created.addingSeconds(uniform(5, 120) * day));
            if (i % 50 == 0)
                t->setBlocked(true);
            if (i % 20 == 0)
                t->setArchivedAt(now.addingSeconds(-uniform(0, 100) * day));
            tickets.push_back(t);
        }
        for (int i = 0; i < linkCount; ++i) {
            TicketLink* link = c.insert(std::make_unique<TicketLink>(LinkKind::blockedBy, now));
            link->setSource(tickets[static_cast<std::size_t>(random() % ticketCount)]);
            link->setTarget(tickets[static_cast<std::size_t>(random() % ticketCount)]);
        }
        for (int i = 0; i < forecastCount; ++i) {
            // The cast comes before the minus because random() is unsigned and negating it would
            // wrap. The day falls 0 to 699 days before `today`.
            const CivilDate asOf = today.addingDays(-static_cast<int64_t>(random() % 700));
            const bool byDate = i % 3 == 0;
            std::vector<CivilDate> days;
            // Result days 28, 42, 56 and 77 days after asOf. The commitment below, at 50 days,
            // falls between the second and the third.
            for (int64_t weeks : {4, 6, 8, 11})
                days.push_back(asOf.addingDays(7 * weeks));
            ForecastRecord* record = c.insert(std::make_unique<ForecastRecord>(ForecastRecordValues{
                .kind = byDate ? ForecastKind::byDate : ForecastKind::when,
                .runAt = utcMidnight(asOf).addingSeconds(3600),
                .asOf = asOf,
                .backlog = 200,
                .target = byDate ? std::optional<CivilDate>(asOf.addingDays(60)) : std::nullopt,
                .resultDays = byDate ? std::vector<CivilDate>{} : days,
                .resultCounts = byDate ? QList<qint64>{60, 55, 50, 44} : QList<qint64>{},
                .commitment = asOf.addingDays(50),
                .confidencePct = 70.0,
            }));
            record->setProject(s->project);
        }
        c.save();
        return s;
    }();
    return *made;
}

} // namespace ReportStore
