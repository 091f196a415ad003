/*
 * Runs TicketFilter against one small board and checks which tickets it keeps, in which order, and
 * when it counts as active, equal to or narrower than another filter. The Board fixture builds its
 * own model context for each test that needs one, ties tickets to columns, epics, people and
 * iterations, and reports a filter's result as ticket numbers. Expected lists rest on that data,
 * so changing one fixture ticket can move results in several tests. The last test edits models
 * between searches to see that the texts kept in TicketSearchIndex follow.
 */
#include "Board/TicketFilter.h"

#include "Board/TicketSearchIndex.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/Text.h"

#include <QSet>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Hands ownership of the new object to the context and returns a plain pointer to it, which
// callers use to set relations but must not delete.
template <class T, class... Args>
T* make(ModelContext& context, Args&&... args)
{
    return context.insert(std::make_unique<T>(std::forward<Args>(args)...));
}

// Seven tickets of one project, each standing out in a few criteria:
//   1 Login form      To Do, epic Checkout, Mira, High, "ui", this week, active sprint,
//                     a comment with CRASH and a checklist step with café
//   2 Login redirect  Doing, Jonas, blocked flag, "backend", planned sprint
//   3 Crash reporter  Done, epic Later, nobody, Low, closed sprint
//   4 Résumé upload   Doing, nobody, Urgent, "UI", waits on ticket 5, details "Upload the CV"
//   5 Storage quota   To Do, Mira
//   6 Orphan          no column (its column was deleted)
//   7 Old spike       Done, Mira, archived
struct Board {
    // Must stay the first member: members are initialised in declaration order, c refers into this
    // container, and the initialisers below insert through c.
    std::unique_ptr<ModelContainer> container = Persistence::makeContainer(true);
    ModelContext& c = container->mainContext();
    Project* project = make<Project>(c, QStringLiteral("Web shop"), QStringLiteral("WEB"), Instant(1'700'000'000));
    Epic* checkout = make<Epic>(c, QStringLiteral("Checkout"), std::nullopt, std::nullopt);
    Epic* later = make<Epic>(c, QStringLiteral("Later"), std::nullopt, std::nullopt);
    Person* mira = make<Person>(c, QStringLiteral("Mira Tallow"), std::nullopt);
    Person* jonas = make<Person>(c, QStringLiteral("Jonas Pell"), std::nullopt);
    Iteration* planned = make<Iteration>(c, QStringLiteral("Sprint 3"), QString(), Instant(0), Instant(1));
    Iteration* active = make<Iteration>(c, QStringLiteral("Sprint 2"), QString(), Instant(0), Instant(1));
    Iteration* closed = make<Iteration>(c, QStringLiteral("Sprint 1"), QString(), Instant(0), Instant(1));
    // The ticket at index i has number i + 1, so tickets[4] is ticket 5, "Storage quota". Tests
    // switch between the two ways of counting.
    std::vector<Ticket*> tickets;

    Board()
    {
        auto column = [&](const char* name, qint64 position, ColumnType type) {
            auto* col = make<BoardColumn>(c, QString::fromUtf8(name), position, type, std::nullopt);
            col->setProject(project);
            return col;
        };
        // The status criterion goes by the column's type: tickets in the backlog column come out
        // as not started, those in the other two as in progress and done.
        BoardColumn* todo = column("To Do", 0, ColumnType::backlog);
        BoardColumn* doing = column("Doing", 1, ColumnType::inProgress);
        BoardColumn* done = column("Done", 2, ColumnType::done);
        for (Epic* epic : {checkout, later})
            epic->setProject(project);
        for (Iteration* iteration : {planned, active, closed})
            iteration->setProject(project);
        // All three iterations share the same dates, so only these stamps tell them apart: planned
        // has neither, active has a start, closed has a start and an end.
        active->setStartedAt(Instant(10));
        closed->setStartedAt(Instant(10));
        closed->setClosedAt(Instant(20));

        auto ticket = [&](const char* title, BoardColumn* col, TicketPriority priority) {
            // Taken before the push_back below, so the first ticket gets 0 + 1 = 1 and the numbers
            // follow the order of the calls.
            const auto number = static_cast<qint64>(tickets.size()) + 1;
            auto* t = make<Ticket>(c, number, QString::fromUtf8(title), QString(), priority, 0, Instant(100));
            t->setProject(project);
            t->setColumn(col);
            tickets.push_back(t);
            return t;
        };
        Ticket* loginForm = ticket("Login form", todo, TicketPriority::high);
        loginForm->setEpic(checkout);
        loginForm->setAssignee(mira);
        // Written "ui" here and "UI" on ticket 4; the tag criterion has to find both from "Ui".
        loginForm->setTags({QStringLiteral("ui")});
        loginForm->setThisWeek(true);
        loginForm->setIteration(active);
        make<TicketComment>(c, QStringLiteral("Sometimes it will CRASH on submit"), Instant(200))->setTicket(loginForm);
        make<ChecklistItem>(c, QStringLiteral("Check the café copy"), 0)->setTicket(loginForm);

        Ticket* redirect = ticket("Login redirect", doing, TicketPriority::medium);
        redirect->setAssignee(jonas);
        redirect->setBlocked(true);
        redirect->setTags({QStringLiteral("backend")});
        redirect->setIteration(planned);

        Ticket* reporter = ticket("Crash reporter", done, TicketPriority::low);
        reporter->setEpic(later);
        reporter->setIteration(closed);

        Ticket* upload = ticket("Résumé upload", doing, TicketPriority::urgent);
        upload->setDetails(QStringLiteral("Upload the CV"));
        upload->setTags({QStringLiteral("UI")});
        Ticket* quota = ticket("Storage quota", todo, TicketPriority::medium);
        quota->setAssignee(mira);
        // The source is the ticket that waits and the target the one it waits for. Ticket 4
        // therefore counts as blocked without having its flag set, as long as ticket 5 is open;
        // ticket 5 itself does not count as blocked.
        auto* waits = make<TicketLink>(c, LinkKind::blockedBy, Instant(300));
        waits->setSource(upload);
        waits->setTarget(quota);

        // The null column keeps this ticket out of every specific status, while a filter without a
        // status still keeps it.
        ticket("Orphan", nullptr, TicketPriority::medium);

        Ticket* spike = ticket("Old spike", done, TicketPriority::low);
        spike->setAssignee(mira);
        // The archive stamp is what hides ticket 7. It has Mira, the Done column and no iteration,
        // so it would otherwise turn up in the expected lists for all three.
        spike->setArchivedAt(Instant(400));
    }

    // The titles of the tickets the filter keeps, as numbers, in list order.
    std::vector<qint64> kept(const TicketFilter& filter, const std::vector<Ticket*>& from) const
    {
        std::vector<qint64> numbers;
        for (const Ticket* t : filter.apply(from))
            numbers.push_back(t->number());
        return numbers;
    }
    std::vector<qint64> kept(const TicketFilter& filter) const { return kept(filter, tickets); }
};

using Numbers = std::vector<qint64>;

} // namespace

TEST(TicketFilter, NewFilterIsInactiveAndKeepsActiveTicketsInTheGivenOrder)
{
    Board board;
    const TicketFilter filter;
    EXPECT_FALSE(filter.isActive());
    const std::vector<Ticket*> shuffled{board.tickets[6], board.tickets[4], board.tickets[0], board.tickets[5],
                                        board.tickets[2], board.tickets[3], board.tickets[1]};
    // The list goes in as 7, 5, 1, 6, 3, 4, 2; only the archived 7 drops out and the rest is not
    // sorted.
    EXPECT_EQ(board.kept(filter, shuffled), (Numbers{5, 1, 6, 3, 4, 2}));
    EXPECT_TRUE(filter.matches(*board.tickets[0]));
    EXPECT_FALSE(filter.matches(*board.tickets[6]));
    // A project's own list goes in as it stands, in its order.
    EXPECT_EQ(filter.apply(board.project->tickets()), filter.apply(board.tickets));
    // Two empty lists would also be equal, so the size shows that the comparison above had tickets
    // in it.
    EXPECT_EQ(filter.apply(board.project->tickets()).size(), 6u);
}

TEST(TicketFilter, EachCriterionAlone)
{
    Board board;
    // Each case changes one criterion on a new filter, except the one that sets both archive
    // switches to show which of them wins. The lambdas that need an id capture board by reference
    // and read the id when they run.
    struct Case {
        const char* name;
        std::function<void(TicketFilter&)> set;
        Numbers expected;
    };
    const std::vector<Case> cases{
        {"archived only", [](TicketFilter& f) { f.archivedOnly = true; }, {7}},
        {"archived only wins over include archived",
         [](TicketFilter& f) {
             f.archivedOnly = true;
             f.includeArchived = true;
         },
         {7}},
        {"include archived", [](TicketFilter& f) { f.includeArchived = true; }, {1, 2, 3, 4, 5, 6, 7}},
        {"epic", [&](TicketFilter& f) { f.epicID = board.checkout->id(); }, {1}},
        {"assignee", [&](TicketFilter& f) { f.assigneeID = board.mira->id(); }, {1, 5}},
        {"unassigned", [](TicketFilter& f) { f.unassignedOnly = true; }, {3, 4, 6}},
        {"priority", [](TicketFilter& f) { f.priority = TicketPriority::urgent; }, {4}},
        {"tag in other case", [](TicketFilter& f) { f.tag = QStringLiteral("Ui"); }, {1, 4}},
        {"tag is not trimmed", [](TicketFilter& f) { f.tag = QStringLiteral("ui "); }, {}},
        {"blocked by flag or by an open blocker", [](TicketFilter& f) { f.blockedOnly = true; }, {2, 4}},
        {"this week", [](TicketFilter& f) { f.thisWeekOnly = true; }, {1}},
        {"specific iteration",
         [&](TicketFilter& f) { f.iteration = IterationFilter::specific(board.planned->id()); },
         {2}},
        {"active iteration", [](TicketFilter& f) { f.iteration = IterationFilter::active(); }, {1}},
        {"no iteration", [](TicketFilter& f) { f.iteration = IterationFilter::none(); }, {4, 5, 6}},
        {"not started", [](TicketFilter& f) { f.status = StatusFilter::notStarted; }, {1, 5}},
        {"in progress", [](TicketFilter& f) { f.status = StatusFilter::inProgress; }, {2, 4}},
        {"done drops the ticket without a column", [](TicketFilter& f) { f.status = StatusFilter::done; }, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TicketFilter filter;
        c.set(filter);
        EXPECT_TRUE(filter.isActive());
        // Ticket 7 may appear only in the cases with an archive switch. "no iteration", for
        // example, gives 4, 5 and 6, although 7 has none either.
        EXPECT_EQ(board.kept(filter), c.expected);
    }
}

TEST(TicketFilter, TagsMatchWhateverFormTheirAccentsWereStoredIn)
{
    Board board;
    // An imported tag may carry its accent as a combining mark.
    board.tickets[5]->setTags({QStringLiteral("Cafe\u0301")});
    TicketFilter filter;
    // U+00E9 is one code point, while the stored tag is an e followed by U+0301. Both spell the
    // same letter, so they have to compare equal.
    filter.tag = QStringLiteral("caf\u00E9");
    EXPECT_EQ(board.kept(filter), Numbers{6});
    // The accent still counts: it is the same letter written two ways, not a fold.
    filter.tag = QStringLiteral("cafe");
    // Stricter than the text search, where "CAFE" does find the checklist step with "café".
    EXPECT_EQ(board.kept(filter), Numbers{});
}

TEST(TicketFilter, CriteriaCombine)
{
    Board board;
    // Criteria are joined by "and", and neither of these two overrides the other, so asking for
    // Mira and for nobody keeps nothing.
    TicketFilter contradiction;
    contradiction.assigneeID = board.mira->id();
    contradiction.unassignedOnly = true;
    EXPECT_EQ(board.kept(contradiction), Numbers{});

    // Status leaves 2 and 4, and both are blocked; unassigned drops 2, which has Jonas, and the
    // text fits 4. The same filter then also asks for high priority, and 4 is urgent, so nothing
    // remains.
    TicketFilter narrowed;
    narrowed.status = StatusFilter::inProgress;
    narrowed.blockedOnly = true;
    narrowed.unassignedOnly = true;
    narrowed.text = QStringLiteral("résumé");
    EXPECT_EQ(board.kept(narrowed), Numbers{4});
    narrowed.priority = TicketPriority::high;
    EXPECT_EQ(board.kept(narrowed), Numbers{});

    // Mira has 1, 5 and 7, and only 7 is in a done column. Without includeArchived the list would
    // be empty.
    TicketFilter archivedOfMira;
    archivedOfMira.includeArchived = true;
    archivedOfMira.assigneeID = board.mira->id();
    archivedOfMira.status = StatusFilter::done;
    EXPECT_EQ(board.kept(archivedOfMira), Numbers{7});
}

TEST(TicketFilter, SearchNeedsEveryWordAnywhereIgnoringCaseAndAccents)
{
    Board board;
    // The text is split at spaces, tabs and line breaks. Each word may lie in a different entry of
    // the ticket and may be just part of a longer word. "w" finds every unarchived ticket because
    // the reference code WEB-n belongs to the searched text.
    const std::vector<std::pair<QString, Numbers>> cases{
        // Title "Login form" with a comment "... CRASH ..."; 2 has only login, 3 only crash.
        {QStringLiteral("   login \t crash\n  "), {1}},
        {QStringLiteral("login"), {1, 2}},
        {QStringLiteral("login nowhere"), {}},
        {QStringLiteral("web-4"), {4}}, // reference code
        {QStringLiteral("WEB-5"), {5}},
        {QStringLiteral("CAFE"), {1}},   // checklist step "café"
        {QStringLiteral("resume"), {4}}, // title "Résumé"
        {QStringLiteral("RÉSUMÉ"), {4}},
        {QStringLiteral("cv"), {4}},        // details
        {QStringLiteral("checkout"), {1}},  // epic name
        {QStringLiteral("tallow"), {1, 5}}, // assignee name; 7 is archived
        {QStringLiteral("backend"), {2}},   // tag
        {QStringLiteral("form\nsometimes"), {1}},
        {QStringLiteral("copy"), {1}},        // the last word of the last entry
        {QStringLiteral("lo"), {1, 2, 4, 5}}, // Login, upload, Tallow
        {QStringLiteral("w"), {1, 2, 3, 4, 5, 6}},
        {QStringLiteral("loginformcheckoutmiratallow"), {}},
        {QStringLiteral("   "), {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        TicketFilter filter;
        filter.text = text;
        // Holds for the blank text as well: it counts as active although it has no words to look
        // for and so keeps every unarchived ticket.
        EXPECT_TRUE(filter.isActive());
        EXPECT_EQ(board.kept(filter), expected);
    }
}

TEST(TicketFilter, SearchTextListsEveryEntryOnItsOwnLine)
{
    Board board;
    // The order is title, details, reference code, epic, assignee, tags, comments, checklist. The
    // blank second line is the empty details entry, which keeps its place.
    EXPECT_EQ(searchText(*board.tickets[0]), QStringLiteral("Login form\n\nWEB-1\nCheckout\nMira Tallow\nui\n"
                                                            "Sometimes it will CRASH on submit\nCheck the café copy"));
    // Entries never run into each other: "form" ends one entry, "Sometimes" starts the next.
    TicketFilter spanning;
    // Were the entries joined without a separator, or the line breaks dropped, other words could
    // match across a border that the user never sees as one text.
    spanning.text = QStringLiteral("formsometimes");
    EXPECT_EQ(board.kept(spanning), Numbers{});
}

TEST(TicketFilter, SearchLooksInTheLeadingPartOfATextOfAnyLength)
{
    Board board;
    Ticket* ticket = board.tickets[1];
    // A title longer than any field this version writes, as an older one could leave it.
    const QString head = QString(Text::maxReadLength - 6, u'a') + QStringLiteral(" early");
    ticket->setTitle(head + QStringLiteral(" late") + QString(2 * Text::maxReadLength, u'z'));
    ticket->setDetails(QStringLiteral("Mid details"));

    const QString text = searchText(*ticket);
    EXPECT_TRUE(text.startsWith(head + u'\n'));
    // The limit holds for the title, not for the whole text: details, code, assignee and tag still
    // follow it, and together they stay well below the 100 characters allowed here.
    EXPECT_LT(text.size(), Text::maxReadLength + 100);
    // True only if ticket 2 is the single result, so a word that also matched another ticket would
    // fail the check.
    const auto found = [&](const char* words) {
        TicketFilter filter;
        filter.text = QString::fromUtf8(words);
        return board.kept(filter) == Numbers{2};
    };
    EXPECT_TRUE(found("early"));
    // "early" is the last word of the shortened title and "mid" comes from the details, so cutting
    // one entry must not cost the entries after it.
    EXPECT_TRUE(found("early mid"));
    EXPECT_FALSE(found("late"));
}

TEST(TicketFilter, StatusAndIterationValues)
{
    EXPECT_EQ(statusFilterFromRawValue(QStringLiteral("done")), StatusFilter::done);
    // Raw values are matched exactly, with case: "Done" is the label of the value whose raw form
    // is "done". Unknown text gives nullopt, not a default.
    EXPECT_EQ(statusFilterFromRawValue(QStringLiteral("Done")), std::nullopt);
    EXPECT_EQ(statusFilterFromRawValue(QStringLiteral("")), std::nullopt);
    QStringList labels;
    for (StatusFilter status : allStatusFilters) {
        // Each value has to survive the way to its raw form and back, so a new status needs both
        // directions.
        EXPECT_EQ(statusFilterFromRawValue(rawValue(status)), status);
        labels.append(label(status));
    }
    // Compares the order too, so rearranging allStatusFilters or changing a label shows up here.
    EXPECT_EQ(labels, (QStringList{"Any status", "Not started", "In progress", "Done"}));
    EXPECT_EQ(rawValue(StatusFilter::notStarted), QStringLiteral("notStarted"));
    EXPECT_EQ(rawValue(StatusFilter::inProgress), QStringLiteral("inProgress"));

    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    EXPECT_EQ(IterationFilter::specific(a), IterationFilter::specific(a));
    EXPECT_NE(IterationFilter::specific(a), IterationFilter::specific(b));
    // A null id does not turn a specific iteration into "none": the kind of filter counts in the
    // comparison, not only the id.
    EXPECT_NE(IterationFilter::specific(QUuid()), IterationFilter::none());
    EXPECT_EQ(IterationFilter(), IterationFilter::any());
    EXPECT_NE(IterationFilter::active(), IterationFilter::any());
    const QSet<IterationFilter> set{IterationFilter::specific(a), IterationFilter::specific(a),
                                    IterationFilter::none()};
    // Three values go in and the two equal ones fall together, which needs qHash to give equal
    // filters the same hash.
    EXPECT_EQ(set.size(), 2);
    EXPECT_EQ(qHash(StatusFilter::done), qHash(QStringLiteral("done")));
}

TEST(TicketFilter, EqualityAndActivityCoverEveryField)
{
    const QUuid id = QUuid::createUuid();
    // One change for each criterion. Being set is what counts, not whether tickets drop out: a
    // text of one blank makes the filter active too. A field added to TicketFilter needs its own
    // line here, or nothing in this test would notice it missing from the comparison.
    const std::vector<std::function<void(TicketFilter&)>> changes{
        [](TicketFilter& f) { f.text = QStringLiteral(" "); },
        [&](TicketFilter& f) { f.epicID = id; },
        [&](TicketFilter& f) { f.assigneeID = id; },
        [](TicketFilter& f) { f.unassignedOnly = true; },
        [](TicketFilter& f) { f.priority = TicketPriority::low; },
        [](TicketFilter& f) { f.tag = QString(); },
        [](TicketFilter& f) { f.status = StatusFilter::done; },
        [](TicketFilter& f) { f.blockedOnly = true; },
        [](TicketFilter& f) { f.thisWeekOnly = true; },
        [](TicketFilter& f) { f.iteration = IterationFilter::none(); },
        [](TicketFilter& f) { f.includeArchived = true; },
        [](TicketFilter& f) { f.archivedOnly = true; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        TicketFilter changed;
        changes[i](changed);
        EXPECT_TRUE(changed.isActive());
        EXPECT_NE(changed, TicketFilter{});
        // The same change on a second filter must give an equal one; id is created once, outside
        // the lambdas, so both runs set the same value.
        TicketFilter same;
        changes[i](same);
        EXPECT_EQ(changed, same);
    }
}

TEST(TicketFilter, NarrowsOnlyWhenEveryEarlierWordLiesInsideALaterOne)
{
    const auto withText = [](const char* text) {
        TicketFilter filter;
        filter.text = QString::fromUtf8(text);
        return filter;
    };
    // When every earlier word lies inside a later one, a ticket that has the later words has the
    // earlier ones as well, so the new result can only be a part of the old. An empty earlier text
    // has no words and meets this at once. "logout" fails because it shares only "log" with
    // "login", and "login" fails after "login form" because "form" lies in no later word.
    const struct {
        const char* previous;
        const char* next;
        bool narrows;
    } cases[] = {
        {"", "l", true},
        {"log", "login", true},
        {"login", "log", false},   // a shorter word finds more
        {"log in", "login", true}, // both earlier words lie inside "login"
        {"login", "login form", true},
        {"login form", "login", false},
        {"cafe", "CAFÉS", true}, // compared folded
        {"login", "logout", false},
        {"login", "login", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.previous) + " -> " + c.next);
        // The later filter is asked about the earlier one; swapping the two turns "log" to "login"
        // into false.
        EXPECT_EQ(withText(c.next).narrows(withText(c.previous)), c.narrows);
    }
    // Any other field changed starts over.
    TicketFilter withStatus = withText("login");
    withStatus.status = StatusFilter::done;
    // False although an added status could only remove tickets: a difference in another field is
    // enough, whichever way it goes. Dropping the status, as in the next check, could bring
    // tickets back.
    EXPECT_FALSE(withStatus.narrows(withText("log")));
    EXPECT_FALSE(withText("login").narrows(withStatus));
}

TEST(TicketFilter, KeptSearchTextsFollowEveryEditBeforeItIsAnnounced)
{
    Board board;
    Ticket* form = board.tickets[0];
    const auto find = [&](const char* text) {
        TicketFilter filter;
        filter.text = QString::fromUtf8(text);
        return board.kept(filter);
    };
    // This first search gets the texts into the index, so the edits below have something to make
    // out of date. The size is checked as at least six, for the unarchived tickets, and leaves
    // open whether the archived one has a text as well.
    EXPECT_EQ(find("login"), (Numbers{1, 2}));
    EXPECT_GE(TicketSearchIndex::of(board.c).size(), 6);

    // Direct edits are announced on a later turn of the event loop; a search
    // in between already sees them.
    form->setTitle(QStringLiteral("Sign-in form"));
    // Ticket 1 has lost its only "login", and ticket 2 keeps its own.
    EXPECT_EQ(find("login"), (Numbers{2}));
    EXPECT_EQ(find("sign-in"), (Numbers{1}));
    form->comments()[0]->setBody(QStringLiteral("Timeout on submit"));
    // "CRASH" stood only in the comment of ticket 1, so ticket 3 is left with it in its title. The
    // edit is made on the comment, not on the ticket.
    EXPECT_EQ(find("crash"), (Numbers{3}));
    // A step added later counts as well: its text reaches the ticket only through setTicket, after
    // that ticket's search text was already in use.
    make<ChecklistItem>(board.c, QStringLiteral("Ask about Zürich"), 1)->setTicket(form);
    EXPECT_EQ(find("zurich"), (Numbers{1}));
    form->setTags({QStringLiteral("frontend")});
    EXPECT_EQ(find("frontend"), (Numbers{1}));
    // Names borrowed from elsewhere: an epic, a person, the project's key.
    board.checkout->setName(QStringLiteral("Payments"));
    EXPECT_EQ(find("payments"), (Numbers{1}));
    board.jonas->setName(QStringLiteral("Jonas Quill"));
    EXPECT_EQ(find("quill"), (Numbers{2}));
    // One edit on the project changes the reference code of all its tickets. Both sides are
    // checked, the new code being found and the old one gone.
    board.project->setKey(QStringLiteral("SHOP"));
    EXPECT_EQ(find("shop-4"), (Numbers{4}));
    EXPECT_EQ(find("web-4"), Numbers{});

    // A deleted ticket's text is forgotten once the deletion is announced.
    const qsizetype kept = TicketSearchIndex::of(board.c).size();
    // board.tickets still lists the removed ticket, so no search through the fixture may follow
    // from here on.
    board.c.remove(board.tickets[4]);
    // The test runs no event loop, so it has the waiting deletion announced by this call before it
    // counts again.
    board.c.processPendingChanges();
    EXPECT_EQ(TicketSearchIndex::of(board.c).size(), kept - 1);
}
