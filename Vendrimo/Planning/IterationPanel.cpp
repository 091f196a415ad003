/*
 * Shows one iteration with its actions, its result or outlook, its tickets and the backlog to add
 * from. The constructor builds the widgets once; refresh then fills them from the model, at first
 * and whenever modelChanged finds the project touched or the iteration deleted. Edits go through
 * BoardService and are not drawn by hand afterwards: the context's changed signal brings them back
 * to refresh. Project and iteration are held as IDs and looked up at each use, so code here has to
 * expect null. A click on a ticket's button also keeps the scroll position, so that the next line
 * lands under the pointer.
 */
#include "Planning/IterationPanel.h"

#include "Board/BoardService.h"
#include "Board/IterationQueries.h"
#include "Kit/Appearance.h"
#include "Kit/CapsuleLabel.h"
#include "Kit/ColumnScrollArea.h"
#include "Kit/DayText.h"
#include "Kit/DestructiveConfirmation.h"
#include "Kit/ElidedNamesLabel.h"
#include "Kit/ErrorAlert.h"
#include "Kit/FormParts.h"
#include "Kit/ProjectChange.h"
#include "Kit/ScrollAnchor.h"
#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"
#include "Model/IntegerText.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"
#include "Planning/IterationCloseSheet.h"
#include "Planning/IterationFormSheet.h"
#include "Planning/IterationOutlookCard.h"
#include "Planning/IterationStateColour.h"
#include "Planning/TicketLine.h"
#include "Planning/TicketLineList.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These four texts are labels and keys at once: m_buttons finds a button by its text, and
// m_shownButtons lists the texts shown for the current state.
const QString startText = QStringLiteral("Start iteration");
const QString closeText = QStringLiteral("Close iteration\u2026");
const QString editText = QStringLiteral("Edit\u2026");
const QString deleteText = QStringLiteral("Delete\u2026");

// The state and the overdue warning beside the iteration's name.
Capsule headerCapsule(const QString& text, const QColor& colour) { return {text, colour, 0.15, 8, 3}; }

// The style is bound to the object name, so the background and the rounded corners apply to the
// card alone and are not taken over by the labels inside it. The name passed in must therefore be
// usable as a style sheet ID.
QFrame* quietCard(const QString& objectName)
{
    auto* card = new QFrame;
    card->setObjectName(objectName);
    card->setStyleSheet(
        QStringLiteral("#%1 { background: rgba(120, 120, 128, 0.10); border-radius: 10px; }").arg(objectName));
    return card;
}

// The icon is drawn once for all the lines a refresh adds.
QIcon lineIcon(const QString& symbol) { return symbolIcon(symbol, accentColour(), 18); }

// The help serves as tooltip and as accessible name, since a button with only an icon has no text
// to read out. The backlog passes an empty help and sets both in showBacklog, where the
// iteration's name is known.
QToolButton* lineButton(const QIcon& icon, const QString& help)
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setToolTip(plainToolTip(help));
    button->setAccessibleName(help);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The order matters: the parts are built first, then connected, and refresh comes last because it
// writes to widgets from all of them.
IterationPanel::IterationPanel(ModelContext& context, Project& project, Iteration& iteration, OpenAction onOpen,
                               QWidget* parent, Clock clock)
    : QWidget(parent),
      m_context(context),
      m_projectID(project.id()),
      m_iterationID(iteration.id()),
      m_onOpen(std::move(onOpen))
{
    // Set before the outlook card is built below, which is handed this clock.
    m_clock = std::move(clock);
    setObjectName(QStringLiteral("iterationPanel"));
    m_errorAlert = new ErrorAlert(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setSpacing(16);
    // The scroll area has to exist before buildTickets and buildBacklog run, as both ticket lists
    // are given a reference to it.
    auto* scroll = m_scroll = new ColumnScrollArea(m_body, QMargins(16, 16, 16, 16));
    outer->addWidget(scroll);

    column->addLayout(buildHeader());

    column->addWidget(buildResultCard());

    m_outlook = new IterationOutlookCard(m_context, m_projectID, m_iterationID, m_clock);
    column->addWidget(m_outlook);

    column->addLayout(buildTickets());

    column->addWidget(buildBacklog());
    column->addStretch(1);

    connect(m_search, &QLineEdit::textChanged, this, &IterationPanel::showBacklog);
    // textEdited comes only from the user's own editing, unlike textChanged. A new search makes
    // another list, in which the line kept from the last click means nothing.
    connect(m_search, &QLineEdit::textEdited, this, [this] { m_keptLine.reset(); });
    // The content moves later too, when the outlook's forecast comes in and
    // the card grows: each new layout and range puts the kept line back.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &IterationPanel::keepActedLine);
    // Together with the range signal this catches the layouts after which the kept line may stand
    // elsewhere; eventFilter picks out the events that count.
    m_body->installEventFilter(this);
    // The wheel, the bar and the keys all act through the bar: the user
    // takes the list where they want it.
    connect(scroll->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_keptLine.reset(); });
    // Watched for the pointer leaving the list, which ends the keeping of a line.
    scroll->viewport()->installEventFilter(this);
    connect(&m_context, &ModelContext::changed, this, &IterationPanel::modelChanged);
    refresh();
}

// The name, state and overdue capsules, the actions, the dates and the goal.
QLayout* IterationPanel::buildHeader()
{
    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    // The name has the panel's width to itself, a long one a line or two cut
    // short: beside the buttons a narrow window would leave it no room.
    m_name = new ElidedNamesLabel;
    m_name->setObjectName(QStringLiteral("iterationName"));
    m_name->setFont(boldFontFor(TextStyle::title2));
    header->addWidget(m_name);
    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(10);
    m_state = new CapsuleLabel(boldFontFor(TextStyle::caption));
    stateRow->addWidget(m_state, 0, Qt::AlignVCenter);
    m_overdue = new CapsuleLabel(boldFontFor(TextStyle::caption));
    stateRow->addWidget(m_overdue, 0, Qt::AlignVCenter);
    stateRow->addStretch(1);
    // All four buttons are made once, whatever the state; refreshHeader shows those that fit it.
    // The order here is their order in the row.
    for (const QString& text : {startText, closeText, editText, deleteText}) {
        auto* button = new QPushButton(text);
        button->setAutoDefault(false);
        stateRow->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.insert(text, button);
    }
    m_buttons.value(startText)->setToolTip(
        QStringLiteral("Records how many tickets are in it and makes it the active iteration"));
    styleAsDestructive(m_buttons.value(deleteText));
    connect(m_buttons.value(startText), &QPushButton::clicked, this, &IterationPanel::start);
    connect(m_buttons.value(closeText), &QPushButton::clicked, this, &IterationPanel::openCloseSheet);
    connect(m_buttons.value(editText), &QPushButton::clicked, this, &IterationPanel::openEditSheet);
    connect(m_buttons.value(deleteText), &QPushButton::clicked, this, &IterationPanel::requestDelete);
    header->addLayout(stateRow);
    m_dateRange = secondaryLabel(QString());
    m_dateRange->setObjectName(QStringLiteral("dateRange"));
    header->addWidget(m_dateRange);
    m_goal = new WrappingLabel;
    m_goal->setObjectName(QStringLiteral("goal"));
    header->addWidget(m_goal);
    return header;
}

// The result of a closed iteration.
QFrame* IterationPanel::buildResultCard()
{
    m_result = quietCard(QStringLiteral("resultCard"));
    auto* result = new QVBoxLayout(m_result);
    result->setContentsMargins(14, 14, 14, 14);
    result->setSpacing(6);
    auto* resultTitle = new QLabel(QStringLiteral("Result"));
    resultTitle->setFont(fontFor(TextStyle::headline));
    result->addWidget(resultTitle);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(24);
    // The captions are also the keys of m_resultFigures. refreshHeader uses the same words and
    // calls setText on what it finds without a check, so a caption changed here must be changed
    // there too.
    for (const char* caption : {"Committed", "Finished", "Carried over"}) {
        auto* figure = new QVBoxLayout;
        figure->setSpacing(0);
        auto* number = new QLabel;
        number->setTextFormat(Qt::PlainText);
        number->setFont(boldFontFor(TextStyle::title2));
        figure->addWidget(number);
        QLabel* label = secondaryLabel(QString::fromLatin1(caption), TextStyle::caption);
        label->setWordWrap(false);
        figure->addWidget(label);
        figures->addLayout(figure);
        m_resultFigures.insert(QString::fromLatin1(caption), number);
    }
    figures->addStretch(1);
    result->addLayout(figures);
    m_closedOn = secondaryLabel(QString(), TextStyle::caption);
    result->addWidget(m_closedOn);
    return m_result;
}

// The iteration's tickets.
QLayout* IterationPanel::buildTickets()
{
    auto* tickets = new QVBoxLayout;
    tickets->setSpacing(6);
    auto* ticketsTitle = new QLabel(QStringLiteral("In this iteration"));
    ticketsTitle->setFont(fontFor(TextStyle::headline));
    tickets->addWidget(ticketsTitle);
    m_noTickets = secondaryLabel(QStringLiteral("No tickets."));
    tickets->addWidget(m_noTickets);
    // The list calls this function when it needs a line. It is mutable because it keeps the icon
    // between calls.
    m_iterationList = new TicketLineList(m_context, *m_scroll, [this, icon = QIcon()](QWidget* parent) mutable {
        auto* line = new TicketLine(parent);
        line->setObjectName(QStringLiteral("iterationTicket"));
        connect(line, &TicketLine::openRequested, this, &IterationPanel::openTicket);
        // Drawn once for all the lines of the list.
        if (icon.isNull())
            icon = lineIcon(QStringLiteral("minus.circle"));
        QToolButton* takeOut = lineButton(icon, QStringLiteral("Take out of this iteration"));
        // The ticket's ID is read at the click, not when the line is made, so the button acts on
        // the ticket the line shows at that moment. this->takeOut is written out because the local
        // button of the same name hides the method.
        connect(takeOut, &QToolButton::clicked, this,
                [this, line] { actOnLine(m_iterationList, line, [this, line] { this->takeOut(line->ticketID()); }); });
        line->setTrailing(takeOut);
        return line;
    });
    tickets->addWidget(m_iterationList);
    return tickets;
}

// The open tickets in no iteration, with a search.
QWidget* IterationPanel::buildBacklog()
{
    m_backlog = new QWidget;
    m_backlog->setObjectName(QStringLiteral("backlogSection"));
    auto* backlog = new QVBoxLayout(m_backlog);
    backlog->setContentsMargins(0, 0, 0, 0);
    backlog->setSpacing(6);
    auto* backlogHeader = new QHBoxLayout;
    auto* backlogTitle = new QLabel(QStringLiteral("Backlog: open tickets in no iteration"));
    backlogTitle->setFont(fontFor(TextStyle::headline));
    backlogHeader->addWidget(backlogTitle);
    backlogHeader->addStretch(1);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("backlogSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(200);
    backlogHeader->addWidget(m_search);
    backlog->addLayout(backlogHeader);
    m_backlogEmpty = secondaryLabel(QString());
    backlog->addWidget(m_backlogEmpty);
    m_backlogList = new TicketLineList(m_context, *m_scroll, [this, icon = QIcon()](QWidget* parent) mutable {
        auto* line = new TicketLine(parent);
        line->setObjectName(QStringLiteral("backlogTicket"));
        connect(line, &TicketLine::openRequested, this, &IterationPanel::openTicket);
        if (icon.isNull())
            icon = lineIcon(QStringLiteral("plus.circle"));
        // No help yet: it names the iteration, which can be renamed while the line lives, so
        // showBacklog sets it at every pass.
        QToolButton* addButton = lineButton(icon, QString());
        connect(addButton, &QToolButton::clicked, this,
                [this, line] { actOnLine(m_backlogList, line, [this, line] { add(line->ticketID()); }); });
        line->setTrailing(addButton);
        return line;
    });
    backlog->addWidget(m_backlogList);
    // The number is written out here, while showBacklog cuts the list at backlogLimit; whoever
    // changes that limit has to change this sentence as well.
    m_backlogNote =
        secondaryLabel(QStringLiteral("Showing the first 200. Use the search to narrow the list."), TextStyle::caption);
    backlog->addWidget(m_backlogNote);
    return m_backlog;
}

IterationPanel::~IterationPanel() = default;

// Looked up by ID at every call instead of kept as a pointer, so that a deleted project is noticed
// as null and not reached through a stale address.
Project* IterationPanel::project() const { return m_context.object<Project>(m_projectID); }
Iteration* IterationPanel::iteration() const { return m_context.object<Iteration>(m_iterationID); }

namespace {

// The backlog's search looks where the board's does: in the leading part of a text of any length.
QString folded(const QString& text) { return Text::lowercased(Text::leadingPart(text, Text::maxReadLength)); }

// The backlog in the order shown: higher priority first, and within one priority the lower ticket
// number first. Tickets 7 and 3 of a higher priority and ticket 2 of a lower one come out as 3, 7,
// 2.
std::vector<Ticket*> backlogTickets(const Project& project)
{
    // Each priority is read from its stored text once, not at every comparison
    // of a sort over tens of thousands of tickets.
    std::vector<std::pair<TicketPriority, Ticket*>> ranked;
    // A ticket must pass all three tests: not archived, in no iteration, and still open.
    for (Ticket* ticket : project.tickets())
        if (!ticket->isArchived() && !ticket->iteration() && ticket->isOpen())
            ranked.emplace_back(ticket->priority(), ticket);
    // Stable, so tickets equal in both priority and number keep the order the project gives them.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second->number() < b.second->number();
    });
    std::vector<Ticket*> tickets;
    tickets.reserve(ranked.size());
    for (const auto& entry : ranked)
        tickets.push_back(entry.second);
    return tickets;
}

// The search goes through the same folding as the titles and codes; without that, contains would
// miss matches that differ only in case. It is trimmed first, so blanks around the words do not
// count.
QString backlogQuery(const QString& search) { return folded(Text::trimmedHorizontal(search)); }

} // namespace

// Gives every match, with no limit, and folds each text anew. showBacklog applies the same test to
// the cached texts, so a change to the matching rule belongs in both places.
std::vector<Ticket*> IterationPanel::backlog(const Project& project, const QString& search)
{
    const QString query = backlogQuery(search);
    std::vector<Ticket*> tickets = backlogTickets(project);
    if (query.isEmpty())
        return tickets;
    std::erase_if(tickets, [&query](const Ticket* ticket) {
        // A ticket goes only when neither its title nor its reference code contains the search;
        // one of them is enough to stay.
        return !folded(ticket->title()).contains(query) && !folded(ticket->referenceCode()).contains(query);
    });
    return tickets;
}

// The deletion of this iteration is tested by its own ID, apart from the test for the project;
// either one is enough for a full refresh.
void IterationPanel::modelChanged(const ModelChange& change)
{
    if (change.deletedIDs.contains(m_iterationID) || projectChange(change, m_projectID) != ProjectChange::none)
        refresh();
}

// Can be called at any time and as often as needed, as it rebuilds what is shown from the model
// alone. With the project or the iteration gone it hides the body and stops, leaving the old
// contents unseen behind it.
void IterationPanel::refresh()
{
    const Project* project = this->project();
    const Iteration* iteration = this->iteration();
    // A deleted iteration leaves an empty panel until the tab chooses another.
    m_body->setVisible(project && iteration);
    if (!project || !iteration)
        return;
    refreshHeader(*iteration);
    refreshTickets(*iteration);
    const bool closed = iteration->state() == IterationState::closed;
    // The outlook runs again only when what it depends on changed.
    m_outlook->follow();
    m_backlog->setVisible(!closed);
    if (!closed) {
        // Must come before showBacklog, which reads only the candidates gathered here and never
        // the project's tickets.
        refreshBacklogCandidates(*project);
        showBacklog();
    }
}

void IterationPanel::refreshHeader(const Iteration& iteration)
{
    const UserCalendar calendar = UserCalendar::current();
    const IterationState state = iteration.state();
    m_name->setName(Text::shownPart(iteration.name()));
    m_state->setCapsule(headerCapsule(label(state), iterationStateColour(state)));
    const bool overdue = isOverdue(iteration, m_clock.now(), calendar);
    // The capsule gets its text only when it is about to show; otherwise it is hidden just below,
    // so what it held before does not matter.
    if (overdue)
        m_overdue->setCapsule(headerCapsule(QStringLiteral("Past its last day"), problemColour()));
    m_overdue->setVisible(overdue);

    switch (state) {
    case IterationState::planned:
        m_shownButtons = {startText, editText, deleteText};
        break;
    case IterationState::active:
        m_shownButtons = {closeText, editText, deleteText};
        break;
    case IterationState::closed:
        m_shownButtons = {deleteText};
        break;
    }
    // A hidden button would hand its focus on to the next one in the chain,
    // "Delete…" after "Close iteration…": the focus goes to the button that
    // takes its place, or waits on the panel when only "Delete…" is left.
    QWidget* focused = window()->focusWidget();
    // The focused widget was read before this loop because hiding a button already moves the focus
    // on.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setVisible(m_shownButtons.contains(it.key()));
    // isHidden is true only for a widget hidden itself, not for one whose window or parent is out
    // of sight, so a panel that is merely not showing does not lose its focus. The search in
    // m_buttons leaves alone a focus that lies elsewhere in the window.
    if (focused && focused->isHidden()
        && std::find(m_buttons.cbegin(), m_buttons.cend(), focused) != m_buttons.cend()) {
        // Starting an iteration hides "Start iteration", and the focus moves to "Close
        // iteration…". Closing it leaves none of the three texts in the loop, so the focus stays
        // with the panel, and a further press of a key cannot set off the deletion.
        QWidget* next = this;
        for (const QString& text : {startText, closeText, editText})
            if (m_shownButtons.contains(text)) {
                next = m_buttons.value(text);
                break;
            }
        next->setFocus(Qt::OtherFocusReason);
    }

    m_dateRange->setText(dateRangeText(iteration, calendar));
    m_goal->setText(Text::shownPart(iteration.goal()));
    m_goal->setVisible(!iteration.goal().isEmpty());

    const bool closed = state == IterationState::closed;
    m_result->setVisible(closed);
    m_outlook->setVisible(!closed);
    // The figures are written only for a closed iteration; in the other states the card that holds
    // them is hidden.
    if (closed) {
        m_resultFigures.value(QStringLiteral("Committed"))->setText(plainIntegerText(iteration.committedCount()));
        m_resultFigures.value(QStringLiteral("Finished"))->setText(plainIntegerText(iteration.finishedCount()));
        m_resultFigures.value(QStringLiteral("Carried over"))->setText(plainIntegerText(iteration.carriedOverCount()));
        if (iteration.closedAt())
            m_closedOn->setText(QStringLiteral("Closed on ") + abbreviatedDayText(calendar.dayOf(*iteration.closedAt()))
                                + u'.');
        m_closedOn->setVisible(iteration.closedAt().has_value());
    }
}

// The list is given IDs, not tickets, and the function passed along adjusts each line to the
// iteration's state.
void IterationPanel::refreshTickets(const Iteration& iteration)
{
    const std::vector<Ticket*> tickets = activeTickets(iteration);
    const bool closed = iteration.state() == IterationState::closed;
    m_noTickets->setVisible(tickets.empty());
    std::vector<QUuid> ids;
    ids.reserve(tickets.size());
    for (const Ticket* ticket : tickets)
        ids.push_back(ticket->id());
    // A closed iteration is a record: nothing comes out of it.
    m_iterationList->setTickets(std::move(ids), [closed](TicketLine& line) { line.trailing()->setVisible(!closed); });
}

void IterationPanel::refreshBacklogCandidates(const Project& project)
{
    const std::vector<Ticket*> tickets = backlogTickets(project);
    // The folded texts are kept per ticket until its title or code changes.
    // A new key changes every code; tickets that left the backlog are
    // forgotten once they could outnumber those in it.
    if (project.key() != m_foldedKey || m_foldCache.size() > 2 * qsizetype(tickets.size()) + 256) {
        // With 100 tickets in the backlog the cache may hold 2 * 100 + 256 = 456 texts. A refresh
        // that finds more drops them all, and the loop below folds only the 100 again. The fixed
        // 256 keeps a small backlog from clearing its cache at every few changes.
        m_foldCache.clear();
        m_foldedKey = project.key();
    }
    // Candidates keep the order of backlogTickets, so showBacklog can filter them without sorting
    // again.
    m_candidates.clear();
    m_candidates.reserve(tickets.size());
    for (const Ticket* ticket : tickets) {
        auto kept = m_foldCache.find(ticket->id());
        // Title and number are compared because the folded texts come from them; the project's
        // key, the other part of a code, was dealt with above. Inserting under the same ID
        // replaces the outdated entry.
        if (kept == m_foldCache.end() || kept->title != ticket->title() || kept->number != ticket->number())
            kept =
                m_foldCache.insert(ticket->id(), Candidate{ticket->id(), ticket->title(), ticket->number(),
                                                           folded(ticket->title()), folded(ticket->referenceCode())});
        // A copy, so the candidates stay valid when the cache is cleared or grows.
        m_candidates.push_back(*kept);
    }
}

// Runs at every change of the search text as well as from refresh, and so works on the folded
// texts already at hand instead of going through the project.
void IterationPanel::showBacklog()
{
    const QString query = backlogQuery(m_search->text());
    const Iteration* iteration = this->iteration();
    std::vector<QUuid> shown;
    qsizetype matches = 0;
    for (const Candidate& candidate : m_candidates) {
        if (!query.isEmpty() && !candidate.loweredTitle.contains(query) && !candidate.loweredCode.contains(query))
            continue;
        // Counted beyond the limit too, as the note depends on it: with a limit of 200, 230
        // matches show 200 lines and the note, while exactly 200 show no note.
        ++matches;
        // The candidates date from the last refresh, so a ticket deleted since then is left out
        // here.
        if (qsizetype(shown.size()) < backlogLimit && m_context.object<Ticket>(candidate.id))
            shown.push_back(candidate.id);
    }
    // Taken now, because shown is moved into the list below.
    const bool empty = shown.empty();
    const QString help = QStringLiteral("Add to ") + (iteration ? Text::shownPart(iteration->name()) : QString());
    m_backlogList->setTickets(std::move(shown), [help](TicketLine& line) {
        line.trailing()->setToolTip(plainToolTip(help));
        line.trailing()->setAccessibleName(help);
    });
    m_backlogEmpty->setText(query.isEmpty() ? QStringLiteral("Every open ticket is already in an iteration.")
                                            : QStringLiteral("No ticket matches."));
    m_backlogEmpty->setVisible(empty);
    m_backlogNote->setVisible(matches > backlogLimit);
}

// Does nothing when the iteration is gone. The new state is not drawn here but arrives through
// modelChanged.
void IterationPanel::start()
{
    Iteration* iteration = this->iteration();
    if (!iteration)
        return;
    m_errorAlert->attempt([&] { BoardService(m_context).startIteration(*iteration, m_clock.now()); });
}

void IterationPanel::takeOut(const QUuid& ticketID)
{
    Ticket* ticket = m_context.object<Ticket>(ticketID);
    if (!ticket)
        return;
    // A null iteration puts the ticket back into the backlog.
    m_errorAlert->attempt([&] { BoardService(m_context).setIteration(*ticket, nullptr); });
}

void IterationPanel::add(const QUuid& ticketID)
{
    Ticket* ticket = m_context.object<Ticket>(ticketID);
    Iteration* iteration = this->iteration();
    if (!ticket || !iteration)
        return;
    m_errorAlert->attempt([&] { BoardService(m_context).setIteration(*ticket, iteration); });
}

// The ticket may have been deleted since its line was drawn, and the panel may have been given no
// open action; in both cases the click does nothing.
void IterationPanel::openTicket(const QUuid& ticketID)
{
    if (Ticket* ticket = m_context.object<Ticket>(ticketID); ticket && m_onOpen)
        m_onOpen(*ticket);
}

// While m_closeSheet is set, a further call does nothing, so there are never two sheets for one
// iteration.
void IterationPanel::openCloseSheet()
{
    Project* project = this->project();
    Iteration* iteration = this->iteration();
    if (!project || !iteration || m_closeSheet)
        return;
    m_closeSheet = new IterationCloseSheet(m_context, *project, *iteration, this, m_clock);
    m_closeSheet->open();
}

void IterationPanel::openEditSheet()
{
    Project* project = this->project();
    Iteration* iteration = this->iteration();
    if (!project || !iteration || m_editSheet)
        return;
    m_editSheet = new IterationFormSheet(m_context, *project, iteration, {}, this, m_clock);
    m_editSheet->open();
}

void IterationPanel::requestDelete()
{
    if (m_confirmation)
        return;
    // The dialog closes first; the iteration goes on the next turn, and only
    // if it is still there. The deletion does not depend on this panel
    // surviving until then.
    const QUuid id = m_iterationID;
    // The function below captures the ID, the context and a guarded pointer instead of this, so it
    // touches no member of a panel that may be gone when it runs.
    ModelContext* context = &m_context;
    QPointer<IterationPanel> panel = this;
    m_confirmation = openDestructiveConfirmation(
        this, QStringLiteral("Delete this iteration?"),
        QStringLiteral(
            "The tickets stay on the board and go back to the backlog. The record of this iteration is lost."),
        QStringLiteral("Delete iteration"), [id, context, panel] {
            // The context is the timer's receiver, so the call is dropped if the context is
            // destroyed before the next turn.
            QTimer::singleShot(0, context, [context, id, panel] {
                Iteration* iteration = context->object<Iteration>(id);
                if (!iteration)
                    return;
                const std::optional<QString> refusal =
                    refusalOf([&] { BoardService(*context).deleteIteration(*iteration); });
                // The QPointer turns null with the panel; the refusal is shown only while there is
                // a panel to show it.
                if (refusal && panel)
                    panel->m_errorAlert->show(*refusal);
            });
        });
}

QStringList IterationPanel::buttonTexts() const { return m_shownButtons; }

// Gives null for a button that the current state does not offer, even though the widget itself
// exists.
QPushButton* IterationPanel::button(const QString& text) const
{
    return m_shownButtons.contains(text) ? m_buttons.value(text) : nullptr;
}

// isVisibleTo asks whether the card would show if the body did, so the answer holds before the
// window is on screen. It leaves out the body's own state, hence the second test, which fails once
// refresh has hidden the body.
QFrame* IterationPanel::resultCard() const
{
    return m_result->isVisibleTo(m_body) && m_body->isVisibleTo(this) ? m_result : nullptr;
}

// An unknown caption gives an empty string.
QString IterationPanel::resultFigure(const QString& caption) const
{
    const QLabel* label = m_resultFigures.value(caption);
    return label ? label->text() : QString();
}

IterationOutlookCard* IterationPanel::outlookCard() const
{
    return m_outlook->isVisibleTo(m_body) ? m_outlook : nullptr;
}

QWidget* IterationPanel::backlogSection() const
{
    return m_backlog->isVisibleTo(m_body) && m_body->isVisibleTo(this) ? m_backlog : nullptr;
}

QMessageBox* IterationPanel::deleteConfirmation() const { return m_confirmation; }

IterationFormSheet* IterationPanel::editSheet() const { return m_editSheet; }

IterationCloseSheet* IterationPanel::closeSheet() const { return m_closeSheet; }

// Keeps the place of a click while the list changes under it. If the line at index 2 stands 140
// pixels below the viewport's top and its ticket leaves, the next ticket takes index 2 and is
// scrolled to 140, so repeated clicks work through the list without moving the pointer.
void IterationPanel::actOnLine(TicketLineList* list, TicketLine* line, const std::function<void()>& action)
{
    // Index and position are taken before the action, which can change the list and move the line.
    // A line the list does not know leaves nothing to keep.
    if (const std::optional<std::size_t> index = list->indexOf(line))
        m_keptLine = KeptLine{list, *index, viewportTop(*m_scroll, *line)};
    else
        m_keptLine.reset();
    action();
    // Laid out at once, so that a second click finds the next line already there.
    m_keeping = true;
    // Laying out can itself set off the range signal and the event filter. m_keeping holds those
    // calls back, so the position is put right once, after everything has its final place.
    layOutNow(*m_scroll);
    m_keeping = false;
    keepActedLine();
}

// Scrolls so that the kept row stands where the clicked line stood. An index past the end is cut
// to the last row: after a click on index 4 of five lines, four are left and row 3 is used. The
// kept line is not cleared here, so later layouts correct the position again.
void IterationPanel::keepActedLine()
{
    if (!m_keptLine || m_keeping)
        return;
    const TicketLineList& list = *m_keptLine->list;
    // Without rows or with a hidden body there is nothing to measure; the kept line stays for the
    // next call.
    if (list.count() == 0 || !m_body->isVisible())
        return;
    // Moving the bar may lead back into this method, which the flag then ends at once.
    m_keeping = true;
    // The row's line may not exist yet: the row stands where its line would.
    const int row = list.rowTop(std::min(m_keptLine->index, list.count() - 1));
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // With the bar at 300, the row now at 180 and the wanted top at 140, the new value is 300 +
    // 180 - 140 = 340, which moves the contents up by 40. The bar limits the value to its range,
    // so near either end the row can stand off its mark. setValue does not emit actionTriggered,
    // so this does not count as the user's scrolling.
    bar->setValue(bar->value() + list.mapTo(m_scroll->viewport(), QPoint(0, row)).y() - m_keptLine->top);
    m_keeping = false;
}

bool IterationPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Once the pointer has left the list no next click is waiting at the old place, and later
    // layouts should not move the contents any more.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Leave)
        m_keptLine.reset();
    // The body's layout has placed the lines anew by the time a filter sees these.
    if (watched == m_body && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        keepActedLine();
    // The events are only observed: the base class's answer is passed on, so the viewport and the
    // body still handle them.
    return QWidget::eventFilter(watched, event);
}
