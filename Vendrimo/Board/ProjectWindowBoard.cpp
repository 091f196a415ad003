#include "Board/ProjectWindowBoard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

#include "Board/ColumnView.h"
#include "Kit/ProjectChange.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Kit/ViewHelpers.h"

BoardContent::BoardContent(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent)
    : QScrollArea(parent), m_context(context), m_project(&project), m_projectId(project.id()), m_filter(filter)
{
    setObjectName(QStringLiteral("boardContent"));
    setFrameShape(QFrame::NoFrame);
    // The columns' controls and cards take the focus, never the area around them.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The columns take the whole height and scroll their own cards.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0 16px; }"
        "QScrollBar::handle:horizontal { background: rgba(31, 35, 40, 0.22); border-radius: 3px;"
        "  margin-top: 2px; margin-bottom: 2px; min-width: 40px; }"
        "QScrollBar::handle:horizontal:hover { background: rgba(31, 35, 40, 0.38); }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"));

    m_row = new QWidget;
    m_row->setObjectName(QStringLiteral("boardRow"));
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(16, 16, 16, 16);
    m_rowLayout->setSpacing(12);
    m_rowLayout->setAlignment(Qt::AlignLeft);

    m_addColumn = new QPushButton(symbolIcon(QStringLiteral("plus"), secondaryTextColour(), 14),
                                 QStringLiteral("Add column"));
    m_addColumn->setObjectName(QStringLiteral("addColumn"));
    m_addColumn->setAutoDefault(false);
    m_addColumn->setEnabled(m_columnSheetsAvailable);
    m_rowLayout->addWidget(m_addColumn, 0, Qt::AlignTop);
    m_rowLayout->addStretch(1);
    setWidget(m_row);

    connect(&m_context, &ModelContext::changed, this, &BoardContent::modelChanged);
    syncColumns();
}

void BoardContent::setFilter(const TicketFilter& filter)
{
    m_filter = filter;
    for (ColumnView* view : m_columns)
        view->setFilter(filter);
}

void BoardContent::setColumnSheetsAvailable(bool available)
{
    m_columnSheetsAvailable = available;
    m_addColumn->setEnabled(available);
    for (ColumnView* view : m_columns)
        view->setSettingsAvailable(available);
}

ColumnView* BoardContent::columnView(const BoardColumn* column) const
{
    const auto it = std::find_if(m_columns.begin(), m_columns.end(),
                                 [&](const ColumnView* view) { return view->column() == column; });
    return it == m_columns.end() ? nullptr : *it;
}

ColumnView* BoardContent::makeColumnView(BoardColumn& column)
{
    auto* view = new ColumnView(m_context, column, *m_project, m_filter, m_row);
    view->setSettingsAvailable(m_columnSheetsAvailable);
    connect(view, &ColumnView::openRequested, this, &BoardContent::openRequested);
    connect(view, &ColumnView::errorOccurred, this, &BoardContent::errorOccurred);
    connect(view, &ColumnView::sidewaysFocusRequested, this,
            [this, view](int step, int y) { focusBeside(view, step, y); });
    connect(view, &ColumnView::editRequested, this, [this, view] {
        if (view->column())
            emit editRequested(view->column());
    });
    return view;
}

void BoardContent::modelChanged(const ModelChange& change)
{
    if (!m_project)
        return;
    switch (projectChange(change, m_projectId)) {
    case ProjectChange::gone:
        m_project = nullptr;
        break;
    case ProjectChange::refresh:
        if (change.cause == ModelChange::Cause::rollback || change.involves<BoardColumn>())
            syncColumns();
        break;
    case ProjectChange::none:
        break;
    }
}

void BoardContent::syncColumns()
{
    const std::vector<BoardColumn*> wanted = m_project->sortedColumns();
    std::vector<ColumnView*> views;
    views.reserve(wanted.size());
    std::vector<ColumnView*> old = m_columns;
    for (BoardColumn* column : wanted) {
        const auto it = std::find_if(old.begin(), old.end(),
                                     [&](const ColumnView* view) { return view->column() == column; });
        if (it != old.end()) {
            views.push_back(*it);
            old.erase(it);
        } else {
            views.push_back(makeColumnView(*column));
        }
    }
    // Views of deleted columns have let go of them already; never read them.
    for (ColumnView* gone : old) {
        gone->hide();
        gone->deleteLater();
    }
    if (views == m_columns)
        return;
    for (ColumnView* view : m_columns)
        m_rowLayout->removeWidget(view);
    for (std::size_t i = 0; i < views.size(); ++i) {
        m_rowLayout->insertWidget(static_cast<int>(i), views[i]);
        views[i]->show();
    }
    m_columns = std::move(views);
    // Tab goes through the columns as they stand, then to "Add column";
    // columns made later would otherwise come last.
    QWidget* previous = nullptr;
    for (ColumnView* view : m_columns)
        for (QWidget* stop : view->tabStops()) {
            if (previous)
                setTabOrder(previous, stop);
            previous = stop;
        }
    if (previous)
        setTabOrder(previous, m_addColumn);
}

void BoardContent::focusBeside(ColumnView* from, int step, int y)
{
    auto at = std::find(m_columns.begin(), m_columns.end(), from);
    if (at == m_columns.end())
        return;
    // Columns without a card are passed over.
    for (std::ptrdiff_t i = (at - m_columns.begin()) + step; i >= 0 && i < std::ssize(m_columns); i += step) {
        ColumnView* beside = m_columns[static_cast<std::size_t>(i)];
        if (beside->focusCardNear(beside->mapFrom(m_row, from->mapTo(m_row, QPoint(0, y))).y())) {
            ensureWidgetVisible(beside, 0, 0);
            return;
        }
    }
}
