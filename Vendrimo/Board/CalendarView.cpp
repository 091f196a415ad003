/*
 * Lays out a project's due and start dates on a month grid and keeps it current. What is shown is
 * derived afresh in refresh() from the anchor instant, the calendar, the clock, the filter and the
 * stored project; the setters and the month buttons change one of these and then call it, as do
 * model changes that concern the project. The cells are built once in the constructor and
 * afterwards refilled or hidden. Between refreshes the view holds identifiers rather than model
 * pointers, so the project and a clicked pill are looked up when needed and a missing object
 * simply yields nothing.
 */
#include "Board/CalendarView.h"

#include "Board/MonthGrid.h"
#include "Kit/Appearance.h"
#include "Kit/FormParts.h"
#include "Kit/ProjectChange.h"
#include "Kit/ViewHelpers.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One fixed spelling for the sort keys, made of ASCII digits, capitals and hyphens.
QString upperUuid(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// Not the default button, so Return in a dialog does not press it, and a click does not take the
// focus from elsewhere. It is made without a parent; the layout it is added to provides one.
QPushButton* headerButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// Lower ranks come first within a day. The switch has no default, so a compiler can warn when a
// kind is added without a rank.
int CalendarView::Item::rank() const
{
    switch (kind) {
    case CalendarDayCell::PillKind::epicDue:
        return 0;
    case CalendarDayCell::PillKind::epicStart:
        return 1;
    case CalendarDayCell::PillKind::ticket:
        return 2;
    }
    return 2;
}

// The items point straight at model objects and are valid only while those live; refresh() turns
// them into copied pills and drops the map before it returns.
std::map<QDate, std::vector<CalendarView::Item>>
CalendarView::itemsByDay(const Project& project, const TicketFilter& filter, const UserCalendar& calendar)
{
    std::map<QDate, std::vector<Item>> days;
    // The calendar decides which day an instant belongs to. An instant without a valid day is left
    // out rather than filed under an invalid date.
    const auto add = [&](Instant when, Item item) {
        const QDate day = calendar.dayOf(when);
        if (day.isValid())
            days[day].push_back(std::move(item));
    };
    for (Ticket* ticket : filter.apply(project.tickets().items()))
        if (ticket->dueDate())
            add(*ticket->dueDate(),
                {CalendarDayCell::PillKind::ticket, ticket, nullptr, QStringLiteral("t-") + upperUuid(ticket->id())});
    // The filter narrows the tickets only: every epic keeps its days.
    for (Epic* epic : project.epics()) {
        // An epic that starts and is due on the same day is listed there twice, once for each
        // role.
        if (epic->dueDate())
            add(*epic->dueDate(),
                {CalendarDayCell::PillKind::epicDue, nullptr, epic, QStringLiteral("d-") + upperUuid(epic->id())});
        if (epic->startDate())
            add(*epic->startDate(),
                {CalendarDayCell::PillKind::epicStart, nullptr, epic, QStringLiteral("s-") + upperUuid(epic->id())});
    }
    // The order decides what is visible, since refresh() makes pills of the first three items. A
    // day with two epics due, one starting and two tickets shows the three epic pills and "+2
    // more".
    for (auto& [day, items] : days)
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.rank() != b.rank())
                return a.rank() < b.rank();
            return a.id < b.id; // ASCII only: UTF-16 order is character-code order
        });
    return days;
}

// Days are compared, not instants: a ticket due at nine this morning is not overdue in the
// afternoon.
bool CalendarView::isOverdue(const Ticket& ticket, QDate today, const UserCalendar& calendar)
{
    if (!ticket.isOpen() || !ticket.dueDate())
        return false;
    const QDate due = calendar.dayOf(*ticket.dueDate());
    // An invalid QDate sorts before every valid one, so without the checks a due date that has no
    // day would count as overdue.
    return due.isValid() && today.isValid() && due < today;
}

QStringList CalendarView::weekdaySymbols(const UserCalendar& calendar, const QLocale& locale)
{
    QStringList symbols;
    // QLocale numbers the days from Monday = 1 to Sunday = 7. For a week starting on Sunday, i = 0
    // gives (7 - 1 + 0) % 7 + 1 = 7 and i = 1 gives 7 % 7 + 1 = 1, Monday.
    for (int i = 0; i < 7; ++i)
        symbols << locale.dayName((int(calendar.firstDayOfWeek) - 1 + i) % 7 + 1, QLocale::ShortFormat);
    return symbols;
}

QString CalendarView::monthTitle(QDate day, const QLocale& locale)
{
    return locale.toString(day, QStringLiteral("MMMM yyyy"));
}

// The anchor is read from m_clock, which therefore has to stay declared before m_anchor. Of the
// project only the identifier is kept; the context is held by reference and must outlive the view.
CalendarView::CalendarView(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent,
                           Clock clock)
    : QWidget(parent),
      m_context(context),
      m_projectID(project.id()),
      m_filter(filter),
      m_clock(std::move(clock)),
      m_anchor(m_clock.now())
{
    setObjectName(QStringLiteral("calendarView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 10, 16, 10);
    header->setSpacing(6);
    m_title = pageTitle();
    m_title->setObjectName(QStringLiteral("monthTitle"));
    header->addWidget(m_title);
    header->addStretch(1);
    m_previous = headerButton(QString());
    m_previous->setObjectName(QStringLiteral("previousMonth"));
    m_previous->setIcon(symbolIcon(QStringLiteral("chevron.left"), QColor(0x37, 0x41, 0x51), 14));
    m_previous->setAccessibleName(QStringLiteral("Previous month"));
    m_today = headerButton(QStringLiteral("Today"));
    m_today->setObjectName(QStringLiteral("today"));
    m_next = headerButton(QString());
    m_next->setObjectName(QStringLiteral("nextMonth"));
    m_next->setIcon(symbolIcon(QStringLiteral("chevron.right"), QColor(0x37, 0x41, 0x51), 14));
    m_next->setAccessibleName(QStringLiteral("Next month"));
    header->addWidget(m_previous);
    header->addWidget(m_today);
    header->addWidget(m_next);
    layout->addLayout(header);
    layout->addWidget(horizontalDivider());

    auto* weekdays = new QHBoxLayout;
    weekdays->setContentsMargins(0, 6, 0, 6);
    weekdays->setSpacing(1);
    QFont weekdayFont = fontFor(TextStyle::caption);
    weekdayFont.setBold(true);
    // The texts come from refresh(), as they depend on the calendar. Equal stretch, a minimum
    // width of 10 and a spacing of 1 match the cells' columns below.
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel;
        label->setAlignment(Qt::AlignCenter);
        label->setFont(weekdayFont);
        setSecondaryColour(label);
        label->setMinimumWidth(10);
        weekdays->addWidget(label, 1);
        m_weekdays.push_back(label);
    }
    layout->addLayout(weekdays);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("calendarScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The page takes the viewport's width, so the horizontal bar can stay off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar shows when the weeks run past the window; the weekdays then
    // leave its room, so that they stand over their columns.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this, weekdays](int, int maximum) {
        weekdays->setContentsMargins(0, 6, maximum > 0 ? m_scroll->verticalScrollBar()->sizeHint().width() : 0, 6);
    });
    m_grid = new QWidget;
    m_grid->setAutoFillBackground(true);
    QPalette gridPalette = m_grid->palette();
    gridPalette.setColor(QPalette::Window, separatorColour());
    m_grid->setPalette(gridPalette);
    m_gridLayout = new QGridLayout(m_grid);
    // One pixel above and below gives the first and last week their outer line, in the same way as
    // the spacing between cells.
    m_gridLayout->setContentsMargins(0, 1, 0, 1);
    m_gridLayout->setSpacing(1);
    m_gridLayout->setAlignment(Qt::AlignTop);
    // Six weeks are the most a month can touch: 31 days starting in the last column fill 1 + 4 * 7
    // days in five rows and put two more in a sixth.
    for (int i = 0; i < 42; ++i) {
        auto* cell = new CalendarDayCell;
        m_gridLayout->addWidget(cell, i / 7, i % 7);
        connect(cell, &CalendarDayCell::pillClicked, this, &CalendarView::pillClicked);
        m_cells.push_back(cell);
    }
    for (int c = 0; c < 7; ++c)
        m_gridLayout->setColumnStretch(c, 1);
    // The grid lines are the separator colour between the cells; below the
    // last week the page is the window's.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(m_grid);
    pageLayout->addStretch(1);
    m_scroll->setWidget(page);
    layout->addWidget(m_scroll, 1);

    connect(m_previous, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(1); });
    connect(m_today, &QPushButton::clicked, this, &CalendarView::showToday);
    connect(&m_context, &ModelContext::changed, this, &CalendarView::modelChanged);
    // Comes last because it writes to the title, the weekday labels and the cells, which must
    // exist by now.
    refresh();
}

void CalendarView::setFilter(const TicketFilter& filter)
{
    // An equal filter would give the same grid, so the rebuild is spared.
    if (filter == m_filter)
        return;
    m_filter = filter;
    refresh();
}

// Also returns to the month of the new clock's present, whatever month was shown before.
void CalendarView::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_anchor = m_clock.now();
    refresh();
}

// The anchor instant stays; in another time zone it may fall on a neighbouring day and so in
// another month.
void CalendarView::setCalendar(const UserCalendar& calendar)
{
    m_calendar = calendar;
    refresh();
}

void CalendarView::step(int months)
{
    // Months are added in the calendar's time zone, since near midnight at a month's edge the same
    // instant can belong to a different month elsewhere.
    const QDateTime local = m_anchor.toDateTime().toTimeZone(m_calendar.timeZone);
    const QDateTime moved = local.addMonths(months);
    if (!moved.isValid())
        return;
    // A shortened day becomes the new anchor: from 31 January one step leads to 28 February (29 in
    // a leap year), and the next to the same day of March, not to the 31st.
    m_anchor = Instant::fromDateTime(moved);
    refresh();
}

void CalendarView::showToday()
{
    // The clock is read again, so the button is right after midnight too.
    m_anchor = m_clock.now();
    refresh();
}

QStringList CalendarView::weekdayTexts() const
{
    QStringList texts;
    for (const QLabel* label : m_weekdays)
        texts << label->text();
    return texts;
}

std::vector<CalendarDayCell*> CalendarView::cells() const
{
    return {m_cells.begin(), m_cells.begin() + std::ptrdiff_t(m_shownCells)};
}

CalendarDayCell* CalendarView::cell(QDate day) const
{
    // The search stops at the cells in use; a hidden one still holds a day from an earlier month
    // and could answer for it.
    for (std::size_t i = 0; i < m_shownCells; ++i)
        if (m_cells[i]->day() == day)
            return m_cells[i];
    return nullptr;
}

void CalendarView::modelChanged(const ModelChange& change)
{
    // Changes that projectChange() does not report as a refresh are ignored here.
    if (projectChange(change, m_projectID) == ProjectChange::refresh)
        refresh();
}

// Copies what a pill shows out of the model, so the cell can go on painting after the object has
// changed or gone.
CalendarDayCell::Pill CalendarView::pillFor(const Item& item, QDate today) const
{
    CalendarDayCell::Pill pill;
    pill.kind = item.kind;
    if (item.kind == CalendarDayCell::PillKind::ticket) {
        const Ticket& ticket = *item.ticket;
        const bool open = ticket.isOpen();
        pill.id = ticket.id();
        pill.text = Text::shownPart(ticket.title());
        pill.help = ticket.referenceCode() + QStringLiteral("  ") + pill.text;
        pill.struckThrough = !open;
        // A closed ticket is struck through instead and carries no blocked mark.
        pill.blocked = open && ticket.isFlaggedOrWaiting();
        // The overdue test comes first but is false for closed tickets, so those end up in the
        // secondary colour.
        pill.textColour = isOverdue(ticket, today, m_calendar) ? problemColour()
                          : open                               ? palette().color(QPalette::WindowText)
                                                               : secondaryTextColour();
        if (const Epic* epic = ticket.epic()) {
            pill.barColour = swatch(*epic);
        } else {
            // Without an epic the stripe is a faint grey, which keeps the titles aligned with
            // those of other tickets.
            pill.barColour = secondaryTextColour();
            pill.barColour.setAlphaF(0.4);
        }
        return pill;
    }
    const Epic& epic = *item.epic;
    pill.id = epic.id();
    pill.textColour = swatch(epic);
    pill.barColour = swatch(epic);
    const QString name = Text::shownPart(epic.name());
    if (item.kind == CalendarDayCell::PillKind::epicDue) {
        pill.text = name;
        pill.help = QStringLiteral("Milestone: ") + name;
    } else {
        pill.text = QStringLiteral("Starts: ") + name;
        pill.help = QStringLiteral("Epic starts: ") + name;
    }
    return pill;
}

// Rebuilds the whole month. It may run at any time after construction and leaves the anchor alone.
void CalendarView::refresh()
{
    const QLocale locale;
    m_title->setText(monthTitle(m_calendar.dayOf(m_anchor), locale));
    const QStringList symbols = weekdaySymbols(m_calendar, locale);
    for (std::size_t i = 0; i < m_weekdays.size(); ++i)
        m_weekdays[i]->setText(symbols.value(qsizetype(i)));

    const QList<CalendarDay> days = MonthGrid::days(m_anchor, m_calendar);
    std::map<QDate, std::vector<Item>> items;
    // Once the project is no longer stored the map stays empty and the grid shows bare days.
    if (const Project* project = this->project())
        items = itemsByDay(*project, m_filter, m_calendar);
    // Read once, so the cells and the overdue test agree on the day even if midnight passes
    // meanwhile.
    const QDate today = m_calendar.dayOf(m_clock.now());
    m_shownCells = std::min<std::size_t>(std::size_t(days.size()), m_cells.size());
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        CalendarDayCell* cell = m_cells[i];
        // Spare cells are hidden, not deleted, and the grid layout gives their empty rows no
        // height; a longer month takes them up again.
        if (i >= m_shownCells) {
            cell->hide();
            continue;
        }
        const CalendarDay& day = days[qsizetype(i)];
        const QDate date = m_calendar.dayOf(day.date);
        std::vector<CalendarDayCell::Pill> pills;
        qsizetype count = 0;
        if (const auto found = items.find(date); found != items.end()) {
            // The count covers the whole day although at most three pills are made. A day without
            // items passes zero and no pills, which clears what the cell showed before.
            count = qsizetype(found->second.size());
            for (std::size_t p = 0; p < found->second.size() && p < std::size_t(CalendarDayCell::maxPills); ++p)
                pills.push_back(pillFor(found->second[p], today));
        }
        cell->setDay(date, day.isInMonth, date == today, std::move(pills), count);
        cell->show();
    }
}

// The identifier is looked up at the time of the click; if its object has gone, no signal is sent.
void CalendarView::pillClicked(CalendarDayCell::PillKind kind, const QUuid& id)
{
    if (kind == CalendarDayCell::PillKind::ticket) {
        if (Ticket* ticket = m_context.object<Ticket>(id))
            emit openTicketRequested(ticket);
        return;
    }
    if (Epic* epic = m_context.object<Epic>(id))
        emit openEpicRequested(epic);
}

Project* CalendarView::project() const { return m_context.object<Project>(m_projectID); }
