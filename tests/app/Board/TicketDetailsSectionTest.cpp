#include "Board/TicketDetailsSection.h"

#include "Board/FilterBar.h"
#include "Kit/DayText.h"
#include "Kit/ElidedComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

#include "TicketEditorFixture.h"

// The Details section, driven as a user drives it: what each control writes,
// what it refuses, and what it shows afterwards.

namespace {

// How many saves the context made while it was watched.
struct SaveCounter {
    explicit SaveCounter(ModelContext& context)
    {
        QObject::connect(&context, &ModelContext::changed, &receiver, [this](const ModelChange& change) {
            if (change.cause == ModelChange::Cause::save)
                ++saves;
        });
    }
    QObject receiver;
    int saves = 0;
};

Instant startOfToday()
{
    const UserCalendar calendar = UserCalendar::current();
    return calendar.startOfDay(calendar.dayOf(Instant::now()));
}

} // namespace

TEST(TicketEditorDetails, EachControlWritesWhereItBelongs)
{
    struct Case {
        const char* name;
        std::function<void(BoardFixture&, Ticket&)> setUp;
        std::function<void(TicketDetailsSection&)> act;
        // The alert's sentence afterwards, empty for none.
        QString alert;
        std::function<void(BoardFixture&, Ticket&, TicketDetailsSection&)> check;
    };
    const auto noSetUp = [](BoardFixture&, Ticket&) {};
    std::unique_ptr<SaveCounter> counter;
    const std::vector<Case> cases{
        {"the current column again: no move, no event, no save",
         [&](BoardFixture& f, Ticket&) { counter = std::make_unique<SaveCounter>(f.context); },
         [](TicketDetailsSection& s) { choose(s.columnPicker(), "Backlog"); },
         {},
         [&](BoardFixture& f, Ticket& t, TicketDetailsSection&) {
             EXPECT_EQ(t.events().size(), 1);
             EXPECT_EQ(counter->saves, 0);
             EXPECT_FALSE(f.context.hasChanges());
         }},
        {"another column: moved to its end, started",
         [](BoardFixture& f, Ticket&) { f.add("Already there", f.inProgress); },
         [](TicketDetailsSection& s) { choose(s.columnPicker(), "In Progress"); },
         {},
         [](BoardFixture& f, Ticket& t, TicketDetailsSection& s) {
             EXPECT_EQ(t.column(), f.inProgress);
             EXPECT_EQ(t.position(), 1);
             EXPECT_EQ(t.events().size(), 2);
             EXPECT_TRUE(t.startedAt().has_value());
             EXPECT_EQ(s.columnPicker()->currentText(), "In Progress");
         }},
        {"priority: straight into the ticket, saved by the timer",
         noSetUp,
         [](TicketDetailsSection& s) { choose(s.priorityPicker(), "Urgent"); },
         {},
         [](BoardFixture& f, Ticket& t, TicketDetailsSection& s) {
             EXPECT_EQ(t.priority(), TicketPriority::urgent);
             EXPECT_TRUE(f.context.hasChanges());
             EXPECT_EQ(entries(s.priorityPicker()), QStringList({"Low", "Medium", "High", "Urgent"}));
         }},
        {"archived: the column is fixed, an iteration refused, none allowed",
         [](BoardFixture& f, Ticket& t) {
             Iteration* sprint =
                 f.service.createIteration(*f.project, "Sprint 1", {}, f.now, f.now.addingSeconds(14 * 86'400));
             f.service.setIteration(t, sprint);
             f.service.archive(t, f.now);
         },
         [](TicketDetailsSection& s) {
             EXPECT_FALSE(s.columnPicker()->isEnabled());
             choose(s.iterationPicker(), "None (backlog)");
             choose(s.iterationPicker(), "Sprint 1");
         },
         "An archived ticket cannot be put in an iteration. Restore it first.",
         [](BoardFixture&, Ticket& t, TicketDetailsSection& s) {
             EXPECT_EQ(t.iteration(), nullptr);
             EXPECT_EQ(s.iterationPicker()->currentText(), "None (backlog)");
         }},
        {"closed iteration: offered last with its mark until another is chosen",
         [](BoardFixture& f, Ticket& t) {
             Iteration* old =
                 f.service.createIteration(*f.project, "Sprint 1", {}, f.now, f.now.addingSeconds(7 * 86'400));
             f.service.createIteration(*f.project, "Sprint 2", {}, f.now.addingSeconds(7 * 86'400),
                                       f.now.addingSeconds(14 * 86'400));
             f.service.setIteration(t, old);
             f.service.startIteration(*old, f.now);
             f.service.closeIteration(*old, IterationCarryOver{}, f.now);
             f.service.setIteration(t, nullptr);
             t.setIteration(old);
             f.context.save();
         },
         [](TicketDetailsSection& s) {
             EXPECT_EQ(entries(s.iterationPicker()), QStringList({"None (backlog)", "Sprint 2", "Sprint 1 (closed)"}));
             EXPECT_EQ(s.iterationPicker()->currentText(), "Sprint 1 (closed)");
             choose(s.iterationPicker(), "Sprint 2");
         },
         {},
         [](BoardFixture&, Ticket& t, TicketDetailsSection& s) {
             EXPECT_EQ(t.iterationName(), "Sprint 2");
             EXPECT_EQ(entries(s.iterationPicker()), QStringList({"None (backlog)", "Sprint 2"}));
         }},
        {"tags: stored at each keystroke, shown joined once the field is left",
         noSetUp,
         [](TicketDetailsSection& s) {
             s.tagsField()->setFocus();
             QTest::keyClicks(s.tagsField(), "ui, , Big data ,ui,");
             EXPECT_EQ(s.tagsField()->text(), "ui, , Big data ,ui,");
             s.newPersonField()->setFocus();
         },
         {},
         [](BoardFixture&, Ticket& t, TicketDetailsSection& s) {
             EXPECT_EQ(t.tags(), QStringList({"ui", "Big data", "ui"}));
             EXPECT_EQ(s.tagsField()->text(), "ui, Big data, ui");
         }},
        {"tags of commas and spaces only: none",
         [](BoardFixture&, Ticket& t) { t.setTags({"old"}); },
         [](TicketDetailsSection& s) {
             s.tagsField()->setFocus();
             s.tagsField()->selectAll();
             QTest::keyClicks(s.tagsField(), " , ,\t,");
             s.newPersonField()->setFocus();
         },
         {},
         [](BoardFixture&, Ticket& t, TicketDetailsSection& s) {
             EXPECT_TRUE(t.tags().isEmpty());
             EXPECT_EQ(s.tagsField()->text(), "");
         }},
        {"due date: on is the start of today, off clears, on again is today again",
         noSetUp,
         [](TicketDetailsSection& s) {
             EXPECT_FALSE(s.duePicker()->isVisibleTo(&s));
             clickToggle(s.dueToggle());
             EXPECT_TRUE(s.duePicker()->isVisibleTo(&s));
             s.duePicker()->setDate(QDate(2031, 5, 17));
             clickToggle(s.dueToggle());
             EXPECT_FALSE(s.duePicker()->isVisibleTo(&s));
             clickToggle(s.dueToggle());
         },
         {},
         [](BoardFixture&, Ticket& t, TicketDetailsSection& s) {
             EXPECT_EQ(t.dueDate(), startOfToday());
             EXPECT_TRUE(s.dueToggle()->isChecked());
             s.duePicker()->setDate(QDate(2031, 5, 17));
             EXPECT_EQ(t.dueDate(), UserCalendar::current().startOfDay(QDate(2031, 5, 17)));
             // It reads as the card and the tables write the day.
             EXPECT_EQ(s.duePicker()->text(), abbreviatedDayText(QDate(2031, 5, 17)));
         }},
        {"new person: trimmed, created and assigned; the field empties",
         [](BoardFixture& f, Ticket&) { f.service.createPerson("Ann"); },
         [](TicketDetailsSection& s) {
             QTest::keyClicks(s.newPersonField(), "  ");
             EXPECT_FALSE(s.addPersonButton()->isEnabled());
             QTest::keyClicks(s.newPersonField(), "Zoe Park  ");
             QTest::mouseClick(s.addPersonButton(), Qt::LeftButton);
         },
         {},
         [](BoardFixture&, Ticket& t, TicketDetailsSection& s) {
             EXPECT_EQ(t.assigneeName(), "Zoe Park");
             EXPECT_EQ(s.newPersonField()->text(), "");
             EXPECT_EQ(entries(s.assigneePicker()), QStringList({"Unassigned", "Ann", "Zoe Park"}));
             EXPECT_EQ(s.assigneePicker()->currentText(), "Zoe Park");
         }},
        {"refused add: a name taken in another case keeps the field",
         [](BoardFixture& f, Ticket&) { f.service.createPerson("Ann"); },
         [](TicketDetailsSection& s) {
             QTest::keyClicks(s.newPersonField(), "ANN");
             QTest::mouseClick(s.addPersonButton(), Qt::LeftButton);
         },
         "\"ANN\" is already in use.",
         [](BoardFixture&, Ticket& t, TicketDetailsSection& s) {
             EXPECT_EQ(t.assignee(), nullptr);
             EXPECT_EQ(s.newPersonField()->text(), "ANN");
             EXPECT_EQ(s.assigneePicker()->currentText(), "Unassigned");
         }},
        {"new epic: given to the ticket; capitals list before small letters",
         [](BoardFixture& f, Ticket&) { f.service.createEpic(*f.project, "alpha", std::nullopt, std::nullopt); },
         [](TicketDetailsSection& s) {
             QTest::keyClicks(s.newEpicField(), "Zeta");
             QTest::mouseClick(s.addEpicButton(), Qt::LeftButton);
         },
         {},
         [](BoardFixture&, Ticket& t, TicketDetailsSection& s) {
             EXPECT_EQ(t.epicName(), "Zeta");
             EXPECT_EQ(entries(s.epicPicker()), QStringList({"None", "Zeta", "alpha"}));
             EXPECT_EQ(s.newEpicField()->text(), "");
             choose(s.epicPicker(), "None");
             EXPECT_EQ(t.epic(), nullptr);
         }},
        {"flags: through the service, each click saved",
         noSetUp,
         [](TicketDetailsSection& s) {
             clickToggle(s.blockedToggle());
             clickToggle(s.thisWeekToggle());
         },
         {},
         [](BoardFixture& f, Ticket& t, TicketDetailsSection&) {
             EXPECT_TRUE(t.blocked());
             EXPECT_TRUE(t.thisWeek());
             EXPECT_FALSE(f.context.hasChanges());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        Ticket* ticket = f.add("Edited", f.backlog);
        c.setUp(f, *ticket);
        EditorWindow shown(f);
        TicketDetailView* editor = shown.open(ticket);
        ASSERT_NE(editor, nullptr);
        c.act(*editor->detailsSection());
        QApplication::processEvents();
        EXPECT_EQ(takeAlert(editor), c.alert);
        c.check(f, *ticket, *editor->detailsSection());
        counter.reset();
    }
}

TEST(TicketEditorDetails, PeopleAreListedAsInTheFilterBar)
{
    BoardFixture f;
    Ticket* ticket = f.add("Edited", f.backlog);
    for (const char* name : {"émile", "Bob", "adam", "Zoë"})
        f.service.createPerson(name);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    QStringList filterBar = entries(shown.window.filterBar()->assigneePicker());
    filterBar.removeAll("Anyone");
    filterBar.removeAll("Unassigned");
    filterBar.removeAll(QString());
    QStringList editorList = entries(editor->detailsSection()->assigneePicker());
    editorList.removeFirst();
    EXPECT_EQ(editorList, filterBar);
    EXPECT_EQ(editorList.size(), 4);
}

TEST(TicketEditorDetails, ALongAssigneeNameIsCutBeforeThePickersArrow)
{
    BoardFixture f;
    Ticket* ticket = f.add("Edited", f.backlog);
    const QString name = QStringLiteral("Maximiliane Wilhelmina von Hohenzollern-Sigmaringen");
    Person* person = f.service.createPerson(name);
    f.service.setAssignee(*ticket, person);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    auto* picker = qobject_cast<ElidedComboBox*>(editor->detailsSection()->assigneePicker());
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->currentText(), name);
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.editable = false;
    const QRect field =
        picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, picker);
    const QString shownText = picker->shownText();
    EXPECT_TRUE(shownText.endsWith(u'\u2026')) << shownText.toStdString();
    EXPECT_LE(picker->fontMetrics().horizontalAdvance(shownText), field.width());
    // A short name shows whole.
    ASSERT_TRUE(choose(picker, QStringLiteral("Unassigned")));
    EXPECT_EQ(picker->shownText(), QStringLiteral("Unassigned"));
}
