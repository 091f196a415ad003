#pragma once

#include "Board/TicketFilter.h"
#include "Kit/Clock.h"

#include <QPoint>
#include <QScrollArea>

#include <optional>
#include <vector>

class BoardColumn;
class ColumnView;
class DragAutoScroll;
class ModelContext;
class Project;
class QHBoxLayout;
class QDropEvent;
class QPushButton;
class Ticket;
struct ModelChange;

// The Board mode of the project window: one column view per column of the
// project, side by side in position order, then "Add column", in a row that
// scrolls sideways. Columns come and go and change places as the project's
// columns do; each column keeps its own cards current. A card dragged near
// either side scrolls the row, so that every column can be reached; one let go
// in the gap between two columns goes to the nearer of them.
class BoardContent : public QScrollArea {
    Q_OBJECT
public:
    BoardContent(ModelContext& context, Project& project, const TicketFilter& filter, QWidget* parent = nullptr,
                 Clock clock = Clock());

    void setFilter(const TicketFilter& filter);
    // Whether the columns' gear buttons and "Add column" are offered: only
    // once a window answers editRequested with the column sheets.
    void setColumnSheetsAvailable(bool available);

    // Gives the keyboard to the board: the first card of the first column
    // that shows one, else the field that adds a ticket to the first column.
    void takeKeyboard();

    const std::vector<ColumnView*>& columnViews() const { return m_columns; }
    ColumnView* columnView(const BoardColumn* column) const;
    QPushButton* addColumnButton() const { return m_addColumn; }
    DragAutoScroll* dragAutoScroll() const { return m_autoScroll; }

signals:
    void openRequested(Ticket* ticket);
    void editRequested(BoardColumn* column);
    void errorOccurred(const QString& sentence);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The column view a drop at a point of the screen goes to: the one under
    // it, else the nearest within a gap's width; none farther off.
    ColumnView* columnAt(const QPoint& global) const;
    void outlineColumnUnderDrag();
    void endDrag();
    bool redirectDrop(QWidget* receiver, QDropEvent* event);
    void modelChanged(const ModelChange& change);
    // The project shown; null once it is gone.
    Project* project() const;
    // Matches the column views to the project's columns, reusing each view.
    void syncColumns();
    ColumnView* makeColumnView(Project& project, BoardColumn& column);
    // Hands the keyboard focus from a card of `from` to the nearest card at
    // the height `y` in the first column `step` ways that shows one.
    void focusBeside(ColumnView* from, int step, int y);

    ModelContext& m_context;
    QUuid m_projectID;
    TicketFilter m_filter;
    Clock m_clock;
    bool m_columnSheetsAvailable = false;
    std::vector<ColumnView*> m_columns;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
    QPushButton* m_addColumn;
    DragAutoScroll* m_autoScroll;
    // Where a drag over the board was last, on the screen; none without one.
    std::optional<QPoint> m_dragAt;
};
