#pragma once

#include "Formats/TicketCSV.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QList>

// The problems of a ticket file or of its import, one row each, in the order
// given: a red octagon for an error (the row was left out), an orange triangle
// for a warning, and "Row N: message" as plain text, since messages quote
// what the file holds. Texts are made when a row is shown, so tens of
// thousands of issues cost no more than the list itself.
class ImportIssueModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The symbol name of the row's icon, for whoever checks what is drawn.
    static constexpr int symbolRole = Qt::UserRole + 1;

    explicit ImportIssueModel(QObject* parent = nullptr);

    void setIssues(QList<ImportIssue> issues);
    const QList<ImportIssue>& issues() const { return m_issues; }

    // "Row 3: The title is empty. Row skipped."
    static QString text(const ImportIssue& issue);
    // "xmark.octagon.fill" or "exclamationmark.triangle.fill".
    static QString symbol(const ImportIssue& issue);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<ImportIssue> m_issues;
    QIcon m_errorIcon;
    QIcon m_warningIcon;
};
