#include "Board/FilterBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSet>
#include <QToolButton>

#include <algorithm>

#include "Board/IterationQueries.h"
#include "Model/Text.h"
#include "Kit/ViewHelpers.h"

namespace {

// One entry of a picker: its text and the value it stands for. A separator
// has neither.
struct Choice {
    QString text;
    QVariant value;
    bool separator = false;
    friend bool operator==(const Choice&, const Choice&) = default;
};

std::vector<Choice> choicesOf(const QComboBox* picker)
{
    std::vector<Choice> choices;
    for (int i = 0; i < picker->count(); ++i) {
        const bool separator = picker->itemData(i, Qt::AccessibleDescriptionRole).toString()
            == QLatin1String("separator");
        choices.push_back({ separator ? QString() : picker->itemText(i), picker->itemData(i), separator });
    }
    return choices;
}

// Rebuilds the picker only when its entries changed, so that an open menu is
// not disturbed by a change elsewhere.
void setChoices(QComboBox* picker, const std::vector<Choice>& choices)
{
    if (choicesOf(picker) == choices)
        return;
    picker->clear();
    for (const Choice& choice : choices) {
        if (choice.separator)
            picker->insertSeparator(picker->count());
        else
            picker->addItem(choice.text, choice.value);
    }
}

// The entry whose value equals `value`; none is shown when there is none.
void select(QComboBox* picker, const QVariant& value)
{
    int found = -1;
    for (int i = 0; i < picker->count() && found < 0; ++i) {
        const QVariant data = picker->itemData(i);
        if (picker->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
            continue;
        if (data.isValid() == value.isValid() && data == value)
            found = i;
    }
    picker->setCurrentIndex(found);
}

QComboBox* makePicker(const QString& label)
{
    auto* picker = new QComboBox;
    picker->setObjectName(label.toLower() + QStringLiteral("Picker"));
    picker->setAccessibleName(label);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return picker;
}

QPushButton* makeToggle(const QString& title)
{
    auto* toggle = new QPushButton(title);
    toggle->setCheckable(true);
    toggle->setAutoDefault(false);
    toggle->setFocusPolicy(Qt::TabFocus);
    toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return toggle;
}

QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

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

IterationFilter iterationFromValue(const QString& value)
{
    if (value == QLatin1String("active"))
        return IterationFilter::active();
    if (value == QLatin1String("none"))
        return IterationFilter::none();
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
    explicit FilterRow(QWidget* parent)
        : QLayout(parent)
    {
    }
    ~FilterRow() override
    {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void setTrailing(QWidget* widget) { trailing_ = widget; }

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override
    {
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : items_) {
            if (item->isEmpty())
                continue;
            width += item->sizeHint().width() + spacing();
            height = std::max(height, item->sizeHint().height());
        }
        const QMargins m = contentsMargins();
        return { width + m.left() + m.right(), height + m.top() + m.bottom() };
    }
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem* item : items_)
            if (!item->isEmpty())
                size = size.expandedTo(item->sizeHint());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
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
        std::vector<int> rowHeights { 0 };
        int x = area.left();
        int y = area.top();
        const auto place = [&](QLayoutItem* item, bool rightAligned) {
            const QSize size = item->sizeHint();
            if (rightAligned) {
                if (x > area.left() && x + size.width() > area.right() + 1) {
                    y += rowHeights.back() + spacing();
                    rowHeights.push_back(0);
                }
                x = area.right() + 1 - size.width();
            } else if (x > area.left() && x + size.width() > area.right() + 1) {
                y += rowHeights.back() + spacing();
                rowHeights.push_back(0);
                x = area.left();
            }
            placed.push_back({ item, QRect(QPoint(x, y), size), static_cast<int>(rowHeights.size()) - 1 });
            rowHeights.back() = std::max(rowHeights.back(), size.height());
            x += size.width() + spacing();
        };
        QLayoutItem* trailingItem = nullptr;
        for (QLayoutItem* item : items_) {
            if (item->isEmpty())
                continue;
            if (trailing_ && item->widget() == trailing_)
                trailingItem = item;
            else
                place(item, false);
        }
        if (trailingItem)
            place(trailingItem, true);
        if (apply) {
            // Each item centred on the height of its row.
            std::vector<int> rowTops { area.top() };
            for (std::size_t r = 1; r < rowHeights.size(); ++r)
                rowTops.push_back(rowTops.back() + rowHeights[r - 1] + spacing());
            for (const Placed& p : placed) {
                const int row = p.row;
                const int top = rowTops[static_cast<std::size_t>(row)]
                    + (rowHeights[static_cast<std::size_t>(row)] - p.box.height()) / 2;
                p.item->setGeometry(QRect(QPoint(p.box.left(), top), p.box.size()));
            }
        }
        int height = 0;
        for (int h : rowHeights)
            height += h;
        height += spacing() * (static_cast<int>(rowHeights.size()) - 1);
        return height + m.top() + m.bottom();
    }

    QList<QLayoutItem*> items_;
    QPointer<QWidget> trailing_;
};

} // namespace

FilterBar::FilterBar(ModelContext& context, Project& project, QWidget* parent)
    : QWidget(parent), context_(context), project_(&project), projectId_(project.id())
{
    setObjectName(QStringLiteral("filterBar"));
    people_ = std::make_unique<LiveQuery<Person>>(
        context, LiveQuery<Person>::Predicate {},
        [](const Person& a, const Person& b) { return Text::localizedCompare(a.name(), b.name()) < 0; });
    connect(people_.get(), &LiveQueryBase::resultsChanged, this, &FilterBar::refreshChoices);
    connect(&context, &ModelContext::changed, this, &FilterBar::modelChanged);

    auto* row = new FilterRow(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);

    // The search box: a rounded field with the magnifier and a clear button.
    searchBox_ = new QWidget;
    searchBox_->setObjectName(QStringLiteral("searchBox"));
    searchBox_->setAttribute(Qt::WA_StyledBackground);
    searchBox_->setStyleSheet(QStringLiteral(
        "#searchBox { background: rgba(31, 35, 40, 0.07); border-radius: 8px; }"
        "#searchBox QLineEdit { border: none; background: transparent; padding: 0; }"
        "#searchBox QToolButton { border: none; background: transparent; padding: 0; }"));
    searchBox_->setFixedWidth(260);
    auto* box = new QHBoxLayout(searchBox_);
    box->setContentsMargins(6, 6, 6, 6);
    box->setSpacing(6);
    auto* magnifier = new QLabel;
    magnifier->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), secondaryTextColour(), 14,
                                      devicePixelRatioF()));
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setPlaceholderText(QStringLiteral("Search tickets"));
    search_->setMinimumWidth(150);
    searchClear_ = new QToolButton;
    searchClear_->setObjectName(QStringLiteral("searchClear"));
    searchClear_->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), secondaryTextColour(), 14));
    searchClear_->setIconSize(QSize(14, 14));
    searchClear_->setCursor(Qt::ArrowCursor);
    searchClear_->setFocusPolicy(Qt::NoFocus);
    box->addWidget(magnifier);
    box->addWidget(search_, 1);
    box->addWidget(searchClear_);
    row->addWidget(searchBox_);

    epic_ = makePicker(QStringLiteral("Epic"));
    assignee_ = makePicker(QStringLiteral("Assignee"));
    priority_ = makePicker(QStringLiteral("Priority"));
    status_ = makePicker(QStringLiteral("Status"));
    iteration_ = makePicker(QStringLiteral("Iteration"));
    tag_ = makePicker(QStringLiteral("Tag"));
    for (QComboBox* picker : { epic_, assignee_, priority_, status_, iteration_, tag_ })
        row->addWidget(picker);

    blocked_ = makeToggle(QStringLiteral("Blocked"));
    thisWeek_ = makeToggle(QStringLiteral("This week"));
    thisWeek_->setToolTip(QStringLiteral("Only tickets flagged for this week's development pack"));
    archived_ = makeToggle(QStringLiteral("Archived"));
    // A toggle that is on keeps the accent, like a pressed button that stays down.
    const QString toggleStyle = QStringLiteral(
        "QPushButton { padding: 4px 12px; }"
        "QPushButton:checked { background: #DCE7FD; color: #1D4ED8; border-color: #93B4F6; }");
    for (QPushButton* toggle : { blocked_, thisWeek_, archived_ }) {
        toggle->setStyleSheet(toggleStyle);
        row->addWidget(toggle);
    }
    clear_ = new QPushButton(QStringLiteral("Clear filters"));
    clear_->setObjectName(QStringLiteral("clearFilters"));
    clear_->setAutoDefault(false);
    // Clearing leaves the keyboard focus where it was, in the search field too.
    clear_->setFocusPolicy(Qt::TabFocus);
    row->addWidget(clear_);
    row->setTrailing(clear_);

    // Priority and status never change their entries.
    std::vector<Choice> priorities { { QStringLiteral("Any priority"), -1 } };
    for (TicketPriority priority : allTicketPriorities)
        priorities.push_back({ label(priority), static_cast<int>(rawValue(priority)) });
    setChoices(priority_, priorities);
    std::vector<Choice> statuses;
    for (StatusFilter status : allStatusFilters)
        statuses.push_back({ label(status), rawValue(status) });
    setChoices(status_, statuses);

    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](TicketFilter& f) { f.text = text; }); });
    connect(searchClear_, &QToolButton::clicked, this,
            [this] { edit([](TicketFilter& f) { f.text.clear(); }); });
    connect(epic_, &QComboBox::activated, this, [this](int index) {
        const QString id = epic_->itemData(index).toString();
        edit([&](TicketFilter& f) { f.epicID = id.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid(id)); });
    });
    connect(assignee_, &QComboBox::activated, this, [this](int index) {
        const QString value = assignee_->itemData(index).toString();
        AssigneeChoice choice;
        if (value == QLatin1String("unassigned"))
            choice.kind = AssigneeChoice::Kind::unassigned;
        else if (value.startsWith(QLatin1String("person:")))
            choice = { AssigneeChoice::Kind::person, QUuid(value.mid(7)) };
        edit([&](TicketFilter& f) { setAssigneeChoice(f, choice); });
    });
    connect(priority_, &QComboBox::activated, this, [this](int index) {
        const int raw = priority_->itemData(index).toInt();
        edit([&](TicketFilter& f) { f.priority = ticketPriorityFromRawValue(raw); });
    });
    connect(status_, &QComboBox::activated, this, [this](int index) {
        const auto status = statusFilterFromRawValue(status_->itemData(index).toString());
        edit([&](TicketFilter& f) { f.status = status.value_or(StatusFilter::any); });
    });
    connect(iteration_, &QComboBox::activated, this, [this](int index) {
        const IterationFilter iteration = iterationFromValue(iteration_->itemData(index).toString());
        edit([&](TicketFilter& f) { f.iteration = iteration; });
    });
    connect(tag_, &QComboBox::activated, this, [this](int index) {
        const QVariant value = tag_->itemData(index);
        edit([&](TicketFilter& f) {
            f.tag = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        });
    });
    connect(blocked_, &QPushButton::clicked, this,
            [this](bool on) { edit([&](TicketFilter& f) { f.blockedOnly = on; }); });
    connect(thisWeek_, &QPushButton::clicked, this,
            [this](bool on) { edit([&](TicketFilter& f) { f.thisWeekOnly = on; }); });
    connect(archived_, &QPushButton::clicked, this,
            [this](bool on) { edit([&](TicketFilter& f) { f.includeArchived = on; }); });
    connect(clear_, &QPushButton::clicked, this, [this] { edit([](TicketFilter& f) { f = TicketFilter {}; }); });

    // Ctrl+F lives on the bar, so it exists exactly while the bar is shown.
    findShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    findShortcut_->setContext(Qt::WindowShortcut);
    connect(findShortcut_, &QShortcut::activated, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });

    refreshChoices();
    showFilter();
}

FilterBar::~FilterBar() = default;

void FilterBar::setFilter(const TicketFilter& filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    showFilter();
}

void FilterBar::setShowsArchivedToggle(bool shows)
{
    showsArchivedToggle_ = shows;
    archived_->setVisible(shows);
}

FilterBar::AssigneeChoice FilterBar::assigneeChoice(const TicketFilter& filter)
{
    if (filter.unassignedOnly)
        return { AssigneeChoice::Kind::unassigned, {} };
    if (filter.assigneeID)
        return { AssigneeChoice::Kind::person, *filter.assigneeID };
    return {};
}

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
    std::vector<Epic*> epics(project.epics().begin(), project.epics().end());
    std::stable_sort(epics.begin(), epics.end(),
                     [](const Epic* a, const Epic* b) { return Text::scalarLess(a->name(), b->name()); });
    return epics;
}

QStringList FilterBar::tagChoices(const Project& project)
{
    QSet<QString> seen;
    QStringList tags;
    for (const Ticket* ticket : project.tickets())
        for (const QString& tag : ticket->tags())
            if (!seen.contains(tag)) {
                seen.insert(tag);
                tags << tag;
            }
    std::sort(tags.begin(), tags.end(), [](const QString& a, const QString& b) { return Text::scalarLess(a, b); });
    return tags;
}

void FilterBar::modelChanged(const ModelChange& change)
{
    if (!project_)
        return;
    if (change.deletedIds.contains(projectId_)) {
        project_ = nullptr;
        return;
    }
    if (!change.projectIds.contains(projectId_) && change.cause != ModelChange::Cause::rollback)
        return;
    if (change.involves<Epic>() || change.involves<Iteration>() || change.involves<Ticket>()
        || change.cause == ModelChange::Cause::rollback)
        refreshChoices();
}

void FilterBar::refreshChoices()
{
    if (!project_)
        return;
    updating_ = true;
    std::vector<Choice> epics { { QStringLiteral("Any epic"), QString() } };
    for (const Epic* epic : epicChoices(*project_))
        epics.push_back({ epic->name(), uuidText(epic->id()) });
    setChoices(epic_, epics);

    std::vector<Choice> people { { QStringLiteral("Anyone"), QStringLiteral("anyone") },
                                 { QStringLiteral("Unassigned"), QStringLiteral("unassigned") } };
    for (const Person* person : people_->results())
        people.push_back({ person->name(), assigneeValue({ AssigneeChoice::Kind::person, person->id() }) });
    setChoices(assignee_, people);

    std::vector<Choice> iterations { { QStringLiteral("Any iteration"), QStringLiteral("any") },
                                     { QStringLiteral("Active iteration"), QStringLiteral("active") },
                                     { QStringLiteral("No iteration (backlog)"), QStringLiteral("none") },
                                     { {}, {}, true } };
    for (const Iteration* iteration : sortedIterations(*project_))
        iterations.push_back({ iteration->name(), iterationValue(IterationFilter::specific(iteration->id())) });
    setChoices(iteration_, iterations);
    iteration_->setVisible(!project_->iterations().empty());

    std::vector<Choice> tags { { QStringLiteral("Any tag"), QVariant() } };
    for (const QString& tag : tagChoices(*project_))
        tags.push_back({ tag, tag });
    setChoices(tag_, tags);
    tag_->setVisible(tags.size() > 1);
    updating_ = false;
    showFilter();
}

void FilterBar::showFilter()
{
    updating_ = true;
    if (search_->text() != filter_.text)
        search_->setText(filter_.text);
    searchClear_->setVisible(!filter_.text.isEmpty());
    select(epic_, filter_.epicID ? QVariant(uuidText(*filter_.epicID)) : QVariant(QString()));
    select(assignee_, assigneeValue(assigneeChoice(filter_)));
    select(priority_, filter_.priority ? static_cast<int>(rawValue(*filter_.priority)) : -1);
    select(status_, rawValue(filter_.status));
    select(iteration_, iterationValue(filter_.iteration));
    select(tag_, filter_.tag ? QVariant(*filter_.tag) : QVariant());
    blocked_->setChecked(filter_.blockedOnly);
    thisWeek_->setChecked(filter_.thisWeekOnly);
    archived_->setChecked(filter_.includeArchived);
    archived_->setVisible(showsArchivedToggle_);
    clear_->setVisible(filter_.isActive());
    updating_ = false;
}

void FilterBar::edit(const std::function<void(TicketFilter&)>& change)
{
    if (updating_)
        return;
    TicketFilter edited = filter_;
    change(edited);
    filter_ = edited;
    showFilter();
    emit filterEdited(filter_);
}
