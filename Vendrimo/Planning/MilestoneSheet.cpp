/*
 * Builds the form for one milestone and carries its edits to the model. The constructor fills the
 * fields once from the milestone, or with today's date for a new one. After that the sheet holds
 * ids instead of model pointers, and `save`, `requestDelete` and `modelChanged` look the objects
 * up again, because they may be deleted while the sheet is open. Saving runs through
 * `BoardService` inside the error alert's `attempt`, and the sheet is accepted only if that
 * succeeds. Model changes refresh the epic picker or close the sheet, but leave the other fields
 * as the user left them.
 */
#include "Planning/MilestoneSheet.h"

#include "Board/BoardService.h"
#include "Kit/Appearance.h"
#include "Kit/DayText.h"
#include "Kit/DestructiveConfirmation.h"
#include "Kit/ElidedComboBox.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/LongTextEdit.h"
#include "Kit/PickerChoices.h"
#include "Kit/ProjectChange.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Model/UserCalendar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

// Returns the epics alone; the two callers put "None" in front themselves. The sort is stable, so
// epics with equal names keep the project's order and don't swap places when the picker is
// refilled.
std::vector<Epic*> MilestoneSheet::epicChoices(const Project& project)
{
    std::vector<Epic*> epics(project.epics().begin(), project.epics().end());
    std::stable_sort(epics.begin(), epics.end(),
                     [](const Epic* a, const Epic* b) { return Text::scalarLess(a->name(), b->name()); });
    return epics;
}

// A null `milestone` means creating: `m_milestoneID` then stays null, and the other methods use
// that to tell a new milestone from one that has been deleted.
MilestoneSheet::MilestoneSheet(ModelContext& context, Project& project, Milestone* milestone, DeleteAction onDelete,
                               QWidget* parent, Clock clock)
    : Sheet(parent),
      m_context(context),
      m_projectID(project.id()),
      m_milestoneID(milestone ? milestone->id() : QUuid()),
      m_onDelete(std::move(onDelete))
{
    m_clock = std::move(clock);
    setObjectName(QStringLiteral("milestoneSheet"));
    setWindowTitle(milestone ? QStringLiteral("Milestone") : QStringLiteral("New milestone"));
    setFixedSize(preferredWidth, preferredHeight);

    const HeadedSheet sheet = layOutHeadedSheet(this, windowTitle(), QStringLiteral("Save"), SheetBody::scrolls);
    m_title = sheet.header.title;
    m_cancel = sheet.header.cancel;
    m_save = sheet.header.action;
    QVBoxLayout* body = sheet.body;

    QFrame* naming = formCard();
    QFormLayout* namingForm = formLayoutIn(naming);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("milestoneName"));
    m_name->setPlaceholderText(QStringLiteral("For example: Go live"));
    auto* nameBound = new FieldBound(m_name);
    namingForm->addRow(QStringLiteral("Name"), m_name);
    namingForm->addRow(QString(), nameBound->caption());
    m_notes = new LongTextEdit;
    m_notes->setObjectName(QStringLiteral("milestoneNotes"));
    m_notes->setPlaceholderText(QStringLiteral("Notes (optional)"));
    m_notes->setTabChangesFocus(true);
    auto* notesBound = new FieldBound(m_notes);
    namingForm->addRow(QStringLiteral("Notes"), m_notes);
    namingForm->addRow(QString(), notesBound->caption());
    m_date = dayPicker(QStringLiteral("milestoneDate"));
    namingForm->addRow(QStringLiteral("Date"), m_date);
    body->addWidget(naming);
    body->addSpacing(12);

    body->addWidget(sectionHeader(QStringLiteral("Needs this epic")));
    QFrame* epicCard = formCard();
    QFormLayout* epicForm = formLayoutIn(epicCard);
    m_epic = new ElidedComboBox(16);
    m_epic->setObjectName(QStringLiteral("milestoneEpic"));
    // "None" carries an invalid `QVariant`, which `save` reads back as a null id and so as no
    // epic.
    std::vector<PickerChoice> choices{{QStringLiteral("None"), QVariant()}};
    for (const Epic* epic : epicChoices(project))
        choices.push_back({singleLine(epic->name()), epic->id()});
    setPickerChoices(m_epic, choices);
    epicForm->addRow(QStringLiteral("Epic"), m_epic);
    epicForm->addRow(secondaryLabel(QStringLiteral("When an epic is chosen, the roadmap shows the chance that it is "
                                                   "done by the milestone's date."),
                                    TextStyle::caption));
    body->addWidget(epicCard);

    // Exists only when editing. While creating, `m_reached` and `m_delete` stay null, so code that
    // uses them has to be on the editing path, as in `save`.
    if (milestone) {
        body->addSpacing(12);
        QFrame* reachedCard = formCard();
        QFormLayout* reachedForm = formLayoutIn(reachedCard);
        m_reached = new QCheckBox(QStringLiteral("Reached"));
        m_reached->setObjectName(QStringLiteral("milestoneReached"));
        reachedForm->addRow(m_reached);
        body->addWidget(reachedCard);
        body->addSpacing(12);
        QFrame* deleteCard = formCard();
        QFormLayout* deleteForm = formLayoutIn(deleteCard);
        m_delete = new QPushButton(QStringLiteral("Delete milestone\u2026"));
        m_delete->setObjectName(QStringLiteral("deleteMilestone"));
        styleAsDestructive(m_delete);
        deleteForm->addRow(m_delete);
        body->addWidget(deleteCard);
        connect(m_delete, &QPushButton::clicked, this, &MilestoneSheet::requestDelete);
    }
    body->addStretch(1);

    // The notes grow from two lines to four with what they hold.
    const auto fitNotes = [this] {
        const int lineHeight = m_notes->fontMetrics().lineSpacing();
        // A plain text document gives its height in lines, not pixels, so it can be clamped
        // directly: 1 line gives 2, 7 lines give 4. With a line spacing of 16 and a margin of 4,
        // three lines make 3 * 16 + 2 * 4 + 4 = 60 pixels.
        const int lines = std::clamp(int(m_notes->document()->size().height()), 2, 4);
        m_notes->setFixedHeight(lines * lineHeight + 2 * int(m_notes->document()->documentMargin()) + 4);
    };
    connect(m_notes, &QPlainTextEdit::textChanged, this, fitNotes);

    // The initial state, set once.
    const UserCalendar calendar = UserCalendar::current();
    if (milestone) {
        // A text longer than its field holds shows cut, read only; Save keeps it whole.
        nameBound->show(milestone->name());
        notesBound->show(milestone->details());
        m_date->setDate(calendar.dayOf(milestone->date()));
        if (milestone->epic())
            selectPickerValue(m_epic, milestone->epic()->id());
        m_reached->setChecked(milestone->isDone());
    } else {
        m_date->setDate(calendar.dayOf(m_clock.now()));
    }
    // A new milestone sets no notes, so `textChanged` may not have fired yet; this call gives the
    // field its first height.
    fitNotes();

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &MilestoneSheet::save);
    auto* closeShortcut = new QShortcut(QKeySequence::Close, this);
    connect(closeShortcut, &QShortcut::activated, this, &QDialog::reject);
    // Connected after the widgets exist, because the handler refills `m_epic`.
    connect(&m_context, &ModelContext::changed, this, &MilestoneSheet::modelChanged);
    m_name->setFocus();
}

// Null has two meanings here: the sheet is creating, or the milestone is gone. Callers that must
// tell them apart also check `m_milestoneID`.
Milestone* MilestoneSheet::milestone() const
{
    return m_milestoneID.isNull() ? nullptr : m_context.object<Milestone>(m_milestoneID);
}

QMessageBox* MilestoneSheet::deleteConfirmation() const { return m_confirmation; }

void MilestoneSheet::save()
{
    Project* project = m_context.object<Project>(m_projectID);
    Milestone* milestone = this->milestone();
    // Without this check, a milestone deleted meanwhile would look like a new one below and be
    // created again.
    if (!project || (!m_milestoneID.isNull() && !milestone)) {
        reject();
        return;
    }
    const UserCalendar calendar = UserCalendar::current();
    // The picker holds a day without a time. It is stored as the instant that day starts in the
    // user's calendar, and the constructor turns it back with `dayOf`.
    const Instant day = calendar.startOfDay(m_date->date());
    // An epic deleted while the sheet was open is simply no longer chosen.
    Epic* epic = nullptr;
    // The choice is matched against the project's present epics, so the service gets a live
    // pointer and not one remembered from when the picker was filled.
    const QUuid epicID = m_epic->currentData().toUuid();
    for (Epic* candidate : project->epics())
        if (!epicID.isNull() && candidate->id() == epicID)
            epic = candidate;
    const bool saved = m_errorAlert->attempt([&] {
        BoardService service(m_context);
        // A new milestone has no stored text to compare with, so the fields are passed as they
        // are. An update also hands over the stored name and notes, since a field may show only a
        // part of them.
        if (!milestone)
            service.createMilestone(*project, m_name->text(), day, epic, m_notes->text());
        else
            service.updateMilestone(*milestone, Text::storedFromShown(m_name->text(), milestone->name()), day, epic,
                                    Text::storedFromShown(m_notes->text(), milestone->details(), Text::maxReadLength),
                                    m_reached->isChecked(), m_clock.now());
    });
    if (saved)
        accept();
}

// `m_confirmation` is a `QPointer` and turns null once the message box is destroyed. Until then a
// second request is ignored, so two confirmations can't stand open together.
void MilestoneSheet::requestDelete()
{
    if (m_confirmation || m_milestoneID.isNull())
        return;
    m_confirmation = openDestructiveConfirmation(
        this, QStringLiteral("Delete this milestone?"), QString(), QStringLiteral("Delete milestone"), [this] {
            // Looked up when the user confirms, not when the question opens, as the milestone may
            // have gone in between. The check on `m_onDelete` matters too: calling an empty
            // `std::function` throws.
            if (Milestone* milestone = this->milestone(); milestone && m_onDelete)
                m_onDelete(*milestone);
        });
}

void MilestoneSheet::modelChanged(const ModelChange& change)
{
    const ProjectChange effect = projectChange(change, m_projectID);
    const bool projectGone = effect == ProjectChange::gone || !m_context.object<Project>(m_projectID);
    // The list of deleted ids is checked as well as the lookup, so the sheet closes if either one
    // says the milestone is gone.
    const bool milestoneGone = !m_milestoneID.isNull() && (change.deletedIDs.contains(m_milestoneID) || !milestone());
    if (projectGone || milestoneGone) {
        reject();
        return;
    }
    // The checks above come first, so the project is known to exist when it is dereferenced below.
    if (effect == ProjectChange::none)
        return;
    // Epics renamed, added or deleted elsewhere; the choice stays on its epic,
    // or on None when its epic went.
    Project* project = m_context.object<Project>(m_projectID);
    // Read before the choices are replaced, since refilling the picker can lose the selection.
    const QVariant chosen = m_epic->currentData();
    std::vector<PickerChoice> choices{{QStringLiteral("None"), QVariant()}};
    for (const Epic* epic : epicChoices(*project))
        choices.push_back({singleLine(epic->name()), epic->id()});
    setPickerChoices(m_epic, choices);
    selectPickerValue(m_epic, chosen);
    if (m_epic->currentIndex() < 0)
        m_epic->setCurrentIndex(0);
}
