#pragma once

#include "Board/TicketEditorSection.h"

#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class RowsShownNote;

// "Files": the files the ticket refers to, oldest first, each with "Open" and a
// remove button; "Add file…", which links any number of picked files. A file
// is never copied, and removing a reference leaves the file where it is. A row
// whose file cannot be found says so and cannot be opened, but can be removed.
// Many files show their first rows, a page more at a time on request, and say
// how many there are.
class TicketFilesSection : public TicketEditorSection {
    Q_OBJECT
public:
    explicit TicketFilesSection(TicketDetailView& editor);

    void refresh(const ModelChange* change, bool rewriteFocused) override;

    // "Add file…": opens the picker; the files chosen are linked on its answer.
    void pickFiles();
    // Links each path in the order given; a refused one does not stop the
    // others, and the last refusal is shown.
    void addFiles(const QStringList& paths);

    // What one row shows.
    struct Row {
        QUuid fileLinkID;
        QString name;
        QString path;
        bool reachable = false;
        friend bool operator==(const Row&, const Row&) = default;
    };
    // The rows shown, and how many files there are.
    const std::vector<Row>& rows() const { return m_rows; }
    qsizetype fileCount() const { return m_total; }
    RowsShownNote* rowsShownNote() const { return m_note; }
    // The caption under row i's name: the path, or "File not found: " and the path.
    QLabel* pathLabel(std::size_t i) const;
    QPushButton* openButton(std::size_t i) const;
    QToolButton* removeButton(std::size_t i) const;
    QPushButton* addButton() const { return m_add; }
    // The open picker, or null.
    QFileDialog* picker() const { return m_picker; }

private:
    // The rows to show; counts the files into m_total.
    std::vector<Row> currentRows(const Ticket& ticket);
    void showRows(std::vector<Row> rows);
    void open(const QUuid& fileLinkID);

    std::vector<Row> m_rows;
    qsizetype m_total = 0;
    RowsShownNote* m_note;
    QWidget* m_rowsWidget = nullptr;
    QVBoxLayout* m_column;
    QPushButton* m_add;
    QPointer<QFileDialog> m_picker;
};
