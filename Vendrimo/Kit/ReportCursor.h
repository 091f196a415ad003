#pragma once

#include "Kit/StatTile.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

// A column of a report table: a fixed width, or 0 for whatever the fixed
// columns leave, and how its cells align. A column of figures keeps its width
// where its numbers fit and widens where they don't (ReportCursor::fitted).
struct ReportColumn {
    double width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool figures = false;
};

// One text cell of a table row.
struct ReportCell {
    QString text;
    QFont font;
    QColor colour;
};

// Lays a report page out from top to bottom. The same code measures (without
// a painter) and paints (with one), so the height a page reports and what it
// draws never disagree.
class ReportCursor {
public:
    // Default spacing between the cells of a table row.
    static constexpr double cellSpacing = 8;
    static constexpr double dividerWidth = 0.5;

    ReportCursor(QPainter* painter, const QRectF& rect);

    QPainter* painter() const { return m_painter; }
    const QRectF& rect() const { return m_rect; }
    double left() const { return m_rect.left(); }
    double width() const { return m_rect.width(); }
    double y() const { return m_y; }
    // The height laid out so far.
    double used() const { return m_y - m_rect.top(); }
    void advance(double height) { m_y += height; }

    // One line cut to the width.
    void line(const QFont& font, const QColor& colour, const QString& text, Qt::Alignment alignment = Qt::AlignLeft);
    // The text wrapped at word boundaries.
    void wrapped(const QFont& font, const QColor& colour, const QString& text);
    // "•" and the sentence beside it, 6 points apart, the sentence wrapping.
    void bullet(const QFont& font, const QColor& colour, const QString& text);
    void section(const QString& title);
    void tiles(const std::vector<StatTile>& tiles);
    void divider();

    // The columns with every fixed column of figures as wide as its widest
    // cell in `rows` needs, where that is more than its own width; the room
    // comes out of the columns that take the remainder, so a number is never cut.
    static std::vector<ReportColumn> fitted(std::vector<ReportColumn> columns,
                                            const std::vector<std::vector<ReportCell>>& rows);
    // Where each column's cells go in a row `height` tall at the cursor.
    std::vector<QRectF> cells(const std::vector<ReportColumn>& columns, double height) const;
    // A row of text cells, one per column, each centred in the row's height.
    void row(const std::vector<ReportColumn>& columns, const std::vector<ReportCell>& cells, double height);
    // The header row of a table: 8-point semibold secondary texts.
    void header(const std::vector<ReportColumn>& columns, const std::vector<QString>& texts);

    // A wrapped note standing at the foot of the room; its height.
    static double footHeight(const QString& text, double width);
    void foot(const QString& text);

    static QFont bodyFont();
    static QFont smallFont();
    static QFont headerFont();
    static double lineHeight(const QFont& font);

private:
    QPainter* m_painter = nullptr;
    QRectF m_rect;
    double m_y = 0;
};
