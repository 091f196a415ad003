/*
 * Shows a project's epics as a column of cards, with a field to add one and a count of the tickets
 * that belong to none. The project is kept by id and looked up on use, and a model change that
 * concerns it rebuilds the display through refresh. Adding an epic or clicking a card leads to
 * edit, which keeps at most one detail sheet in m_sheet. Creating and deleting go through
 * BoardService inside the error alert's attempt, so a refusal ends there.
 */
#include "Planning/EpicsView.h"

#include "Board/BoardService.h"
#include "Kit/Appearance.h"
#include "Kit/ColumnScrollArea.h"
#include "Kit/ContentUnavailableView.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FieldBound.h"
#include "Kit/FormParts.h"
#include "Kit/KeyboardRules.h"
#include "Kit/ProjectChange.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Planning/EpicCard.h"
#include "Planning/EpicDetailSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

EpicsView::EpicsView(ModelContext& context, Project& project, QWidget* parent, Clock clock)
    : QWidget(parent), m_context(context), m_projectID(project.id())
{
    m_clock = std::move(clock);
    setObjectName(QStringLiteral("epicsView"));
    m_errorAlert = new ErrorAlert(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(12);
    outer->addWidget(new ColumnScrollArea(body, QMargins(16, 16, 16, 16)));

    auto* newRow = new QHBoxLayout;
    newRow->setSpacing(8);
    m_newName = new QLineEdit;
    m_newName->setObjectName(QStringLiteral("newEpicName"));
    m_newName->setPlaceholderText(QStringLiteral("New epic"));
    m_newName->setMaximumWidth(320);
    m_newName->setMinimumWidth(220);
    auto* newNameBound = new FieldBound(m_newName);
    m_add = new QPushButton(QStringLiteral("Add epic"));
    m_add->setObjectName(QStringLiteral("addEpic"));
    m_add->setAutoDefault(false);
    newRow->addWidget(m_newName);
    newRow->addWidget(m_add);
    newRow->addStretch(1);
    column->addLayout(newRow);
    column->addWidget(newNameBound->caption());

    m_empty = new ContentUnavailableView(
        QStringLiteral("flag"), QStringLiteral("No epics yet"),
        QStringLiteral("An epic groups tickets toward one goal. Give it a due date to make it a milestone."));
    m_empty->setContentsMargins(0, 40, 0, 0);
    column->addWidget(m_empty);

    // A layout of its own, so cards appended later stay between the empty notice and the
    // unassigned row.
    m_cardList = new QVBoxLayout;
    m_cardList->setSpacing(12);
    column->addLayout(m_cardList);

    auto* unassigned = new QFrame;
    unassigned->setObjectName(QStringLiteral("unassignedCard"));
    // The rule names the object, which keeps the background off the labels inside. Renaming the
    // object means changing the selector too.
    unassigned->setStyleSheet(
        QStringLiteral("#unassignedCard { background: rgba(120, 120, 128, 0.10); border-radius: 10px; }"));
    auto* unassignedRow = new QHBoxLayout(unassigned);
    unassignedRow->setContentsMargins(14, 14, 14, 14);
    QLabel* noEpic = secondaryLabel(QStringLiteral("No epic"), TextStyle::headline);
    noEpic->setWordWrap(false);
    unassignedRow->addWidget(noEpic);
    unassignedRow->addStretch(1);
    m_unassignedCounts = secondaryLabel(QString());
    m_unassignedCounts->setObjectName(QStringLiteral("unassignedCounts"));
    m_unassignedCounts->setWordWrap(false);
    unassignedRow->addWidget(m_unassignedCounts);
    column->addWidget(unassigned);
    column->addStretch(1);

    connect(m_newName, &QLineEdit::textChanged, this, &EpicsView::updateAddButton);
    // Return tries the name as typed, blank or not: the service says why it
    // cannot be used.
    connect(m_newName, &QLineEdit::returnPressed, this, &EpicsView::add);
    connect(m_add, &QPushButton::clicked, this, &EpicsView::add);
    connect(&m_context, &ModelContext::changed, this, &EpicsView::modelChanged);
    updateAddButton();
    refresh();
}

EpicsView::~EpicsView() = default;

Project* EpicsView::project() const { return m_context.object<Project>(m_projectID); }

// Dated epics come first, earliest first, and undated ones follow by name. For instance, B due 1
// May, A due 3 May and an undated C come out as B, A, C. The sort works on a copy of the list, and
// epics equal in both date and name keep the project's order.
std::vector<Epic*> EpicsView::displayOrder(const Project& project)
{
    std::vector<Epic*> epics(project.epics().begin(), project.epics().end());
    // Due dates compare as instants, not days; names in plain text order, so
    // Zeta comes before alpha.
    std::stable_sort(epics.begin(), epics.end(), [](const Epic* a, const Epic* b) {
        const auto& dueA = a->dueDate();
        const auto& dueB = b->dueDate();
        if (dueA && dueB) {
            if (*dueA == *dueB)
                return Text::scalarLess(a->name(), b->name());
            return *dueA < *dueB;
        }
        // Exactly one of the two has a date here, and that one goes first.
        if (dueA || dueB)
            return dueA.has_value();
        return Text::scalarLess(a->name(), b->name());
    });
    return epics;
}

// Returns the total and the open part of it, both without archived tickets. Of five tickets with
// no epic, one archived and one of the rest closed, the result is {4, 3}.
std::pair<qint64, qint64> EpicsView::unassignedCounts(const Project& project)
{
    qint64 tickets = 0;
    qint64 open = 0;
    for (const Ticket* ticket : project.tickets()) {
        if (ticket->isArchived() || ticket->epic())
            continue;
        ++tickets;
        if (ticket->isOpen())
            ++open;
    }
    return {tickets, open};
}

// A name of nothing but blanks keeps the button disabled. Runs on each change of the text, so
// clearing the field after a successful add disables it again.
void EpicsView::updateAddButton()
{
    setEnabledReturningFocus(*m_add, *m_newName, !Text::trimmedHorizontal(m_newName->text()).isEmpty());
}

void EpicsView::add()
{
    Project* project = this->project();
    if (!project)
        return;
    Epic* epic = nullptr;
    // When creation is refused, the method returns before the field is cleared, so the typed name
    // stays for correction.
    if (!m_errorAlert->attempt([&] {
            epic = BoardService(m_context).createEpic(*project, m_newName->text(), std::nullopt, std::nullopt);
        }))
        return;
    m_newName->clear();
    edit(epic);
}

// Closes the sheet that is open before showing another; a null epic just closes it. Clicking a
// card whose epic can no longer be found therefore ends here without a new sheet.
void EpicsView::edit(Epic* epic)
{
    if (m_sheet) {
        m_sheet->close();
        m_sheet = nullptr;
    }
    if (!epic)
        return;
    m_sheet = new EpicDetailSheet(
        m_context, *epic, [this](Epic& epic) { deleteEpic(epic); }, this, m_clock);
    m_sheet->open();
}

void EpicsView::deleteEpic(Epic& epic)
{
    // The id is taken while the reference is still good. The deletion runs in a later turn of the
    // event loop, where the epic may already be gone, so it is looked up again. With this view as
    // the timer's context, nothing runs if the view is destroyed first.
    const QUuid id = epic.id();
    edit(nullptr);
    // The sheet is gone before the epic is: nothing shown reads it any more.
    QTimer::singleShot(0, this, [this, id] {
        Epic* epic = m_context.object<Epic>(id);
        if (!epic)
            return;
        m_errorAlert->attempt([&] { BoardService(m_context).deleteEpic(*epic); });
    });
}

void EpicsView::modelChanged(const ModelChange& change)
{
    if (projectChange(change, m_projectID) != ProjectChange::none)
        refresh();
}

// Brings cards, empty notice and counts in line with the model. A project that is gone is treated
// as one without epics or tickets. The focused epic must be noted before setEpic gives the cards
// new ids.
void EpicsView::refresh()
{
    const Project* project = this->project();
    const std::vector<Epic*> epics = project ? displayOrder(*project) : std::vector<Epic*>();
    // Read once, so all cards are drawn against the same moment.
    const Instant now = m_clock.now();
    // A card handed to another epic hands the keyboard on to the card that
    // now shows the epic it was on, when there is one.
    QUuid focusedEpicID;
    // m_shownCards is still the count from the previous refresh, so hidden cards, which keep an
    // old epic's id, are not considered.
    for (std::size_t i = 0; i < std::size_t(m_shownCards); ++i)
        if (window()->focusWidget() == m_cards[i])
            focusedEpicID = m_cards[i]->epicID();
    // Cards are handed from epic to epic by position; only a new longest
    // list makes widgets.
    while (m_cards.size() < epics.size()) {
        auto* card = new EpicCard;
        card->setObjectName(QStringLiteral("epicCard"));
        // The card reports an id and the epic is looked up at the click, so the connection stays
        // right however often the card changes hands.
        connect(card, &EpicCard::clicked, this, [this](const QUuid& id) { edit(m_context.object<Epic>(id)); });
        m_cardList->addWidget(card);
        m_cards.push_back(card);
    }
    // With five cards and three epics, cards 0 to 2 are filled and shown while 3 and 4 are hidden
    // and kept for later.
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        if (i < epics.size())
            m_cards[i]->setEpic(*epics[i], now);
        m_cards[i]->setVisible(i < epics.size());
    }
    m_shownCards = qsizetype(epics.size());
    // If a new due date moves the focused epic from position 0 to 2, the focus goes from card 0 to
    // card 2. An epic that has left the list gets no match, and no focus is set.
    if (!focusedEpicID.isNull())
        for (std::size_t i = 0; i < epics.size(); ++i)
            if (epics[i]->id() == focusedEpicID)
                m_cards[i]->setFocus(Qt::OtherFocusReason);
    m_empty->setVisible(epics.empty());

    const auto [tickets, open] = project ? unassignedCounts(*project) : std::pair<qint64, qint64>();
    m_unassignedCounts->setText(plainIntegerText(tickets) + QStringLiteral(" tickets, ") + plainIntegerText(open)
                                + QStringLiteral(" open"));
}

// Leaves out the hidden spares at the end. The count and the cards are updated together in
// refresh, so the range stays within the list.
std::vector<EpicCard*> EpicsView::cards() const { return {m_cards.begin(), m_cards.begin() + m_shownCards}; }

EpicDetailSheet* EpicsView::sheet() const { return m_sheet; }
