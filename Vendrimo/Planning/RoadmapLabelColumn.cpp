/*
 * Paints one label cell for each roadmap row in view and answers tooltip requests over them. What
 * it draws comes from the scene given to setScene, shifted by the scroll position given to
 * setVerticalOffset; without a scene there is only background. cellRect turns a row into its place
 * in the widget, and both the painting and the chain mark build on it. Tooltips and clicks go the
 * other way, through itemAt, which adds the same offset back, so drawing and hit testing agree as
 * long as both read m_offset.
 */
#include "Planning/RoadmapLabelColumn.h"

#include "Kit/Appearance.h"
#include "Kit/ViewHelpers.h"
#include "Planning/RoadmapScene.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr double padding = 12;
constexpr double markSize = 12;

// Shared by chainMarkRect, which measures a name, and paintEvent, which draws it: with two
// different fonts the mark would no longer sit right behind the text.
QFont nameFont()
{
    QFont font = fontFor(TextStyle::callout);
    font.setBold(true);
    return font;
}

} // namespace

RoadmapLabelColumn::RoadmapLabelColumn(int width, QWidget* parent) : RoadmapRows(parent)
{
    setObjectName(QStringLiteral("roadmapLabels"));
    setFixedWidth(width);
    // Qt does not clear the widget before an opaque paint, so paintEvent has to fill the whole
    // exposed rectangle itself, and does so before it checks for a scene.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void RoadmapLabelColumn::setScene(const RoadmapScene* scene)
{
    // Only the pointer is kept, so the scene must stay alive while it is set here. The repaint is
    // requested even for the same address, whose contents may have changed.
    m_scene = scene;
    update();
}

void RoadmapLabelColumn::setVerticalOffset(int offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    update();
}

QRectF RoadmapLabelColumn::cellRect(int row) const
{
    if (!m_scene || row < 0 || row >= m_scene->rowCount())
        return {};
    // With a header of 44, rows of 54 and an offset of 100, row 2 starts at 44 + 108 - 100 = 52. A
    // row scrolled out above gets a negative y, not an empty rectangle.
    return QRectF(0, m_scene->headerHeight + m_scene->rowHeight * row - m_offset, width(), m_scene->rowHeight);
}

QRectF RoadmapLabelColumn::chainMarkRect(int row) const
{
    if (!m_scene || row < 0 || row >= int(m_scene->epics.size()) || !m_scene->epics[std::size_t(row)].onLongestChain)
        return {};
    const QRectF cell = cellRect(row);
    const QFontMetricsF names(nameFont());
    const QFontMetricsF dates(fontFor(TextStyle::caption));
    // The margin, the colour bar's width and the gap after it, as paintEvent adds them up for an
    // epic. The two computations must change together, and so must the room left for the name.
    const double textX = padding + 4 + 8;
    const double room = cell.width() - textX - padding - 4 - markSize;
    // The mark follows a short name and stops at the right margin for a long one. In a column 220
    // wide the room is 168: a name of 100 puts the mark at 24 + 100 + 4 = 128, one of 300 puts it
    // at 196, where it ends at 208, just inside the margin.
    const double nameWidth = std::min(room, names.horizontalAdvance(m_scene->epics[std::size_t(row)].name));
    const double top = cell.center().y() - (names.height() + 2 + dates.height()) / 2;
    return QRectF(textX + nameWidth + 4, top + (names.height() - markSize) / 2, markSize, markSize);
}

void RoadmapLabelColumn::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().base());
    if (!m_scene)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const double rowHeight = m_scene->rowHeight;
    const QRectF exposed = event->rect();
    // Inverts cellRect to find the rows the exposed strip touches. At an offset of 100 with a
    // header of 44 and rows of 54, y 0 gives floor(56 / 54) = row 1. The clamps cover a strip that
    // reaches into the header or below the last row; if it shows no row, last is less than first
    // and the loop does not run.
    const int first = std::max(0, int(std::floor((exposed.top() + m_offset - m_scene->headerHeight) / rowHeight)));
    const int last = std::min(m_scene->rowCount() - 1,
                              int(std::floor((exposed.bottom() + m_offset - m_scene->headerHeight) / rowHeight)));
    const QFont names = nameFont();
    const QFont captions = fontFor(TextStyle::caption);
    const QFontMetricsF nameMetrics(names);
    const QFontMetricsF captionMetrics(captions);
    const double textHeight = nameMetrics.height() + 2 + captionMetrics.height();
    const int epicCount = int(m_scene->epics.size());
    const double dpr = devicePixelRatioF();

    for (int row = first; row <= last; ++row) {
        const QRectF cell = cellRect(row);
        const double top = cell.center().y() - textHeight / 2;
        QString name;
        QString detail;
        QColor detailColour = secondaryTextColour();
        double textX = padding;
        double room = cell.width() - 2 * padding;
        if (row < epicCount) {
            const RoadmapEpicRow& epic = m_scene->epics[std::size_t(row)];
            // The colour bar keeps the epic's own colour, late or not.
            QPainterPath bar;
            bar.addRoundedRect(QRectF(padding, cell.center().y() - 16, 4, 32), 2, 2);
            painter.fillPath(bar, epic.swatch);
            textX += 4 + 8;
            room -= 4 + 8;
            name = epic.name;
            detail = epic.dateRangeText;
            if (epic.late)
                detailColour = colourOf(NamedColour::red);
            if (epic.onLongestChain) {
                // The name gives up the gap and the mark's width, so that even an elided name ends
                // before the mark.
                room -= 4 + markSize;
                const QRectF mark = chainMarkRect(row);
                painter.drawPixmap(mark.topLeft(), symbolPixmap(QStringLiteral("arrow.triangle.branch"), accentColour(),
                                                                int(markSize), dpr));
            }
        } else {
            // Milestone rows come after the epics, so with 3 epics row 4 is milestone 1.
            const RoadmapMilestoneRow& milestone = m_scene->milestones[std::size_t(row - epicCount)];
            const QString symbol = milestone.done ? QStringLiteral("flag.checkered") : QStringLiteral("flag.fill");
            painter.drawPixmap(QPointF(padding + 2, cell.center().y() - 7),
                               symbolPixmap(symbol, milestone.colour(), 14, dpr));
            textX += 18 + 8;
            room -= 18 + 8;
            name = milestone.name;
            detail = milestone.dayText;
        }
        painter.setFont(names);
        painter.setPen(palette().text().color());
        // drawText takes the baseline at a point, hence the ascent added to the top of the line.
        painter.drawText(QPointF(textX, top + nameMetrics.ascent()),
                         nameMetrics.elidedText(singleLine(name), Qt::ElideRight, room));
        painter.setFont(captions);
        painter.setPen(detailColour);
        // The detail line gets the full width up to the margin rather than the name's reduced
        // room, because the chain mark stands beside the name only.
        painter.drawText(QPointF(textX, top + nameMetrics.height() + 2 + captionMetrics.ascent()),
                         captionMetrics.elidedText(detail, Qt::ElideRight, cell.width() - textX - padding));
        painter.fillRect(QRectF(0, cell.bottom() - 1, cell.width(), 1), separatorColour());
    }
}

bool RoadmapLabelColumn::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_scene) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto item = itemAt(help->pos().y());
        if (item && chainMarkRect(item->row).adjusted(-2, -2, 2, 2).contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("On the longest chain"), this);
        else if (item)
            QToolTip::showText(help->globalPos(), plainToolTip(item->name), this);
        else
            QToolTip::hideText();
        // A tooltip request is used up here even over the header or below the last row, where a
        // text still showing from another row is hidden.
        return true;
    }
    return QWidget::event(event);
}
