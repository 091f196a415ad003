#include "Planning/TicketLineList.h"

#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Planning/TicketLine.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

bool isTabStop(const QWidget* widget)
{
    return widget && (widget->focusPolicy() & Qt::TabFocus) && !widget->isHidden() && widget->isEnabled();
}

} // namespace

TicketLineList::TicketLineList(ModelContext& context, QScrollArea& area, MakeLine makeLine, QWidget* parent)
    : QWidget(parent), m_context(context), m_area(area), m_viewport(area.viewport()), m_makeLine(std::move(makeLine))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Empty, the list takes no room and no spacing in its column.
    setVisible(false);
    connect(m_area.verticalScrollBar(), &QScrollBar::valueChanged, this, &TicketLineList::placeLines);
    m_viewport->installEventFilter(this);
}

void TicketLineList::setTickets(std::vector<QUuid> tickets, Dress dress)
{
    m_ids = std::move(tickets);
    m_dress = std::move(dress);
    if (!m_ids.empty() && m_lineHeight == 0) {
        // Every line is as high as the first: one measures them all.
        TicketLine* line = acquire();
        fill(*line, 0);
        line->ensurePolished();
        m_lineHeight = line->sizeHint().height();
        m_pool.push_back(line);
    }
    // The rows keep their lines, which show the row's ticket as it now stands.
    for (const auto& [index, line] : m_lines)
        if (index < m_ids.size())
            fill(*line, index);
    updateGeometry();
    setVisible(!m_ids.empty());
    placeLines();
}

TicketLine* TicketLineList::lineAt(std::size_t index) const
{
    const auto it = m_lines.find(index);
    return it == m_lines.end() ? nullptr : it->second;
}

TicketLine* TicketLineList::showLine(std::size_t index)
{
    if (index >= m_ids.size())
        return nullptr;
    TicketLine* line = lineAt(index);
    if (!line) {
        line = acquire();
        m_lines.emplace(index, line);
        fill(*line, index);
        line->setGeometry(0, rowTop(index), width(), m_lineHeight);
        line->show();
        chainLines();
    }
    // The scroll gives the lines around it theirs.
    m_area.ensureWidgetVisible(line, 0, 0);
    return line;
}

std::optional<std::size_t> TicketLineList::indexOf(const TicketLine* line) const
{
    for (const auto& [index, built] : m_lines)
        if (built == line)
            return index;
    return std::nullopt;
}

std::vector<TicketLine*> TicketLineList::builtLines() const
{
    std::vector<TicketLine*> lines;
    for (const auto& [index, line] : m_lines)
        lines.push_back(line);
    return lines;
}

QSize TicketLineList::sizeHint() const
{
    const int rows = int(m_ids.size());
    return {480, rows == 0 ? 0 : rows * pitch() - spacing};
}

QSize TicketLineList::minimumSizeHint() const { return {160, sizeHint().height()}; }

bool TicketLineList::focusNextPrevChild(bool next)
{
    const QWidget* focused = window()->focusWidget();
    std::optional<std::size_t> at;
    for (const auto& [index, line] : m_lines)
        if (line == focused || line->isAncestorOf(focused))
            at = index;
    // While lines are handed round, Qt passes on the focus of one it hides.
    if (!at || m_placing)
        return QWidget::focusNextPrevChild(next);
    TicketLine* line = m_lines.at(*at);
    const bool onControl = focused != line;
    QWidget* ownControl = control(*line);
    if (next) {
        if (!onControl && isTabStop(ownControl)) {
            focusPart(*ownControl);
            return true;
        }
        if (*at + 1 < m_ids.size()) {
            focusPart(*showLine(*at + 1));
            return true;
        }
    } else {
        if (onControl) {
            focusPart(*line);
            return true;
        }
        if (*at > 0) {
            TicketLine* previous = showLine(*at - 1);
            QWidget* previousControl = control(*previous);
            focusPart(isTabStop(previousControl) ? *previousControl : *previous);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void TicketLineList::focusPart(QWidget& part)
{
    part.setFocus(Qt::TabFocusReason);
    m_area.ensureWidgetVisible(&part);
}

bool TicketLineList::eventFilter(QObject* watched, QEvent* event)
{
    // The rows in view change as the viewport grows and as the list moves in
    // the page, with whatever holds it. Every other event passes untouched,
    // and the area is not asked for its viewport: the events of the area's
    // own teardown come here too, once it is an area no more.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Resize && watched == m_viewport) || (type == QEvent::Move && watched != m_viewport))
        placeLines();
    return QWidget::eventFilter(watched, event);
}

void TicketLineList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page itself moves as it scrolls, which the scroll bar reports.
    for (QWidget* holder = parentWidget(); holder && holder != m_area.widget() && holder != m_area.viewport();
         holder = holder->parentWidget())
        holder->installEventFilter(this);
    placeLines();
}

void TicketLineList::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeLines();
}

void TicketLineList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeLines();
}

void TicketLineList::placeLines()
{
    if (m_placing)
        return;
    m_placing = true;
    const std::size_t count = m_ids.size();
    std::vector<std::size_t> wanted;
    if (count > 0) {
        // The ends keep their lines so that Tab enters the list at its first
        // row, and Shift+Tab at its last, from wherever it stands.
        wanted.push_back(0);
        wanted.push_back(count - 1);
        const QWidget* viewport = m_area.viewport();
        if (isVisible() && viewport->isAncestorOf(this)) {
            const int top = -mapTo(viewport, QPoint(0, 0)).y();
            const int screen = viewport->height();
            const int from = std::max(0, top - screen);
            const int to = top + 2 * screen;
            if (to > 0)
                for (std::size_t i = std::size_t(from / pitch()); i < count && rowTop(i) < to; ++i)
                    wanted.push_back(i);
        }
        if (const std::optional<std::size_t> focused = focusedIndex(); focused && *focused < count)
            wanted.push_back(*focused);
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    }

    std::map<std::size_t, TicketLine*> previous = std::move(m_lines);
    m_lines.clear();
    for (std::size_t index : wanted)
        if (const auto kept = previous.find(index); kept != previous.end()) {
            m_lines.emplace(index, kept->second);
            previous.erase(kept);
        }
    // Lines that leave go back first, to be handed to the rows that come.
    // The one with the focus leaves last, once the new last row can take it.
    const QWidget* focused = window()->focusWidget();
    TicketLine* leavingWithFocus = nullptr;
    bool changed = !previous.empty();
    for (const auto& [index, line] : previous) {
        if (focused && (line == focused || line->isAncestorOf(focused))) {
            leavingWithFocus = line;
            continue;
        }
        line->hide();
        m_pool.push_back(line);
    }
    for (std::size_t index : wanted)
        if (!m_lines.contains(index)) {
            TicketLine* line = acquire();
            fill(*line, index);
            m_lines.emplace(index, line);
            changed = true;
        }
    for (const auto& [index, line] : m_lines) {
        line->setGeometry(0, rowTop(index), width(), m_lineHeight);
        line->show();
    }
    if (leavingWithFocus) {
        if (!m_lines.empty())
            m_lines.rbegin()->second->setFocus(Qt::OtherFocusReason);
        leavingWithFocus->hide();
        m_pool.push_back(leavingWithFocus);
    }
    if (changed)
        chainLines();
    m_placing = false;
}

std::optional<std::size_t> TicketLineList::focusedIndex() const
{
    const QWidget* focused = window()->focusWidget();
    if (!focused || !isAncestorOf(focused))
        return std::nullopt;
    for (const auto& [index, line] : m_lines)
        if (line == focused || line->isAncestorOf(focused))
            return index;
    return std::nullopt;
}

TicketLine* TicketLineList::acquire()
{
    if (!m_pool.empty()) {
        TicketLine* line = m_pool.back();
        m_pool.pop_back();
        return line;
    }
    TicketLine* line = m_makeLine(this);
    // Shown when it is given a row, not with the list.
    line->hide();
    return line;
}

void TicketLineList::fill(TicketLine& line, std::size_t index)
{
    if (m_dress)
        m_dress(line);
    if (const Ticket* ticket = m_context.object<Ticket>(m_ids[index]))
        line.setTicket(*ticket);
}

void TicketLineList::chainLines()
{
    // Qt orders only widgets that take the focus: the list does while it
    // puts its lines after itself.
    const Qt::FocusPolicy own = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    QWidget* previous = this;
    for (const auto& [index, line] : m_lines) {
        setTabOrder(previous, line);
        previous = line;
        if (QWidget* end = control(*line)) {
            setTabOrder(line, end);
            previous = end;
        }
    }
    setFocusPolicy(own);
}

QWidget* TicketLineList::control(const TicketLine& line)
{
    QWidget* end = line.trailing();
    return end && end->focusPolicy() != Qt::NoFocus ? end : nullptr;
}
