#include "Board/ColumnView.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Kit/Appearance.h"
#include "Board/BoardService.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "NumberText.h"
#include "Model/Text.h"
#include "Board/TicketCard.h"
#include "Model/UserFacingError.h"

namespace {
constexpr int cardSpacing = 8;
constexpr int scrollBarWidth = 10;
} // namespace

// The cards of a column, built lazily: every card is measured (from a cache,
// so only changed tickets are measured again), but only the few on screen have
// a widget, and those widgets are handed from ticket to ticket as the list
// scrolls. A column of thousands of cards scrolls as lightly as one of ten.
class CardList : public QAbstractScrollArea {
public:
    explicit CardList(ColumnView* column)
        : QAbstractScrollArea(column), column_(column)
    {
        setFrameShape(QFrame::NoFrame);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        verticalScrollBar()->setSingleStep(24);
        // A slim bar that keeps out of the cards' way.
        verticalScrollBar()->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
            "QScrollBar::handle:vertical { background: rgba(31, 35, 40, 0.22); border-radius: 3px;"
            "  margin-left: 4px; min-height: 28px; }"
            "QScrollBar::handle:vertical:hover { background: rgba(31, 35, 40, 0.38); }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                                                 .arg(scrollBarWidth));
    }

    const std::vector<Ticket*>& tickets() const { return tickets_; }

    void setTickets(std::vector<Ticket*> tickets)
    {
        tickets_ = std::move(tickets);
        measure();
    }

    // Forgets every ticket without reading any: they may be gone.
    void clear()
    {
        tickets_.clear();
        tops_.clear();
        heights_.clear();
        cache_.clear();
        for (auto it = shown_.begin(); it != shown_.end(); ++it)
            release(it.value());
        shown_.clear();
        measure();
    }

    Ticket* ticketAt(const QPoint& viewportPosition) const
    {
        if (!viewport()->rect().contains(viewportPosition))
            return nullptr;
        const int y = viewportPosition.y() + verticalScrollBar()->value();
        const auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
        if (it == tops_.begin())
            return nullptr;
        const std::size_t i = static_cast<std::size_t>(it - tops_.begin()) - 1;
        return y < tops_[i] + heights_[i] ? tickets_[i] : nullptr;
    }

    TicketCard* show(Ticket* ticket)
    {
        const auto it = std::find(tickets_.begin(), tickets_.end(), ticket);
        if (it == tickets_.end())
            return nullptr;
        const std::size_t i = static_cast<std::size_t>(it - tickets_.begin());
        QScrollBar* bar = verticalScrollBar();
        const int viewHeight = viewport()->height();
        if (tops_[i] < bar->value())
            bar->setValue(tops_[i]);
        else if (tops_[i] + heights_[i] > bar->value() + viewHeight)
            bar->setValue(tops_[i] + heights_[i] - viewHeight);
        layoutCards();
        return shown_.value(ticket);
    }

    void scrollToEnd() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

    std::vector<TicketCard*> visibleCards() const
    {
        std::vector<TicketCard*> cards;
        for (TicketCard* card : shown_)
            cards.push_back(card);
        std::sort(cards.begin(), cards.end(), [](TicketCard* a, TicketCard* b) { return a->y() < b->y(); });
        return cards;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        if (event->size().width() != event->oldSize().width() || event->size().height() != event->oldSize().height())
            measure();
    }

    void scrollContentsBy(int, int) override { layoutCards(); }

private:
    struct Measured {
        TicketCard::HeightKey key;
        int width = 0;
        int height = 0;
    };

    int heightOf(const Ticket* ticket, int width, QHash<const Ticket*, Measured>& fresh)
    {
        TicketCard::HeightKey key = TicketCard::heightKey(*ticket);
        const auto old = cache_.constFind(ticket);
        if (old != cache_.constEnd() && old->width == width && old->key == key) {
            fresh.insert(ticket, *old);
            return old->height;
        }
        const int height = TicketCard::heightFor(key, width);
        fresh.insert(ticket, { std::move(key), width, height });
        return height;
    }

    int place(int width)
    {
        QHash<const Ticket*, Measured> fresh;
        fresh.reserve(static_cast<qsizetype>(tickets_.size()));
        tops_.resize(tickets_.size());
        heights_.resize(tickets_.size());
        int y = 0;
        for (std::size_t i = 0; i < tickets_.size(); ++i) {
            tops_[i] = y;
            heights_[i] = heightOf(tickets_[i], width, fresh);
            y += heights_[i] + cardSpacing;
        }
        cache_ = std::move(fresh);
        return tickets_.empty() ? 0 : y - cardSpacing;
    }

    // Measures the cards for the width they will get: the whole width, or the
    // width beside the scroll bar when they do not fit the height.
    void measure()
    {
        const int fullWidth = std::max(1, width());
        const int viewHeight = height();
        const TicketCard::HeightKey smallest;
        const int smallestCard = TicketCard::heightFor(smallest, fullWidth);
        const qsizetype count = static_cast<qsizetype>(tickets_.size());
        bool needsBar = count * (smallestCard + cardSpacing) - cardSpacing > viewHeight;
        int total = 0;
        if (!needsBar) {
            total = place(fullWidth);
            needsBar = total > viewHeight;
        }
        if (needsBar)
            total = place(std::max(1, fullWidth - scrollBarWidth));
        total_ = total;
        setVerticalScrollBarPolicy(needsBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        QScrollBar* bar = verticalScrollBar();
        bar->setPageStep(std::max(1, viewHeight));
        bar->setRange(0, std::max(0, total - viewport()->height()));
        layoutCards();
    }

    void layoutCards()
    {
        const int offset = verticalScrollBar()->value();
        const int viewHeight = viewport()->height();
        const int cardWidth = viewport()->width();
        QHash<Ticket*, TicketCard*> previous = std::move(shown_);
        shown_.clear();
        auto it = std::upper_bound(tops_.begin(), tops_.end(), offset);
        std::size_t i = it == tops_.begin() ? 0 : static_cast<std::size_t>(it - tops_.begin()) - 1;
        std::vector<std::size_t> wanted;
        for (; i < tickets_.size() && tops_[i] < offset + viewHeight; ++i)
            if (tops_[i] + heights_[i] > offset)
                wanted.push_back(i);
        // Cards that stay on screen keep their widget, so the pointer's hover
        // and a running drag stay with them.
        std::vector<std::size_t> needWidget;
        for (std::size_t index : wanted) {
            Ticket* ticket = tickets_[index];
            if (TicketCard* card = previous.take(ticket)) {
                shown_.insert(ticket, card);
                card->setGeometry(0, tops_[index] - offset, cardWidth, heights_[index]);
                card->setTicket(ticket);
            } else {
                needWidget.push_back(index);
            }
        }
        for (TicketCard* card : std::as_const(previous))
            release(card);
        for (std::size_t index : needWidget) {
            TicketCard* card = acquire();
            shown_.insert(tickets_[index], card);
            card->setGeometry(0, tops_[index] - offset, cardWidth, heights_[index]);
            card->setTicket(tickets_[index]);
            card->show();
        }
    }

    TicketCard* acquire()
    {
        if (!pool_.empty()) {
            TicketCard* card = pool_.back();
            pool_.pop_back();
            return card;
        }
        auto* card = new TicketCard(viewport());
        QObject::connect(card, &TicketCard::openRequested, column_, &ColumnView::openRequested);
        return card;
    }

    void release(TicketCard* card)
    {
        card->hide();
        card->setTicket(nullptr);
        pool_.push_back(card);
    }

    ColumnView* column_;
    std::vector<Ticket*> tickets_;
    std::vector<int> tops_;
    std::vector<int> heights_;
    int total_ = 0;
    QHash<const Ticket*, Measured> cache_;
    QHash<Ticket*, TicketCard*> shown_;
    std::vector<TicketCard*> pool_;
};

// ---------------------------------------------------------------------------

ColumnView::ColumnView(ModelContext& context, BoardColumn& column, Project& project, const TicketFilter& filter,
                       QWidget* parent)
    : QWidget(parent), context_(context), column_(&column), project_(&project), projectId_(project.id()), filter_(filter)
{
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(2, 0, 0, 0);
    header->setSpacing(6);
    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("columnName"));
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(fontFor(TextStyle::headline));
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    wip_ = new WipBadge;
    settings_ = new QToolButton;
    settings_->setObjectName(QStringLiteral("columnSettings"));
    settings_->setAutoRaise(true);
    settings_->setIcon(symbolIcon(QStringLiteral("gearshape"), secondaryTextColour(), 16));
    settings_->setIconSize(QSize(16, 16));
    settings_->setToolTip(QStringLiteral("Column settings"));
    settings_->setCursor(Qt::ArrowCursor);
    connect(settings_, &QToolButton::clicked, this, &ColumnView::editRequested);
    header->addWidget(name_, 1);
    header->addWidget(wip_);
    header->addWidget(settings_);
    layout->addLayout(header);

    cards_ = new CardList(this);
    layout->addWidget(cards_, 1);

    addField_ = new QLineEdit;
    addField_->setObjectName(QStringLiteral("addTicketField"));
    addField_->setPlaceholderText(QStringLiteral("Add a ticket"));
    connect(addField_, &QLineEdit::returnPressed, this, &ColumnView::addTicket);
    layout->addWidget(addField_);

    connect(&context_, &ModelContext::changed, this, &ColumnView::modelChanged);
    refresh();
}

ColumnView::~ColumnView() = default;

namespace {

// The tickets whose cards may look different after a change of `object`.
void addConcernedTickets(ModelObject* object, std::vector<Ticket*>& tickets)
{
    if (auto* ticket = dynamic_cast<Ticket*>(object)) {
        tickets.push_back(ticket);
        // A blocker that finished or reopened changes the mark of those waiting on it.
        for (TicketLink* link : ticket->incomingLinks())
            if (link->source())
                tickets.push_back(link->source());
    } else if (auto* item = dynamic_cast<ChecklistItem*>(object)) {
        tickets.push_back(item->ticket());
    } else if (auto* link = dynamic_cast<TicketLink*>(object)) {
        tickets.push_back(link->source());
        tickets.push_back(link->target());
    } else if (auto* comment = dynamic_cast<TicketComment*>(object)) {
        tickets.push_back(comment->ticket());
    }
}

} // namespace

bool ColumnView::concerns(const ModelChange& change) const
{
    if (change.cause == ModelChange::Cause::rollback || change.touches(column_))
        return true;
    // Names and colours of epics and people, and iterations starting, show on
    // cards or decide the filter; they change seldom.
    if (change.involves<Epic>() || change.involves<Person>() || change.involves<Iteration>())
        return true;
    std::vector<Ticket*> tickets;
    for (const QSet<ModelObject*>* set : { &change.inserted, &change.updated })
        for (ModelObject* object : *set)
            addConcernedTickets(object, tickets);
    return std::any_of(tickets.begin(), tickets.end(), [&](const Ticket* ticket) {
        return ticket && !change.deletes(ticket) && ticket->column() == column_;
    });
}

void ColumnView::modelChanged(const ModelChange& change)
{
    if (!column_)
        return;
    if (change.deletes(column_) || change.deletedIds.contains(projectId_)) {
        detach();
        return;
    }
    if (!change.projectIds.contains(projectId_) && !change.involves<Person>())
        return;
    if (concerns(change))
        refresh();
}

const std::vector<Ticket*>& ColumnView::cards() const { return cards_->tickets(); }

void ColumnView::setFilter(const TicketFilter& filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    refresh();
}

void ColumnView::refresh()
{
    if (!column_)
        return;
    const std::vector<Ticket*> active = column_->activeTickets();
    // Measured again even when the list stayed: a new title or epic changes a height.
    cards_->setTickets(filter_.isActive() ? filter_.apply(active) : active);
    wip_->setCount(static_cast<qsizetype>(active.size()), column_->wipLimit());
    refreshHeader();
}

void ColumnView::refreshHeader()
{
    const int room = width - 20 - 2 - wip_->sizeHint().width() - settings_->sizeHint().width() - 12;
    name_->setText(name_->fontMetrics().elidedText(column_->name(), Qt::ElideRight, std::max(20, room)));
}

void ColumnView::setSettingsAvailable(bool available) { settings_->setEnabled(available); }

void ColumnView::detach()
{
    column_ = nullptr;
    project_ = nullptr;
    cards_->clear();
    setAcceptDrops(false);
    addField_->setEnabled(false);
}

bool ColumnView::drop(const std::vector<TicketDragItem>& items, Ticket* before)
{
    if (items.empty() || !column_)
        return false;
    Ticket* ticket = context_.object<Ticket>(items.front().id);
    if (!ticket || ticket->project() != project_)
        return false;
    if (before && before->id() == ticket->id())
        return false;
    std::optional<qint64> index;
    if (before) {
        std::vector<Ticket*> others = column_->activeTickets();
        std::erase_if(others, [&](const Ticket* t) { return t->id() == ticket->id(); });
        const auto at = std::find(others.begin(), others.end(), before);
        if (at != others.end())
            index = static_cast<qint64>(at - others.begin());
    }
    try {
        BoardService(context_).moveTicket(*ticket, *column_, index, Instant::now());
    } catch (const UserFacingError& error) {
        emit errorOccurred(error.sentence());
        return false;
    }
    return true;
}

void ColumnView::addTicket()
{
    if (!column_)
        return;
    const QString title = Text::trimmed(addField_->text());
    if (title.isEmpty())
        return;
    try {
        BoardService(context_).createTicket(*project_, title, QString(), TicketPriority::medium, column_, nullptr,
                                            std::nullopt, {}, Instant::now());
    } catch (const UserFacingError& error) {
        emit errorOccurred(error.sentence());
        return;
    }
    addField_->clear();
    // The new card is the last one; let the user see it arrive.
    cards_->scrollToEnd();
}

TicketCard* ColumnView::showCard(Ticket* ticket) { return cards_->show(ticket); }

std::vector<TicketCard*> ColumnView::visibleCards() const { return cards_->visibleCards(); }

Ticket* ColumnView::cardAt(const QPoint& position) const
{
    return cards_->ticketAt(cards_->viewport()->mapFrom(this, position));
}

void ColumnView::setDropTargeted(bool targeted)
{
    if (dropTargeted_ == targeted)
        return;
    dropTargeted_ = targeted;
    update();
}

void ColumnView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    p.fillPath(shape, QColor(0x1F, 0x23, 0x28, 15));
    if (dropTargeted_) {
        p.setPen(QPen(accentColour(), 2));
        p.drawPath(shape);
    }
}

void ColumnView::dragEnterEvent(QDragEnterEvent* event)
{
    if (column_ && TicketDragItem::fromMimeData(event->mimeData())) {
        event->acceptProposedAction();
        setDropTargeted(true);
    } else {
        event->ignore();
    }
}

void ColumnView::dragMoveEvent(QDragMoveEvent* event)
{
    if (dropTargeted_)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ColumnView::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropTargeted(false);
}

void ColumnView::dropEvent(QDropEvent* event)
{
    setDropTargeted(false);
    const std::optional<TicketDragItem> item = TicketDragItem::fromMimeData(event->mimeData());
    if (!item) {
        event->ignore();
        return;
    }
    const bool accepted = drop({ *item }, cardAt(event->position().toPoint()));
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---------------------------------------------------------------------------

WipBadge::WipBadge(QWidget* parent)
    : QWidget(parent)
{
    setFont(fontFor(TextStyle::caption));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WipBadge::setCount(qsizetype count, std::optional<qint64> limit)
{
    QString text = QString::fromStdString(NumberText::integer(count));
    if (limit)
        text += u'/' + QString::fromStdString(NumberText::integer(*limit));
    const bool over = limit && count > *limit;
    if (text == text_ && capsule_ == limit.has_value() && overLimit_ == over)
        return;
    text_ = text;
    capsule_ = limit.has_value();
    overLimit_ = over;
    if (!capsule_)
        setToolTip(QString());
    else
        setToolTip(overLimit_ ? QStringLiteral("Over the WIP limit") : QStringLiteral("Tickets / WIP limit"));
    updateGeometry();
    update();
}

QColor WipBadge::textColour() const { return overLimit_ ? problemColour() : secondaryTextColour(); }

QColor WipBadge::fillColour() const
{
    if (!overLimit_)
        return Qt::transparent;
    QColor fill = problemColour();
    fill.setAlphaF(0.2);
    return fill;
}

QSize WipBadge::sizeHint() const
{
    const QFontMetrics fm(font());
    const int inset = capsule_ ? 6 : 0;
    return { fm.horizontalAdvance(text_) + 2 * inset, fm.height() + (capsule_ ? 4 : 0) };
}

void WipBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (overLimit_) {
        p.setPen(Qt::NoPen);
        p.setBrush(fillColour());
        const qreal radius = height() / 2.0;
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
    p.setPen(textColour());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
}
