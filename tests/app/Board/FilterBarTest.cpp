/*
 * Exercises the board's filter bar through its own widgets, on a project that BoardFixture
 * supplies. A choice, click or keystroke makes the bar emit filterEdited; ShownBar stores that
 * filter and hands it back through setFilter, so a test can check both the filter and what the
 * controls show afterwards. Other tests change the model through the fixture and read the picker
 * entries again. Data that the bar should find at the start is created before ShownBar, whose
 * constructor builds and shows the bar.
 */
#include "Board/FilterBar.h"

#include "Board/ColumnTemplate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace {

// A bar wired to a filter as the window wires it: edits come back in.
struct ShownBar {
    // The bar works on the fixture's context and project, so the fixture has to be declared first
    // and outlive it.
    explicit ShownBar(BoardFixture& f) : bar(f.context, *f.project)
    {
        // The lambda holds `this`, so a ShownBar must stay where it was constructed; its QObject
        // member already rules out copying.
        QObject::connect(&bar, &FilterBar::filterEdited, [this](const TicketFilter& edited) {
            filter = edited;
            bar.setFilter(edited);
        });
        bar.resize(1400, 50);
        bar.show();
        // Layout requests are posted events and no event loop runs in a test, so they are flushed
        // here before anything is measured or clicked.
        QApplication::processEvents();
    }
    FilterBar bar;
    TicketFilter filter;
};

// An entry without text, such as a separator, comes out as an empty string and so keeps its place
// in the expected lists.
QStringList entries(const QComboBox* picker)
{
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts << picker->itemText(i);
    return texts;
}

// Chooses the entry titled `text` as a user would.
void choose(QComboBox* picker, const QString& text)
{
    // findText matches the whole text and its letter case by default, so "urgent" and "Urgent" are
    // different entries. It returns -1 when there is none.
    const int index = picker->findText(text);
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on.
    ASSERT_GE(index, 0) << text.toStdString();
    picker->setCurrentIndex(index);
    // setCurrentIndex never emits activated, which Qt keeps for a user's own choice, so the signal
    // is sent by hand after the index is set.
    emit picker->activated(index);
}

} // namespace

TEST(FilterBar, PickersOfferTheirFixedEntriesInOrder)
{
    BoardFixture f;
    ShownBar shown(f);
    EXPECT_EQ(entries(shown.bar.priorityPicker()), QStringList({"Any priority", "Low", "Medium", "High", "Urgent"}));
    EXPECT_EQ(entries(shown.bar.statusPicker()), QStringList({"Any status", "Not started", "In progress", "Done"}));
    // No person or epic has been created here, so these two pickers show nothing beyond their
    // fixed entries.
    EXPECT_EQ(entries(shown.bar.assigneePicker()), QStringList({"Anyone", "Unassigned"}));
    EXPECT_EQ(entries(shown.bar.epicPicker()), QStringList({"Any epic"}));
    EXPECT_EQ(shown.bar.searchField()->placeholderText(), "Search tickets");
    EXPECT_EQ(shown.bar.thisWeekToggle()->toolTip(), "Only tickets flagged for this week's development pack");

    choose(shown.bar.priorityPicker(), "High");
    choose(shown.bar.statusPicker(), "In progress");
    shown.bar.blockedToggle()->click();
    shown.bar.thisWeekToggle()->click();
    // Whole filters are compared, so the test also fails if a later edit drops an earlier choice
    // or touches another field.
    TicketFilter expected;
    expected.priority = TicketPriority::high;
    expected.status = StatusFilter::inProgress;
    expected.blockedOnly = true;
    expected.thisWeekOnly = true;
    EXPECT_EQ(shown.filter, expected);
    EXPECT_TRUE(shown.bar.blockedToggle()->isChecked());
}

// Plain text order goes by character code: "Zed" comes before "alpha" because Z is 90 and a is 97.
// Sorting by the rules of a language would give another list.
TEST(FilterBar, EpicsAndTagsAreListedInPlainTextOrder)
{
    BoardFixture f;
    for (const char* name : {"beta", "Zed", "alpha"})
        f.service.createEpic(*f.project, name, std::nullopt, std::nullopt);
    Ticket* first = f.add("One", f.backlog);
    Ticket* second = f.add("Two", f.backlog);
    Ticket* archived = f.add("Three", f.done);
    // "ui" is on two tickets and is listed once, while "urgent" and "Urgent" differ in case and
    // are listed as two tags.
    first->setTags({"urgent", "ui"});
    second->setTags({"Urgent", "ui"});
    archived->setTags({"legacy"});
    f.service.archive(*archived, f.now);
    ShownBar shown(f);

    EXPECT_EQ(entries(shown.bar.epicPicker()), QStringList({"Any epic", "Zed", "alpha", "beta"}));
    // Every spelling once, archived tickets' tags too.
    EXPECT_EQ(entries(shown.bar.tagPicker()), QStringList({"Any tag", "Urgent", "legacy", "ui", "urgent"}));
    EXPECT_TRUE(shown.bar.tagPicker()->isVisibleTo(&shown.bar));
}

// The tags are read again only when a ticket's tags may have changed: every
// way a tag comes or goes is offered at once, whatever else changed beside it.
TEST(FilterBar, TheTagPickerFollowsEveryWayATagComesOrGoes)
{
    BoardFixture f;
    Ticket* first = f.add("One", f.backlog);
    Ticket* second = f.add("Two", f.backlog);
    first->setTags({"ui"});
    f.context.save();
    ShownBar shown(f);
    QComboBox* tags = shown.bar.tagPicker();
    ASSERT_EQ(entries(tags), QStringList({"Any tag", "ui"}));

    // The steps build on each other in one context, so `offered` is the whole list after this
    // change and all those before it. Moving or removing a step changes the lists that follow.
    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList offered;
    };
    // Filled in by the fourth step and used again after the loop. The lambdas capture by
    // reference, so they see the value at the time they run.
    Ticket* third = nullptr;
    const std::vector<Step> steps{
        {"a title typed", [&] { first->setTitle("One more"); }, {"Any tag", "ui"}},
        {"a tag added", [&] { second->setTags({"api"}); }, {"Any tag", "api", "ui"}},
        {"a tag added beside another",
         [&] {
             second->setTags({"api", "db"});
         },
         {"Any tag", "api", "db", "ui"}},
        {"a tagged ticket added",
         [&] {
             third = f.add("Three", f.done);
             third->setTags({"Zed"});
         },
         {"Any tag", "Zed", "api", "db", "ui"}},
        {"a tag taken away", [&] { second->setTags({"db"}); }, {"Any tag", "Zed", "db", "ui"}},
        {"a tagged ticket deleted", [&] { f.service.deleteTicket(*first); }, {"Any tag", "Zed", "db"}},
        {"the tags of another project",
         [&] {
             Project* other = f.service.createProject("Other", std::nullopt, f.now, ColumnTemplate::standard());
             // The bar belongs to f.project, so "other" must not turn up and the list stays as the
             // step before left it.
             f.add("Elsewhere", nullptr, other)->setTags({"other"});
         },
         {"Any tag", "Zed", "db"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Nothing is saved between the steps: the picker has to follow unsaved changes as soon as
        // the context has processed them.
        f.context.processPendingChanges();
        EXPECT_EQ(entries(tags), step.offered);
    }
    // Undone: what was saved is offered again.
    f.context.save();
    // "Zed" is on this ticket alone, so emptying its tags removes the entry; the rollback to the
    // save just above brings it back.
    third->setTags({});
    f.context.processPendingChanges();
    EXPECT_EQ(entries(tags), QStringList({"Any tag", "db"}));
    f.context.rollback();
    EXPECT_EQ(entries(tags), QStringList({"Any tag", "Zed", "db"}));
}

TEST(FilterBar, PickersWithoutChoicesHideButTheirValueStaysInForce)
{
    BoardFixture f;
    Ticket* ticket = f.add("Tagged", f.backlog);
    ticket->setTags({"ui"});
    // The iteration runs for two weeks: 14 days of 86400 seconds make 1209600 seconds.
    Iteration* sprint =
        f.service.createIteration(*f.project, "Sprint 1", QString(), f.now, f.now.addingSeconds(14 * 86400));
    ShownBar shown(f);
    ASSERT_TRUE(shown.bar.iterationPicker()->isVisibleTo(&shown.bar));
    EXPECT_EQ(entries(shown.bar.iterationPicker()),
              QStringList({"Any iteration", "Active iteration", "No iteration (backlog)", "", "Sprint 1"}));
    choose(shown.bar.iterationPicker(), "Sprint 1");
    choose(shown.bar.tagPicker(), "ui");
    EXPECT_EQ(shown.filter.iteration, IterationFilter::specific(sprint->id()));
    EXPECT_EQ(shown.filter.tag, std::optional<QString>("ui"));

    // The iteration and the last tag go away; the filter keeps both.
    const QUuid sprintID = sprint->id();
    f.service.deleteIteration(*sprint);
    ticket->setTags({});
    f.context.save();
    EXPECT_FALSE(shown.bar.iterationPicker()->isVisibleTo(&shown.bar));
    EXPECT_FALSE(shown.bar.tagPicker()->isVisibleTo(&shown.bar));
    // Only the picker goes; the filter still names the deleted iteration. Clear filters therefore
    // has to stay visible, as the hidden picker can no longer undo the choice.
    EXPECT_EQ(shown.bar.filter().iteration, IterationFilter::specific(sprintID));
    EXPECT_TRUE(shown.bar.clearButton()->isVisibleTo(&shown.bar));
}

TEST(FilterBar, AChoiceThatWentAwayIsShownAsNoEntry)
{
    BoardFixture f;
    Epic* epic = f.service.createEpic(*f.project, "Billing", std::nullopt, std::nullopt);
    ShownBar shown(f);
    choose(shown.bar.epicPicker(), "Billing");
    EXPECT_EQ(shown.filter.epicID, epic->id());
    const QUuid id = epic->id();
    f.service.deleteEpic(*epic);
    EXPECT_EQ(entries(shown.bar.epicPicker()), QStringList({"Any epic"}));
    // Index -1 shows no entry at all. Falling back to index 0 would read "Any epic" while the
    // filter still holds the deleted epic's id.
    EXPECT_EQ(shown.bar.epicPicker()->currentIndex(), -1);
    EXPECT_EQ(shown.bar.filter().epicID, id);
}

TEST(FilterBar, TheAssigneeChoiceKeepsPersonAndUnassignedApart)
{
    BoardFixture f;
    Person* ann = f.service.createPerson("Ann");
    f.service.createPerson("bob");
    ShownBar shown(f);
    EXPECT_EQ(entries(shown.bar.assigneePicker()), QStringList({"Anyone", "Unassigned", "Ann", "bob"}));

    // Each step starts from the filter the previous one left, so both fields are checked every
    // time: choosing a person has to reset unassignedOnly, and choosing "Unassigned" has to empty
    // assigneeID.
    struct Step {
        const char* entry;
        std::optional<QUuid> assigneeID;
        bool unassignedOnly;
    };
    const std::vector<Step> steps{
        {"Ann", ann->id(), false},
        {"Unassigned", std::nullopt, true}, // removes the person
        {"Ann", ann->id(), false},          // turns unassigned off
        {"Anyone", std::nullopt, false},    // clears both
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.entry);
        choose(shown.bar.assigneePicker(), step.entry);
        EXPECT_EQ(shown.filter.assigneeID, step.assigneeID);
        EXPECT_EQ(shown.filter.unassignedOnly, step.unassignedOnly);
        EXPECT_EQ(shown.bar.assigneePicker()->currentText(), step.entry);
    }
    // Unassigned wins when a stored filter holds both.
    TicketFilter both;
    both.assigneeID = ann->id();
    both.unassignedOnly = true;
    EXPECT_EQ(FilterBar::assigneeChoice(both).kind, FilterBar::AssigneeChoice::Kind::unassigned);

    // A new person is offered at once.
    f.service.createPerson("Cleo");
    // People are not in the plain text order that tags have, which would put "Cleo" before "bob".
    EXPECT_EQ(entries(shown.bar.assigneePicker()), QStringList({"Anyone", "Unassigned", "Ann", "bob", "Cleo"}));
}

TEST(FilterBar, SearchTextOfSpacesCountsAndClearFiltersResetsEverything)
{
    BoardFixture f;
    ShownBar shown(f);
    EXPECT_FALSE(shown.bar.clearButton()->isVisibleTo(&shown.bar));
    EXPECT_FALSE(shown.bar.searchClearButton()->isVisibleTo(&shown.bar));

    // Two spaces are kept as typed, not trimmed to an empty search, so both clear buttons have
    // something to clear.
    QTest::keyClicks(shown.bar.searchField(), "  ");
    EXPECT_EQ(shown.filter.text, "  ");
    EXPECT_TRUE(shown.bar.searchClearButton()->isVisibleTo(&shown.bar));
    EXPECT_TRUE(shown.bar.clearButton()->isVisibleTo(&shown.bar));
    shown.bar.searchClearButton()->click();
    EXPECT_TRUE(shown.filter.text.isEmpty());
    EXPECT_FALSE(shown.bar.clearButton()->isVisibleTo(&shown.bar));

    QTest::keyClicks(shown.bar.searchField(), "pay");
    choose(shown.bar.priorityPicker(), "Urgent");
    choose(shown.bar.assigneePicker(), "Unassigned");
    shown.bar.blockedToggle()->click();
    // A field the bar offers no control for here still counts.
    TicketFilter withArchived = shown.filter;
    withArchived.includeArchived = true;
    // The test's copy and the bar's filter are set together so that they agree before the click.
    shown.filter = withArchived;
    shown.bar.setFilter(withArchived);
    EXPECT_FALSE(shown.bar.archivedToggle()->isVisibleTo(&shown.bar));
    shown.bar.clearButton()->click();
    // Comparing with a default filter also proves that includeArchived was reset, although its
    // toggle is hidden.
    EXPECT_EQ(shown.filter, TicketFilter{});
    EXPECT_TRUE(shown.bar.searchField()->text().isEmpty());
    EXPECT_EQ(shown.bar.priorityPicker()->currentText(), "Any priority");
    EXPECT_FALSE(shown.bar.blockedToggle()->isChecked());
    EXPECT_FALSE(shown.bar.clearButton()->isVisibleTo(&shown.bar));
}

TEST(FilterBar, TheFirstLetterTypedNeverWrapsTheRow)
{
    BoardFixture f;
    // With an iteration present and the archived toggle switched on below, the row is fuller than
    // in a plain project.
    f.service.createIteration(*f.project, "Sprint 1", QString(), f.now, f.now.addingSeconds(14 * 86400));
    ShownBar shown(f);
    shown.bar.setShowsArchivedToggle(true);
    QApplication::processEvents();
    ASSERT_FALSE(shown.bar.clearButton()->isVisible());
    // Exactly as wide as the row it asks for, Clear filters included.
    const int width = shown.bar.sizeHint().width();
    const int height = shown.bar.heightForWidth(width);
    shown.bar.resize(width, height);
    QApplication::processEvents();
    // Geometry is relative to the parent widget, so the widget around the search field is
    // measured, not the field, to compare with the clear button.
    const QRect search = shown.bar.searchField()->parentWidget()->geometry();

    QTest::keyClicks(shown.bar.searchField(), "a");
    QApplication::processEvents();
    ASSERT_TRUE(shown.bar.clearButton()->isVisible());
    EXPECT_EQ(shown.bar.heightForWidth(width), height);
    EXPECT_LT(shown.bar.clearButton()->geometry().top(), search.bottom()) << "on the search field's row";
    EXPECT_EQ(shown.bar.searchField()->parentWidget()->geometry(), search);
}
