/*
 * Fills a store with a demonstration project from fixed tables of people, epics, tickets and
 * links. Times in the tables are day offsets, which a clock turns into instants around today. The
 * build goes through the ordinary BoardService methods and replays each ticket's life from
 * creation through its moves, so histories, flows and positions arise as they would in use. Epics
 * and people are referred to by index and links by ticket title, so the order of some tables and
 * the spelling of titles matter.
 */
#include "Board/DemoProject.h"

#include "Board/BoardError.h"
#include "Board/BoardService.h"
#include "Board/ColumnTemplate.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace DemoProject {

namespace {

constexpr double secondsPerDay = 86'400;
constexpr double secondsPerHour = 3'600;

// Columns of the fields below: title, epic, priority, status, who, created,
// started, finished, due, hour, review, tags, blocked, steps, steps done, comment.
constexpr std::nullopt_t none = std::nullopt;
// Indexes into epics(): the numbers must follow the order of that table, or tickets land in the
// wrong epic.
constexpr int foundation = 0, accounts = 1, billing = 2, reporting = 3, mobile = 4, integrations = 5, launch = 6;
using P = TicketPriority;
using S = Status;

// "Password reset" reads: accounts epic, high priority, in review, person 3, created 15 days ago,
// started 8 days ago, not finished, due 7 days ago, events at 13:00 UTC, review 3 days after the
// start, one tag, not blocked, 3 of 4 steps done. Fields left out at the end of a row take their
// defaults. Row order is creation order, so it decides ticket numbers.
std::vector<Row> makeRows()
{
    // One ticket per line reads as a table.
    // clang-format off
    return {
        // Foundation
        {"Set up repository and CI", foundation, P::medium, S::done, 1, -98, -98, -94, none, 13, 0, {"infra"}},
        {"Design data model", foundation, P::medium, S::done, 0, -97, -95, -88, none, 10, 0, {"backend", "design"}},
        {"Authentication spike", foundation, P::medium, S::done, 5, -96, -91, -82, none, 14, 0, {"research", "security"}},
        {"App shell and navigation", foundation, P::medium, S::done, 1, -88, -81, -73, none, 11, 0, {"ui"}},
        {"Error logging", foundation, P::medium, S::done, 2, -70, -66, -61, none, 15, 0, {"infra"}},
        {"Design system tokens", foundation, P::medium, S::done, 0, -62, -57, -50, none, 9, 0, {"design", "ui"}},
        // Accounts & Onboarding
        {"Sign-up form", accounts, P::medium, S::done, 1, -84, -83, -78, none, 10, 0, {"ui"}},
        {"Email verification", accounts, P::medium, S::done, 5, -82, -77, -70, none, 13, 0, {"backend"}},
        {"Login screen", accounts, P::medium, S::done, 0, -80, -74, -69, none, 16, 0, {"ui", "security"}},
        {"Welcome tour", accounts, P::medium, S::done, 2, -52, -46, -40, none, 12, 0, {"ui", "design"}},
        {"Profile page", accounts, P::medium, S::done, 1, -45, -40, -34, none, 14, 0, {"ui"}},
        {"Invite teammates screen", accounts, P::medium, S::done, 0, -27, -22, -16, none, 9, 0, {"ui", "backend"}},
        {"Fix login redirect", accounts, P::urgent, S::done, 0, -40, -32, -24, -24, 11, 0, {"bug"}},
        {"Password reset", accounts, P::high, S::review, 3, -15, -8, none, -7, 13, 3, {"backend"}, false, 4, 3},
        {"Single sign-on", accounts, P::high, S::progress, 0, -22, -13, none, -6, 16, 0, {"backend", "security"},
         false, 4, 2, "Waiting on the identity provider's test tenant."},
        {"Rate limit sign-ups", accounts, P::high, S::todo, 3, -18, none, none, -8, 15, 0, {"backend", "security"}},
        // Billing
        {"Plans and prices page", billing, P::medium, S::done, 3, -56, -55, -50, none, 11, 0, {"ui"}},
        {"Payment provider spike", billing, P::medium, S::done, 5, -49, -45, -39, none, 15, 0,
         {"research", "integration"}},
        {"Invoice PDF layout", billing, P::medium, S::done, 4, -40, -36, -30, none, 10, 0, {"design"}},
        {"Tax calculation", billing, P::medium, S::done, 0, -33, -29, -22, none, 13, 0, {"backend"}},
        {"Receipts by email", billing, P::medium, S::done, 1, -24, -19, -14, none, 12, 0, {"backend", "integration"}},
        {"Billing settings", billing, P::medium, S::done, 2, -12, -9, -5, none, 16, 0, {"ui"}},
        {"Subscription checkout", billing, P::high, S::review, 2, -14, -9, none, 9, 11, 1, {"backend", "ui"}, false, 4,
         3},
        {"Refund handling", billing, P::high, S::progress, 5, -13, -8, none, 10, 14, 0, {"backend"}, true, 3, 1,
         "Provider needs a signed form before enabling refunds."},
        {"Failed payment retries", billing, P::medium, S::progress, 2, -22, -14, none, 13, 14, 0, {"backend"}},
        {"Currency formats", billing, P::medium, S::todo, 5, -6, none, none, 8, 13, 0, {"backend"}},
        {"Annual plan discount", billing, P::low, S::backlog, 2, -20, none, none, 11, 14, 0, {"backend"}},
        // Reporting
        {"Weekly summary query", reporting, P::medium, S::done, 5, -42, -39, -38, none, 9, 0, {"backend"}},
        {"Export to CSV", reporting, P::medium, S::done, 1, -39, -36, -32, none, 14, 0, {"backend"}},
        {"Dashboard layout", reporting, P::medium, S::done, 4, -34, -28, -23, none, 11, 0, {"ui", "design"}},
        {"Date range picker", reporting, P::medium, S::done, 0, -26, -19, -15, none, 13, 0, {"ui"}},
        {"Chart tooltips", reporting, P::medium, S::done, 3, -13, -10, -6, none, 15, 0, {"ui"}},
        {"Dashboard charts", reporting, P::medium, S::review, 4, -26, -22, none, 23, 12, 3, {"ui"}, false, 4, 3,
         "Review notes sent. Mostly spacing."},
        {"Saved filters", reporting, P::medium, S::progress, 3, -17, -14, none, 21, 10, 0, {"ui"}, false, 3, 2},
        {"Monthly PDF report", reporting, P::medium, S::todo, 4, -3, none, none, 21, 13, 0, {"ui"}, false, 3, 0},
        {"Scheduled report email", reporting, P::low, S::todo, 3, -8, none, none, 23, 10, 0, {"backend"}},
        {"Team usage report", reporting, P::low, S::backlog, 3, -10, none, none, 45, 11, 0, {"backend", "ui"}},
        // Mobile app
        {"Mobile design review", mobile, P::medium, S::done, 4, -19, -15, -12, none, 10, 0, {"design"}},
        {"Navigation prototype", mobile, P::medium, S::done, 1, -14, -8, -3, none, 12, 0, {"ui"}},
        {"Offline mode", mobile, P::high, S::progress, 4, -11, -3, none, 77, 15, 0, {"backend"}, false, 4, 1,
         "Conflict handling is the hard part; agreed last write wins for v1."},
        {"Push notifications", mobile, P::medium, S::progress, 1, -12, -8, none, 77, 10, 0, {"backend"}, false, 3, 1},
        {"Tablet layout", mobile, P::medium, S::todo, 4, -12, none, none, 71, 14, 0, {"ui"}, true, 3, 0,
         "Held until design signs off the two-column board."},
        {"Biometric unlock", mobile, P::medium, S::todo, 1, -19, none, none, 72, 12, 0, {"security"}},
        {"Widget for home screen", mobile, P::low, S::backlog, 4, -16, none, none, 60, 15, 0, {"ui"}},
        {"Share sheet", mobile, P::low, S::backlog, 1, -14, none, none, 66, 10, 0, {"integration"}},
        {"Dark mode polish", mobile, P::low, S::backlog, 2, -9, none, none, none, 13, 0, {"design", "ui"}},
        // Integrations
        {"Calendar sync spike", integrations, P::medium, S::todo, 5, -15, none, none, 97, 10, 0, {"research"}},
        {"Chatwell notifications", integrations, P::low, S::backlog, 5, -30, none, none, 56, 9, 0, {"integration"}},
        {"Webhooks", integrations, P::low, S::backlog, 0, -28, none, none, 63, 12, 0, {"integration", "backend"}},
        {"Public API", integrations, P::low, S::backlog, 3, -38, none, none, 49, 16, 0, {"backend"}},
        {"Autoloom connector", integrations, P::low, S::backlog, 1, -25, none, none, 84, 11, 0, {"integration"}},
        {"Import from other trackers", integrations, P::low, S::backlog, 5, -7, none, none, none, 14, 0, {"research"}},
        // Launch readiness
        {"Accessibility review", launch, P::medium, S::backlog, 4, -21, none, none, 70, 10, 0, {"ui"}},
        {"Performance budget", launch, P::medium, S::backlog, 0, -18, none, none, 80, 15, 0, {"infra"}},
        {"Support documentation", launch, P::low, S::backlog, 3, -12, none, none, 91, 13, 0, {}},
        {"Press kit", launch, P::low, S::backlog, 2, -8, none, none, 96, 9, 0, {}},
        // No epic
        {"Update dependencies", none, P::low, S::done, 5, -66, -63, -60, none, 9, 0, {"infra"}},
        {"Rotate signing keys", none, P::high, S::done, 0, -75, -72, -69, none, 15, 0, {"security", "infra"}},
        {"Tidy settings screen", none, P::low, S::progress, 2, -16, -10, none, none, 11, 0, {"ui"}},
        {"Fix typo in footer", none, P::low, S::todo, 3, -5, none, none, none, 11, 0, {"bug"}},
        // Archived
        {"Prototype spike", foundation, P::low, S::archived, 5, -97, -93, -90, none, 16, 0, {"research"}},
        {"Abandoned dashboard mock", foundation, P::low, S::archived, 2, -84, -81, -76, none, 15, 0, {"design"}},
        {"Old landing page", none, P::low, S::archived, 4, -68, -63, -58, none, 9, 0, {}},
    };
    // clang-format on
}

// Both ends are titles from makeRows. For blockedBy, `from` is the ticket that waits and `to` the
// one it waits for.
struct Link {
    const char* from;
    LinkKind kind;
    const char* to;
};

// Titles must match a row letter for letter, since build passes over a link whose ends it cannot
// find. The blockedBy entries must not form a loop, which addLink refuses with an exception that
// would end the whole build.
const Link links[] = {
    {"Failed payment retries", LinkKind::blockedBy, "Refund handling"},
    {"Scheduled report email", LinkKind::blockedBy, "Monthly PDF report"},
    {"Biometric unlock", LinkKind::blockedBy, "Single sign-on"},
    {"Push notifications", LinkKind::blockedBy, "Single sign-on"},
    {"Webhooks", LinkKind::blockedBy, "Public API"},
    {"Offline mode", LinkKind::relatedTo, "Push notifications"},
    {"Saved filters", LinkKind::relatedTo, "Dashboard charts"},
};

// Day offsets are whole days from the start of today in UTC, whatever the
// user's time zone, so that the demo looks the same wherever it is loaded.
struct Clock {
    // Midnight UTC at the start of today, the zero point of all offsets.
    Instant t0;
    // Negative days lie in the past: at(-1, 11) is yesterday at 11:00 UTC, and at(9) is midnight
    // nine days ahead.
    Instant at(int day, int hour = 0) const { return t0.addingSeconds(day * secondsPerDay + hour * secondsPerHour); }
};

// Appended one at a time: a QList made from a braced list or a range writes
// into whatever memory it was given, also none at all, while an append throws.
template <class Texts>
QStringList stringList(const Texts& texts)
{
    QStringList list;
    for (const auto& text : texts)
        list.append(QString(text));
    return list;
}

// The match is exact, including case, so the names asked for in build must stay equal to those in
// ColumnTemplate::standard. A name that is not there throws instead of returning null.
BoardColumn& columnNamed(const Project& project, const QString& name)
{
    for (BoardColumn* column : project.columns())
        if (column->name() == name)
            return *column;
    throw BoardError::noColumns();
}

} // namespace

// The order is fixed by the tickets: a row's person number is an index into this list. Made once,
// on the first call, and shared by reference afterwards.
const QStringList& people()
{
    static const QStringList names = stringList(std::initializer_list<const char*>{
        "Greta Holm", "Hugo Lind", "Ines Marr", "Jonas Pell", "Kira Sand", "Lukas Thorn"});
    return names;
}

// A ticket's checklist takes these from the front, so they stand in the order the work is done.
// build wraps around after four, which has to stay the length of this list.
const QStringList& stepTitles()
{
    static const QStringList titles =
        stringList(std::initializer_list<const char*>{"Spec agreed", "Built", "Tested", "Reviewed"});
    return titles;
}

// The last two numbers are the start and due days. A new epic belongs at the end, with its own
// index constant, so that the existing indexes keep their meaning.
const std::vector<EpicSpec>& epics()
{
    static const std::vector<EpicSpec> table{
        {"Foundation", "Repository, data model, app shell and design tokens.", "#5E81AC", -98, -50},
        {"Accounts & Onboarding", "Sign-up, sign-in, verification and the first-run experience.", "#A3BE8C", -84, -14},
        {"Billing", "Plans, checkout, invoices and payment handling.", "#EBCB8B", -56, 21},
        {"Reporting", "Dashboards, exports and scheduled reports.", "#B48EAD", -42, 35},
        {"Mobile app", "Phone and tablet clients with offline support.", "#D08770", -21, 77},
        {"Integrations", "Calendar, chat and public API connections.", "#88C0D0", 7, 98},
        {"Launch readiness", "Accessibility, performance, documentation and press.", "#BF616A", 28, 105},
    };
    return table;
}

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table = makeRows();
    return table;
}

// Adds a new project and returns it; projects already in the store are not looked at here. An
// exception from any step leaves before the commit at the end.
Project* build(BoardService& service, Instant now)
{
    // The tables are built on first use: here, before anything is made.
    const std::vector<Row>& rowTable = rows();
    const QStringList& names = people();
    const QStringList& steps = stepTitles();
    const std::vector<EpicSpec>& epicTable = epics();

    // The operations below all run inside this one, which saves once at the end.
    ModelOperation operation(service.context());
    // Rounds down to a whole day: 200,000 seconds is 2.3 days, which becomes 2 days or 172,800
    // seconds. floor also rounds times before 1970 down to the start of their day, where cutting
    // off the fraction would give the next one.
    const Clock clock{Instant(std::floor(now.secondsSince1970 / secondsPerDay) * secondsPerDay)};

    // Created at 08:00 on day -98, before the first ticket, which follows at 13:00 that day.
    Project* project = service.createProject(QStringLiteral("Demo \u2013 Wrenfield Portal"), QStringLiteral("WRE"),
                                             clock.at(-98, 8), ColumnTemplate::standard());

    // People belong to the store, not to a project, and createPerson refuses a name in use. Those
    // already present are therefore looked up and reused, for instance when the demo is loaded a
    // second time.
    std::vector<Person*> known = service.context().fetch<Person>();
    std::vector<Person*> team;
    for (const QString& name : names) {
        Person* found = nullptr;
        for (Person* person : known)
            if (Text::equalIgnoringCase(person->name(), name)) {
                found = person;
                break;
            }
        if (found == nullptr) {
            found = service.createPerson(name, std::nullopt);
            // Keeps the list current, so a name repeated later in the table would find this person
            // instead of failing as a duplicate.
            known.push_back(found);
        }
        // Added once per name, found or new, so team has the same indexes as people().
        team.push_back(found);
    }

    std::vector<Epic*> epicList;
    for (const EpicSpec& spec : epicTable) {
        Epic* epic = service.createEpic(*project, spec.name, spec.colour, std::nullopt);
        // Creation takes only the name and colour here; the description and both dates follow in
        // this second call.
        service.updateEpic(*epic, spec.name, spec.details, clock.at(spec.start), clock.at(spec.due), spec.colour);
        // Same order as the table, so the epic constants index this list too.
        epicList.push_back(epic);
    }

    // Backlog is not looked up, because tickets created without a column already start there.
    BoardColumn& todo = columnNamed(*project, QStringLiteral("To Do"));
    BoardColumn& inProgress = columnNamed(*project, QStringLiteral("In Progress"));
    BoardColumn& review = columnNamed(*project, QStringLiteral("Review"));
    BoardColumn& done = columnNamed(*project, QStringLiteral("Done"));

    // A standard map: Qt's hash ends the process when an insertion cannot allocate.
    std::map<QString, Ticket*> byTitle;
    for (const Row& row : rowTable) {
        // Index 0 is a real epic, so absence is told by the optional and not by the number. A
        // number outside the list throws.
        Epic* epic = row.epic ? epicList.at(static_cast<std::size_t>(*row.epic)) : nullptr;
        const std::optional<Instant> due = row.due ? std::optional<Instant>(clock.at(*row.due)) : std::nullopt;
        // The null column sends each ticket to the first Backlog column, whatever its status; the
        // moves below take it on from there. The creation time uses the row's hour, while the due
        // date is a midnight.
        Ticket* ticket = service.createTicket(*project, row.title, QString(), row.priority, nullptr, epic, due,
                                              stringList(row.tags), clock.at(row.created, row.hour));
        // Kept for the links, which name tickets by title. If two rows shared a title, the later
        // one would win.
        byTitle.insert_or_assign(row.title, ticket);

        // The work-in-progress reports of these moves are ignored: the demo board
        // is meant to show In Progress over its limit.
        switch (row.status) {
        // Already in place after its creation.
        case Status::backlog:
            break;
        case Status::todo:
            // A waiting ticket has no start day, so it moves one day after it was created.
            service.moveTicket(*ticket, todo, std::nullopt, clock.at(row.created + 1, row.hour));
            break;
        case Status::progress:
        // Both pass through In Progress. Seven rows stay there, two over the limit of 5, and three
        // go on to Review, which is exactly its limit.
        case Status::review: {
            // A row without a start day counts as started the day after its creation.
            const int start = row.started.value_or(row.created + 1);
            service.moveTicket(*ticket, inProgress, std::nullopt, clock.at(start, row.hour));
            // The review number is the count of days after the start, at least 1, so the second
            // move is later than the first. "Password reset" starts on day -8 and enters Review on
            // day -5.
            if (row.status == Status::review)
                service.moveTicket(*ticket, review, std::nullopt, clock.at(start + std::max(row.review, 1), row.hour));
            break;
        }
        case Status::done:
        // An archived ticket is first finished like any other, so its history holds the same
        // moves.
        case Status::archived: {
            const int finish = row.finished.value_or(row.created + 2);
            // Missing days are filled in backwards: the finish falls two days after creation, and
            // the start one day before the finish.
            const int start = row.started.value_or(finish - 1);
            service.moveTicket(*ticket, inProgress, std::nullopt, clock.at(start, row.hour));
            // One hour later than the row's hour, so a ticket started and finished on the same day
            // would still finish after it started. "Set up repository and CI" starts on day -98 at
            // 13:00 and is done on day -94 at 14:00.
            service.moveTicket(*ticket, done, std::nullopt, clock.at(finish, row.hour + 1));
            // Two days after the finish at 10:00. This has to follow the moves, since moveTicket
            // refuses an archived ticket. "Prototype spike", finished on day -90, is archived on
            // day -88.
            if (row.status == Status::archived)
                service.archive(*ticket, clock.at(finish + 2, 10));
            break;
        }
        }

        // The remainder keeps the index within the six people of the team.
        service.setAssignee(*ticket, team.at(static_cast<std::size_t>(row.who % 6)));
        // The mark stands apart from the blockedBy links: "Tablet layout" is marked blocked but
        // waits on no other ticket.
        if (row.blocked)
            service.setBlocked(*ticket, true);
        // The first stepsDone items are ticked, in the order of the titles. With 4 steps and 3
        // done, only "Reviewed" stays open.
        for (int i = 0; i < row.steps; ++i) {
            ChecklistItem* item = service.addChecklistItem(*ticket, steps.at(i % 4));
            if (i < row.stepsDone)
                service.setChecklistItem(*item, true);
        }
        // Every comment dates from yesterday at 11:00, whatever the ticket's own hour.
        if (row.comment)
            service.addComment(*ticket, *row.comment, clock.at(-1, 11));
    }

    // Done after all tickets exist, as a link may point to a later row: "Offline mode" is related
    // to "Push notifications", which is created after it.
    for (const Link& link : links) {
        const auto from = byTitle.find(QString::fromUtf8(link.from));
        const auto to = byTitle.find(QString::fromUtf8(link.to));
        // Links carry the actual time of loading, unlike the tickets, whose times come from the
        // clock.
        if (from != byTitle.end() && to != byTitle.end())
            service.addLink(*from->second, *to->second, link.kind, now);
    }

    // Twelve weeks from today, ahead of the last epic's due day, 105.
    project->setCommittedDate(clock.at(84));
    project->setClientName(QStringLiteral("Nadia Fenn"));
    project->setClientCompany(QStringLiteral("Wrenfield Council"));
    project->setClientEmail(QString::fromLatin1(clientEmail));
    project->setInternalName(QStringLiteral("Delivery team"));
    project->setInternalEmail(QString::fromLatin1(internalEmail));
    // The commits of the calls above were nested, so the project, its tickets and any new people
    // are saved here, all at once.
    operation.commit();
    return project;
}

} // namespace DemoProject

// Passes itself as the service, so the demo is built under the same checks as a board made by
// hand.
Project* BoardService::loadDemoProject(Instant now) { return DemoProject::build(*this, now); }
