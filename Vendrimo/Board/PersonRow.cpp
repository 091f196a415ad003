/*
 * Shows one person as a row of editable fields and writes the edits back through BoardService. The
 * row keeps only the id and looks the person up at each use, so once the person is gone its
 * methods do nothing. commit asks isDirty whether any field differs, stores the three texts, and
 * has showStored put the stored ones back in the fields. refresh renews the badge and the ticket
 * count and never touches the fields, so it may run while the user is typing. Refusals leave the
 * row as errorOccurred.
 */
#include "Board/PersonRow.h"

#include "Board/BoardService.h"
#include "Kit/Appearance.h"
#include "Kit/AssigneeBadge.h"
#include "Kit/DestructiveConfirmation.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/ViewHelpers.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

PersonRow::PersonRow(ModelContext& context, Person& person, QWidget* parent)
    : QWidget(parent), m_context(context), m_personID(person.id())
{
    setObjectName(QStringLiteral("personRow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);

    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    m_badge = new AssigneeBadge(person);
    first->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("personName"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setFrame(false);
    m_name->setFont(fontFor(TextStyle::headline));
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding-left: 0; }"));
    m_nameBound = new FieldBound(m_name);
    first->addWidget(m_name, 1);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("ticketCount"));
    m_count->setFont(fontFor(TextStyle::caption));
    setSecondaryColour(m_count);
    first->addWidget(m_count, 0, Qt::AlignVCenter);
    m_delete = new QToolButton;
    m_delete->setObjectName(QStringLiteral("deletePerson"));
    m_delete->setIcon(symbolIcon(QStringLiteral("trash"), secondaryTextColour(), 16));
    m_delete->setAutoRaise(true);
    m_delete->setToolTip(QStringLiteral("Delete. Their tickets become unassigned."));
    m_delete->setAccessibleName(QStringLiteral("Delete"));
    first->addWidget(m_delete, 0, Qt::AlignVCenter);
    layout->addLayout(first);
    layout->addWidget(m_nameBound->caption());

    auto* second = new QHBoxLayout;
    second->setContentsMargins(30, 0, 0, 0);
    second->setSpacing(10);
    m_email = new QLineEdit;
    m_email->setObjectName(QStringLiteral("personEmail"));
    m_email->setAccessibleName(QStringLiteral("Email"));
    m_email->setPlaceholderText(QStringLiteral("ada@example.com"));
    m_emailBound = new FieldBound(m_email);
    second->addWidget(m_email, 1);
    m_phone = new QLineEdit;
    m_phone->setObjectName(QStringLiteral("personPhone"));
    m_phone->setAccessibleName(QStringLiteral("Telephone"));
    m_phone->setPlaceholderText(QStringLiteral("+44 20 7946 0000"));
    m_phone->setFixedWidth(170);
    m_phoneBound = new FieldBound(m_phone);
    second->addWidget(m_phone);
    layout->addLayout(second);
    layout->addWidget(m_emailBound->caption());
    layout->addWidget(m_phoneBound->caption());

    // Return stores the row and goes no further: it must not also press Done.
    for (QLineEdit* field : {m_name, m_email, m_phone})
        field->installEventFilter(this);
    connect(m_delete, &QToolButton::clicked, this, &PersonRow::deletePerson);
    // The fields are still empty here; they are filled the same way as after a commit, so a long
    // text is cut to the field's capacity from the start.
    showStored();
    refresh();
}

QString PersonRow::ticketCountText(qsizetype count) { return plainIntegerText(count) + QStringLiteral(" tickets"); }

// May be null, and the callers test for it. commit alone does not, because isDirty has just found
// the person.
Person* PersonRow::person() const { return m_context.object<Person>(m_personID); }

// If a field could hold four characters, a stored Alexander would show as Alex. storedFromShown
// then gives back Alexander for the untouched field, so the row counts as clean and the cut text
// never replaces the full one.
bool PersonRow::isDirty() const
{
    const Person* person = this->person();
    // A deleted person can still be found for a while, marked as deleted or without a context.
    // Such a person counts as clean, so a row being retired writes nothing.
    if (!person || person->isDeleted() || !person->modelContext())
        return false;
    // A field shows a text longer than it can take cut: untouched, it still holds the stored text.
    return Text::storedFromShown(m_name->text(), person->name()) != person->name()
           || Text::storedFromShown(m_email->text(), person->email()) != person->email()
           || Text::storedFromShown(m_phone->text(), person->phone()) != person->phone();
}

bool PersonRow::commit()
{
    // A clean row counts as stored, so passing through a row without editing it writes nothing and
    // never holds the sheet open.
    if (!isDirty())
        return true;
    const std::optional<QString> failure = refusalOf([&] {
        Person& stored = *person();
        // All three texts go in one call, so a refusal over one field, say the e-mail address,
        // also puts back an edit of the name.
        BoardService(m_context).updatePerson(stored, Text::storedFromShown(m_name->text(), stored.name()),
                                             Text::storedFromShown(m_email->text(), stored.email()),
                                             Text::storedFromShown(m_phone->text(), stored.phone()));
    });
    // This runs after a refusal too. The row is then clean again, and the next attempt to close
    // the sheet does not meet the same refusal.
    showStored();
    refresh();
    if (failure)
        emit errorOccurred(*failure);
    return !failure;
}

void PersonRow::deletePerson()
{
    const Person* person = this->person();
    // While the question is open a second click does nothing. The pointer clears itself when the
    // box is destroyed, which lets the button work again.
    if (!person || m_confirmation)
        return;
    const qsizetype assigned = person->tickets().size();
    if (assigned == 0) {
        deleteNow();
        return;
    }
    // Their tickets lose the assignee in every project at once, and nothing
    // brings it back: a slip of the mouse must not do that.
    m_confirmation = openDestructiveConfirmation(this, QStringLiteral("Delete this person?"), unassignedText(assigned),
                                                 QStringLiteral("Delete person"), [this] { deleteNow(); });
}

// 1 gives the singular sentence, 3 gives "3 tickets will lose their assignee." deletePerson never
// asks with 0, since it deletes at once in that case.
QString PersonRow::unassignedText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 ticket will lose its assignee. The ticket stays where it is.")
                      : plainIntegerText(count)
                            + QStringLiteral(" tickets will lose their assignee. The tickets stay where they are.");
}

// Looks the person up again, because they may have gone while the question was open. On success
// nothing is left to do here: the sheet retires the row when its query reports the change.
void PersonRow::deleteNow()
{
    Person* person = this->person();
    if (!person)
        return;
    if (const std::optional<QString> refusal = refusalOf([&] { BoardService(m_context).deletePerson(*person); }))
        emit errorOccurred(*refusal);
}

void PersonRow::showStored()
{
    const Person* person = this->person();
    if (!person)
        return;
    const auto show = [](QLineEdit* field, FieldBound* bound, const QString& stored) {
        // Compares with the part the field can show, not the whole stored text; otherwise a text
        // longer than the capacity would look different each time. A field that already shows the
        // right text is left alone, cursor included.
        if (field->text() != Text::shownPart(stored, bound->capacity()))
            bound->show(stored);
    };
    show(m_name, m_nameBound, person->name());
    show(m_email, m_emailBound, person->email());
    show(m_phone, m_phoneBound, person->phone());
}

// The sheet calls this whenever its results change, so it must not overwrite what has been typed
// but not yet stored.
void PersonRow::refresh()
{
    const Person* person = this->person();
    if (!person || person->isDeleted())
        return;
    m_badge->setPerson(*person);
    m_count->setText(ticketCountText(person->tickets().size()));
}

// Only the three fields have this filter, so watched needs no check. The focus stays in the field
// after Return, and leaving the row later finds it clean.
bool PersonRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
