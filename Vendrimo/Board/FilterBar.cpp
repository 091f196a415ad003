/*
 * Edits one TicketFilter through a row of controls and reports each user edit with filterEdited. A
 * control's signal goes through edit(), which changes a copy of m_filter, stores it, has
 * showFilter() write it back into the controls and then emits. Entries come from the model:
 * refreshChoices() rebuilds them when a change concerns the project or the people, and tags are
 * reread only when m_tagsRead has been cleared. fitRow() follows every new filter, resize and
 * show, and folds the controls that don't fit into the "More" menu. The private FilterRow layout
 * places what is left, wrapping if it must.
 */
#include "Board/FilterBar.h"

#include "Board/IterationQueries.h"
#include "Board/TicketSearchIndex.h"
#include "Kit/ElidedComboBox.h"
#include "Kit/FormParts.h"
#include "Kit/PickerChoices.h"
#include "Kit/ProjectChange.h"
#include "Kit/ViewHelpers.h"
#include "Model/PersonOrder.h"
#include "Model/Text.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <memory>

namespace {

// A picker as wide as its entries up to a limit: a long epic, person or tag
// shows elided in the closed picker and whole in its menu, so the bar keeps
// to one row.
QComboBox* makePicker(const QString& label)
{
    // The label serves twice: lowered it starts the object name ("Epic" gives "epicPicker"), and
    // as the accessible name it titles the picker's submenu when fillMoreMenu folds it.
    auto* picker = new ElidedComboBox(0);
    picker->setObjectName(label.toLower() + QStringLiteral("Picker"));
    picker->setAccessibleName(label);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Narrow enough that the list's bar, with six pickers, three toggles and
    // "Clear filters", stays one row beside the sidebar of a 1440-pixel window.
    picker->setMaximumWidth(110);
    // FilterRow gives each item its size hint, bounded by the widget's minimum and maximum, so a
    // picker is never stretched to fill the row.
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return picker;
}

QPushButton* makeToggle(const QString& title)
{
    auto* toggle = new QPushButton(title);
    toggle->setCheckable(true);
    toggle->setAutoDefault(false);
    // Reached by Tab but not focused by a click, so switching a toggle with the mouse leaves the
    // keyboard where it was, for instance in the search field.
    toggle->setFocusPolicy(Qt::TabFocus);
    toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return toggle;
}

// The one spelling of an id in picker data. Entries are built and later looked up by this text, so
// both sides must use it or the chosen entry would not be found.
QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

// Turns a choice into the text kept as the data of an assignee entry. refreshChoices stores it,
// showFilter looks it up, and the picker's handler in connectEdits parses it back; a change to the
// spelling has to be made in all of them.
QVariant assigneeValue(const FilterBar::AssigneeChoice& choice)
{
    switch (choice.kind) {
    case FilterBar::AssigneeChoice::Kind::anyone:
        return QStringLiteral("anyone");
    case FilterBar::AssigneeChoice::Kind::unassigned:
        return QStringLiteral("unassigned");
    case FilterBar::AssigneeChoice::Kind::person:
        return QStringLiteral("person:") + uuidText(choice.personID);
    }
    return {};
}

// The counterpart of iterationFromValue: what this writes for a filter, that function reads back.
// A specific iteration carries its id after the prefix; the other kinds are plain words.
QVariant iterationValue(const IterationFilter& filter)
{
    switch (filter.kind()) {
    case IterationFilter::Kind::any:
        return QStringLiteral("any");
    case IterationFilter::Kind::active:
        return QStringLiteral("active");
    case IterationFilter::Kind::none:
        return QStringLiteral("none");
    case IterationFilter::Kind::specific:
        return QStringLiteral("specific:") + uuidText(*filter.iterationID());
    }
    return {};
}

// Reads an entry's data back into a filter. "any" has no test of its own: it falls through to the
// last line together with text that matches nothing.
IterationFilter iterationFromValue(const QString& value)
{
    if (value == QLatin1String("active"))
        return IterationFilter::active();
    if (value == QLatin1String("none"))
        return IterationFilter::none();
    // "specific:" is nine characters long, so mid(9) leaves just the id.
    if (value.startsWith(QLatin1String("specific:")))
        return IterationFilter::specific(QUuid(value.mid(9)));
    return IterationFilter::any();
}

// The bar's row: its items left to right at their own sizes, wrapping onto a
// further row when the window is too narrow for all of them, so that no
// control is ever cut off or squeezed. The trailing item (Clear filters) keeps
// to the right edge of the last row.
class FilterRow : public QLayout {
public:
    explicit FilterRow(QWidget* parent) : QLayout(parent) {}
    ~FilterRow() override
    {
        // A layout owns its items, so they are deleted here; the widgets they stand for belong to
        // the parent widget. takeAt returns null once the list is empty, which ends the loop.
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void setTrailing(QWidget* widget) { m_trailing = widget; }
    // A line under the row, at the left edge, while it is shown.
    void setFootnote(QWidget* widget) { m_footnote = widget; }

    // QLayout::addWidget makes the widget a child of the bar and hands its item to this method.
    // That is why the bar's controls can be created without a parent.
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return static_cast<int>(m_items.size()); }
    // QList::value gives null for an index out of range, which is how QLayout's callers learn that
    // they have passed the last item.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run: arrange computes the wrapping for this width and returns the height without
    // moving a widget, so the height promised and the placement made later cannot disagree.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    // The size for everything on a single row, with the footnote below when it shows. The trailing
    // item counts even while hidden, as arrange reserves its room too.
    QSize sizeHint() const override
    {
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : m_items) {
            if ((item->isEmpty() && !(m_trailing && item->widget() == m_trailing)) || isFootnote(item))
                continue;
            width += item->sizeHint().width() + spacing();
            height = std::max(height, item->sizeHint().height());
        }
        if (const QLayoutItem* footnote = shownFootnote())
            height += spacing() + footnote->sizeHint().height();
        const QMargins m = contentsMargins();
        return {width + m.left() + m.right(), height + m.top() + m.bottom()};
    }
    // Wide enough for the largest single item, since rows can wrap down to one item each. The
    // height for a given width comes from heightForWidth.
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem* item : m_items)
            if (!item->isEmpty())
                size = size.expandedTo(item->sizeHint());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    // Lays the items out inside rect and returns the height used, margins included. A first pass
    // assigns each item an x and a row; only when apply is set does a second pass move the
    // widgets, because the height of a row is not known until its last item is placed.
    int arrange(const QRect& rect, bool apply) const
    {
        const QMargins m = contentsMargins();
        const QRect area = rect.marginsRemoved(m);
        struct Placed {
            QLayoutItem* item;
            QRect box;
            int row;
        };
        std::vector<Placed> placed;
        // One entry per row, starting with the first row at height 0. The last entry is the row
        // being filled, and the number of entries less one is its index.
        std::vector<int> rowHeights{0};
        int x = area.left();
        int y = area.top();
        // Puts one item at x on the current row, or opens a new row when it would pass the right
        // edge. The test x > area.left() keeps the first item of a row where it is even if it is
        // too wide, so no row stays empty.
        const auto place = [&](QLayoutItem* item, bool rightAligned) {
            const QSize size = item->sizeHint();
            if (rightAligned) {
                if (x > area.left() && x + size.width() > area.right() + 1) {
                    y += rowHeights.back() + spacing();
                    rowHeights.push_back(0);
                }
                // QRect::right() is the last pixel inside, hence the + 1 for the edge. With a rect
                // 300 wide and margins of 16 the area spans 16 to 283: an item 100 wide at x 184
                // ends at 284 and still fits, at 185 it wraps.
                x = area.right() + 1 - size.width();
            } else if (x > area.left() && x + size.width() > area.right() + 1) {
                y += rowHeights.back() + spacing();
                rowHeights.push_back(0);
                x = area.left();
            }
            // The y stored here is provisional; the second pass takes only the left edge and the
            // size from this box and works out the top from the row.
            placed.push_back({item, QRect(QPoint(x, y), size), static_cast<int>(rowHeights.size()) - 1});
            rowHeights.back() = std::max(rowHeights.back(), size.height());
            x += size.width() + spacing();
        };
        // The trailing item keeps its place while hidden, so that it comes
        // and goes without the row wrapping and the board below moving.
        QLayoutItem* trailingItem = nullptr;
        // The trailing item is held back and placed after all the others, wherever it stands in
        // m_items, so that it ends up on the last row of controls.
        for (QLayoutItem* item : m_items) {
            if (m_trailing && item->widget() == m_trailing)
                trailingItem = item;
            else if (!item->isEmpty() && !isFootnote(item))
                place(item, false);
        }
        if (trailingItem)
            place(trailingItem, true);
        if (QLayoutItem* footnote = shownFootnote()) {
            // The footnote always opens a row of its own. With x back at the left edge, place has
            // no reason to wrap once more.
            y += rowHeights.back() + spacing();
            rowHeights.push_back(0);
            x = area.left();
            place(footnote, false);
        }
        if (apply) {
            // Each item centred on the height of its row.
            std::vector<int> rowTops{area.top()};
            // Each top is the one before plus that row's height and the spacing. With a top margin
            // of 8, spacing of 8 and rows 30 and 26 high, the tops are 8 and 46.
            for (std::size_t r = 1; r < rowHeights.size(); ++r)
                rowTops.push_back(rowTops.back() + rowHeights[r - 1] + spacing());
            for (const Placed& p : placed) {
                // Only the trailing item can be empty here, since hidden items of other kinds were
                // never placed. Its room has been counted, but there is nothing to move.
                if (p.item->isEmpty())
                    continue;
                const int row = p.row;
                // Half the spare height goes above the item: one 20 high in a row of 30 starts 5
                // pixels below the row's top.
                const int top = rowTops[static_cast<std::size_t>(row)]
                                + (rowHeights[static_cast<std::size_t>(row)] - p.box.height()) / 2;
                p.item->setGeometry(QRect(QPoint(p.box.left(), top), p.box.size()));
            }
        }
        int height = 0;
        for (int h : rowHeights)
            height += h;
        // Spacing lies between rows, so there is one less than there are rows. Rows of 30 and 26
        // with spacing 8 and margins of 8 above and below come to 80.
        height += spacing() * (static_cast<int>(rowHeights.size()) - 1);
        return height + m.top() + m.bottom();
    }

    bool isFootnote(const QLayoutItem* item) const { return m_footnote && item->widget() == m_footnote; }
    QLayoutItem* shownFootnote() const
    {
        for (QLayoutItem* item : m_items)
            if (isFootnote(item) && !item->isEmpty())
                return item;
        return nullptr;
    }

    QList<QLayoutItem*> m_items;
    QPointer<QWidget> m_trailing;
    QPointer<QWidget> m_footnote;
};

} // namespace

// The order matters: the controls must exist before connectEdits and before refreshChoices, which
// fills them and, through showFilter and fitRow, touches every one of them, "More" and the search
// note included.
FilterBar::FilterBar(ModelContext& context, Project& project, QWidget* parent)
    : QWidget(parent), m_context(context), m_projectID(project.id())
{
    setObjectName(QStringLiteral("filterBar"));
    m_people = std::make_unique<LiveQuery<Person>>(context, LiveQuery<Person>::Predicate{}, &personNameLess);
    // People are not part of the project's own changes, so new, renamed or removed persons reach
    // the picker through this query and not through modelChanged.
    connect(m_people.get(), &LiveQueryBase::resultsChanged, this, &FilterBar::refreshChoices);
    connect(&context, &ModelContext::changed, this, &FilterBar::modelChanged);
    // A project of tens of thousands of tickets has its search texts ready
    // before the first letter is typed.
    TicketSearchIndex::of(context).prepare(project);

    auto* row = new FilterRow(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);

    row->addWidget(buildSearchBox());

    buildPickers();
    // The order on screen is also the order in fitRow's list, which folds from its end. Moving a
    // control here without moving it there would fold one from the middle of the row.
    for (QComboBox* picker : {m_epic, m_assignee, m_priority, m_status, m_iteration, m_tag})
        row->addWidget(picker);

    buildToggles();
    for (QPushButton* toggle : {m_blocked, m_thisWeek, m_archived})
        row->addWidget(toggle);
    m_more = new QPushButton(QStringLiteral("More"));
    m_more->setObjectName(QStringLiteral("moreFilters"));
    m_more->setAccessibleName(QStringLiteral("More filters"));
    m_more->setToolTip(QStringLiteral("More filters"));
    m_more->setAutoDefault(false);
    m_more->setFocusPolicy(Qt::TabFocus);
    m_more->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The arrow stands level with the word, clear of the rounded corner.
    m_more->setStyleSheet(QStringLiteral(
        "QPushButton { padding: 4px 8px; }"
        "QPushButton::menu-indicator { subcontrol-origin: content; subcontrol-position: center right; left: 2px; }"
        "QPushButton[holdsFilter=\"true\"] { background: #DCE7FD; color: #1D4ED8; border-color: #93B4F6; }"));
    m_moreMenu = new QMenu(m_more);
    m_moreMenu->setObjectName(QStringLiteral("moreFiltersMenu"));
    // The menu is built when it opens, so it shows the folded controls with their entries and
    // marks as they are at that moment.
    connect(m_moreMenu, &QMenu::aboutToShow, this, &FilterBar::fillMoreMenu);
    m_more->setMenu(m_moreMenu);
    m_more->hide();
    row->addWidget(m_more);
    m_clear = new QPushButton(QStringLiteral("Clear filters"));
    m_clear->setObjectName(QStringLiteral("clearFilters"));
    m_clear->setAutoDefault(false);
    // Clearing leaves the keyboard focus where it was, in the search field too.
    m_clear->setFocusPolicy(Qt::TabFocus);
    // Hidden, it still holds its room: the first letter typed into the search
    // must not wrap the bar onto a second row.
    QSizePolicy clearKeepsItsRoom = m_clear->sizePolicy();
    clearKeepsItsRoom.setRetainSizeWhenHidden(true);
    m_clear->setSizePolicy(clearKeepsItsRoom);
    row->addWidget(m_clear);
    row->setTrailing(m_clear);
    // A store whose comments cannot be read is searched without them: the
    // user is told beside the search, not left to wonder why a word is missing.
    m_searchNote = captionLabel(QStringLiteral("Comments could not be read and were not searched."));
    m_searchNote->setObjectName(QStringLiteral("searchNote"));
    m_searchNote->setWordWrap(false);
    m_searchNote->hide();
    row->addWidget(m_searchNote);
    row->setFootnote(m_searchNote);
    // The search meets the damage after the bar has shown its text.
    connect(&context, &ModelContext::readFailed, this, &FilterBar::showSearchNote);

    connectEdits();

    // Ctrl+F lives on the bar, so it exists exactly while the bar is shown.
    m_findShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    // Works wherever the focus is in the window, not just inside the bar.
    m_findShortcut->setContext(Qt::WindowShortcut);
    connect(m_findShortcut, &QShortcut::activated, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        // With the old text selected, the next letter typed replaces it.
        m_search->selectAll();
    });

    refreshChoices();
    // refreshChoices already shows the filter, except when it finds no project and returns early;
    // this call sets the controls in that case as well.
    showFilter();
}

// The search box: a rounded field with the magnifier and a clear button.
QWidget* FilterBar::buildSearchBox()
{
    m_searchBox = new QWidget;
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_searchBox->setAttribute(Qt::WA_StyledBackground);
    m_searchBox->setStyleSheet(
        QStringLiteral("#searchBox { background: rgba(31, 35, 40, 0.07); border-radius: 8px; }"
                       "#searchBox QLineEdit { border: none; background: transparent; padding: 0; }"
                       "#searchBox QToolButton { border: none; background: transparent; padding: 0; }"));
    // A fixed width is both minimum and maximum, so fitRow counts exactly 184 for the box whatever
    // its size hint says.
    m_searchBox->setFixedWidth(184);
    auto* box = new QHBoxLayout(m_searchBox);
    box->setContentsMargins(6, 6, 6, 6);
    box->setSpacing(6);
    auto* magnifier = new QLabel;
    magnifier->setPixmap(
        symbolPixmap(QStringLiteral("magnifyingglass"), secondaryTextColour(), 14, devicePixelRatioF()));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Search tickets"));
    m_search->setMinimumWidth(134);
    m_searchClear = new QToolButton;
    m_searchClear->setObjectName(QStringLiteral("searchClear"));
    m_searchClear->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), secondaryTextColour(), 14));
    m_searchClear->setIconSize(QSize(14, 14));
    m_searchClear->setCursor(Qt::ArrowCursor);
    // A click on it must not take the focus, so the user can go on typing in the field just
    // cleared.
    m_searchClear->setFocusPolicy(Qt::NoFocus);
    // Its place is kept while hidden, so the first character typed moves nothing.
    QSizePolicy clearPolicy = m_searchClear->sizePolicy();
    clearPolicy.setRetainSizeWhenHidden(true);
    m_searchClear->setSizePolicy(clearPolicy);
    box->addWidget(magnifier);
    box->addWidget(m_search, 1);
    box->addWidget(m_searchClear);
    return m_searchBox;
}

void FilterBar::buildPickers()
{
    m_epic = makePicker(QStringLiteral("Epic"));
    m_assignee = makePicker(QStringLiteral("Assignee"));
    m_priority = makePicker(QStringLiteral("Priority"));
    m_status = makePicker(QStringLiteral("Status"));
    m_iteration = makePicker(QStringLiteral("Iteration"));
    m_tag = makePicker(QStringLiteral("Tag"));

    // Priority and status never change their entries.
    std::vector<PickerChoice> priorities{{QStringLiteral("Any priority"), -1}};
    for (TicketPriority priority : allTicketPriorities)
        priorities.push_back({label(priority), static_cast<int>(rawValue(priority))});
    setPickerChoices(m_priority, priorities);
    std::vector<PickerChoice> statuses;
    for (StatusFilter status : allStatusFilters)
        statuses.push_back({label(status), rawValue(status)});
    setPickerChoices(m_status, statuses);
}

void FilterBar::buildToggles()
{
    m_blocked = makeToggle(QStringLiteral("Blocked"));
    m_thisWeek = makeToggle(QStringLiteral("This week"));
    m_thisWeek->setToolTip(QStringLiteral("Only tickets flagged for this week's development pack"));
    m_archived = makeToggle(QStringLiteral("Archived"));
    // A toggle that is on keeps the accent, like a pressed button that stays down.
    const QString toggleStyle =
        QStringLiteral("QPushButton { padding: 4px 8px; }"
                       "QPushButton:checked { background: #DCE7FD; color: #1D4ED8; border-color: #93B4F6; }");
    for (QPushButton* toggle : {m_blocked, m_thisWeek, m_archived})
        toggle->setStyleSheet(toggleStyle);
}

// Each control edits its part of the filter.
void FilterBar::connectEdits()
{
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](TicketFilter& f) { f.text = text; }); });
    connect(m_searchClear, &QToolButton::clicked, this, [this] { edit([](TicketFilter& f) { f.text.clear(); }); });
    connect(m_epic, &QComboBox::activated, this, [this](int index) {
        const QString id = m_epic->itemData(index).toString();
        edit([&](TicketFilter& f) { f.epicID = id.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid(id)); });
    });
    connect(m_assignee, &QComboBox::activated, this, [this](int index) {
        const QString value = m_assignee->itemData(index).toString();
        // "anyone" matches neither test below and leaves the choice as constructed.
        AssigneeChoice choice;
        if (value == QLatin1String("unassigned"))
            choice.kind = AssigneeChoice::Kind::unassigned;
        else if (value.startsWith(QLatin1String("person:")))
            choice = {AssigneeChoice::Kind::person, QUuid(value.mid(7))};
        edit([&](TicketFilter& f) { setAssigneeChoice(f, choice); });
    });
    connect(m_priority, &QComboBox::activated, this, [this](int index) {
        const int raw = m_priority->itemData(index).toInt();
        edit([&](TicketFilter& f) { f.priority = ticketPriorityFromRawValue(raw); });
    });
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const auto status = statusFilterFromRawValue(m_status->itemData(index).toString());
        edit([&](TicketFilter& f) { f.status = status.value_or(StatusFilter::any); });
    });
    connect(m_iteration, &QComboBox::activated, this, [this](int index) {
        const IterationFilter iteration = iterationFromValue(m_iteration->itemData(index).toString());
        edit([&](TicketFilter& f) { f.iteration = iteration; });
    });
    connect(m_tag, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_tag->itemData(index);
        edit([&](TicketFilter& f) {
            // "Any tag" is told apart by an invalid QVariant and not by its text, so a tag that
            // happens to read "Any tag" can still be chosen.
            f.tag = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        });
    });
    connect(m_blocked, &QPushButton::clicked, this,
            [this](bool on) { edit([&](TicketFilter& f) { f.blockedOnly = on; }); });
    connect(m_thisWeek, &QPushButton::clicked, this,
            [this](bool on) { edit([&](TicketFilter& f) { f.thisWeekOnly = on; }); });
    connect(m_archived, &QPushButton::clicked, this,
            [this](bool on) { edit([&](TicketFilter& f) { f.includeArchived = on; }); });
    connect(m_clear, &QPushButton::clicked, this, [this] { edit([](TicketFilter& f) { f = TicketFilter{}; }); });
}

FilterBar::~FilterBar() = default;

// For a filter that comes from outside: it updates the controls but does not emit filterEdited.
// Handing back the filter just emitted ends at the comparison, so an owner may answer filterEdited
// with setFilter without going round in a circle.
void FilterBar::setFilter(const TicketFilter& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    showFilter();
}

void FilterBar::setShowsArchivedToggle(bool shows)
{
    m_showsArchivedToggle = shows;
    fitRow();
}

void FilterBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitRow();
}

// fitRow folds nothing while the bar is not visible, so the row has to be fitted again once it
// appears.
void FilterBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitRow();
}

// Adds up the width of one row holding every control that applies. If that is more than the bar
// has, it makes room for "More" and folds controls from the end until the rest fits. The search
// box and Clear filters are never folded.
void FilterBar::fitRow()
{
    std::vector<QWidget*> applicable{m_epic, m_assignee, m_priority, m_status};
    if (m_hasIterations)
        applicable.push_back(m_iteration);
    if (m_hasTags)
        applicable.push_back(m_tag);
    applicable.push_back(m_blocked);
    applicable.push_back(m_thisWeek);
    if (m_showsArchivedToggle)
        applicable.push_back(m_archived);
    // The width the layout will really give: the size hint held within the control's limits. A
    // picker whose hint is 180 counts as its maximum of 110.
    const auto shownWidth = [](const QWidget* control) {
        return std::clamp(control->sizeHint().width(), control->minimumWidth(), control->maximumWidth());
    };
    const int spacing = layout()->spacing();
    const QMargins margins = layout()->contentsMargins();
    // Clear filters keeps its room whether it shows or not.
    int needed = margins.left() + margins.right() + shownWidth(m_searchBox) + spacing + shownWidth(m_clear);
    for (const QWidget* control : applicable)
        needed += shownWidth(control) + spacing;
    std::size_t kept = applicable.size();
    // Only a bar on the screen has a width of its own to fit.
    if (isVisible() && needed > width()) {
        needed += shownWidth(m_more) + spacing;
        // Suppose a bar 500 wide, Clear filters 90, "More" 60 and three controls of 110. The fixed
        // part is 32 + 184 + 8 + 90 = 314, with the controls 668, with "More" 736. Folding two
        // gives 618 and then 500, which fits, so one control stays.
        while (kept > 0 && needed > width()) {
            --kept;
            needed -= shownWidth(applicable[kept]) + spacing;
        }
    }
    // The folded controls keep their order from the row, and fillMoreMenu lists them in it.
    m_folded.assign(applicable.begin() + std::ptrdiff_t(kept), applicable.end());
    const auto keptEnd = applicable.begin() + std::ptrdiff_t(kept);
    // Goes through all nine controls and not just the applicable ones, so that a picker whose
    // entries have run out, or an Archived toggle no longer offered, is hidden too. Such a control
    // is not in m_folded and does not appear under "More" either.
    for (QWidget* control : std::initializer_list<QWidget*>{m_epic, m_assignee, m_priority, m_status, m_iteration,
                                                            m_tag, m_blocked, m_thisWeek, m_archived}) {
        const bool shown = std::find(applicable.begin(), keptEnd, control) != keptEnd;
        // isHidden is the control's own state and holds while the bar itself is not on screen;
        // isVisible would be false for every control then.
        if (control->isHidden() == shown)
            control->setVisible(shown);
    }
    if (m_more->isHidden() != m_folded.empty())
        m_more->setVisible(!m_folded.empty());
    showFoldedFilter();
}

// Tints "More" while a folded control holds a value, so a filter at work is not out of sight. It
// runs at the end of fitRow, when m_folded is up to date.
void FilterBar::showFoldedFilter()
{
    bool holds = false;
    for (const QWidget* control : m_folded) {
        if (const auto* picker = qobject_cast<const QComboBox*>(control))
            holds = holds || picker->currentIndex() > 0;
        else if (const auto* toggle = qobject_cast<const QPushButton*>(control))
            holds = holds || toggle->isChecked();
    }
    if (m_more->property("holdsFilter").toBool() == holds)
        return;
    m_more->setProperty("holdsFilter", holds);
    // The style sheet rule depends on the holdsFilter property, and a style does not look at a
    // property again when it changes; unpolish and polish make it do so.
    m_more->style()->unpolish(m_more);
    m_more->style()->polish(m_more);
}

void FilterBar::fillMoreMenu()
{
    // clear() removes the actions but not the submenus, which are children of the menu. Without
    // this line each opening would leave another set of them behind.
    qDeleteAll(m_moreMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    m_moreMenu->clear();
    for (QWidget* control : m_folded) {
        if (auto* picker = qobject_cast<QComboBox*>(control)) {
            QMenu* entries = m_moreMenu->addMenu(picker->accessibleName());
            // A picker with more entries than measuredPickerChoices gets a scrolling list in place
            // of one action per entry.
            if (picker->count() > measuredPickerChoices)
                entries->addAction(shortList(picker, entries));
            else
                addPickerEntries(picker, entries);
        } else if (auto* toggle = qobject_cast<QPushButton*>(control)) {
            QAction* entry = m_moreMenu->addAction(toggle->text());
            entry->setCheckable(true);
            entry->setChecked(toggle->isChecked());
            // The entry presses the real toggle, whose clicked signal makes the edit, so the menu
            // needs no filter code of its own.
            connect(entry, &QAction::triggered, toggle, [toggle] { toggle->click(); });
        }
    }
}

void FilterBar::addPickerEntries(QComboBox* picker, QMenu* entries)
{
    // A picker becomes a submenu of its entries, the chosen one checked.
    auto* exclusive = new QActionGroup(entries);
    // A menu is as wide as its widest entry: a long name is cut to the screen.
    const QFontMetrics metrics(entries->font());
    const int widest = widestPickerList(*picker);
    for (int i = 0; i < picker->count(); ++i) {
        // Separators are rows of the picker as well. i counts them, so the i captured below is the
        // picker's own index and can be passed to setCurrentIndex as it is.
        const PickerChoice choice = pickerChoice(picker, i);
        if (choice.separator) {
            entries->addSeparator();
            continue;
        }
        QAction* entry = entries->addAction(
            metrics.elidedText(choice.text, Qt::ElideRight, widest).replace(u'&', QStringLiteral("&&")));
        entry->setCheckable(true);
        entry->setChecked(i == picker->currentIndex());
        exclusive->addAction(entry);
        connect(entry, &QAction::triggered, picker, [picker, i] {
            picker->setCurrentIndex(i);
            // The same edit as a choice in the picker's own list.
            emit picker->activated(i);
        });
    }
}

QWidgetAction* FilterBar::shortList(QComboBox* picker, QMenu* entries)
{
    // As the picker itself drops down so many entries: a list of a few rows
    // that lays out only those in view, the chosen one current, rather than a
    // menu taller than the screen.
    auto* list = new QListView;
    list->setObjectName(QStringLiteral("moreEntriesList"));
    list->setAccessibleName(picker->accessibleName());
    // The list shares the picker's model and copies no entries, so a row in the list is the same
    // index in the picker.
    list->setModel(picker->model());
    list->setModelColumn(picker->modelColumn());
    // Lets the view measure one row and take the others to be alike, which keeps a long list quick
    // to open.
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    const QModelIndex current = picker->model()->index(picker->currentIndex(), picker->modelColumn());
    list->setCurrentIndex(current);
    const int rows = std::min(picker->count(), picker->maxVisibleItems());
    // Takes the width of the picker's own list and the height of the rows in view plus the frame:
    // 300 entries with 10 visible at 20 pixels give 200 and the frame. The lower bound of 1 covers
    // a row hint that is not positive.
    list->setFixedSize(picker->view()->minimumWidth(),
                       rows * std::max(1, list->sizeHintForRow(0)) + 2 * list->frameWidth());
    // Centring depends on the height of the view, so it comes after the size is set.
    list->scrollTo(current, QAbstractItemView::PositionAtCenter);
    // A click chooses as the desktop's activation does, which may follow the
    // same click: the entry is chosen once.
    const auto chosen = std::make_shared<bool>(false);
    const auto choose = [this, picker, entries, chosen](const QModelIndex& index) {
        if (*chosen || !index.isValid())
            return;
        *chosen = true;
        picker->setCurrentIndex(index.row());
        emit picker->activated(index.row());
        // A click inside an embedded widget does not close a menu as triggering an action does, so
        // the submenu and "More" are both closed here.
        entries->close();
        m_moreMenu->close();
    };
    connect(list, &QAbstractItemView::clicked, picker, choose);
    connect(list, &QAbstractItemView::activated, picker, choose);
    auto* action = new QWidgetAction(entries);
    // The action takes ownership of the list and belongs to the submenu itself, so both go when
    // fillMoreMenu deletes the submenu.
    action->setDefaultWidget(list);
    // It is all the submenu holds: the keys go to it once the submenu is up,
    // opened by the keyboard too. Escape, which the list leaves, closes it.
    connect(entries, &QMenu::aboutToShow, list, [list] {
        // aboutToShow comes before the submenu is on screen, so setting the focus is queued until
        // control is back in the event loop.
        QMetaObject::invokeMethod(
            list, [list] { list->setFocus(Qt::PopupFocusReason); }, Qt::QueuedConnection);
    });
    return action;
}

// Reads two fields of the filter as one choice. unassignedOnly is asked first and wins should a
// filter carry an assignee as well.
FilterBar::AssigneeChoice FilterBar::assigneeChoice(const TicketFilter& filter)
{
    if (filter.unassignedOnly)
        return {AssigneeChoice::Kind::unassigned, {}};
    if (filter.assigneeID)
        return {AssigneeChoice::Kind::person, *filter.assigneeID};
    return {};
}

// The reverse of assigneeChoice. Each case writes both fields, so a filter set through here never
// asks for a person and for unassigned tickets at once.
void FilterBar::setAssigneeChoice(TicketFilter& filter, const AssigneeChoice& choice)
{
    switch (choice.kind) {
    case AssigneeChoice::Kind::anyone:
        filter.assigneeID.reset();
        filter.unassignedOnly = false;
        break;
    case AssigneeChoice::Kind::unassigned:
        filter.assigneeID.reset();
        filter.unassignedOnly = true;
        break;
    case AssigneeChoice::Kind::person:
        filter.assigneeID = choice.personID;
        filter.unassignedOnly = false;
        break;
    }
}

std::vector<Epic*> FilterBar::epicChoices(const Project& project)
{
    // Sorts a copy of the pointers, leaving the project's own order alone. The stable sort keeps
    // epics of the same name in that order.
    std::vector<Epic*> epics(project.epics().begin(), project.epics().end());
    std::stable_sort(epics.begin(), epics.end(),
                     [](const Epic* a, const Epic* b) { return Text::scalarLess(a->name(), b->name()); });
    return epics;
}

void FilterBar::modelChanged(const ModelChange& change)
{
    if (projectChange(change, m_projectID) != ProjectChange::refresh)
        return;
    const bool rollback = change.cause == ModelChange::Cause::rollback;
    if (rollback || tagListsChanged(change))
        m_tagsRead = false;
    if (change.involves<Epic>() || change.involves<Iteration>() || change.involves<Ticket>() || rollback)
        refreshChoices();
}

// Decides whether the tags must be collected again, so that an edit to a ticket's other fields
// does not cost a pass over the whole project. Answering true needlessly costs just that pass; a
// wrong false would leave the tag picker stale.
bool FilterBar::tagListsChanged(const ModelChange& change) const
{
    if (!change.involves<Ticket>())
        return false;
    // A change of many tickets (an import, a column emptied) is read again
    // rather than looked up ticket by ticket.
    if (change.inserted.size() + change.updated.size() + change.deleted.size() > 64)
        return true;
    const auto readOf = [this](const ModelObject* ticket) -> const QStringList* {
        const auto found = std::find_if(m_tagLists.begin(), m_tagLists.end(),
                                        [ticket](const TicketTags& read) { return read.ticket == ticket; });
        return found == m_tagLists.end() ? nullptr : &found->tags;
    };
    // Compared as addresses only: a deleted object is never touched.
    for (const ModelObject* object : change.deleted)
        if (readOf(object))
            return true;
    for (const QSet<ModelObject*>* objects : {&change.inserted, &change.updated}) {
        for (const ModelObject* object : *objects) {
            // The sets hold changed objects of other types too, so the type is checked before the
            // cast.
            if (&object->entityType() != &Ticket::staticEntityType())
                continue;
            const auto* ticket = static_cast<const Ticket*>(object);
            // A list set anew is a list of its own; one left alone is still the one read.
            if (const QStringList* read = readOf(ticket)) {
                // m_tagLists holds a copy that shares its data with the ticket's list. Any write
                // to the ticket's list detaches it, so sharing proves it unchanged without
                // comparing a tag. A list replaced by an equal one counts as changed.
                if (!read->isSharedWith(ticket->tags()))
                    return true;
            } else if (!ticket->tags().isEmpty() && ticket->project() && ticket->project()->id() == m_projectID) {
                return true;
            }
        }
    }
    return false;
}

// Rebuilds the tag picker and the lists tagListsChanged compares with. Tickets tagged [ui, bug],
// [bug] and [] leave two lists in m_tagLists and three entries: "Any tag" and the two tags in
// sorted order.
void FilterBar::readTags(const Project& project)
{
    // One pass: each ticket's list kept, each tag counted once however many
    // tickets carry it.
    m_tagLists.clear();
    QSet<QString> distinct;
    for (const Ticket* ticket : project.tickets()) {
        const QStringList& tags = ticket->tags();
        if (tags.isEmpty())
            continue;
        m_tagLists.push_back({ticket, tags});
        for (const QString& tag : tags)
            distinct.insert(tag);
    }
    // Each tag keyed once rather than normalised at every comparison of the sort.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(std::size_t(distinct.size()));
    for (const QString& tag : std::as_const(distinct))
        keyed.emplace_back(Text::scalarSortKey(tag), tag);
    distinct = {};
    // Pairs compare by key and then by the tag itself, so tags with equal keys still get a fixed
    // order, which the set they come from does not have.
    std::sort(keyed.begin(), keyed.end());
    std::vector<PickerChoice> choices;
    choices.reserve(keyed.size() + 1);
    choices.push_back({QStringLiteral("Any tag"), QVariant()});
    for (auto& [key, tag] : keyed)
        choices.push_back({tag, tag});
    setPickerChoices(m_tag, std::move(choices));
    // fitRow offers the tag picker only while this is set; a project without tags has no use for
    // it.
    m_hasTags = !keyed.empty();
    m_tagsRead = true;
}

// Fills the pickers whose entries depend on the model, then lets showFilter select the filter's
// values among the new entries. If the project can no longer be found, the bar keeps the entries
// it has.
void FilterBar::refreshChoices()
{
    const Project* project = this->project();
    if (!project)
        return;
    // Makes edit() ignore signals while the entries are replaced, so that filling a picker cannot
    // pass for a choice by the user.
    m_updating = true;
    std::vector<PickerChoice> epics{{QStringLiteral("Any epic"), QString()}};
    for (const Epic* epic : epicChoices(*project))
        epics.push_back({epic->name(), uuidText(epic->id())});
    setPickerChoices(m_epic, epics);

    std::vector<PickerChoice> people{{QStringLiteral("Anyone"), QStringLiteral("anyone")},
                                     {QStringLiteral("Unassigned"), QStringLiteral("unassigned")}};
    for (const Person* person : m_people->results())
        people.push_back({person->name(), assigneeValue({AssigneeChoice::Kind::person, person->id()})});
    setPickerChoices(m_assignee, people);

    std::vector<PickerChoice> iterations{{QStringLiteral("Any iteration"), QStringLiteral("any")},
                                         {QStringLiteral("Active iteration"), QStringLiteral("active")},
                                         {QStringLiteral("No iteration (backlog)"), QStringLiteral("none")},
                                         {{}, {}, true}};
    for (const Iteration* iteration : sortedIterations(*project))
        iterations.push_back({iteration->name(), iterationValue(IterationFilter::specific(iteration->id()))});
    setPickerChoices(m_iteration, iterations);
    // The picker has its fixed entries in any case, so whether to offer it is decided by the
    // project's iterations and not by the number of entries.
    m_hasIterations = !project->iterations().empty();

    if (!m_tagsRead)
        readTags(*project);
    m_updating = false;
    showFilter();
}

// Writes m_filter into every control, whether or not it is folded, since the "More" menu and its
// tint are read from the controls.
void FilterBar::showFilter()
{
    m_updating = true;
    // setText puts the cursor at the end. Skipping it when the text is already there lets the user
    // type in the middle of a word, as each letter comes back here through edit().
    if (m_search->text() != m_filter.text)
        m_search->setText(m_filter.text);
    m_searchClear->setVisible(!m_filter.text.isEmpty());
    // Entries are found by their data, so each value must be built exactly as refreshChoices,
    // readTags and buildPickers stored it, down to the invalid QVariant for no tag.
    selectPickerValue(m_epic, m_filter.epicID ? QVariant(uuidText(*m_filter.epicID)) : QVariant(QString()));
    selectPickerValue(m_assignee, assigneeValue(assigneeChoice(m_filter)));
    selectPickerValue(m_priority, m_filter.priority ? static_cast<int>(rawValue(*m_filter.priority)) : -1);
    selectPickerValue(m_status, rawValue(m_filter.status));
    selectPickerValue(m_iteration, iterationValue(m_filter.iteration));
    selectPickerValue(m_tag, m_filter.tag ? QVariant(*m_filter.tag) : QVariant());
    m_blocked->setChecked(m_filter.blockedOnly);
    m_thisWeek->setChecked(m_filter.thisWeekOnly);
    m_archived->setChecked(m_filter.includeArchived);
    m_clear->setVisible(m_filter.isActive());
    showSearchNote();
    m_updating = false;
    // The pickers' widths follow their entries, and the folded ones' values show on "More".
    fitRow();
}

// The way every user edit takes. The new filter is stored and shown before the signal goes out, so
// a listener that calls setFilter with it finds nothing left to do.
void FilterBar::edit(const std::function<void(TicketFilter&)>& change)
{
    if (m_updating)
        return;
    TicketFilter edited = m_filter;
    change(edited);
    m_filter = edited;
    showFilter();
    emit filterEdited(m_filter);
}

// Runs with each new filter and again when a read fails, because the failure can come to light
// after the filter was shown. A text without any words searches nothing and needs no note.
void FilterBar::showSearchNote()
{
    const bool shown = !Text::words(m_filter.text).isEmpty() && searchLeavesOutComments(m_context);
    if (m_searchNote->isHidden() == shown)
        m_searchNote->setVisible(shown);
}

// Looked up by id each time instead of kept as a pointer, so the bar never holds on to a deleted
// project; refreshChoices handles a null result.
Project* FilterBar::project() const { return m_context.object<Project>(m_projectID); }
