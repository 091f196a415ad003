/*
 * Fills the form for a new or existing iteration and saves it through the board service. The
 * constructor shows either the iteration's own values or those of proposal; from then on a null
 * iteration id is what marks a creation. firstDayChanged keeps the two days in order while the
 * user edits, and save turns them into instants, makes the service call, runs the callback and
 * accepts the sheet. modelChanged watches for the loss of the project or the iteration and does
 * not reload the fields, so typed input stays.
 */
#include "Planning/IterationFormSheet.h"

#include "Board/BoardService.h"
#include "Kit/Appearance.h"
#include "Kit/DayText.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/LongTextEdit.h"
#include "Kit/ProjectChange.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Starts from the latest end among all iterations, whatever their state. With today 10 March, four
// iterations and a latest last day of 20 March, it proposes "Sprint 5" from 21 March to 3 April.
// Had the latest ended on 5 March, the first day would be today.
IterationFormSheet::Proposal IterationFormSheet::proposal(const Project& project, Instant now,
                                                          const UserCalendar& calendar)
{
    const QDate today = calendar.dayOf(now);
    std::optional<Instant> latest;
    for (const Iteration* iteration : project.iterations())
        if (!latest || iteration->endDate() > *latest)
            latest = iteration->endDate();
    QDate first = today;
    // Calendar days, not 86,400 seconds: a change of daylight saving time
    // between the two must not shift the proposal by a day.
    if (latest) {
        const QDate after = calendar.dayOf(*latest).addDays(1);
        // A day past the range of QDate is invalid and leaves today in place.
        if (after.isValid() && after > today)
            first = after;
    }
    // Adding 13 gives 14 days, since the first day counts too. If that leaves the range of dates,
    // the proposal is a single day.
    QDate last = first.addDays(13);
    if (!last.isValid())
        last = first;
    return {QStringLiteral("Sprint ") + plainIntegerText(qint64(project.iterations().size()) + 1), first, last};
}

// The project and iteration passed in are read while the constructor runs; later methods look them
// up by id, as either may be deleted while the sheet is open.
IterationFormSheet::IterationFormSheet(ModelContext& context, Project& project, Iteration* iteration,
                                       SavedAction onSaved, QWidget* parent, Clock clock)
    : Sheet(parent),
      m_context(context),
      m_projectID(project.id()),
      m_iterationID(iteration ? iteration->id() : QUuid()),
      m_onSaved(std::move(onSaved))
{
    m_clock = std::move(clock);
    setObjectName(QStringLiteral("iterationFormSheet"));
    setWindowTitle(iteration ? QStringLiteral("Edit iteration") : QStringLiteral("New iteration"));
    setFixedSize(480, 400);

    const HeadedSheet sheet = layOutHeadedSheet(this, windowTitle(), QStringLiteral("Save"), SheetBody::scrolls);
    m_title = sheet.header.title;
    m_cancel = sheet.header.cancel;
    m_save = sheet.header.action;
    QVBoxLayout* body = sheet.body;

    QFrame* naming = formCard();
    QFormLayout* namingForm = formLayoutIn(naming);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("iterationName"));
    auto* nameBound = new FieldBound(m_name);
    namingForm->addRow(QStringLiteral("Name"), m_name);
    namingForm->addRow(QString(), nameBound->caption());
    m_goal = new LongTextEdit;
    m_goal->setObjectName(QStringLiteral("iterationGoal"));
    m_goal->setPlaceholderText(QStringLiteral("What should be true at the end? (optional)"));
    // Tab moves on to the dates instead of putting a tab character into the goal.
    m_goal->setTabChangesFocus(true);
    auto* goalBound = new FieldBound(m_goal);
    namingForm->addRow(QStringLiteral("Goal"), m_goal);
    namingForm->addRow(QString(), goalBound->caption());
    body->addWidget(naming);
    body->addSpacing(12);

    body->addWidget(sectionHeader(QStringLiteral("Dates")));
    QFrame* dates = formCard();
    QFormLayout* datesForm = formLayoutIn(dates);
    m_first = dayPicker(QStringLiteral("firstDay"));
    m_last = dayPicker(QStringLiteral("lastDay"));
    datesForm->addRow(QStringLiteral("First day"), m_first);
    datesForm->addRow(QStringLiteral("Last day"), m_last);
    datesForm->addRow(secondaryLabel(QStringLiteral("Both days are part of the iteration. The forecast counts the "
                                                    "days that are left from today to the end of the last day."),
                                     TextStyle::caption));
    body->addWidget(dates);
    body->addStretch(1);

    // The initial state, computed once.
    const UserCalendar calendar = UserCalendar::current();
    if (iteration) {
        // A text longer than its field holds shows cut, read only; Save keeps it whole.
        nameBound->show(iteration->name());
        goalBound->show(iteration->goal());
        m_first->setDate(calendar.dayOf(iteration->startDate()));
        m_last->setDate(calendar.dayOf(iteration->endDate()));
    } else {
        const Proposal proposed = proposal(project, m_clock.now(), calendar);
        m_name->setText(proposed.name);
        m_first->setDate(proposed.firstDay);
        m_last->setDate(proposed.lastDay);
    }
    // Set by hand, because firstDayChanged is connected further down and did not hear the dates
    // set above.
    m_last->setMinimumDate(m_first->date());

    // The goal grows from two lines to four with what it holds.
    const auto fitGoal = [this] {
        const int lineHeight = m_goal->fontMetrics().lineSpacing();
        // The document of a plain text edit gives its height in lines, not pixels, so it can be
        // clamped directly: 1 line gives 2, 3 stay 3, and 9 give 4.
        const int lines = std::clamp(int(m_goal->document()->size().height()), 2, 4);
        // With a line height of 17 and a margin of 4, two lines come to 34 + 8 + 4 = 46 pixels.
        m_goal->setFixedHeight(lines * lineHeight + 2 * int(m_goal->document()->documentMargin()) + 4);
    };
    connect(m_goal, &QPlainTextEdit::textChanged, this, fitGoal);
    // The goal was filled before the connection was made, so the first fit has to be asked for.
    fitGoal();

    connect(m_first, &QDateEdit::dateChanged, this, &IterationFormSheet::firstDayChanged);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &IterationFormSheet::save);
    auto* closeShortcut = new QShortcut(QKeySequence::Close, this);
    connect(closeShortcut, &QShortcut::activated, this, &QDialog::reject);
    connect(&m_context, &ModelContext::changed, this, &IterationFormSheet::modelChanged);
    m_name->setFocus();
    // With the whole name selected, typing replaces the proposed one at once.
    m_name->selectAll();
}

// From 1 to 14 May, a first day moved to 20 May takes the last day to 20 May as well. Moved back
// to 5 May, it lowers the minimum again but leaves the last day on the 20th, so the iteration gets
// longer.
void IterationFormSheet::firstDayChanged(QDate day)
{
    // The last day follows a first day moved past it, and offers nothing before it.
    if (m_last->date() < day)
        m_last->setDate(day);
    m_last->setMinimumDate(day);
}

void IterationFormSheet::save()
{
    Project* project = m_context.object<Project>(m_projectID);
    if (!project) {
        reject();
        return;
    }
    const UserCalendar calendar = UserCalendar::current();
    const Instant start = calendar.startOfDay(m_first->date());
    // The end is handed over as the start of the last day, not its close. The constructor reads it
    // back with dayOf, which gives the same day.
    const Instant end = calendar.startOfDay(m_last->date());
    Iteration* saved = nullptr;
    // An edited iteration that is gone must end here: with saved still null, the code below would
    // create a new one instead.
    if (!m_iterationID.isNull()) {
        saved = m_context.object<Iteration>(m_iterationID);
        if (!saved) {
            reject();
            return;
        }
    }
    // The lambda captures saved by reference and sets it when creating, so saved may be
    // dereferenced only after a successful attempt.
    const bool stored = m_errorAlert->attempt([&] {
        BoardService service(m_context);
        if (saved)
            service.updateIteration(*saved, Text::storedFromShown(m_name->text(), saved->name()),
                                    Text::storedFromShown(m_goal->text(), saved->goal(), Text::maxReadLength), start,
                                    end);
        else
            saved = service.createIteration(*project, m_name->text(), m_goal->text(), start, end);
    });
    if (!stored)
        return;
    // The callback may be empty. It runs while the sheet is still open, and accept follows it.
    if (m_onSaved)
        m_onSaved(*saved);
    accept();
}

// When creating, the iteration id is null and its test is skipped; otherwise the failed lookup of
// that id would reject the sheet at the next change.
void IterationFormSheet::modelChanged(const ModelChange& change)
{
    const bool projectGone =
        projectChange(change, m_projectID) == ProjectChange::gone || !m_context.object<Project>(m_projectID);
    const bool iterationGone =
        !m_iterationID.isNull()
        && (change.deletedIDs.contains(m_iterationID) || !m_context.object<Iteration>(m_iterationID));
    if (projectGone || iterationGone)
        reject();
}
