/*
 * Checks the bounds on what the board and forecast services store: the length of a text, and how
 * many checklist items, linked files, links and tags a ticket takes. The main text test walks a
 * table that pairs a storing call with a way to read the result back, so one loop can try each
 * operation one character past the bound and then at it. The list tests bring a ticket up to its
 * bound, see the last item accepted and expect the next one to be refused. A refusal has to name
 * the right error and leave the stored data as it was.
 */
#include "Forecast/ForecastService.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <QTemporaryDir>

#include <functional>
#include <iterator>
#include <type_traits>

#include "BoardServiceTestSupport.h"

namespace {

// The member added last, or none.
template <class Range>
auto* lastOf(const Range& members)
{
    // Dereferencing the iterator gives a reference to a pointer, possibly a const one, which could
    // neither start as null nor be reassigned. With both stripped, a range of `Ticket*` gives a
    // plain `Ticket*`.
    std::remove_cvref_t<decltype(*std::begin(members))> last = nullptr;
    // Takes the order of the range as the order of adding. An empty range never enters the loop
    // and leaves the null.
    for (auto* member : members)
        last = member;
    return last;
}

template <class Range>
QString lastName(const Range& members)
{
    // The null check lets a case read its value back before anything was stored: with no member
    // yet, the name counts as an empty string.
    const auto* last = lastOf(members);
    return last ? last->name() : QString();
}

// Every operation that stores a text, with the text it stores read back.
class TextBoundTest : public PlanningTest {
protected:
    // One row of the table. The loop calls `stored` before the first `store` as well as after each
    // one, so it has to cope with a project that holds nothing from this row yet.
    struct Case {
        const char* label;
        std::function<void(const QString& text)> store;
        std::function<QString()> stored;
        bool untrimmed = false; // stored as given
    };

    // Builds the objects once and returns lambdas that work on them after this function has
    // returned. They therefore capture by copy: the local pointers and `standard` would be gone if
    // they were held by reference. All rows share one project, so a row sees what the rows above
    // it stored.
    std::vector<Case> cases()
    {
        // One object of each kind is made up front. The updates need something to change, and the
        // reads without a null check, such as the ticket title and the forecast note, need a
        // member to find before their first store.
        Ticket* ticket = newTicket(QStringLiteral("Pay"));
        Person* person = service.createPerson(QStringLiteral("Ana"));
        Epic* epic = service.createEpic(*project, QStringLiteral("Checkout"), std::nullopt, std::nullopt);
        Milestone* milestone =
            service.createMilestone(*project, QStringLiteral("Beta"), Instant(1'800'000'000), nullptr, QString());
        Iteration* iteration = service.createIteration(*project, QStringLiteral("Sprint 1"), QString(),
                                                       Instant(1'800'000'000), Instant(1'801'000'000));
        ChecklistItem* item = service.addChecklistItem(*ticket, QStringLiteral("Card form"));
        // Logged with an empty note. The last row edits this very record, not the ones that the
        // "forecast note" row adds after it.
        ForecastRecord* record =
            ForecastService(context).log(WhenForecast{}, *project, QString(), Instant(1'800'000'000));
        const QList<ColumnTemplate> standard = ColumnTemplate::standard();

        return {
            {"project name",
             [=, this](const QString& text) { service.createProject(text, QStringLiteral("K"), Instant(0), standard); },
             [=, this] { return lastName(context.fetch<Project>()); }},
            {"column template",
             [=, this](const QString& text) {
                 // The captured list is const inside the lambda, so a copy is changed. Only the
                 // first column gets the text, which is why the read back looks at the front of
                 // the sorted columns.
                 QList<ColumnTemplate> columns = standard;
                 columns.front().name = text;
                 service.createProject(QStringLiteral("Columns"), std::nullopt, Instant(0), columns);
             },
             [=, this] {
                 // The project at the back is taken as the newest. With fewer than two there is no
                 // project besides the one the test started with, so nothing of this row can be
                 // read yet.
                 const std::vector<Project*> projects = context.fetch<Project>();
                 return projects.size() < 2 ? QString() : projects.back()->sortedColumns().front()->name();
             }},
            {"new column",
             [=, this](const QString& text) { service.addColumn(*project, text, ColumnType::backlog, {}); },
             [=, this] { return project->sortedColumns().back()->name(); }},
            {"column rename", [=, this](const QString& text) { service.renameColumn(*todo, text); },
             [=, this] { return todo->name(); }},
            {"ticket title",
             [=, this](const QString& text) {
                 service.createTicket(*project, text, QString(), TicketPriority::low, nullptr, nullptr, {}, {},
                                      Instant(0));
             },
             [=, this] { return lastOf(project->tickets())->title(); }},
            {"ticket description",
             [=, this](const QString& text) {
                 service.createTicket(*project, QStringLiteral("T"), text, TicketPriority::low, nullptr, nullptr, {},
                                      {}, Instant(0));
             },
             [=, this] { return lastOf(project->tickets())->details(); }, true},
            {"tag",
             [=, this](const QString& text) {
                 // The text goes in as the second tag, behind a short one, so a check of the first
                 // tag alone would not pass. The read back uses `value(1)`, which gives an empty
                 // string for a ticket with fewer than two tags.
                 service.createTicket(*project, QStringLiteral("T"), QString(), TicketPriority::low, nullptr, nullptr,
                                      {}, {QStringLiteral("ui"), text}, Instant(0));
             },
             [=, this] { return lastOf(project->tickets())->tags().value(1); }, true},
            {"comment", [=, this](const QString& text) { service.addComment(*ticket, text, Instant(0)); },
             [=, this] { return lastOf(ticket->comments()) ? lastOf(ticket->comments())->body() : QString(); }},
            {"checklist item", [=, this](const QString& text) { service.addChecklistItem(*ticket, text); },
             [=, this] { return ticket->sortedChecklist().back()->title(); }},
            {"checklist rename", [=, this](const QString& text) { service.renameChecklistItem(*item, text); },
             [=, this] { return item->title(); }},
            {"file path", [=, this](const QString& text) { service.addFileLink(*ticket, text, Instant(0)); },
             [=, this] { return lastOf(ticket->fileLinks()) ? lastOf(ticket->fileLinks())->path() : QString(); }, true},
            {"new person", [=, this](const QString& text) { service.createPerson(text); },
             [=, this] { return lastName(context.fetch<Person>()); }},
            {"person rename", [=, this](const QString& text) { service.renamePerson(*person, text); },
             [=, this] { return person->name(); }},
            {"person's phone",
             [=, this](const QString& text) { service.updatePerson(*person, QStringLiteral("Ana"), QString(), text); },
             [=, this] { return person->phone(); }},
            {"client name",
             [=, this](const QString& text) { service.updateClient(*project, text, QString(), QString()); },
             [=, this] { return project->clientName(); }},
            {"client company",
             [=, this](const QString& text) { service.updateClient(*project, QString(), text, QString()); },
             [=, this] { return project->clientCompany(); }},
            {"internal name",
             [=, this](const QString& text) {
                 service.updateSetup(*project, QString(), QString(), QString(), text, QString());
             },
             [=, this] { return project->internalName(); }},
            {"new epic",
             [=, this](const QString& text) { service.createEpic(*project, text, std::nullopt, std::nullopt); },
             [=, this] { return lastName(project->epics()); }},
            {"epic rename",
             [=, this](const QString& text) { service.updateEpic(*epic, text, QString(), {}, {}, std::nullopt); },
             [=, this] { return epic->name(); }},
            {"epic details",
             [=, this](const QString& text) {
                 // The update takes all fields together, so the name has to go along. The rename
                 // row above left a different name on this epic, and this call sets it back.
                 service.updateEpic(*epic, QStringLiteral("Checkout"), text, {}, {}, std::nullopt);
             },
             [=, this] { return epic->details(); }, true},
            {"new milestone",
             [=, this](const QString& text) {
                 service.createMilestone(*project, text, Instant(1'800'000'000), nullptr, QString());
             },
             [=, this] { return lastName(project->milestones()); }},
            {"milestone notes",
             [=, this](const QString& text) {
                 // Notes of a milestone are trimmed, unlike the details of an epic. The row is
                 // therefore not marked as untrimmed and also gets the padded text.
                 service.updateMilestone(*milestone, QStringLiteral("Beta"), Instant(1'800'000'000), nullptr, text);
             },
             [=, this] { return milestone->details(); }},
            {"new iteration",
             [=, this](const QString& text) {
                 service.createIteration(*project, text, QString(), Instant(1'800'000'000), Instant(1'801'000'000));
             },
             [=, this] { return lastName(project->iterations()); }},
            {"iteration goal",
             [=, this](const QString& text) {
                 service.updateIteration(*iteration, QStringLiteral("Sprint 1"), text, Instant(1'800'000'000),
                                         Instant(1'801'000'000));
             },
             [=, this] { return iteration->goal(); }},
            {"forecast note",
             [=, this](const QString& text) {
                 // The service is built anew for each call on the shared context, so the lambda
                 // has no service object to keep alive.
                 ForecastService(context).log(WhenForecast{}, *project, text, Instant(1'800'000'000));
             },
             [=, this] { return lastOf(project->forecasts())->note(); }},
            {"forecast note edit",
             [=, this](const QString& text) { ForecastService(context).updateNote(*record, text); },
             [=, this] { return record->note(); }},
        };
    }
};

// A text of `length` characters, different for every call so that no name
// clashes with the last one stored.
QString textOf(qsizetype length)
{
    // Kept across calls and across tests. Call 0 gives A, call 25 gives Z and call 26 starts again
    // at A, so neighbouring calls differ in their first letter.
    static int calls = 0;
    // The filler is not white space, so trimming leaves the length alone. The length must be at
    // least 1, as the first character is overwritten next.
    QString text(length, u'x');
    text[0] = QChar(u'A' + calls++ % 26);
    return text;
}

} // namespace

// For each row: read the value, try a text one too long, see that nothing moved, then store one
// that just fits. The rows run in table order on the same objects, and the texts that fit stay
// stored for the rows that follow.
TEST_F(TextBoundTest, EveryStoredTextIsRefusedPastTheBoundAndKeptAtIt)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.label);
        const QString before = c.stored();
        // An operation that creates an object could insert it before it refuses the text. The sum
        // of the three counts shows such a leftover even where the value read back looks the same.
        const qsizetype objects =
            context.fetch<Ticket>().size() + context.fetch<Project>().size() + context.fetch<Person>().size();
        try {
            c.store(textOf(Text::maxReadLength + 1));
            // Reached only if the store did not throw. The failure does not end the test, so the
            // checks below still tell what was changed.
            ADD_FAILURE() << "stored a text past the bound";
        } catch (const BoardError& error) {
            // Both the error and its sentence are compared, as the sentence is what spells out the
            // limit in words. An exception of another type is not caught here and fails the test.
            EXPECT_EQ(error, BoardError::textTooLong());
            EXPECT_EQ(error.sentence(), "A text cannot be longer than 1,000,000 characters. Shorten it and try again.");
        }
        EXPECT_EQ(c.stored(), before);
        EXPECT_EQ(context.fetch<Ticket>().size() + context.fetch<Project>().size() + context.fetch<Person>().size(),
                  objects);
        // A change left pending would be written by the next save, even though the call that made
        // it was refused.
        EXPECT_FALSE(context.hasChanges());

        // At the bound, and past it only by white space that is trimmed away.
        const QString atBound = textOf(Text::maxReadLength);
        // A throw here ends the whole test, the remaining rows included, since there would be no
        // stored text to compare.
        ASSERT_NO_THROW(c.store(atBound));
        EXPECT_EQ(c.stored(), atBound);
        // White space stays in these texts, so the padded one would be three characters past the
        // bound instead of fitting it.
        if (c.untrimmed)
            continue;
        // A new text rather than `atBound` again, so that a store which did nothing would be
        // noticed.
        const QString padded = textOf(Text::maxReadLength);
        // Two spaces and a line break make the text three characters too long as given and exactly
        // long enough once trimmed. It is accepted only if the length is measured after trimming.
        ASSERT_NO_THROW(c.store(QStringLiteral("  ") + padded + QStringLiteral("\n")));
        EXPECT_EQ(c.stored(), padded);
    }
}

TEST_F(TextBoundTest, AddressesPastTheBoundAreRefusedBeforeTheyAreChecked)
{
    Person* person = service.createPerson(QStringLiteral("Ana"));
    // The domain part with its @ has 12 characters, so 11 fewer than the bound in front of it
    // gives one more than the bound in all. The assertion below guards this sum.
    const QString address = textOf(Text::maxReadLength - 11) + QStringLiteral("@example.com");
    ASSERT_EQ(address.size(), Text::maxReadLength + 1);
    // One attempt for each of the three calls that take an address. The captures are references,
    // which is fine as the attempts run while this test's locals still exist.
    const std::function<void()> attempts[] = {
        [&] { service.updatePerson(*person, QStringLiteral("Ana"), address, QString()); },
        [&] { service.updateClient(*project, QString(), QString(), address); },
        [&] { service.updateSetup(*project, QString(), QString(), QString(), QString(), address); },
    };
    for (const auto& attempt : attempts) {
        // `EXPECT_THROW` looks at the type alone, and any other `BoardError` would satisfy it. The
        // inner catch checks the kind, so that a complaint about the form of the address does not
        // pass for one about its length.
        EXPECT_THROW(
            {
                try {
                    attempt();
                } catch (const BoardError& error) {
                    EXPECT_EQ(error.kind(), BoardError::Kind::textTooLong);
                    // Without this the exception would end here and the macro would report that
                    // nothing was thrown.
                    throw;
                }
            },
            BoardError);
    }
    // None of the three addresses was set before, so empty means that the refused calls wrote
    // nothing.
    EXPECT_TRUE(person->email().isEmpty());
    EXPECT_TRUE(project->clientEmail().isEmpty());
    EXPECT_TRUE(project->internalEmail().isEmpty());
}

// A form hands back a stored text it cannot show whole as it stands: saving
// its other fields is not refused for a text left by an older version.
TEST_F(TextBoundTest, AnUnchangedTextPastTheBoundDoesNotBlockTheRestOfAnUpdate)
{
    const QString longer = textOf(Text::maxReadLength + 1);
    Epic* epic = service.createEpic(*project, QStringLiteral("Checkout"), std::nullopt, std::nullopt);
    Milestone* milestone =
        service.createMilestone(*project, QStringLiteral("Beta"), Instant(1'800'000'000), nullptr, QString());
    // Set on the objects themselves, as the service would refuse a text this long. Saving makes it
    // the stored value that the updates below are compared with.
    epic->setDetails(longer);
    milestone->setDetails(longer);
    context.save();

    // The details equal the stored ones and pass despite their length, while the name changes
    // along with them. The text has no white space at its ends, so trimming cannot make it look
    // like a change.
    service.updateEpic(*epic, QStringLiteral("Payments"), longer, {}, {}, std::nullopt);
    service.updateMilestone(*milestone, QStringLiteral("Launch"), Instant(1'800'000'000), nullptr, longer);
    EXPECT_EQ(epic->name(), QStringLiteral("Payments"));
    EXPECT_EQ(epic->details(), longer);
    EXPECT_EQ(milestone->name(), QStringLiteral("Launch"));
    EXPECT_EQ(milestone->details(), longer);

    // A change to such a text is held to the bound.
    EXPECT_THROW(service.updateEpic(*epic, QStringLiteral("Payments"), longer + u'x', {}, {}, std::nullopt),
                 BoardError);
    // The refused text was the old one plus one character; the old one has to remain, neither
    // replaced nor cut to fit.
    EXPECT_EQ(epic->details(), longer);
}

// ---- The lists of a ticket

namespace {

using TicketListBoundTest = PlanningTest;

// Runs an attempt that must fail because `list` is full, and compares the error as well as its
// sentence. An attempt that succeeds is recorded as a failure without stopping the test, so the
// counts checked afterwards are still reported.
void expectListFull(const std::function<void()>& attempt, BoardError::TicketList list, const char* sentence)
{
    try {
        attempt();
        ADD_FAILURE() << "took an item past the bound";
    } catch (const BoardError& error) {
        EXPECT_EQ(error, BoardError::ticketListFull(list));
        EXPECT_EQ(error.sentence(), sentence);
    }
}

} // namespace

TEST_F(TicketListBoundTest, ChecklistAndFileLinksTakeTheirLastItemAndNoMore)
{
    // The files are looked at when linked: ones the test owns, where nothing stands.
    const QTemporaryDir folder;
    Ticket* ticket = newTicket(QStringLiteral("Pay"));
    // Starts at 1 to stop one short of the bound: for 1,000 items it makes 999, at positions 0 to
    // 998. They are made directly and saved together, which leaves only the last one to the
    // service.
    for (qsizetype i = 1; i < TicketBounds::maxChecklistItems; ++i)
        make<ChecklistItem>(QStringLiteral("Step"), i - 1)->setTicket(ticket);
    for (qsizetype i = 1; i < TicketBounds::maxFileLinks; ++i)
        make<TicketFileLink>(QStringLiteral("a.txt"), folder.filePath(QStringLiteral("a.txt")), Instant(0))
            ->setTicket(ticket);
    context.save();

    // The item that reaches the bound exactly must still be taken; a check that refuses one too
    // early fails here.
    EXPECT_NE(service.addChecklistItem(*ticket, QStringLiteral("Last")), nullptr);
    EXPECT_NE(service.addFileLink(*ticket, folder.filePath(QStringLiteral("last.txt")), Instant(0)), nullptr);
    expectListFull([&] { service.addChecklistItem(*ticket, QStringLiteral("One more")); },
                   BoardError::TicketList::checklist, "A ticket can hold at most 1,000 checklist items.");
    expectListFull([&] { service.addFileLink(*ticket, folder.filePath(QStringLiteral("more.txt")), Instant(0)); },
                   BoardError::TicketList::fileLinks, "A ticket can hold at most 1,000 linked files.");
    // The counts stand at the bound itself: the last item of each list is in, the refused one is
    // not.
    EXPECT_EQ(ticket->checklist().size(), TicketBounds::maxChecklistItems);
    EXPECT_EQ(ticket->fileLinks().size(), TicketBounds::maxFileLinks);
    EXPECT_FALSE(context.hasChanges());
}

// A link takes up room at its source and at its target. The hub is filled from both directions,
// then has to refuse a further link whichever end it would be.
TEST_F(TicketListBoundTest, LinksCountAtBothEndsOfBothTickets)
{
    Ticket* full = newTicket(QStringLiteral("Hub"));
    Ticket* other = newTicket(QStringLiteral("Other"));
    Ticket* spare = newTicket(QStringLiteral("Spare"));
    // Half of the hub's links point at it, half from it.
    for (qsizetype i = 1; i < TicketBounds::maxLinks; ++i) {
        TicketLink* link = make<TicketLink>(LinkKind::relatedTo, Instant(0));
        // Odd rounds link from the hub, even ones to it. With a bound of 1,000 that makes 500
        // outgoing and 499 incoming links, so a check that counts one direction alone would find
        // the hub half empty.
        link->setSource(i % 2 ? full : other);
        link->setTarget(i % 2 ? other : full);
    }
    context.save();

    EXPECT_NE(service.addLink(*full, *spare, LinkKind::blockedBy, Instant(0)), nullptr);
    // `other` holds as many links as the hub had before the last one. Its count is noted here to
    // show that the refused attempts leave it alone.
    const qsizetype otherLinks = other->outgoingLinks().size() + other->incomingLinks().size();
    const char* sentence = "A ticket can hold at most 1,000 links to other tickets.";
    expectListFull([&] { service.addLink(*full, *spare, LinkKind::relatedTo, Instant(0)); },
                   BoardError::TicketList::links, sentence);
    // Here the full ticket is the target and the source has a single link, so looking at the
    // source alone would let this through.
    expectListFull([&] { service.addLink(*spare, *full, LinkKind::relatedTo, Instant(0)); },
                   BoardError::TicketList::links, sentence);
    EXPECT_EQ(full->outgoingLinks().size() + full->incomingLinks().size(), TicketBounds::maxLinks);
    EXPECT_EQ(other->outgoingLinks().size() + other->incomingLinks().size(), otherLinks);
    // The accepted link runs from the hub to `spare`. One incoming and no outgoing link therefore
    // means that neither refused attempt left anything behind.
    EXPECT_EQ(spare->incomingLinks().size(), 1);
    EXPECT_TRUE(spare->outgoingLinks().isEmpty());
    EXPECT_FALSE(context.hasChanges());
}

TEST_F(TicketListBoundTest, ANewTicketTakesAtMostTheBoundOfTags)
{
    QStringList tags;
    for (qsizetype i = 0; i < TicketBounds::maxTags; ++i)
        tags.append(QStringLiteral("t%1").arg(i));
    // Holds `tags` by reference, so the same call made again further down sends the list with the
    // extra tag.
    const auto create = [&] {
        return service.createTicket(*project, QStringLiteral("Tagged"), QString(), TicketPriority::low, nullptr,
                                    nullptr, {}, tags, Instant(0));
    };
    EXPECT_EQ(create()->tags(), tags);

    // Read after the first ticket was created, so that a refused one can be shown not to use up a
    // number.
    const qint64 next = project->nextTicketNumber();
    tags.append(QStringLiteral("one more"));
    // The helper takes a function returning nothing, so the ticket that `create` returns is simply
    // dropped.
    expectListFull(create, BoardError::TicketList::tags, "A ticket can hold at most 1,000 tags.");
    EXPECT_EQ(project->tickets().size(), 1);
    EXPECT_EQ(project->nextTicketNumber(), next);
    EXPECT_FALSE(context.hasChanges());
}
