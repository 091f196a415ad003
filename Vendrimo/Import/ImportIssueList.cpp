/*
 * Sets up a read-only list view that wraps long messages, and passes new issues on to its own
 * model.
 */
#include "Import/ImportIssueList.h"

#include "Import/ImportIssueModel.h"

#include <QStyledItemDelegate>

namespace {

// The icon sits beside the first line of a wrapped message, not its middle.
class TopAlignedIconDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option from the index first; alignments set before this call
        // could be overwritten by it.
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationAlignment = Qt::AlignLeft | Qt::AlignTop;
        option->displayAlignment = Qt::AlignLeft | Qt::AlignTop;
    }
};

} // namespace

ImportIssueList::ImportIssueList(QWidget* parent) : QListView(parent), m_model(new ImportIssueModel(this))
{
    setObjectName(QStringLiteral("importIssues"));
    setModel(m_model);
    setItemDelegate(new TopAlignedIconDelegate(this));
    setWordWrap(true);
    // Without this a message too long for its row could end in dots instead of being shown whole.
    setTextElideMode(Qt::ElideNone);
    setIconSize(QSize(16, 16));
    setSpacing(2);
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ImportIssueList::setIssues(QList<ImportIssue> issues)
{
    // The model resets before the scroll, so a new file's issues start at their first row wherever
    // the old list stood.
    m_model->setIssues(std::move(issues));
    scrollToTop();
}
