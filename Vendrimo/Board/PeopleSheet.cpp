/*
 * Builds the dialog that lists people as editable rows, one PersonRow per person, above a field
 * that adds a new one. A live query sorted by personNameLess feeds syncRows, which matches rows to
 * people by id, so text being typed in a row survives a re-sort. Edits go the other way: a focus
 * change, done or closeEvent calls commit on the rows, and a change in the query's results brings
 * syncRows back. Refusals from the rows and from adding reach the same m_errorAlert, and while it
 * is pending the sheet stays open.
 */
#include "Board/PeopleSheet.h"

#include "Board/BoardService.h"
#include "Board/PersonRow.h"
#include "Kit/Appearance.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/KeyboardRules.h"
#include "Kit/ViewHelpers.h"
#include "Model/PersonOrder.h"
#include "Model/Text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

PeopleSheet::PeopleSheet(ModelContext& context, QWidget* parent) : Sheet(parent), m_context(context)
{
    setObjectName(QStringLiteral("peopleSheet"));
    setWindowTitle(QStringLiteral("People"));
    setFixedSize(620, 520);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);

    QLabel* title = pageTitle(QStringLiteral("People"));
    layout->addWidget(title);

    auto* explanation = new QLabel(QStringLiteral(
        "Assignees are labels for filtering and reports, not separate users of the app. Add an email address to "
        "send someone a development pack. Details are saved when you leave a field."));
    explanation->setWordWrap(true);
    explanation->setFont(fontFor(TextStyle::callout));
    setSecondaryColour(explanation);
    layout->addWidget(explanation);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("peopleList"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(240);
    // A click on a row's side button leaves the keyboard where it was.
    scroll->setFocusPolicy(Qt::TabFocus);
    scroll->setStyleSheet(
        QStringLiteral("#peopleList { border: 1px solid #D6D9DE; border-radius: 6px; background: white; }"));
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("peopleRows"));
    m_list->setStyleSheet(QStringLiteral("#peopleRows { background: white; }"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(6, 4, 6, 4);
    m_listLayout->setSpacing(0);
    // The stretch stays the last item: syncRows inserts the rows from index 0, in front of it, so
    // a short list sits at the top instead of spreading over the height.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    layout->addWidget(scroll, 1);

    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    m_addField = new QLineEdit;
    m_addField->setObjectName(QStringLiteral("addPerson"));
    m_addField->setPlaceholderText(QStringLiteral("Add a person"));
    auto* addBound = new FieldBound(m_addField);
    // The sheet sees the field's keys before the field does, so Return adds the person and does
    // not go on to Done.
    m_addField->installEventFilter(this);
    addRow->addWidget(m_addField, 1);
    m_add = new QPushButton(QStringLiteral("Add"));
    m_add->setFocusPolicy(Qt::TabFocus);
    addRow->addWidget(m_add);
    layout->addLayout(addRow);
    layout->addWidget(addBound->caption());

    m_done = defaultButton(QStringLiteral("Done"));
    layout->addLayout(buttonRow({}, {m_done}));

    const auto updateAdd = [this] {
        setEnabledReturningFocus(*m_add, *m_addField, !Text::trimmedHorizontal(m_addField->text()).isEmpty());
    };
    connect(m_addField, &QLineEdit::textChanged, this, updateAdd);
    updateAdd();
    connect(m_add, &QPushButton::clicked, this, &PeopleSheet::add);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // This signal covers the whole application, so the slot also hears of moves that have nothing
    // to do with the sheet; rowContaining gives null for those.
    connect(qApp, &QApplication::focusChanged, this, &PeopleSheet::focusChanged);

    m_people = std::make_unique<LiveQuery<Person>>(
        context, LiveQuery<Person>::Predicate{}, [](const Person& a, const Person& b) { return personNameLess(a, b); });
    connect(m_people.get(), &LiveQueryBase::resultsChanged, this, &PeopleSheet::syncRows);
    // The signal reports later changes only, so the first rows are made by hand. m_people and
    // m_listLayout must both be set by now.
    syncRows();
}

// The body runs before the members and the child widgets go, so focusChanged cannot be reached
// once m_rows is destroyed.
PeopleSheet::~PeopleSheet()
{
    // The rows go with the sheet; focus moving off them then is not an edit.
    disconnect(qApp, nullptr, this, nullptr);
}

// Null when no current row has the id, for instance before syncRows has made one for a new person.
PersonRow* PeopleSheet::row(const QUuid& personID) const
{
    for (PersonRow* row : m_rows)
        if (row->personID() == personID)
            return row;
    return nullptr;
}

// Works in three steps: take over or make a row for each result, retire the rows left over, then
// lay all out again in the results' order. With rows for Ada and Cy and results Ada, Ben, Cy, only
// Ben's row is made and nothing is retired.
void PeopleSheet::syncRows()
{
    std::vector<PersonRow*> rows;
    std::vector<PersonRow*> old = m_rows;
    for (Person* person : m_people->results()) {
        const auto it =
            std::find_if(old.begin(), old.end(), [&](const PersonRow* row) { return row->personID() == person->id(); });
        if (it != old.end()) {
            rows.push_back(*it);
            // A matched row leaves old, so what remains after the loop is exactly the rows whose
            // person is no longer among the results.
            old.erase(it);
            rows.back()->refresh();
        } else {
            auto* row = new PersonRow(m_context, *person, m_list);
            connect(row, &PersonRow::errorOccurred, m_errorAlert, &ErrorAlert::show);
            rows.push_back(row);
        }
    }
    // The rows of people who are gone: a gone person is never dirty, so this
    // stores nothing; it is what a row does whenever it goes away.
    for (PersonRow* gone : old) {
        gone->commit();
        gone->hide();
        // The row may still be on the call stack, since its own delete button can lead here. It is
        // hidden at once but destroyed only when control is back in the event loop.
        gone->deleteLater();
    }
    // Taking all the old rows out first leaves just the stretch, so the indexes 0, 1, 2 below are
    // also the final positions.
    for (PersonRow* row : m_rows)
        m_listLayout->removeWidget(row);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        m_listLayout->insertWidget(int(i), rows[i]);
        rows[i]->show();
    }
    m_rows = std::move(rows);
    // The ticket counts follow edits of tickets too.
    for (PersonRow* row : m_rows)
        row->refresh();
}

// Both the Add button and Return in the field come here. The field is emptied only on success, and
// it gets the keyboard back so that several people can be added in a row.
void PeopleSheet::add()
{
    if (m_errorAlert->attempt([&] { BoardService(m_context).createPerson(m_addField->text()); })) {
        m_addField->clear();
        returnKeyboardTo(*m_addField);
    }
}

// Null for a widget outside the rows and for a null widget, which Qt reports when the focus comes
// from or goes to another application. A row is not its own ancestor, so only widgets inside it
// match.
PersonRow* PeopleSheet::rowContaining(QWidget* widget) const
{
    for (PersonRow* row : m_rows)
        if (widget && row->isAncestorOf(widget))
            return row;
    return nullptr;
}

// Moving from the name to the e-mail address of one row stores nothing, as both lie in the same
// row. Moving to another row, to the add field or out of the application stores the row that was
// left.
void PeopleSheet::focusChanged(QWidget* old, QWidget* now)
{
    PersonRow* left = rowContaining(old);
    if (left && left != rowContaining(now))
        left->commit();
}

bool PeopleSheet::commitAll()
{
    // A stored row re-sorts the list, which replaces m_rows under the loop.
    const std::vector<QPointer<PersonRow>> rows(m_rows.begin(), m_rows.end());
    bool stored = true;
    // commit stands before stored in the expression, so a refused row does not keep the later ones
    // from being stored: with the first of two refused, the second is still tried and the result
    // is false.
    for (const QPointer<PersonRow>& row : rows)
        if (row)
            stored = row->commit() && stored;
    return stored;
}

// QDialog sends both accept and reject through here, so Done and Escape meet the same check.
void PeopleSheet::done(int result)
{
    // A refusal is on screen: the user reads it before the sheet may go.
    if (m_errorAlert->pending() || !commitAll())
        return;
    QDialog::done(result);
}

void PeopleSheet::closeEvent(QCloseEvent* event)
{
    if (m_errorAlert->pending() || !commitAll()) {
        event->ignore();
        return;
    }
    // QDialog answers a close by calling reject, which runs done and commitAll a second time. That
    // pass finds the rows clean, because commit has put the stored texts back in the fields.
    QDialog::closeEvent(event);
}

// Returning true ends the key's journey; every other event goes on to the base class.
bool PeopleSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_addField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Also while Add is disabled, so that a blank name gets its sentence.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            add();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
