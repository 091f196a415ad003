#pragma once

#include "Formats/TicketCSV.h"

#include <QListView>

class ImportIssueModel;

// The list of a file's problems under the import preview and the report:
// each issue on its own line with its icon at the top, the text wrapped to
// the list's width. Rows are laid out in batches, so a file of tens of
// thousands of bad rows shows its first page at once and scrolls while the
// rest is measured.
class ImportIssueList : public QListView {
    Q_OBJECT
public:
    explicit ImportIssueList(QWidget* parent = nullptr);

    void setIssues(QList<ImportIssue> issues);
    ImportIssueModel* issueModel() const { return m_model; }

private:
    ImportIssueModel* m_model;
};
