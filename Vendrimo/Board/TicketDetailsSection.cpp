/*
 * Edits a ticket's column, priority, people, epic, iteration, flags, due day and tags in one form.
 * The constructor builds the controls, and refresh fills them from the ticket, whatever the change
 * was. Pickers carry ids as item data, and the handlers look the object up again by that id inside
 * perform; priority, due day and tags are written straight to the ticket. The tags field has a
 * path of its own: showTags prepares the validator and keeps aside the tags that do not fit, the
 * validator cuts each edit to the bound, and tagsEdited joins the two parts again before storing
 * them.
 */
#include "Board/TicketDetailsSection.h"

#include "Board/BoardService.h"
#include "Board/FilterBar.h"
#include "Board/TicketCard.h"
#include "Board/TicketDetailView.h"
#include "Kit/DayText.h"
#include "Kit/ElidedComboBox.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/KeyboardRules.h"
#include "Kit/PickerChoices.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/PersonOrder.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"
#include "Model/UserCalendar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace {

// A null object gives the null id, which is the value of the "Unassigned" and "None" entries; the
// handlers turn it back into a null pointer.
QVariant idValue(const ModelObject* object) { return QVariant::fromValue(object ? object->id() : QUuid()); }

// An index without an item gives an invalid variant, and so the null id.
QUuid idOf(const QComboBox* picker, int index) { return picker->itemData(index).value<QUuid>(); }

QComboBox* makePicker(const QString& name)
{
    auto* picker = new ElidedComboBox;
    // "Column" becomes "columnPicker", while the accessible name keeps its capital.
    picker->setObjectName(name.toLower() + QStringLiteral("Picker"));
    picker->setAccessibleName(name);
    return picker;
}

QIcon priorityDot(TicketPriority priority)
{
    QPixmap dot(16, 16);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TicketCard::priorityColour(priority));
    // A circle 8 wide with 4 left clear on each side fills the 16 of the pixmap.
    painter.drawEllipse(QRectF(4, 4, 8, 8));
    return QIcon(dot);
}

// A name field with its "Add" button, enabled once the name has more than
// spaces and tabs; line breaks are left for the service to refuse.
QWidget* addRow(QLineEdit*& field, QPushButton*& button, const QString& placeholder, const QString& name)
{
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(6);
    // Both pointers are references to the caller's members and are set here, so a caller can
    // connect to the button or filter the field only after this function has run.
    field = new QLineEdit;
    field->setObjectName(name + QStringLiteral("Field"));
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    auto* bound = new FieldBound(field);
    button = new QPushButton(QStringLiteral("Add"));
    button->setObjectName(name + QStringLiteral("Add"));
    // A click on "Add" does not take the focus from the field; Tab still reaches the button.
    button->setFocusPolicy(Qt::TabFocus);
    button->setEnabled(false);
    // Captured by value: the lambda needs the pointers themselves, as the reference parameters end
    // with this call.
    QObject::connect(field, &QLineEdit::textChanged, button, [button, field](const QString& text) {
        setEnabledReturningFocus(*button, *field, !Text::trimmedHorizontal(text).isEmpty());
    });
    layout->addWidget(field, 1);
    layout->addWidget(button);
    column->addLayout(layout);
    column->addWidget(bound->caption());
    return row;
}

QCheckBox* makeToggle(const QString& text, const QString& name)
{
    auto* toggle = new QCheckBox(text);
    toggle->setObjectName(name);
    return toggle;
}

} // namespace

// Keeps the tags field to the ticket's bound as the user types and pastes: the
// line edit asks it of every change and takes the text it gives back as that
// change, so that nothing connected to the field hears of more tags than may
// be stored. A ticket that holds more (from an older store) keeps them while
// the user edits it down, but gains none.
class TicketDetailsSection::TagsBound final : public QValidator {
public:
    using QValidator::QValidator;

    // The field is about to show `text` (whatever it counts), and may stand
    // for at most `room` tags, or as many as it holds when that is more.
    void expect(const QString& text, qsizetype room)
    {
        // The next edit is measured against this text. Setting the same text in the field then
        // counts as no edit, so showing stored tags is never cut.
        m_before = text;
        m_room = room;
    }
    // Whether an edit was cut since the last call.
    bool takeCut() { return std::exchange(m_cut, false); }

    // Never refuses: it either accepts the text or replaces it with one that fits. QValidator
    // declares this method const, which is why the text before the edit and the cut flag are
    // mutable.
    State validate(QString& input, int& pos) const override
    {
        if (input != m_before) {
            // With room for 100 and a field that holds 120, an edit down to 119 passes. The next
            // edit may then reach 119 but not 120, so the allowance shrinks with the tags until it
            // meets the room.
            const qsizetype allowed = std::max(m_room, Text::tagCount(m_before));
            int cursor = pos;
            if (const QString kept = keptTagsEdit(m_before, input, allowed, cursor); !kept.isNull()) {
                input = kept;
                pos = cursor;
                m_cut = true;
            }
        }
        // Recorded after a cut too, so the next edit is compared with what the field really shows.
        m_before = input;
        return Acceptable;
    }

private:
    mutable QString m_before;
    mutable bool m_cut = false;
    qsizetype m_room = TicketBounds::maxTags;
};

TicketDetailsSection::TicketDetailsSection(TicketDetailView& editor)
    : TicketEditorSection(editor, QStringLiteral("Details"))
{
    setObjectName(QStringLiteral("detailsSection"));
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(12, 14, 12, 12);
    m_form->setHorizontalSpacing(12);
    m_form->setVerticalSpacing(8);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_column = makePicker(QStringLiteral("Column"));
    m_form->addRow(QStringLiteral("Column"), m_column);
    // QComboBox emits activated when the user chooses, not when refresh selects a value, so
    // redrawing a picker does not write to the ticket. The other pickers rely on the same.
    connect(m_column, &QComboBox::activated, this, &TicketDetailsSection::columnChosen);

    m_priority = makePicker(QStringLiteral("Priority"));
    // Filled once, as the priorities are fixed; the choices of the other pickers depend on the
    // model and are set in refresh.
    for (TicketPriority priority : allTicketPriorities)
        m_priority->addItem(priorityDot(priority), label(priority), static_cast<int>(priority));
    m_form->addRow(QStringLiteral("Priority"), m_priority);
    connect(m_priority, &QComboBox::activated, this, &TicketDetailsSection::priorityChosen);

    m_assignee = makePicker(QStringLiteral("Assignee"));
    m_form->addRow(QStringLiteral("Assignee"), m_assignee);
    connect(m_assignee, &QComboBox::activated, this, &TicketDetailsSection::assigneeChosen);
    m_form->addRow(QString(),
                   addRow(m_newPerson, m_addPerson, QStringLiteral("New person"), QStringLiteral("newPerson")));
    // Has to follow addRow, which creates the button. The same order holds for the epic below.
    connect(m_addPerson, &QPushButton::clicked, this, &TicketDetailsSection::addPerson);
    m_newPerson->installEventFilter(this);

    m_epic = makePicker(QStringLiteral("Epic"));
    m_form->addRow(QStringLiteral("Epic"), m_epic);
    connect(m_epic, &QComboBox::activated, this, &TicketDetailsSection::epicChosen);
    m_form->addRow(QString(), addRow(m_newEpic, m_addEpic, QStringLiteral("New epic"), QStringLiteral("newEpic")));
    connect(m_addEpic, &QPushButton::clicked, this, &TicketDetailsSection::addEpic);
    m_newEpic->installEventFilter(this);

    m_iteration = makePicker(QStringLiteral("Iteration"));
    m_form->addRow(QStringLiteral("Iteration"), m_iteration);
    connect(m_iteration, &QComboBox::activated, this, &TicketDetailsSection::iterationChosen);

    m_blocked = makeToggle(QStringLiteral("Flag as blocked"), QStringLiteral("blockedToggle"));
    m_form->addRow(m_blocked);
    // Uses clicked and not toggled: setChecked in refresh would emit toggled and send the model's
    // own value back through the service.
    connect(m_blocked, &QCheckBox::clicked, this, [this](bool on) {
        perform([on](BoardService& service, Ticket& ticket) { service.setBlocked(ticket, on); });
    });
    m_thisWeek = makeToggle(QStringLiteral("In this week's development pack"), QStringLiteral("thisWeekToggle"));
    m_form->addRow(m_thisWeek);
    connect(m_thisWeek, &QCheckBox::clicked, this, [this](bool on) {
        perform([on](BoardService& service, Ticket& ticket) { service.setThisWeek(ticket, on); });
    });

    m_hasDue = makeToggle(QStringLiteral("Due date"), QStringLiteral("dueToggle"));
    m_form->addRow(m_hasDue);
    connect(m_hasDue, &QCheckBox::clicked, this, &TicketDetailsSection::dueToggled);
    m_due = dayPicker(QStringLiteral("duePicker"));
    m_due->setAccessibleName(QStringLiteral("Due"));
    m_due->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_form->addRow(QStringLiteral("Due"), m_due);
    // Unlike the signals above, dateChanged also fires when the code sets a date, so dueDayPicked
    // has to check m_showing.
    connect(m_due, &QDateEdit::dateChanged, this, &TicketDetailsSection::dueDayPicked);

    auto* tagsRow = new QWidget;
    auto* tagsColumn = new QVBoxLayout(tagsRow);
    tagsColumn->setContentsMargins(0, 4, 0, 0);
    tagsColumn->setSpacing(4);
    m_tags = new QLineEdit;
    m_tags->setObjectName(QStringLiteral("tagsField"));
    m_tags->setAccessibleName(QStringLiteral("Tags (comma separated)"));
    m_tagsBound = new FieldBound(m_tags);
    m_tagsCount = new TagsBound(m_tags);
    m_tags->setValidator(m_tagsCount);
    auto* tagsLabel = new QLabel(QStringLiteral("Tags (comma separated)"));
    tagsLabel->setBuddy(m_tags);
    m_tagsNote = captionLabel(QString());
    m_tagsNote->setObjectName(QStringLiteral("tagsNote"));
    m_tagsNote->hide();
    tagsColumn->addWidget(tagsLabel);
    tagsColumn->addWidget(m_tags);
    tagsColumn->addWidget(m_tagsBound->caption());
    tagsColumn->addWidget(m_tagsNote);
    m_form->addRow(tagsRow);
    // The validator has already run by the time this signal comes, so tagsEdited receives the text
    // after any cut.
    connect(m_tags, &QLineEdit::textEdited, this, &TicketDetailsSection::tagsEdited);
    // Once the user leaves the field it shows the tags as stored.
    connect(m_tags, &QLineEdit::editingFinished, this, [this] {
        if (const Ticket* ticket = this->ticket())
            showTags(*ticket);
    });
}

// Shows as many whole tags as the line can take and keeps the rest in m_unshownTags, which
// tagsEdited adds back. The text, the validator's room and the note are all derived from that one
// split.
void TicketDetailsSection::showTags(const Ticket& ticket)
{
    const QStringList& tags = ticket.tags();
    const qsizetype capacity = m_tagsBound->capacity();
    const qsizetype shown = tagsFitting(tags, capacity);
    // A first tag too long for the line shows cut, and so do all the tags:
    // its shown part is the whole of what the line shows.
    const bool cut = shown == 0 && !tags.isEmpty();
    const QString text = cut ? tags.front() : Text::joinedTags(tags.first(shown));
    m_unshownTags = cut ? QStringList() : tags.mid(shown);
    const QString shownText = Text::shownPart(text, capacity);
    // Comes before the text is set, because setting it runs the validator. The unshown tags use up
    // part of the bound: with a bound of 100 and 30 tags unshown, the field may stand for 70.
    m_tagsCount->expect(shownText, TicketBounds::maxTags - m_unshownTags.size());
    // An equal text is left alone, since setting it again would move the cursor and lose the
    // field's undo steps.
    if (m_tags->text() != shownText)
        m_tagsBound->show(text);
    // The sentence about tags left out stays while the ticket is full, also after the field has
    // been redrawn. Until it goes, the one about unshown tags is held back.
    if (m_saysTooManyTags && tags.size() < TicketBounds::maxTags)
        m_saysTooManyTags = false;
    if (!m_saysTooManyTags)
        sayOfTags(m_unshownTags.isEmpty() ? QString() : unshownTagsSentence(shown, tags.size()), false);
}

// Besides setting the note, this records whether it reports a problem; showTags and tagsEdited
// read that flag to decide whether the note may be replaced. An empty sentence hides the note.
void TicketDetailsSection::sayOfTags(const QString& sentence, bool problem)
{
    m_saysTooManyTags = problem;
    m_tagsNote->setText(sentence);
    if (problem)
        setTextColour(m_tagsNote, problemColour());
    else
        setSecondaryColour(m_tagsNote);
    m_tagsNote->setVisible(!sentence.isEmpty());
}

QString TicketDetailsSection::tooManyTagsSentence()
{
    return QStringLiteral("A ticket can hold at most %1 tags: what went past them was left out.")
        .arg(groupedIntegerText(TicketBounds::maxTags));
}

QString TicketDetailsSection::unshownTagsSentence(qsizetype shown, qsizetype total)
{
    return QStringLiteral("Only the first %1 of %2 tags fit in this field: the others are kept after them.")
        .arg(groupedIntegerText(shown), groupedIntegerText(total));
}

// Gives the number of leading tags whose joined text fits the capacity. With a separator of 2,
// tags of 3, 4 and 5 characters and a capacity of 10, the length runs 3, 9, 16, so 2 tags fit. It
// gives 0 both for no tags and for a first tag that is too long, which is why showTags also checks
// for an empty list.
qsizetype TicketDetailsSection::tagsFitting(const QStringList& tags, qsizetype capacity)
{
    // Measured on joinedTags itself, so the sum keeps in step with the text that showTags builds
    // with it.
    const qsizetype separator = Text::joinedTags({QString(), QString()}).size();
    qsizetype length = 0;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        length += (i > 0 ? separator : 0) + tags[i].size();
        if (length > capacity)
            return i;
    }
    return tags.size();
}

// Gives a null string when the edit may stand as it is, and otherwise the text to put in its
// place, with the cursor set to match. In the second case the edit is rebuilt from what it left
// alone at both ends and as much of its new text as fits.
QString TicketDetailsSection::keptTagsEdit(const QString& before, const QString& after, qsizetype room, int& cursor)
{
    if (Text::tagCount(after) <= room)
        return QString();
    // The edit replaced what lies between the text both share at the start
    // and at the end; a surrogate pair is never split between them.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    if (head > 0 && after[head - 1].isHighSurrogate())
        --head;
    qsizetype tail = 0;
    // The limit keeps the shared end from overlapping the shared start. From "aa" to "aaa" the
    // start takes 2 characters, nothing is left for the end, and the added text is the one
    // remaining "a".
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    if (tail > 0 && after[after.size() - tail].isLowSurrogate())
        --tail;
    const QString added = after.sliced(head, after.size() - head - tail);
    // The text as it would be if the edit had brought just the first `taken` characters of what it
    // added.
    const auto with = [&](qsizetype taken) {
        QString text;
        text.reserve(head + taken + tail);
        return text.append(QStringView(after).first(head))
            .append(QStringView(added).first(taken))
            .append(QStringView(after).last(tail));
    };
    // Too many tags even with nothing added: no cut can help, so the whole edit is dropped. Past
    // this point a cut at 0 is known to fit, which the halving below starts from.
    if (Text::tagCount(with(0)) > room) {
        cursor = int(before.size());
        return before;
    }
    // The edit is cut after one of its own commas, so that each tag it brings
    // is kept whole or not at all, and none is joined to a tag that was there.
    // A character more never makes fewer tags: the most that fits is found by
    // halving.
    std::vector<qsizetype> cuts{0};
    // For "a, b" edited to "a, x,y, b" the added text is "x,y, ", which gives the cuts 0, 2 and 4.
    // With room for 3 tags, the cut at 2 is the last that fits: the result is "a, x,b" with the
    // cursor at 5.
    for (qsizetype i = 0; i < added.size(); ++i)
        if (added[i] == u',')
            cuts.push_back(i + 1);
    std::size_t fits = 0;
    std::size_t past = cuts.size();
    // The cut at `fits` is within the room, and the one at `past` is not or lies beyond the list.
    // The loop ends when the two are neighbours.
    while (past - fits > 1) {
        const std::size_t middle = fits + (past - fits) / 2;
        if (Text::tagCount(with(cuts[middle])) <= room)
            fits = middle;
        else
            past = middle;
    }
    // Right after the last character kept from the edit, before the text that was already there.
    cursor = int(head + cuts[fits]);
    return with(cuts[fits]);
}

// Takes no account of what changed: names, people, epics and iterations shown here can change
// without the ticket itself being touched. Each picker gets its choices before its value, since
// the value is looked up among them.
void TicketDetailsSection::refresh(const ModelChange*, bool rewriteFocused)
{
    const Ticket* ticket = this->ticket();
    if (!ticket)
        return;
    // Makes dueDayPicked ignore the dateChanged that setDate below emits; otherwise showing a day
    // would write it back to the ticket.
    m_showing = true;
    const Project* project = ticket->project();

    std::vector<PickerChoice> columns;
    if (project)
        for (const BoardColumn* column : project->sortedColumns())
            columns.push_back({column->name(), idValue(column)});
    setPickerChoices(m_column, columns);
    selectPickerValue(m_column, idValue(ticket->column()));
    // An archived ticket shows its column but cannot be moved from here.
    m_column->setEnabled(!ticket->isArchived());

    selectPickerValue(m_priority, static_cast<int>(ticket->priority()));

    std::vector<PickerChoice> people{{QStringLiteral("Unassigned"), idValue(nullptr)}};
    for (const Person* person : context().fetch<Person>({}, &personNameLess))
        people.push_back({person->name(), idValue(person)});
    setPickerChoices(m_assignee, people);
    selectPickerValue(m_assignee, idValue(ticket->assignee()));

    std::vector<PickerChoice> epics{{QStringLiteral("None"), idValue(nullptr)}};
    if (project)
        for (const Epic* epic : FilterBar::epicChoices(*project))
            epics.push_back({epic->name(), idValue(epic)});
    setPickerChoices(m_epic, epics);
    selectPickerValue(m_epic, idValue(ticket->epic()));

    std::vector<PickerChoice> iterations{{QStringLiteral("None (backlog)"), idValue(nullptr)}};
    // The choices include the ticket's own iteration even when it is closed, so the selection
    // below has an entry to find.
    for (const Iteration* iteration : TicketDetailView::iterationChoices(*ticket))
        iterations.push_back({TicketDetailView::iterationLabel(*iteration), idValue(iteration)});
    setPickerChoices(m_iteration, iterations);
    selectPickerValue(m_iteration, idValue(ticket->iteration()));

    m_blocked->setChecked(ticket->blocked());
    m_thisWeek->setChecked(ticket->thisWeek());
    m_hasDue->setChecked(ticket->dueDate().has_value());
    m_form->setRowVisible(m_due, ticket->dueDate().has_value());
    // A day picker in use is left alone, except when the caller asks for focused fields to be
    // rewritten.
    if (ticket->dueDate() && (rewriteFocused || !m_due->hasFocus())) {
        const QDate day = UserCalendar::current().dayOf(*ticket->dueDate());
        if (m_due->date() != day)
            m_due->setDate(day);
    }
    // Each keystroke in the tags field changes the ticket; showing the stored tags then would
    // rewrite a half-typed list under the cursor.
    if (rewriteFocused || !m_tags->hasFocus())
        showTags(*ticket);
    m_showing = false;
}

void TicketDetailsSection::columnChosen(int index)
{
    const QUuid id = idOf(m_column, index);
    const Ticket* ticket = this->ticket();
    // The signal also comes when the user picks the entry already selected; that must not count as
    // a move. The null id means that no column was chosen.
    if (!ticket || id.isNull() || (ticket->column() && ticket->column()->id() == id))
        return;
    perform([this, id](BoardService& service, Ticket& ticket) {
        // Looked up when the action runs: if the column is gone by then, nothing is moved.
        if (BoardColumn* column = service.context().object<BoardColumn>(id))
            service.moveTicket(ticket, *column, std::nullopt, editor().clock().now());
    });
}

void TicketDetailsSection::priorityChosen(int index)
{
    // The item data is the enum's value as an integer, put there by the constructor, so the cast
    // gives back the priority that was listed.
    if (Ticket* ticket = this->ticket())
        ticket->setPriority(static_cast<TicketPriority>(m_priority->itemData(index).toInt()));
}

void TicketDetailsSection::assigneeChosen(int index)
{
    const QUuid id = idOf(m_assignee, index);
    perform([this, id](BoardService& service, Ticket& ticket) {
        service.setAssignee(ticket, id.isNull() ? nullptr : service.context().object<Person>(id));
    });
}

void TicketDetailsSection::epicChosen(int index)
{
    const QUuid id = idOf(m_epic, index);
    perform([this, id](BoardService& service, Ticket& ticket) {
        service.assign(ticket, id.isNull() ? nullptr : service.context().object<Epic>(id));
    });
}

void TicketDetailsSection::iterationChosen(int index)
{
    const QUuid id = idOf(m_iteration, index);
    perform([this, id](BoardService& service, Ticket& ticket) {
        service.setIteration(ticket, id.isNull() ? nullptr : service.context().object<Iteration>(id));
    });
}

void TicketDetailsSection::addPerson()
{
    const QString name = m_newPerson->text();
    // Creating and assigning form one action, so the typed name is cleared only when both have
    // gone through and otherwise stays for another try.
    const bool added = perform([&name](BoardService& service, Ticket& ticket) {
        Person* person = service.createPerson(name);
        service.setAssignee(ticket, person);
    });
    if (added) {
        m_newPerson->clear();
        returnKeyboardTo(*m_newPerson);
    }
}

void TicketDetailsSection::addEpic()
{
    const Ticket* ticket = this->ticket();
    // The action dereferences the ticket's project, so a ticket without one stops here.
    if (!ticket || !ticket->project())
        return;
    const QString name = m_newEpic->text();
    const bool added = perform([&name](BoardService& service, Ticket& ticket) {
        Epic* epic = service.createEpic(*ticket.project(), name, std::nullopt, std::nullopt);
        service.assign(ticket, epic);
    });
    if (added) {
        m_newEpic->clear();
        returnKeyboardTo(*m_newEpic);
    }
}

bool TicketDetailsSection::eventFilter(QObject* watched, QEvent* event)
{
    // Return adds the typed name and keeps the editor open, as in every other
    // add field: "Done" would drop the name. Also while "Add" is disabled, so
    // that a blank name gets its sentence.
    if ((watched == m_newPerson || watched == m_newEpic) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_newPerson)
                addPerson();
            else
                addEpic();
            return true;
        }
    }
    return TicketEditorSection::eventFilter(watched, event);
}

void TicketDetailsSection::dueToggled(bool on)
{
    Ticket* ticket = this->ticket();
    if (!ticket)
        return;
    // Turning the toggle off drops the day. Turning it on starts with today in the user's
    // calendar, but leaves a day the ticket already has.
    if (!on)
        ticket->setDueDate(std::nullopt);
    else if (!ticket->dueDate()) {
        const UserCalendar calendar = UserCalendar::current();
        ticket->setDueDate(calendar.startOfDay(calendar.dayOf(editor().clock().now())));
    }
    // After the ticket is written, because the day row is shown or hidden by whether the ticket
    // has a due date.
    refresh(nullptr, false);
}

void TicketDetailsSection::dueDayPicked()
{
    Ticket* ticket = this->ticket();
    // Besides the changes made by refresh, this ignores a picker whose ticket has no due date: the
    // toggle alone may give it one.
    if (m_showing || !ticket || !ticket->dueDate())
        return;
    // Stored as the first instant of the day in the user's calendar; refresh turns it back into a
    // day with dayOf.
    ticket->setDueDate(UserCalendar::current().startOfDay(m_due->date()));
}

void TicketDetailsSection::tagsEdited(const QString& text)
{
    Ticket* ticket = this->ticket();
    if (!ticket)
        return;
    // The field may stand for only part of the tags. With 50 tags kept aside, storing the field's
    // text alone would drop those 50 at the first keystroke.
    const QStringList tags = Text::splitTags(text) + m_unshownTags;
    // Asking also resets the flag, so one cut is reported once. A later edit takes the sentence
    // away only when the ticket has room for another tag.
    if (m_tagsCount->takeCut())
        sayOfTags(tooManyTagsSentence(), true);
    else if (m_saysTooManyTags && tags.size() < TicketBounds::maxTags)
        sayOfTags(QString(), false);
    ticket->setTags(tags);
}
