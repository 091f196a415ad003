#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class ModelContext;
class QScrollArea;
class TicketLine;

// The ticket lines of one list of the iteration panel, standing in the page
// of the panel's scroll area. Only the rows in view, a screen's worth above
// and below them, the first and the last row and the row with the focus have
// a line: the others are room of a line's height. Lines are handed from row
// to row as the page scrolls and refilled, not rebuilt, when the tickets
// change, so the line under the pointer and the line with the focus stay.
//
// By keyboard the list reads as if every row had its line: Tab enters at the
// first line (Shift+Tab at the last), goes from each line to its control and
// on to the next line, scrolled into view, and leaves after the last.
class TicketLineList : public QWidget {
    Q_OBJECT
public:
    // Makes a line, with the control at its end, as a child of `parent`.
    using MakeLine = std::function<TicketLine*(QWidget* parent)>;
    // Sets what the list's owner wants of a line before it shows a ticket.
    using Dress = std::function<void(TicketLine&)>;

    TicketLineList(ModelContext& context, QScrollArea& area, MakeLine makeLine, QWidget* parent = nullptr);

    static constexpr int spacing = 6;

    // The tickets, top to bottom. The lines a row keeps are refilled.
    void setTickets(std::vector<QUuid> tickets, Dress dress = {});
    const std::vector<QUuid>& ticketIDs() const { return m_ids; }
    std::size_t count() const { return m_ids.size(); }

    // The line of row `index` when it has one now; null otherwise.
    TicketLine* lineAt(std::size_t index) const;
    // The line of row `index`, scrolled into view; null past the last row.
    TicketLine* showLine(std::size_t index);
    std::optional<std::size_t> indexOf(const TicketLine* line) const;
    // The lines that exist now, top to bottom.
    std::vector<TicketLine*> builtLines() const;
    // The top of row `index` in the list.
    int rowTop(std::size_t index) const { return int(index) * pitch(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int pitch() const { return m_lineHeight + spacing; }
    // Gives a line to the rows in view and around them, and takes it from
    // the rest.
    void placeLines();
    std::optional<std::size_t> focusedIndex() const;
    TicketLine* acquire();
    void fill(TicketLine& line, std::size_t index);
    // Puts the lines in the focus chain in their rows' order, after the list.
    void chainLines();
    static QWidget* control(const TicketLine& line);
    void focusPart(QWidget& part);

    ModelContext& m_context;
    QScrollArea& m_area;
    // The area's viewport as the list first saw it, which it watches.
    QPointer<QWidget> m_viewport;
    MakeLine m_makeLine;
    Dress m_dress;
    std::vector<QUuid> m_ids;
    int m_lineHeight = 0;
    std::map<std::size_t, TicketLine*> m_lines;
    std::vector<TicketLine*> m_pool;
    bool m_placing = false;
};
