#include "Import/ImportIssueModel.h"

#include "Kit/ViewHelpers.h"
#include "Kit/WrappingLabel.h"
#include "Model/IntegerText.h"
#include "Model/Text.h"

ImportIssueModel::ImportIssueModel(QObject* parent)
    : QAbstractListModel(parent),
      m_errorIcon(symbolIcon(QStringLiteral("xmark.octagon.fill"), problemColour(), 16)),
      m_warningIcon(symbolIcon(QStringLiteral("exclamationmark.triangle.fill"), warningColour(), 16))
{
}

void ImportIssueModel::setIssues(QList<ImportIssue> issues)
{
    beginResetModel();
    m_issues = std::move(issues);
    endResetModel();
}

QString ImportIssueModel::text(const ImportIssue& issue)
{
    // A message may quote a field of the file, which may be long.
    return QStringLiteral("Row ") + plainIntegerText(issue.rowNumber) + QStringLiteral(": ")
           + Text::shownPart(issue.message);
}

QString ImportIssueModel::symbol(const ImportIssue& issue)
{
    return issue.isError ? QStringLiteral("xmark.octagon.fill") : QStringLiteral("exclamationmark.triangle.fill");
}

int ImportIssueModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_issues.size());
}

QVariant ImportIssueModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_issues.size())
        return {};
    const ImportIssue& issue = m_issues[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // The style wraps a row at its words: a long word quoted from the file
        // breaks too, rather than running past the row unseen.
        return withBreakOpportunities(text(issue));
    case Qt::AccessibleTextRole:
        return text(issue);
    case Qt::DecorationRole:
        return issue.isError ? m_errorIcon : m_warningIcon;
    case symbolRole:
        return symbol(issue);
    default:
        return {};
    }
}
