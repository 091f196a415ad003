#pragma once

// The demo project: fourteen weeks of a small team's work on a client portal,
// so that a new user finds every view filled at once. It is built only through
// the board service's ordinary operations, back-dated from the start of the UTC
// day of loading, so its events, flow dates, throughput and forecasts are those
// of real work and it looks the same on whatever day it is loaded.

#include "Model/Instant.h"
#include "Model/ModelEnums.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class BoardService;
class Project;

namespace DemoProject {

// One epic. Start and due are day offsets from the start of today (UTC).
struct EpicSpec {
    QString name;
    QString details;
    QString colour; // hex
    int start = 0;
    int due = 0;
};

// Where a demo ticket ends up.
enum class Status { backlog, todo, progress, review, done, archived };

// One demo ticket. Day offsets count from the start of today (UTC); negative ones
// lie in the past. Its number is its place in rows(), from 1.
struct Row {
    QString title;
    std::optional<int> epic; // index into epics()
    TicketPriority priority = TicketPriority::medium;
    Status status = Status::backlog;
    int who = 0; // index into people()
    int created = 0;
    std::optional<int> started;
    std::optional<int> finished;
    std::optional<int> due;
    int hour = 0;   // UTC hour of the day at which the ticket's events happen
    int review = 0; // days from start to arrival in Review
    // A standard vector: a QStringList made from a braced list does not survive a failed allocation.
    std::vector<QString> tags = {};
    bool blocked = false;
    int steps = 0;     // checklist items
    int stepsDone = 0; // of which the first ones are done
    std::optional<QString> comment = std::nullopt;
};

// The six people, reused by name (ignoring case) when the store has them already.
const QStringList& people();
// "Spec agreed", "Built", "Tested", "Reviewed", given to checklist items in turn.
const QStringList& stepTitles();
// The seven epics.
const std::vector<EpicSpec>& epics();
// The 63 tickets, in number order.
const std::vector<Row>& rows();

// The report recipients the demo project is given. Reserved example domains, so
// that a demo report can never reach a real mailbox.
inline constexpr const char* clientEmail = "nadia.fenn@example.org";
inline constexpr const char* internalEmail = "delivery@example.com";

// Builds the project through the service's operations, in one step saved once,
// and returns it. The first refusal or failed save ends the build and is
// thrown on; nothing of the project stays, in memory or in the store.
Project* build(BoardService& service, Instant now);

} // namespace DemoProject
