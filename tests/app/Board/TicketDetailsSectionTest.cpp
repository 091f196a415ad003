/*
 * Runs the ticket editor's Details section inside a real editor window and compares what the
 * controls show with what the ticket holds. The first test is a table: a case prepares the model
 * before the window opens, works the controls, then checks the alert, the ticket and the controls
 * in that order. The middle tests compare the assignee list with the filter bar's and measure
 * geometry with very long names and lists. The last ones cover the bound on tags, first through
 * the field with typing and pasting, then by calling the section's static text functions directly.
 * Every case builds its own fixture, so nothing stored passes from one to the next.
 */
#include "Board/TicketDetailsSection.h"

#include "Board/FilterBar.h"
#include "Board/TicketLinksSection.h"
#include "Kit/DayText.h"
#include "Kit/ElidedComboBox.h"
#include "Kit/FieldBound.h"
#include "Kit/PickerChoices.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

#include "PickerRows.h"
#include "ScreenshotSupport.h"
#include "TicketEditorFixture.h"

// The Details section, driven as a user drives it: what each control writes,
// what it refuses, and what it shows afterwards.

namespace {

// How many saves the context made while it was watched.
struct SaveCounter {
    explicit SaveCounter(ModelContext& context)
    {
        // The receiver is the connection's context object, so Qt drops the connection when this
        // counter is destroyed and the captured `this` is not used after that. The QObject member
        // also makes the struct impossible to copy, which keeps that pointer valid; the table
        // holds it through a unique_ptr.
        QObject::connect(&context, &ModelContext::changed, &receiver, [this](const ModelChange& change) {
            if (change.cause == ModelChange::Cause::save)
                ++saves;
        });
    }
    QObject receiver;
    int saves = 0;
};

// A due date is stored as the instant its day begins in the user's calendar, not as the moment of
// the click. The expected value therefore goes from now to a day and back to an instant through
// the same calendar.
Instant startOfToday()
{
    const UserCalendar calendar = UserCalendar::current();
    return calendar.startOfDay(calendar.dayOf(Instant::now()));
}

} // namespace

// Each case gets a fresh board with one ticket, "Edited", in the backlog. The order matters: the
// set-up runs before the editor opens, so the section loads that state, and the alert is taken
// before the check looks at the ticket.
TEST(TicketEditorDetails, EachControlWritesWhereItBelongs)
{
    struct Case {
        const char* name;
        std::function<void(BoardFixture&, Ticket&)> setUp;
        // Runs with the editor open. It may hold expectations of its own for states that a later
        // step in the same case overwrites, such as a field's text before the focus leaves it.
        std::function<void(TicketDetailsSection&)> act;
        // The alert's sentence afterwards, empty for none.
        QString alert;
        std::function<void(BoardFixture&, Ticket&, TicketDetailsSection&)> check;
    };
    const auto noSetUp = [](BoardFixture&, Ticket&) {};
    // Lives outside the table because one case's set-up creates it and the same case's check reads
    // it, both by reference. The other cases leave it null.
    std::unique_ptr<SaveCounter> counter;
    const std::vector<Case> cases{
        {"the current column again: no move, no event, no save",
         [&](BoardFixture& f, Ticket&) { counter = std::make_unique<SaveCounter>(f.context); },
         [](TicketDetailsSection& s) { choose(s.columnPicker(), "Backlog"); },
         {},
         [&](BoardFixture& f, Ticket& t, TicketDetailsSection&) {
             // The one event is there from the ticket's creation, so a count still at 1 means that
             // choosing the same column recorded nothing. The next case, a real move, ends at 2.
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
             // Positions count from 0: the ticket already in the column holds 0, so the end is 1.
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
             // The picker writes to the ticket without saving, so the context still has a pending
             // change here. The flags in the last case behave the other way and leave none.
             EXPECT_TRUE(f.context.hasChanges());
             EXPECT_EQ(entries(s.priorityPicker()), QStringList({"Low", "Medium", "High", "Urgent"}));
         }},
        {"archived: the column is fixed, an iteration refused, none allowed",
         [](BoardFixture& f, Ticket& t) {
             Iteration* sprint =
                 f.service.createIteration(*f.project, "Sprint 1", {}, f.now, f.now.addingSeconds(14 * 86'400));
             // The iteration has to be set before the ticket is archived, because the service
             // refuses to put an archived ticket in one. That refusal is what the second choice
             // below provokes, while the first, to none, goes through.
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
             // After the refusal the picker must go back to the ticket's real value, not stay on
             // the entry the user picked.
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
             // Set on the ticket itself, not through the service, so that the ticket ends up in
             // the closed iteration whatever closing did with it. The save then makes this the
             // stored state the editor opens on.
             t.setIteration(old);
             f.context.save();
         },
         [](TicketDetailsSection& s) {
             // Sprint 1 starts a week before Sprint 2 and still comes after it: a closed iteration
             // is offered just because the ticket is in it, so it goes last. Once the ticket is in
             // Sprint 2, the entry is gone.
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
             // Splits into "ui", "", "Big data", "ui" and "". The pieces are trimmed and the empty
             // ones dropped, but the repeated "ui" stays, so three tags are stored.
             QTest::keyClicks(s.tagsField(), "ui, , Big data ,ui,");
             // The text must not be tidied while the user types, or a comma or space just typed
             // would vanish before the next tag could follow it. Moving the focus in the next step
             // is what triggers the rewriting.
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
             // With everything selected, the first key replaces "old", so what remains is
             // separators alone.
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
             // isVisibleTo asks whether the picker would show if the section did, so the answer
             // depends on the toggle and not on whether the window is on screen.
             EXPECT_FALSE(s.duePicker()->isVisibleTo(&s));
             clickToggle(s.dueToggle());
             EXPECT_TRUE(s.duePicker()->isVisibleTo(&s));
             // A day far from today, chosen so that the last click can tell the two apart: had the
             // toggle remembered the earlier date, the check would find 2031 instead of today.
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
             // Spaces alone count as no name, so the button stays disabled. They remain in the
             // field, and the name typed next arrives with spaces on both sides.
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
             // Compared by character code, 'Z' (90) comes before 'a' (97). An order that ignored
             // case would put "alpha" first.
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
             // Nothing is pending although both flags changed, which shows that these toggles do
             // not wait for a later save as the priority does.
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
        // A failed ASSERT returns from the whole test, so the cases after this one would not run.
        // The EXPECT lines report and go on.
        ASSERT_NE(editor, nullptr);
        c.act(*editor->detailsSection());
        // Lets queued events run first, so that the alert and the controls are read in their
        // settled state.
        QApplication::processEvents();
        EXPECT_EQ(takeAlert(editor), c.alert);
        c.check(f, *ticket, *editor->detailsSection());
        // Ends the watch while this round's context still exists and leaves the pointer null for
        // the next case.
        counter.reset();
    }
}

TEST(TicketEditorDetails, PeopleAreListedAsInTheFilterBar)
{
    BoardFixture f;
    Ticket* ticket = f.add("Edited", f.backlog);
    // Mixed case and accented first letters tell orderings apart: by character code "Bob" and
    // "Zoë" would precede "adam", and "émile" would come last.
    for (const char* name : {"émile", "Bob", "adam", "Zoë"})
        f.service.createPerson(name);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    QStringList filterBar = entries(shown.window.filterBar()->assigneePicker());
    // What remains after these removals is people alone: the filter bar also lists its two general
    // choices and may hold entries without text. The editor's list has one such entry,
    // "Unassigned", at its head.
    filterBar.removeAll("Anyone");
    filterBar.removeAll("Unassigned");
    filterBar.removeAll(QString());
    QStringList editorList = entries(editor->detailsSection()->assigneePicker());
    editorList.removeFirst();
    EXPECT_EQ(editorList, filterBar);
    // Guards the comparison above, which two empty lists would also pass.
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
    // The full name stays the picker's current text. Just the text it paints, read below through
    // shownText, is shortened.
    ASSERT_EQ(picker->currentText(), name);
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.editable = false;
    // The style's edit field rectangle leaves out the arrow, so text no wider than this cannot run
    // under it. The option is set to not editable because initFrom fills in general widget state
    // and nothing specific to combo boxes.
    const QRect field =
        picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, picker);
    const QString shownText = picker->shownText();
    EXPECT_TRUE(shownText.endsWith(u'\u2026')) << shownText.toStdString();
    EXPECT_LE(picker->fontMetrics().horizontalAdvance(shownText), field.width());
    // A short name shows whole.
    ASSERT_TRUE(choose(picker, QStringLiteral("Unassigned")));
    EXPECT_EQ(picker->shownText(), QStringLiteral("Unassigned"));
}

// However many epics, people, iterations and tickets a project holds and
// however long their names, every picker of the editor keeps the width it was
// made with: the sheet's controls stay within it and nothing scrolls sideways;
// the open list stays within the screen.
TEST(TicketEditorDetails, LongNamesInLongListsLeaveEveryControlWithinTheSheet)
{
    BoardFixture f;
    // The phrase is 61 characters, so five of them make 305. Cutting to 300 ends the name inside
    // "office", with no trailing space that trimming could remove.
    const QString longName =
        QStringLiteral("Quarterly ledger reconciliation across every regional office ").repeated(5).left(300);
    // The harder case for a layout: wide letters with no space at which a line could break.
    const QString endless(300, u'W');
    ASSERT_EQ(longName.size(), 300);
    Ticket* ticket = nullptr;
    {
        ModelOperation operation(f.context);
        for (int i = 0; i < 1001; ++i) {
            // Of the 1,001 epics, number 500 gets the long name and number 1000 the endless one;
            // the other 999 have short names.
            const QString name = i == 500 ? longName : i == 1000 ? endless : QStringLiteral("Epic %1").arg(i);
            f.service.createEpic(*f.project, name, std::nullopt, std::nullopt);
        }
        for (const QString& name : {longName, endless}) {
            f.service.createPerson(name);
            f.add(name, f.backlog);
        }
        const Instant start = f.now;
        f.service.createIteration(*f.project, longName, QString(), start, start.addingSeconds(7 * 86'400));
        // Starts on day 8, after the first iteration has ended on day 7, so the two do not
        // overlap.
        f.service.createIteration(*f.project, endless, QString(), start.addingSeconds(8 * 86'400),
                                  start.addingSeconds(14 * 86'400));
        ticket = f.add(QStringLiteral("Edited"), f.backlog);
        operation.commit();
    }
    f.addMany(1001);
    EditorWindow shown(f);
    TicketDetailView* editor = shown.open(ticket);
    ASSERT_NE(editor, nullptr);
    TicketDetailsSection& details = *editor->detailsSection();
    // The lists must be longer than this limit, or the test would not reach the case of long lists
    // it is about. The link targets are held to the same condition below.
    ASSERT_GT(details.epicPicker()->count(), measuredPickerChoices);
    // A long name chosen, so that the closed pickers show one too.
    ASSERT_TRUE(choose(details.epicPicker(), endless));
    ASSERT_TRUE(choose(details.assigneePicker(), longName));
    ASSERT_TRUE(choose(details.iterationPicker(), endless));
    TicketLinksSection& links = *editor->linksSection();
    ASSERT_GT(links.targetPicker()->count(), measuredPickerChoices);
    links.targetPicker()->setCurrentIndex(links.targetPicker()->findText(endless, Qt::MatchContains));

    const std::vector<QWidget*> controls{details.columnPicker(), details.assigneePicker(), details.addPersonButton(),
                                         details.epicPicker(),   details.addEpicButton(),  details.iterationPicker(),
                                         links.kindPicker(),     links.targetPicker(),     links.addButton()};
    QScrollArea* form = editor->rightForm();
    for (const QSize window : {QSize(1440, 900), QSize(900, 600)}) {
        SCOPED_TRACE(window.width());
        shown.window.resize(window);
        // The wanted size is first limited to the window and then raised to the editor's own
        // minimum: 1100 by 780 stays as it is in the large window, and becomes 900 by 600 in the
        // small one unless the minimum is larger.
        editor->resize(QSize(1100, 780).boundedTo(window).expandedTo(editor->minimumSize()));
        // The positions below are right only after the layouts have handled the new sizes.
        QApplication::processEvents();
        if (!shotFolder().isEmpty())
            saveShot(editor, QStringLiteral("ticket-editor-long-lists-%1x%2").arg(window.width()).arg(window.height()));
        EXPECT_LE(form->widget()->width(), form->viewport()->width());
        EXPECT_EQ(form->horizontalScrollBar()->maximum(), 0);
        for (QWidget* control : controls) {
            // Positions are taken relative to the viewport, since a control's own geometry is
            // relative to its parent and would not tell whether it leaves the visible part of the
            // form.
            const QRect shownAt(control->mapTo(form->viewport(), QPoint(0, 0)), control->size());
            EXPECT_GE(shownAt.left(), 0) << control->objectName().toStdString();
            EXPECT_LE(shownAt.right(), form->viewport()->width()) << control->objectName().toStdString();
        }
    }

    QComboBox* epics = details.epicPicker();
    epics->showPopup();
    QApplication::processEvents();
    // The open list is a window of its own, so the view's window() gives the popup and not the
    // editor.
    const QWidget* list = epics->view()->window();
    ASSERT_TRUE(list->isVisible());
    EXPECT_LE(list->width(), epics->screen()->availableGeometry().width());
    epics->hidePopup();

    // Every long list drops down as many rows, whatever model holds its entries.
    int longPickers = 0;
    for (QComboBox* picker : editor->findChildren<QComboBox*>()) {
        if (picker->count() <= measuredPickerChoices)
            continue;
        ++longPickers;
        EXPECT_EQ(shownListRows(picker), pickerListRows) << picker->objectName().toStdString();
    }
    // The loop skips short pickers, so without this count it could pass with nothing checked.
    EXPECT_GE(longPickers, 2) << "the epics and the link targets";
}

namespace {

// Gives distinct tags in a known order, for example t0, t1, t2 for "t" and 3, so a lost, moved or
// repeated tag shows in a comparison.
QStringList numberedTags(const QString& stem, qsizetype count)
{
    QStringList tags;
    for (qsizetype i = 0; i < count; ++i)
        tags << stem + QString::number(i);
    return tags;
}

void paste(QLineEdit* field, const QString& text)
{
    // Goes through the clipboard and the shortcut so that the field receives the whole text as one
    // edit, where keyClicks gives it one character at a time. Whatever the clipboard held is
    // replaced.
    QApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// A ticket that holds `tags`, open in the editor.
struct TaggedTicket {
    // The tags are set and saved before the editor opens, so the field starts from them as stored
    // state and a later difference comes from the edit. The editor may be null afterwards, which
    // the tests assert before they call section().
    explicit TaggedTicket(const QStringList& tags)
    {
        ticket->setTags(tags);
        f.context.save();
        editor = shown.open(ticket);
    }
    TicketDetailsSection& section() const { return *editor->detailsSection(); }

    // The order of these members matters: the ticket and the window are built from the fixture and
    // so must follow it. They are destroyed in reverse, the window before the board it shows.
    BoardFixture f;
    Ticket* ticket = f.add("Tagged", f.backlog);
    EditorWindow shown{f};
    TicketDetailView* editor = nullptr;
};

} // namespace

// What a key or paste brings past a ticket's 1,000 tags is left out of the
// field with a caption and never stored, whatever the field held before; a
// ticket that holds more, from an older store, is still edited down in it.
TEST(TicketEditorDetails, TheTagsFieldKeepsToTheTicketsBoundOfTags)
{
    const qsizetype bound = TicketBounds::maxTags;
    struct Case {
        const char* name;
        QStringList stored;
        std::function<void(QLineEdit*)> edit;
        // Held against both the ticket and the field's text, since the two must agree while the
        // field still has the focus.
        QStringList expected;
        bool saysTooMany;
    };
    const QStringList full = numberedTags("t", bound);
    const std::vector<Case> cases{
        {"typed at the end of a full list: the new tag is left out", full,
         [](QLineEdit* field) {
             field->end(false);
             // The comma and the space are accepted because they make no tag; each letter after
             // them would begin tag number bound + 1 and is left out.
             QTest::keyClicks(field, ", extra");
         },
         full, true},
        {"typed up to exactly the bound: stored", full.first(bound - 1),
         [](QLineEdit* field) {
             field->end(false);
             QTest::keyClicks(field, ", extra");
         },
         full.first(bound - 1) + QStringList{"extra"}, false},
        {"pasted past the bound at the end: its first tags fill the list", full.first(bound - 3),
         [](QLineEdit* field) {
             field->end(false);
             // Three places are free, so of the fifty pasted tags p0, p1 and p2 go in and the
             // other 47 are dropped.
             paste(field, ", " + numberedTags("p", 50).join(","));
         },
         full.first(bound - 3) + numberedTags("p", 3), true},
        {"pasted in the middle of a full list: the old tags stay whole", full,
         [](QLineEdit* field) {
             // The cursor stands right after "t0", so the paste would push its tags in before t1.
             // None fits, and no old tag may be dropped from the end to make room.
             field->setCursorPosition(int(QStringLiteral("t0").size()));
             paste(field, ",x, y");
         },
         full, true},
        {"a paste that replaces a selection: what it replaced goes, its own tags up to the bound", full,
         [](QLineEdit* field) {
             field->setSelection(0, int(QStringLiteral("t0, t1, ").size()));
             // Replacing t0 and t1 frees two places, which a and b take; c and d are left out. The
             // tags from t2 on do not move.
             paste(field, "a, b, c, d, ");
         },
         QStringList{"a", "b"} + full.mid(2), true},
        {"a ticket of more than the bound is edited down, and gains none", numberedTags("t", bound + 200),
         [](QLineEdit* field) {
             // Removing three of bound + 200 tags leaves bound + 197. The removal is accepted
             // although the list is still over the bound, but the tag typed after it is not.
             field->setSelection(0, int(QStringLiteral("t0, t1, t2, ").size()));
             field->del();
             field->end(false);
             QTest::keyClicks(field, ", more");
         },
         numberedTags("t", bound + 200).mid(3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaggedTicket tagged(c.stored);
        ASSERT_NE(tagged.editor, nullptr);
        TicketDetailsSection& s = tagged.section();
        QLineEdit* field = s.tagsField();
        ASSERT_FALSE(field->isReadOnly());
        field->setFocus();
        c.edit(field);
        EXPECT_EQ(tagged.ticket->tags(), c.expected);
        EXPECT_EQ(Text::splitTags(field->text()), c.expected) << "the field shows what is stored";
        EXPECT_EQ(s.tagsNote()->isVisibleTo(&s), c.saysTooMany);
        if (c.saysTooMany) {
            EXPECT_EQ(s.tagsNote()->text(), TicketDetailsSection::tooManyTagsSentence());
        }
        // Left, the field shows the tags as stored, still editable.
        s.newPersonField()->setFocus();
        EXPECT_EQ(field->text(), Text::joinedTags(c.expected));
        EXPECT_FALSE(field->isReadOnly());
    }
}

// Tags too long together for the line: the field edits those that fit and
// keeps the others after them, so that even they can be removed in turn.
TEST(TicketEditorDetails, TagsLongerTogetherThanTheLineShowTheFirstToEditAndKeepTheRest)
{
    const QStringList tags = numberedTags(QStringLiteral("customer-research-"), TicketBounds::maxTags);
    TaggedTicket tagged(tags);
    ASSERT_NE(tagged.editor, nullptr);
    const Ticket* ticket = tagged.ticket;
    TicketDetailsSection& s = tagged.section();
    QLineEdit* field = s.tagsField();
    // The number of leading tags whose joined text fits the line. The two assertions after it make
    // sure the list really is split into a shown and an unshown part.
    const qsizetype fitting = TicketDetailsSection::tagsFitting(tags, FieldBound::lineCapacity);
    ASSERT_GT(fitting, 0);
    ASSERT_LT(fitting, tags.size());
    EXPECT_FALSE(field->isReadOnly());
    EXPECT_EQ(field->text(), Text::joinedTags(tags.first(fitting)));
    EXPECT_TRUE(s.tagsNote()->isVisibleTo(&s));
    EXPECT_EQ(s.tagsNote()->text(), TicketDetailsSection::unshownTagsSentence(fitting, tags.size()));
    if (!shotFolder().isEmpty())
        saveShot(&s, QStringLiteral("tags-in-part"));

    // Every shown tag removed: the rest stay, and show once the field is left.
    field->setFocus();
    field->selectAll();
    field->del();
    // The field is empty now, yet the ticket keeps every tag that was not shown: an edit replaces
    // the shown part alone.
    EXPECT_EQ(ticket->tags(), tags.mid(fitting));
    s.newPersonField()->setFocus();
    // Counted again because the shown run starts further on. The tags grow with their number, from
    // 19 characters for number 0 to 21 for number 100, so fewer may fit than before.
    const qsizetype next = TicketDetailsSection::tagsFitting(tags.mid(fitting), FieldBound::lineCapacity);
    EXPECT_EQ(field->text(), Text::joinedTags(tags.mid(fitting, next)));
    // A tag added among them is stored after those shown, before those kept.
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, ", new");
    EXPECT_EQ(ticket->tags(), tags.mid(fitting, next) + QStringList{"new"} + tags.mid(fitting + next));
}

// The tags kept after those the field shows take their share of the bound: a
// shown tag typed over with three leaves the ticket at the bound, never past it.
TEST(TicketEditorDetails, TheTagsTheFieldDoesNotShowCountAgainstTheBound)
{
    const QStringList tags = numberedTags(QStringLiteral("customer-research-"), TicketBounds::maxTags);
    struct Case {
        qsizetype stored;
        QStringList typedKept;
    };
    // Typing over the first tag frees its place. From a full ticket that leaves room for "a"
    // alone; from one tag fewer, for "a" and "b". Both end at exactly the bound: 1 + 999 and 2 +
    // 998.
    for (const Case& c : {Case{TicketBounds::maxTags, {"a"}}, Case{TicketBounds::maxTags - 1, {"a", "b"}}}) {
        SCOPED_TRACE(c.stored);
        const QStringList stored = tags.first(c.stored);
        TaggedTicket tagged(stored);
        ASSERT_NE(tagged.editor, nullptr);
        TicketDetailsSection& s = tagged.section();
        QLineEdit* field = s.tagsField();
        ASSERT_LT(TicketDetailsSection::tagsFitting(stored, FieldBound::lineCapacity), c.stored);
        field->setFocus();
        field->setSelection(0, int(stored.front().size()));
        QTest::keyClicks(field, QStringLiteral("a, b, c"));
        EXPECT_EQ(tagged.ticket->tags(), c.typedKept + stored.mid(1));
        EXPECT_EQ(s.tagsNote()->text(), TicketDetailsSection::tooManyTagsSentence());
    }
}

TEST(TicketEditorDetails, AnEditOfTagsIsCutWithinWhatItBrought)
{
    struct Case {
        const char* name;
        QString before;
        QString after;
        // The most tags the text may hold after the edit.
        qsizetype room;
        QString kept; // null: nothing to cut
        // Where the cursor belongs in the kept text. It is compared just for cases that cut
        // something, so the zeros in the first two rows mean nothing.
        int cursor;
    };
    const std::vector<Case> cases{
        {"within the room", "a, b", "a, b, c", 3, QString(), 0},
        {"spaces and commas make no tag", "a, b", "a, b, , ,\t", 2, QString(), 0},
        {"a typed letter past the room", "a, b, ", "a, b, c", 2, "a, b, ", 6},
        {"a comma that splits a tag", "ab", "a,b", 1, "ab", 1},
        {"a paste cut after its last tag that fits", "a", "a, x, y, z", 3, "a, x, y,", 8},
        {"a pasted tag is kept whole or not at all", "a", QStringLiteral("a,\U0001F600\U0001F600"), 1, "a,", 2},
        {"a paste is never joined to the tag after it", "a, b", "a, x, y, b", 2, "a, b", 3},
        {"a paste that replaced a tag", "a, b, c", "a, x, y, c", 3, "a, x,, c", 5},
        {"a removal that still leaves too many gives the text back", "a, b, c", "a, b, ", 1, "a, b, c", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int cursor = -1;
        const QString kept = TicketDetailsSection::keptTagsEdit(c.before, c.after, c.room, cursor);
        // Null means that the edit stands as it is. QString compares null and empty as equal, so
        // the line below could not tell "nothing to cut" from "cut to nothing".
        EXPECT_EQ(kept.isNull(), c.kept.isNull());
        EXPECT_EQ(kept, c.kept);
        if (!c.kept.isNull()) {
            EXPECT_EQ(cursor, c.cursor);
        }
        // The count made without building a list must agree with the real split, also for texts
        // with empty pieces.
        EXPECT_EQ(Text::tagCount(c.after), Text::splitTags(c.after).size());
    }
}
