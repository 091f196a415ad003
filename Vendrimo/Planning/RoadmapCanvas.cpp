/*
 * Draws the roadmap's timeline from a `RoadmapScene`: a header of months and weeks, a row for each
 * epic, then a row for each milestone, with arrows and the today line on top. `setScene` stores
 * the scene and sizes the widget, and `paintEvent` then paints what the exposed rectangle needs.
 * Geometry and texts come from shared helpers such as `textStacks`, `bandRect` and `headerLabels`,
 * so that sizing, drawing and the gaps in the today line agree on where a text stands. Rows are
 * numbered with the epics first, so a milestone's row is its index plus the number of epics. The
 * scene is kept as a plain pointer and has to outlive its use here.
 */
#include "Planning/RoadmapCanvas.h"

#include "Kit/Appearance.h"
#include "Kit/ViewHelpers.h"
#include "Model/CivilDateConversions.h"
#include "Model/IntegerText.h"
#include "Planning/RoadmapScene.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

QFont captionFont(bool bold = false)
{
    QFont font = fontFor(TextStyle::caption);
    font.setBold(bold);
    return font;
}

// The smaller caption under a caption.
QFont caption2Font()
{
    // Scaling works only for a font sized in points; for one sized in pixels `pointSizeF` is -1.
    QFont font = fontFor(TextStyle::caption);
    font.setPointSizeF(font.pointSizeF() * 0.9);
    return font;
}

QFont smallFont(bool bold)
{
    QFont font = QApplication::font();
    font.setPointSizeF(7.5);
    font.setBold(bold);
    return font;
}

// The least width a milestone's texts are cut to, however near the
// timeline's end its day is.
constexpr double leastMilestoneRoom = 160;

// A day that `QDate` rejects counts as Julian day 0, so that callers can still subtract the
// range's start from it.
qint64 julian(const CivilDate& day)
{
    const QDate date(int(day.year), int(day.month), int(day.day));
    return date.isValid() ? date.toJulianDay() : 0;
}

// Where lines of text stacked at (x, centreY), `spacing` apart, are drawn:
// one rectangle a line.
std::vector<QRectF> stackRects(double x, double centreY, const RoadmapCanvas::TextLines& lines, double spacing = 1)
{
    double total = 0;
    for (const auto& [text, font] : lines)
        total += QFontMetricsF(font).height();
    total += spacing * double(lines.size() - 1);
    double y = centreY - total / 2;
    std::vector<QRectF> rects;
    for (const auto& [text, font] : lines) {
        const QFontMetricsF metrics(font);
        rects.emplace_back(x, y, metrics.horizontalAdvance(text), metrics.height());
        y += metrics.height() + spacing;
    }
    return rects;
}

// Takes its places from `stackRects`, as `textRects` does, so the texts are drawn where the canvas
// width and the today line expect them.
void drawStack(QPainter& painter, const RoadmapCanvas::TextStack& stack, const QColor& colour)
{
    const std::vector<QRectF> rects = stackRects(stack.x, stack.centreY, stack.lines);
    painter.setPen(colour);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const auto& [text, font] = stack.lines[i];
        painter.setFont(font);
        // `drawText` with a point places the baseline there, so the ascent is added to the
        // rectangle's top.
        painter.drawText(QPointF(rects[i].left(), rects[i].top() + QFontMetricsF(font).ascent()), text);
    }
}

// `x` is the symbol's left edge, while `centreY` is its vertical middle. The device's pixel ratio
// is passed on so that the pixmap can match the screen's resolution.
void drawSymbol(QPainter& painter, const QString& symbol, const QColor& colour, double x, double centreY, int size)
{
    const QPixmap pixmap = symbolPixmap(symbol, colour, size, painter.device()->devicePixelRatioF());
    painter.drawPixmap(QPointF(x, centreY - size / 2.0), pixmap);
}

} // namespace

RoadmapCanvas::RoadmapCanvas(QWidget* parent) : RoadmapRows(parent)
{
    setObjectName(QStringLiteral("roadmapCanvas"));
    // Qt then doesn't clear the background before painting, so `paintEvent` has to fill the whole
    // exposed rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
}

void RoadmapCanvas::setScene(const RoadmapScene* scene)
{
    // Set before measuring, because `textRects` reads `m_scene`. With null the widget keeps its
    // size and paints only its background.
    m_scene = scene;
    if (m_scene) {
        // The range's width, or more where a row's text reaches past its end.
        double right = m_scene->range.width;
        for (int row = 0; row < m_scene->rowCount(); ++row)
            for (const QRectF& rect : textRects(row))
                right = std::max(right, rect.right() + 12);
        setFixedSize(int(std::ceil(right)), int(std::ceil(m_scene->height())));
    }
    update();
}

// Of what is painted, the month names follow the visible left edge, and the today line breaks
// around them. Both changes lie in the header, so the rows aren't repainted while scrolling.
void RoadmapCanvas::setVisibleLeft(double x)
{
    if (x == m_visibleLeft)
        return;
    m_visibleLeft = x;
    if (m_scene)
        update(QRect(0, 0, width(), int(std::ceil(m_scene->headerHeight))));
}

// The order of the stacks matters: the first is the row's caption and the second, if there is one,
// is the text beside the forecast band. `paintEpicRow` picks them by these positions. An invalid
// row or a missing scene gives no stacks.
std::vector<RoadmapCanvas::TextStack> RoadmapCanvas::textStacks(int row) const
{
    if (!m_scene || row < 0 || row >= m_scene->rowCount())
        return {};
    const double centre = rowCentre(row);
    const int epicCount = int(m_scene->epics.size());
    if (row >= epicCount) {
        const RoadmapMilestoneRow& milestone = m_scene->milestones[std::size_t(row - epicCount)];
        const double x = m_scene->x(milestone.day) + 12;
        // The name and the epic's in the detail are cut where the timeline
        // ends, so that no text widens it; one by its last day keeps a
        // caption's room past the end.
        const double room = std::max(m_scene->range.width - 12 - x, leastMilestoneRoom);
        const auto cut = [room](const QString& text, const QFont& font) {
            return QFontMetricsF(font).elidedText(singleLine(text), Qt::ElideRight, room);
        };
        TextLines lines{{cut(milestone.name, captionFont(true)), captionFont(true)}};
        if (!milestone.detail.isEmpty())
            lines.emplace_back(cut(milestone.detail, caption2Font()), caption2Font());
        return {{x, centre, lines}};
    }
    const RoadmapEpicRow& epic = m_scene->epics[std::size_t(row)];
    const double x = m_scene->x(epic.startDay);
    // The bar sits 6 above the row's centre, which leaves room for the band below it.
    const double barCentre = centre - 6;
    const QStringList captions = captionTexts(row);
    std::vector<TextStack> stacks;
    if (!epic.endDay) {
        stacks.push_back({x + 12, barCentre, {{captions.value(0), captionFont()}}});
    } else {
        // The same least width of 8 is used in `barRect` and `paintEpicRow`; if one changes
        // without the others, the caption no longer lines up with the bar.
        const double width = std::max(8.0, m_scene->x(*epic.endDay) - x);
        stacks.push_back(
            {x + width + 12, barCentre, {{captions.value(0), captionFont(true)}, {captions.value(1), caption2Font()}}});
    }
    const QRectF band = bandRect(row);
    // This doesn't depend on the end day: an epic that has only a start can still have a band, and
    // its text is then the second stack too.
    if (!band.isEmpty())
        stacks.push_back({band.right() + 8, band.center().y(), {{bandText(row), caption2Font()}}});
    return stacks;
}

std::vector<QRectF> RoadmapCanvas::textRects(int row) const
{
    std::vector<QRectF> rects;
    for (const TextStack& stack : textStacks(row))
        for (const QRectF& rect : stackRects(stack.x, stack.centreY, stack.lines))
            rects.push_back(rect);
    return rects;
}

// Returns the vertical stretches of the today line between `top` and `bottom`, leaving out the
// parts where a header label or row text stands in its way.
std::vector<std::pair<double, double>> RoadmapCanvas::todayLine(double top, double bottom) const
{
    if (!m_scene || !(bottom > top))
        return {};
    // The bands of the texts the line would cross, a point clear of them.
    const double todayX = m_scene->range.todayX;
    // The line is 2 wide and gets 2 of clearance on both sides, hence a width of 6 starting 2 to
    // its left.
    const QRectF line(todayX - 2, top, 2 + 2 + 2, bottom - top);
    std::vector<std::pair<double, double>> crossed;
    const auto avoid = [&](const QRectF& text) {
        if (text.intersects(line))
            crossed.emplace_back(text.top() - 1, text.bottom() + 1);
    };
    // The "Today" label is left out because it belongs beside the line and shouldn't break it.
    for (const HeaderLabel& label : headerLabels(todayX - 2, todayX + 4))
        if (label.kind != HeaderLabel::Kind::today)
            avoid(label.rect);
    const double rowHeight = m_scene->rowHeight;
    const int firstRow = std::max(0, int(std::floor((top - m_scene->headerHeight) / rowHeight)));
    const int lastRow =
        std::min(m_scene->rowCount() - 1, int(std::floor((bottom - m_scene->headerHeight) / rowHeight)));
    for (int row = firstRow; row <= lastRow; ++row)
        for (const QRectF& rect : textRects(row))
            avoid(rect);
    // Sorted by their tops, the gaps can be walked once even where they overlap. From 0 to 100
    // with gaps 20-34 and 30-45, the first yields the stretch 0-20, the second only moves `from`
    // on to 45, and the end adds 45-100.
    std::sort(crossed.begin(), crossed.end());
    std::vector<std::pair<double, double>> stretches;
    double from = top;
    for (const auto& [gapTop, gapBottom] : crossed) {
        if (gapTop > from)
            stretches.emplace_back(from, std::min(gapTop, bottom));
        from = std::max(from, gapBottom);
        if (from >= bottom)
            break;
    }
    if (from < bottom)
        stretches.emplace_back(from, bottom);
    return stretches;
}

// Needs a scene, which the callers check. With a header of 50 and rows of 60, row 2 is centred at
// 50 + 120 + 30 = 200.
double RoadmapCanvas::rowCentre(int row) const
{
    return m_scene->headerHeight + m_scene->rowHeight * row + m_scene->rowHeight / 2;
}

// Empty for a milestone's row and for an epic without an end. With the row's centre at 100, the
// bar runs from 83 to 105.
QRectF RoadmapCanvas::barRect(int row) const
{
    if (!m_scene || row < 0 || row >= int(m_scene->epics.size()))
        return {};
    const RoadmapEpicRow& epic = m_scene->epics[std::size_t(row)];
    if (!epic.endDay)
        return {};
    const double x = m_scene->x(epic.startDay);
    const double width = std::max(8.0, m_scene->x(*epic.endDay) - x);
    return QRectF(x, rowCentre(row) - 6 - 11, width, 22);
}

// The band runs from the `p50` day to the `p85` day and needs both. An empty rectangle means that
// there is no band, and `textStacks`, `bandText` and `paintEpicRow` rely on that.
QRectF RoadmapCanvas::bandRect(int row) const
{
    if (!m_scene || row < 0 || row >= int(m_scene->epics.size()))
        return {};
    const RoadmapEpicRow& epic = m_scene->epics[std::size_t(row)];
    if (!epic.schedule || !epic.schedule->p50 || !epic.schedule->p85)
        return {};
    const qint64 start = m_scene->range.start.toJulianDay();
    const double ppd = m_scene->range.pointsPerDay;
    const double x50 = ppd * double(julian(*epic.schedule->p50) - start);
    // Keeps the band at least 4 wide when the two days are close or equal. At 3 points a day, days
    // 10 and 11 lie at 30 and 33, and the right edge becomes 34.
    const double x85 = std::max(x50 + 4, ppd * double(julian(*epic.schedule->p85) - start));
    return QRectF(x50, rowCentre(row) + 14 - 3.5, x85 - x50, 7);
}

// Gives one text for an epic without an end and two for one with an end, which is why `textStacks`
// makes the same distinction.
QStringList RoadmapCanvas::captionTexts(int row) const
{
    if (!m_scene || row < 0 || row >= int(m_scene->epics.size()))
        return {};
    const RoadmapEpicRow& epic = m_scene->epics[std::size_t(row)];
    if (!epic.endDay)
        return {QStringLiteral("Starts ") + epic.startText};
    // For 12 days with 3 of 8 done this reads "12 days · 3/8 done", followed by " · late" when the
    // epic is late.
    QString counts = plainIntegerText(epic.dayCount()) + QStringLiteral(" days · ") + plainIntegerText(epic.done) + u'/'
                     + plainIntegerText(epic.total) + QStringLiteral(" done");
    if (epic.late)
        counts += QStringLiteral(" · late");
    return {epic.endText, counts};
}

QString RoadmapCanvas::bandText(int row) const
{
    // A band that isn't empty proves that the schedule and its `p85` day are present, so both can
    // be dereferenced below.
    if (bandRect(row).isEmpty())
        return {};
    const EpicSchedule& schedule = *m_scene->epics[std::size_t(row)].schedule;
    QString text = QStringLiteral("85%: ") + displayShort(*schedule.p85);
    if (schedule.chanceByDue)
        text += QStringLiteral(" · ") + chanceText(*schedule.chanceByDue) + QStringLiteral(" by due date");
    return text;
}

// Takes the milestone's own index, not its row, and returns the texts in full, whereas
// `textStacks` cuts them to the room there is.
QStringList RoadmapCanvas::milestoneTexts(int milestone) const
{
    if (!m_scene || milestone < 0 || milestone >= int(m_scene->milestones.size()))
        return {};
    const RoadmapMilestoneRow& row = m_scene->milestones[std::size_t(milestone)];
    QStringList texts{row.name};
    if (!row.detail.isEmpty())
        texts.append(row.detail);
    return texts;
}

void RoadmapCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF exposed = event->rect();
    // Comes before the check for a scene, so that an empty canvas is filled as well.
    painter.fillRect(exposed, palette().base());
    m_rowsPainted = 0;
    if (!m_scene)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<HeaderLabel> labels = headerLabels(exposed.left(), exposed.right());
    // The header goes first because its month lines run down through the rows, and bars and texts
    // should cover them.
    paintHeader(painter, exposed, labels);

    // Rows, by index from the exposed band.
    const double rowHeight = m_scene->rowHeight;
    // `floor` matters above the rows. With a header of 50 and rows of 60, an exposed bottom of 40
    // gives -1 and no row is painted, while plain truncation would give row 0.
    const int firstRow = std::max(0, int(std::floor((exposed.top() - m_scene->headerHeight) / rowHeight)));
    const int lastRow =
        std::min(m_scene->rowCount() - 1, int(std::floor((exposed.bottom() - m_scene->headerHeight) / rowHeight)));
    const int epicCount = int(m_scene->epics.size());
    for (int row = firstRow; row <= lastRow; ++row) {
        const double centre = rowCentre(row);
        if (row < epicCount)
            paintEpicRow(painter, m_scene->epics[std::size_t(row)], centre);
        else
            paintMilestoneRow(painter, row - epicCount, centre);
        painter.fillRect(QRectF(exposed.left(), centre + rowHeight / 2 - 1, exposed.width(), 1), separatorColour());
        ++m_rowsPainted;
    }

    // Arrows above the rows, only those crossing the exposed rectangle.
    for (const RoadmapArrow& arrow : m_scene->arrows) {
        // An arrow may point left or up, so the rectangle is normalized first. The margins take in
        // the connector's 8-point stubs and the arrowhead, and give a level arrow a height,
        // without which it would intersect nothing.
        const QRectF bounds = QRectF(arrow.from, arrow.to).normalized().adjusted(-10, -5, 10, 5);
        if (bounds.intersects(exposed))
            paintArrow(painter, arrow);
    }

    // Today, unclamped.
    const double todayX = m_scene->range.todayX;
    const QColor red = colourOf(NamedColour::red);
    // The 60 on the right keeps the label painted when the line itself is already outside the
    // exposed part.
    if (todayX + 60 >= exposed.left() && todayX - 2 <= exposed.right()) {
        // It breaks off where it would run through a text.
        for (const auto& [from, to] : todayLine(exposed.top(), exposed.bottom()))
            painter.fillRect(QRectF(todayX, from, 2, to - from), red);
        // A month's line may run through the label: it stands on a plate of the canvas.
        const HeaderLabel today = todayLabel();
        const QFont font = smallFont(true);
        painter.fillRect(today.rect.adjusted(-2, 0, 2, 0), palette().base());
        painter.setPen(red);
        painter.setFont(font);
        painter.drawText(QPointF(today.rect.left(), today.rect.top() + QFontMetricsF(font).ascent()), today.text);
    }
}

RoadmapCanvas::HeaderLabel RoadmapCanvas::todayLabel() const
{
    const QString text = QStringLiteral("Today");
    const QFontMetricsF metrics(smallFont(true));
    // In the band of the month names; Quarters have no week days, so their
    // row is free for it.
    const double top = m_scene->headerHeight - (m_scene->zoom == RoadmapZoom::quarters ? 22 : 36);
    return {HeaderLabel::Kind::today, text,
            QRectF(m_scene->range.todayX + 4, top, metrics.horizontalAdvance(text), metrics.height())};
}

// Places the labels for the stretch from `fromX` to `toX`. `paintHeader` and `todayLine` both use
// it, so the line breaks at the names that are really drawn. "Today" is always the first label
// when there is a scene.
std::vector<RoadmapCanvas::HeaderLabel> RoadmapCanvas::headerLabels(double fromX, double toX) const
{
    std::vector<HeaderLabel> labels;
    if (!m_scene)
        return labels;
    const RoadmapRange& range = m_scene->range;
    const double ppd = range.pointsPerDay;
    const double end = range.width;
    const qint64 start = range.start.toJulianDay();
    // A label reaches some way right of its line, and a month's name may have
    // moved past "Today": start a little to the left.
    const QDate from = QDate::fromJulianDay(start + qint64(std::floor(std::max(0.0, fromX - 160) / ppd)));
    const QDate to = std::min(QDate::fromJulianDay(start + qint64(std::ceil(std::min(toX, end) / ppd)) + 1), range.end);

    const HeaderLabel today = todayLabel();
    labels.push_back(today);
    const QLocale locale;
    const QFontMetricsF monthMetrics(captionFont(true));
    for (const QDate& month : monthStarts(from, to)) {
        // The month that began before the range, or before the part in
        // view, keeps its name at the left edge.
        const double line = std::max({0.0, m_visibleLeft, range.x(month)});
        // A name has to end 4 before the next month and 2 before the timeline's end. For a month
        // from 300 to 420 with the view starting at 350, it begins at 354 and may reach 416.
        const double limit = std::min(range.x(month.addMonths(1)) - 4, end - 2);
        // Month names run from three letters to eight in some languages, more
        // than a month of the Quarters zoom holds: the longest form that fits.
        for (const QString& text :
             {locale.toString(month, QStringLiteral("MMM yy")), locale.toString(month, QStringLiteral("MMM")),
              locale.standaloneMonthName(month.month(), QLocale::NarrowFormat)}) {
            QRectF rect(line + 4, 6, monthMetrics.horizontalAdvance(text), monthMetrics.height());
            // Moved before the fit is tested, so a name pushed aside by "Today" must still end
            // within its month.
            if (rect.intersects(today.rect))
                rect.moveLeft(today.rect.right() + 6);
            // If not even the narrow form fits, the month gets no name.
            if (rect.right() <= limit) {
                labels.push_back({HeaderLabel::Kind::month, text, rect});
                break;
            }
        }
    }
    if (m_scene->zoom == RoadmapZoom::quarters)
        return labels;
    const QFontMetricsF dayMetrics(smallFont(false));
    const double top = m_scene->headerHeight - 22;
    for (const QDate& week : weekStarts(std::max(from, range.start), to, m_scene->firstDayOfWeek)) {
        const QString text = plainIntegerText(week.day());
        const QRectF rect(range.x(week) + 2, top, dayMetrics.horizontalAdvance(text), dayMetrics.height());
        // A number that would reach past the timeline's end is left out, not cut.
        if (rect.right() <= end)
            labels.push_back({HeaderLabel::Kind::weekDay, text, rect});
    }
    return labels;
}

void RoadmapCanvas::paintHeader(QPainter& painter, const QRectF& exposed, const std::vector<HeaderLabel>& labels) const
{
    const RoadmapRange& range = m_scene->range;
    const qint64 start = range.start.toJulianDay();
    const QDate from =
        QDate::fromJulianDay(start + qint64(std::floor(std::max(0.0, exposed.left()) / range.pointsPerDay)));
    const QDate to =
        std::min(QDate::fromJulianDay(start + qint64(std::ceil(exposed.right() / range.pointsPerDay)) + 1), range.end);
    const QColor separator = separatorColour();
    // The first month can have begun before the range; its line would lie left of the canvas and
    // is skipped, though its name is still shown.
    for (const QDate& month : monthStarts(from, to))
        if (month >= range.start)
            painter.fillRect(QRectF(range.x(month), exposed.top(), 1, exposed.height()), separator);
    if (m_scene->zoom != RoadmapZoom::quarters)
        for (const QDate& week : weekStarts(std::max(from, range.start), to, m_scene->firstDayOfWeek))
            painter.fillRect(QRectF(range.x(week), m_scene->headerHeight - 10, 1, 8), separator);

    painter.setPen(secondaryTextColour());
    for (const HeaderLabel& label : labels) {
        // "Today" is skipped because `paintEvent` draws it last, on its own plate. The other test
        // drops labels that lie outside the exposed part, as `headerLabels` begins its search
        // further left.
        if (label.kind == HeaderLabel::Kind::today || !label.rect.intersects(exposed))
            continue;
        const QFont font = label.kind == HeaderLabel::Kind::month ? captionFont(true) : smallFont(false);
        painter.setFont(font);
        painter.drawText(QPointF(label.rect.left(), label.rect.top() + QFontMetricsF(font).ascent()), label.text);
    }
}

void RoadmapCanvas::paintEpicRow(QPainter& painter, const RoadmapEpicRow& row, double centreY) const
{
    const QColor colour = row.colour();
    const QColor secondary = secondaryTextColour();
    const double x = m_scene->x(row.startDay);
    const double barCentre = centreY - 6;
    // The index comes from the element's address, so `row` must refer to an element of
    // `m_scene->epics` itself; a copy would give a meaningless index.
    const int index = int(&row - m_scene->epics.data());
    const std::vector<TextStack> texts = textStacks(index);
    if (!row.endDay) {
        // A start without an end: a play mark and when it starts.
        drawSymbol(painter, QStringLiteral("play.fill"), colour, x - 5, barCentre, 12);
        drawStack(painter, texts.at(0), secondary);
    } else {
        const double width = std::max(8.0, m_scene->x(*row.endDay) - x);
        const QRectF bar(x, barCentre - 11, width, 22);
        QColor track = colour;
        track.setAlphaF(0.28);
        QPainterPath shape;
        shape.addRoundedRect(bar, 6, 6);
        painter.fillPath(shape, track);
        // An epic with a total of 0 counts as not started, which avoids dividing by zero. With 3
        // of 8 done, a bar 200 wide is filled for 75.
        const double fraction = row.total > 0 ? double(row.done) / double(row.total) : 0.0;
        if (fraction > 0) {
            painter.save();
            // The full rounded shape is filled through a clip, so the filled part keeps the bar's
            // corners. Without the restore, the outline and the diamond would be clipped too.
            painter.setClipRect(QRectF(x, bar.top(), width * fraction, bar.height()), Qt::IntersectClip);
            painter.fillPath(shape, colour);
            painter.restore();
        }
        QPen outline(colour, 1);
        if (row.span.inferred)
            outline.setDashPattern({4, 3});
        painter.strokePath(shape, outline);
        // The due marker: a diamond whose leading edge sits 7 points before the bar's end.
        QPainterPath diamond;
        const double size = 12;
        // For a bar from 100 to 300 the centre is at 299 and the diamond spans 293 to 305, which
        // leaves 7 before the caption at 312.
        const QPointF centre(x + width - 7 + size / 2, barCentre);
        diamond.moveTo(centre.x(), centre.y() - size / 2);
        diamond.lineTo(centre.x() + size / 2, centre.y());
        diamond.lineTo(centre.x(), centre.y() + size / 2);
        diamond.lineTo(centre.x() - size / 2, centre.y());
        diamond.closeSubpath();
        painter.fillPath(diamond, colour);
        drawStack(painter, texts.at(0), row.late ? colourOf(NamedColour::red) : secondary);
    }

    const QRectF band = bandRect(index);
    if (band.isEmpty())
        return;
    // The band isn't empty, so the schedule is present.
    const EpicSchedule& schedule = *row.schedule;
    // Teal while the 85 % day keeps the due day, red once it passes it.
    const QColor bandColour =
        schedule.p85SlipDays && *schedule.p85SlipDays >= 1 ? colourOf(NamedColour::red) : QColor(0x14, 0xB8, 0xA6);
    QColor faded = bandColour;
    faded.setAlphaF(0.45);
    QPainterPath bandShape;
    bandShape.addRoundedRect(band, 3, 3);
    painter.fillPath(bandShape, faded);
    painter.fillRect(QRectF(band.left(), band.center().y() - 5.5, 2, 11), bandColour);
    painter.fillRect(QRectF(band.right() - 1, band.center().y() - 5.5, 2, 11), bandColour);
    // `textStacks` adds this second stack under the same test on `bandRect`, so `at(1)` exists
    // whenever this line is reached.
    drawStack(painter, texts.at(1), bandColour);
}

void RoadmapCanvas::paintMilestoneRow(QPainter& painter, int index, double centreY) const
{
    const RoadmapMilestoneRow& row = m_scene->milestones[std::size_t(index)];
    const QColor colour = row.colour();
    const double x = m_scene->x(row.day);
    drawSymbol(painter, QStringLiteral("flag.fill"), colour, x - 6, centreY, 14);
    // `index` counts milestones, but `textStacks` expects a row, so the epics are added. The flag
    // ends 8 right of the day and the text starts at 12.
    drawStack(painter, textStacks(int(m_scene->epics.size()) + index).at(0), colour);
}

void RoadmapCanvas::paintArrow(QPainter& painter, const RoadmapArrow& arrow) const
{
    const QColor colour = arrow.conflict ? colourOf(NamedColour::orange) : secondaryTextColour();
    const double midY = (arrow.from.y() + arrow.to.y()) / 2;
    // Leaves to the right and arrives from the left whichever way the arrow runs. From (100, 50)
    // to (200, 150) it turns at (108, 50), (108, 100), (192, 100) and (192, 150).
    QPainterPath connector(arrow.from);
    connector.lineTo(arrow.from.x() + 8, arrow.from.y());
    connector.lineTo(arrow.from.x() + 8, midY);
    connector.lineTo(arrow.to.x() - 8, midY);
    connector.lineTo(arrow.to.x() - 8, arrow.to.y());
    connector.lineTo(arrow.to);
    QPen pen(colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (arrow.conflict)
        pen.setDashPattern({3, 2});
    painter.strokePath(connector, pen);
    QPainterPath head(arrow.to);
    head.lineTo(arrow.to.x() - 6, arrow.to.y() - 3.5);
    head.lineTo(arrow.to.x() - 6, arrow.to.y() + 3.5);
    head.closeSubpath();
    painter.fillPath(head, colour);
}

// Shows an epic's name as a tooltip. The item is found by height alone, so it appears anywhere
// along the row, not just over the bar.
bool RoadmapCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_scene) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto item = itemAt(help->pos().y());
        if (item && item->isEpic)
            QToolTip::showText(help->globalPos(), plainToolTip(item->name), this);
        else
            QToolTip::hideText();
        // Reports the event as handled even when nothing is shown, so it isn't passed on to the
        // base class.
        return true;
    }
    return QWidget::event(event);
}
