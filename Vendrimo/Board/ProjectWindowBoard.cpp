#include "Board/ProjectWindowBoard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

#include "Board/ColumnView.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Kit/ViewHelpers.h"

BoardContent::BoardContent(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent)
    : QScrollArea(parent), context_(context), project_(&project), projectId_(project.id()), filter_(filter)
{
    setObjectName(QStringLiteral("boardContent"));
    setFrameShape(QFrame::NoFrame);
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

    row_ = new QWidget;
    row_->setObjectName(QStringLiteral("boardRow"));
    row_->setAutoFillBackground(false);
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(16, 16, 16, 16);
    rowLayout_->setSpacing(12);
    rowLayout_->setAlignment(Qt::AlignLeft);

    addColumn_ = new QPushButton(symbolIcon(QStringLiteral("plus"), secondaryTextColour(), 14),
                                 QStringLiteral("Add column"));
    addColumn_->setObjectName(QStringLiteral("addColumn"));
    addColumn_->setAutoDefault(false);
    addColumn_->setEnabled(columnSheetsAvailable_);
    rowLayout_->addWidget(addColumn_, 0, Qt::AlignTop);
    rowLayout_->addStretch(1);
    setWidget(row_);

    connect(&context_, &ModelContext::changed, this, &BoardContent::modelChanged);
    syncColumns();
}

void BoardContent::setFilter(const TicketFilter& filter)
{
    filter_ = filter;
    for (ColumnView* view : columns_)
        view->setFilter(filter);
}

void BoardContent::setColumnSheetsAvailable(bool available)
{
    columnSheetsAvailable_ = available;
    addColumn_->setEnabled(available);
    for (ColumnView* view : columns_)
        view->setSettingsAvailable(available);
}

ColumnView* BoardContent::columnView(const BoardColumn* column) const
{
    const auto it = std::find_if(columns_.begin(), columns_.end(),
                                 [&](const ColumnView* view) { return view->column() == column; });
    return it == columns_.end() ? nullptr : *it;
}

ColumnView* BoardContent::makeColumnView(BoardColumn& column)
{
    auto* view = new ColumnView(context_, column, *project_, filter_, row_);
    view->setSettingsAvailable(columnSheetsAvailable_);
    connect(view, &ColumnView::openRequested, this, &BoardContent::openRequested);
    connect(view, &ColumnView::errorOccurred, this, &BoardContent::errorOccurred);
    connect(view, &ColumnView::editRequested, this, [this, view] {
        if (view->column())
            emit editRequested(view->column());
    });
    return view;
}

void BoardContent::modelChanged(const ModelChange& change)
{
    if (!project_)
        return;
    if (change.deletedIds.contains(projectId_)) {
        project_ = nullptr;
        return;
    }
    if (change.cause == ModelChange::Cause::rollback || change.involves<BoardColumn>())
        syncColumns();
}

void BoardContent::syncColumns()
{
    const std::vector<BoardColumn*> wanted = project_->sortedColumns();
    std::vector<ColumnView*> views;
    views.reserve(wanted.size());
    std::vector<ColumnView*> old = columns_;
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
    if (views == columns_)
        return;
    for (ColumnView* view : columns_)
        rowLayout_->removeWidget(view);
    for (std::size_t i = 0; i < views.size(); ++i) {
        rowLayout_->insertWidget(static_cast<int>(i), views[i]);
        views[i]->show();
    }
    columns_ = std::move(views);
}
