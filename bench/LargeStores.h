#pragma once

// Stores of the shape a team's imported history gives, generated on disk for the
// view benchmarks (never committed): one project of 50,000 tickets with its
// history, comments and checklists beside a small one, and 30 projects of 2,000.

#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace LargeStores {

// How many tickets a project gets in each of its five columns, Done last.
struct Shape {
    std::vector<int> perColumn;
    int comments = 0;       // spread over the tickets
    int checklistItems = 0; // spread over the tickets
    // Weekly iterations ending with the current week's, which is active, and
    // next week's, planned; every earlier one is closed with the tickets done
    // in its week.
    int iterations = 0;
    int milestones = 0;
};

// 48,000 in Done and 2,000 open, about 244,000 events, 20,000 comments and
// 20,000 checklist items; two years of weekly iterations and a milestone a quarter.
inline Shape large() { return {{900, 500, 350, 250, 48'000}, 20'000, 20'000, 104, 12}; }
inline Shape small() { return {{10, 8, 5, 3, 24}, 10, 10}; }
inline Shape teamSized() { return {{400, 200, 100, 60, 1'240}, 800, 800}; }

// Tickets as an import leaves them: titles of one to three lines, details,
// tags, epics, assignees, due days, the events of every column they passed
// through, the flow dates those events imply.
inline Project* addProject(ModelContext& context, const QString& name, const QString& key, const Shape& shape,
                           const std::vector<Person*>& people, Instant now)
{
    BoardService service(context);
    const Instant start = now.addingSeconds(-3.0 * 365 * 86400);
    Project* project = service.createProject(name, key, start, ColumnTemplate::standard());
    const std::vector<BoardColumn*> columns = project->sortedColumns();
    std::vector<Epic*> epics;
    for (int i = 0; i < 12; ++i)
        epics.push_back(service.createEpic(*project, QStringLiteral("Epic %1").arg(i), std::nullopt, std::nullopt));
    constexpr double week = 7.0 * 86400;
    // Iteration k starts k - (iterations - 2) weeks from now: the one before last is this week's.
    std::vector<Iteration*> iterations;
    for (int k = 0; k < shape.iterations; ++k) {
        const Instant first = now.addingSeconds((k - (shape.iterations - 2)) * week);
        iterations.push_back(service.createIteration(*project, QStringLiteral("Week %1").arg(k + 1), QString(), first,
                                                     first.addingSeconds(week - 86400)));
    }
    for (int m = 0; m < shape.milestones; ++m)
        service.createMilestone(*project, QStringLiteral("Release %1").arg(m + 1),
                                start.addingSeconds((m + 1) * 13 * week), m % 2 ? epics[std::size_t(m)] : nullptr,
                                QString());
    const auto iterationOf = [&](Instant created) -> Iteration* {
        if (iterations.size() < 2)
            return nullptr;
        const double since = created.secondsSince1970 - iterations.front()->startDate().secondsSince1970;
        const double weeks = std::floor(since / week);
        return weeks >= 0 && weeks < double(iterations.size() - 2) ? iterations[std::size_t(weeks)] : nullptr;
    };
    int total = 0;
    for (int share : shape.perColumn)
        total += share;
    const int commentEvery = shape.comments > 0 ? std::max(1, total / shape.comments) : 0;
    const int checklistEvery = shape.checklistItems > 0 ? std::max(1, total / shape.checklistItems) : 0;
    int number = 0;
    for (std::size_t c = 0; c < columns.size() && c < shape.perColumn.size(); ++c) {
        for (int i = 0; i < shape.perColumn[c]; ++i, ++number) {
            const QString title =
                number % 5 == 0
                    ? QStringLiteral("A longer ticket title that needs two or even three lines on its card, "
                                     "about the login form, number %1")
                          .arg(number)
                    : QStringLiteral("Ticket %1 of the team's backlog").arg(number);
            const Instant created = start.addingSeconds(double(number) * (3.0 * 365 * 86400 / total));
            auto* ticket = context.insert(std::make_unique<Ticket>(
                project->nextTicketNumber(), title,
                QStringLiteral("Steps to reproduce, what was expected and what happened instead (%1).").arg(number),
                TicketPriority(number % 4), i, created));
            project->setNextTicketNumber(project->nextTicketNumber() + 1);
            ticket->setProject(project);
            ticket->setColumn(columns[c]);
            if (number % 3 == 0)
                ticket->setEpic(epics[static_cast<std::size_t>(number) % epics.size()]);
            if (number % 2 == 0)
                ticket->setAssignee(people[static_cast<std::size_t>(number) % people.size()]);
            if (number % 4 == 0)
                ticket->setDueDate(created.addingSeconds(30 * 86400.0));
            if (number % 6 == 0)
                ticket->setTags({QStringLiteral("tag%1").arg(number % 9), QStringLiteral("área")});
            const bool done = c + 1 == columns.size();
            if (Iteration* closing = done ? iterationOf(created) : nullptr)
                ticket->setIteration(closing);
            else if (!done && number % 10 == 0 && iterations.size() >= 2)
                ticket->setIteration(iterations[iterations.size() - 2]);
            // Every column it passed through on its way, a day apart.
            const BoardColumn* from = nullptr;
            for (std::size_t step = 0; step <= c; ++step) {
                const Instant at = created.addingSeconds(double(step) * 86400);
                auto* event = context.insert(std::make_unique<TicketEvent>(at, from, *columns[step]));
                event->setTicket(ticket);
                ticket->setFlow(FlowRules::apply(ticket->flow(), columns[step]->type(), at));
                from = columns[step];
            }
            if (commentEvery && number % commentEvery == 0) {
                auto* comment = context.insert(std::make_unique<TicketComment>(
                    QStringLiteral("Checked with the client; the session cookie expires too early."), created));
                comment->setTicket(ticket);
            }
            if (checklistEvery && number % checklistEvery == 0) {
                auto* item = context.insert(std::make_unique<ChecklistItem>(QStringLiteral("Write the test"), 0));
                item->setTicket(ticket);
            }
        }
    }
    // Closed as closing them would have left them: everything in them finished.
    for (std::size_t k = 0; k + 2 < iterations.size(); ++k) {
        Iteration* iteration = iterations[k];
        iteration->setStartedAt(iteration->startDate());
        iteration->setClosedAt(iteration->endDate());
        iteration->setCommittedCount(qint64(iteration->tickets().size()));
        iteration->setFinishedCount(qint64(iteration->tickets().size()));
    }
    if (iterations.size() >= 2) {
        Iteration* current = iterations[iterations.size() - 2];
        current->setStartedAt(current->startDate());
        current->setCommittedCount(qint64(current->tickets().size()));
    }
    return project;
}

inline std::vector<Person*> addPeople(ModelContext& context)
{
    BoardService service(context);
    std::vector<Person*> people;
    for (const char* name : {"Ann Lee", "Bo Chan", "Cleo Diaz", "Dev Rao", "Eli Moss", "Fay Wu", "Gus Park"})
        people.push_back(service.createPerson(name));
    return people;
}

// "Archive" (50,000 tickets) and "Side project" (60), written to `path`.
inline void writeLarge(const QString& path)
{
    auto container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    context.setWaitForDisk(false);
    const Instant now = Instant::now();
    const std::vector<Person*> people = addPeople(context);
    addProject(context, QStringLiteral("Archive"), QStringLiteral("ARC"), large(), people, now);
    addProject(context, QStringLiteral("Side project"), QStringLiteral("SID"), small(), people, now);
    context.setWaitForDisk(true);
    context.save();
}

// "Team 01" to "Team 30", 2,000 tickets each, written to `path`.
inline void writeTeams(const QString& path)
{
    auto container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    context.setWaitForDisk(false);
    const Instant now = Instant::now();
    const std::vector<Person*> people = addPeople(context);
    for (int i = 1; i <= 30; ++i)
        addProject(context, QStringLiteral("Team %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("T%1").arg(i),
                   teamSized(), people, now);
    context.setWaitForDisk(true);
    context.save();
}

// The store `name` in the cache folder, written by `write` on the first run and
// kept between runs: writing it takes longer than every benchmark on it. Each
// process writes under a name of its own first, so two benchmarks started at
// once never write into one file.
inline QString cachedStore(const QString& name, void (*write)(const QString&))
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vendrimo-bench");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    if (!QFileInfo::exists(path)) {
        QElapsedTimer timer;
        timer.start();
        const QString part = path + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
        write(part);
        // The store last: a reader that finds it finds its log beside it.
        for (const char* suffix : {"-wal", "-shm", ""})
            QFile::rename(part + QLatin1String(suffix), path + QLatin1String(suffix));
        std::printf("generated %s in %.1f s\n", qPrintable(path), double(timer.nsecsElapsed()) / 1e9);
    }
    return path;
}

inline QString largeStorePath() { return cachedStore(QStringLiteral("large-50000-weeks.store"), writeLarge); }
inline QString teamsStorePath() { return cachedStore(QStringLiteral("teams-30x2000.store"), writeTeams); }

} // namespace LargeStores
