#include "Kit/ChartKit.h"

#include "Model/CivilDateConversions.h"
#include "Model/Text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "NumberText.h"

namespace ChartKit {

namespace {

constexpr double secondsPerDay = 86400.0;
constexpr double tickLength = 4;
constexpr double labelGap = 4;
constexpr double ruleTextGap = 4; // between a rule's text and a bar beside it
constexpr double legendSwatch = 8;

double niceStep(double span, int desired, bool wholeNumbers)
{
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    const double raw = span / std::max(desired, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double multiple : {1.0, 2.0, 2.5, 5.0})
        if (multiple * magnitude >= raw * (1 - 1e-9)) {
            step = multiple * magnitude;
            break;
        }
    if (!wholeNumbers)
        return step;
    // Counted things: a step of 1 at least, and 5 rather than 2.5.
    if (step < 1)
        return 1;
    return step == std::floor(step) ? step : 2 * step;
}

QString defaultLabel(double value)
{
    if (!std::isfinite(value))
        return {};
    return QString::fromStdString(NumberText::general(value));
}

QDate utcDay(double value)
{
    if (!std::isfinite(value))
        return {};
    const CivilDate day = civilDateUTC(Instant(value));
    return QDate(int(day.year), int(day.month), int(day.day));
}

QString defaultDayText(QDate day, bool withYear)
{
    if (!day.isValid())
        return {};
    const CivilDate civil(day.year(), day.month(), day.day());
    return withYear ? displayText(civil) : displayShort(civil);
}

// The ticks' labels as the days they stand for, by one rule for every axis of days.
void labelDays(const Scale& scale, std::vector<Tick>& ticks)
{
    const auto dayOf = scale.day ? scale.day : std::function<QDate(double)>(utcDay);
    const auto text = scale.dayText ? scale.dayText : std::function<QString(QDate, bool)>(defaultDayText);
    std::vector<QDate> days;
    for (const Tick& tick : ticks)
        days.push_back(dayOf(tick.value));
    const bool withYear = daysNeedYear(days);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        ticks[i].label = days[i].isValid() ? text(days[i], withYear) : QString();
}

// Whole days, the step chosen so that about `desired` of them cover the span.
// From two days on each step is at most half as long again as the one before,
// so that no span is left with far fewer.
std::vector<double> dateTicks(double lo, double hi, int desired)
{
    const double firstDay = std::ceil(lo / secondsPerDay - 1e-9);
    const double lastDay = std::floor(hi / secondsPerDay + 1e-9);
    const double spanDays = std::max(0.0, lastDay - firstDay);
    const double most = std::max(desired, 1);
    double step = 0;
    for (double days : {1.0, 2.0, 3.0, 4.0, 5.0, 7.0, 10.0, 14.0, 21.0, 28.0, 42.0, 56.0, 84.0, 126.0, 182.0, 273.0})
        if (spanDays / days <= most) {
            step = days;
            break;
        }
    // Years of 52 weeks beyond: 1, 1.5, 2, 3, 4, 5 and 7 times a power of ten of them.
    for (double power = 1; step == 0 && power < 1e15; power *= 10)
        for (double years : {1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 7.0})
            if (spanDays / (364 * years * power) <= most) {
                step = 364 * years * power;
                break;
            }
    if (step == 0)
        return {};
    // Counted rather than stepped to the end, which days too far from 1970
    // for a step to change them would never reach.
    const double first = std::ceil(firstDay / step) * step;
    std::vector<double> ticks;
    for (int i = 0; i <= int(most) && first + i * step <= lastDay; ++i)
        ticks.push_back((first + i * step) * secondsPerDay);
    return ticks;
}

struct Extent {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double v)
    {
        if (!std::isfinite(v))
            return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool empty() const { return lo > hi; }
};

// The values the marks put along x (horizontal = false) or y.
Extent extentOf(const Chart& chart, bool alongY)
{
    Extent extent;
    const bool barsGrowAlongY = chart.barDirection == BarDirection::vertical;
    for (const BarMark& bar : chart.bars) {
        if (alongY == barsGrowAlongY) {
            extent.add(bar.base);
            extent.add(bar.base + bar.value);
        } else {
            extent.add(bar.position);
        }
    }
    for (const Series& series : chart.series) {
        for (std::size_t i = 0; i < series.points.size(); ++i) {
            extent.add(alongY ? series.points[i].y() : series.points[i].x());
            if (alongY && series.areaOpacity > 0)
                extent.add(i < series.lower.size() ? series.lower[i] : 0.0);
        }
    }
    for (const PointMark& point : chart.points)
        extent.add(alongY ? point.point.y() : point.point.x());
    for (const RuleMark& rule : chart.rules)
        if ((rule.direction == RuleDirection::horizontal) == alongY)
            extent.add(rule.value);
    return extent;
}

// `measured` holds the marks' values once measured, so that a layout that asks
// for fewer ticks measures them only once.
std::pair<double, double> domainOf(const Chart& chart, const Scale& scale, bool alongY, int desired,
                                   std::optional<Extent>& measured)
{
    if (scale.kind == ScaleKind::category)
        return {-0.5, std::max<double>(scale.categories.size(), 1) - 0.5};
    if (scale.domain) {
        auto [lo, hi] = *scale.domain;
        if (!(hi > lo))
            hi = lo + (scale.kind == ScaleKind::date ? secondsPerDay : 1);
        return {lo, hi};
    }
    if (!measured)
        measured = extentOf(chart, alongY);
    const Extent& extent = *measured;
    const bool valueAxis = alongY == (chart.barDirection == BarDirection::vertical) || (alongY && chart.bars.empty());
    if (scale.kind == ScaleKind::date) {
        if (extent.empty())
            return {0, secondsPerDay};
        return {extent.lo, std::max(extent.hi, extent.lo + secondsPerDay)};
    }
    if (valueAxis) {
        // Amounts stand on zero and end on a round value.
        const double lo = extent.empty() ? 0 : std::min(0.0, extent.lo);
        const double hi = extent.empty() ? 0 : std::max(0.0, extent.hi);
        const double top = hi > 0 ? niceCeiling(hi, desired, scale.wholeNumbers) : 0;
        const double bottom = lo < 0 ? -niceCeiling(-lo, desired, scale.wholeNumbers) : 0;
        return top > bottom ? std::pair(bottom, top) : std::pair(bottom, bottom + 1);
    }
    if (extent.empty())
        return {0, 1};
    // Bars along a number scale need half a step of room on each side.
    const double pad = chart.bars.empty() ? 0 : 0.5;
    if (extent.hi - extent.lo <= 0)
        return {extent.lo - 0.5, extent.hi + 0.5};
    return {extent.lo - pad, extent.hi + pad};
}

std::vector<Tick> ticksOf(const Scale& scale, std::pair<double, double> domain, int desired)
{
    std::vector<double> values;
    if (scale.kind == ScaleKind::category) {
        for (qsizetype i = 0; i < scale.categories.size(); ++i)
            values.push_back(double(i));
    } else if (scale.kind == ScaleKind::date) {
        values = dateTicks(domain.first, domain.second, desired);
    } else {
        values = niceTicks(domain.first, domain.second, desired, scale.wholeNumbers);
    }
    std::vector<Tick> ticks;
    const bool days = scale.day || (scale.kind == ScaleKind::date && !scale.label);
    for (double value : values) {
        Tick tick;
        tick.value = value;
        // Days are labelled below, all of them by one rule.
        if (!days && scale.kind == ScaleKind::category)
            tick.label = Text::shownPart(scale.label ? scale.label(value) : scale.categories.value(qsizetype(value)));
        else if (!days)
            tick.label = scale.label ? scale.label(value) : defaultLabel(value);
        ticks.push_back(std::move(tick));
    }
    if (days)
        labelDays(scale, ticks);
    return ticks;
}

double mapLinear(double value, std::pair<double, double> domain, double from, double to)
{
    const double span = domain.second - domain.first;
    if (span == 0 || !std::isfinite(span))
        return from;
    return from + (value - domain.first) / span * (to - from);
}

std::vector<PlacedText> stackAnnotation(const Annotation& annotation, const QPaintDevice* device)
{
    std::vector<PlacedText> lines;
    for (const AnnotationLine& line : annotation.lines) {
        const QFontMetricsF metrics(line.font, const_cast<QPaintDevice*>(device));
        const QString text = Text::shownPart(line.text);
        const double width = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
        lines.push_back({text, line.font, line.colour, QRectF(0, 0, width, metrics.height())});
    }
    return lines;
}

// Cuts lines wider than `width` with "…", so that text after a mark keeps to one line inside the chart.
void elideStack(std::vector<PlacedText>& lines, double width, const QPaintDevice* device)
{
    for (PlacedText& line : lines) {
        if (line.rect.width() <= width)
            continue;
        const QFontMetricsF metrics(line.font, const_cast<QPaintDevice*>(device));
        line.text = width > 0 ? metrics.elidedText(line.text, Qt::ElideRight, width) : QString();
        line.rect.setWidth(line.text.isEmpty() ? 0 : std::min(width, metrics.horizontalAdvance(line.text)));
    }
}

QSizeF stackSize(const std::vector<PlacedText>& lines)
{
    QSizeF size(0, 0);
    for (const PlacedText& line : lines) {
        size.setWidth(std::max(size.width(), line.rect.width()));
        size.setHeight(size.height() + line.rect.height());
    }
    return size;
}

// Puts a measured stack with its box at `box`, each line centred in it.
void placeStack(std::vector<PlacedText>& lines, const QRectF& box)
{
    double y = box.top();
    for (PlacedText& line : lines) {
        line.rect = QRectF(box.center().x() - line.rect.width() / 2, y, line.rect.width(), line.rect.height());
        y += line.rect.height();
    }
}

// The box of an annotation around a mark whose extent is `mark`, kept inside `bounds`.
QRectF annotationBox(const Annotation& annotation, QSizeF size, const QRectF& mark, const QRectF& bounds)
{
    QRectF box(QPointF(), size);
    const double gap = annotation.spacing;
    switch (annotation.place) {
    case AnnotationPlace::top:
        box.moveBottom(mark.top() - gap);
        box.moveLeft(mark.center().x() - size.width() / 2);
        break;
    case AnnotationPlace::topTrailing:
        box.moveBottom(mark.top() - gap);
        box.moveRight(mark.right());
        break;
    case AnnotationPlace::topLeading:
        box.moveBottom(mark.top() - gap);
        box.moveLeft(mark.left());
        break;
    case AnnotationPlace::trailing:
        box.moveLeft(mark.right() + gap);
        box.moveTop(mark.center().y() - size.height() / 2);
        break;
    }
    if (box.right() > bounds.right())
        box.moveRight(bounds.right());
    if (box.left() < bounds.left())
        box.moveLeft(bounds.left());
    if (box.top() < bounds.top())
        box.moveTop(bounds.top());
    return box;
}

// The left edge nearest `preferred`, between `lo` and `hi`, at which a box
// `width` wide standing from `top` to `bottom` meets none of `taken`; none
// when every edge in reach meets one.
std::optional<double> freeLeft(const std::vector<QRectF>& taken, double top, double bottom, double width, double lo,
                               double hi, double preferred)
{
    if (hi < lo)
        return std::nullopt;
    std::vector<std::pair<double, double>> blocked;
    for (const QRectF& rect : taken)
        if (rect.top() < bottom && rect.bottom() > top && rect.right() > lo && rect.left() - width < hi)
            blocked.emplace_back(rect.left() - width, rect.right());
    std::sort(blocked.begin(), blocked.end());
    std::optional<double> best;
    const auto consider = [&](double from, double to) {
        if (to < from)
            return;
        const double x = std::clamp(preferred, from, to);
        if (!best || std::abs(x - preferred) < std::abs(*best - preferred))
            best = x;
    };
    double cursor = lo;
    for (const auto& [from, to] : blocked) {
        if (from > cursor)
            consider(cursor, std::min(from, hi));
        cursor = std::max(cursor, to);
        if (cursor > hi)
            return best;
    }
    consider(cursor, hi);
    return best;
}

// Where a rule's text can stand clear of the data points and of the texts
// placed before it: along its own side of a level rule first, then along the
// other side, beside an upright one on either hand; none when nowhere is.
std::optional<QRectF> clearBox(const QRectF& box, const QLineF& line, const Annotation& annotation, const QRectF& plot,
                               const QRectF& bounds, const std::vector<QRectF>& taken)
{
    const auto isClear = [&taken](const QRectF& candidate) {
        return std::none_of(taken.begin(), taken.end(), [&](const QRectF& rect) { return rect.intersects(candidate); });
    };
    if (isClear(box))
        return box;
    if (line.y1() == line.y2()) {
        const double lo = std::max(plot.left(), bounds.left());
        const double hi = std::min(plot.right(), bounds.right()) - box.width();
        const std::optional<double> above = freeLeft(taken, box.top(), box.bottom(), box.width(), lo, hi, box.left());
        QRectF below = box;
        below.moveTop(line.y1() + annotation.spacing);
        const std::optional<double> under =
            below.bottom() <= plot.bottom()
                ? freeLeft(taken, below.top(), below.bottom(), box.width(), lo, hi, box.left())
                : std::nullopt;
        // Above unless that needs a label's width more sliding than below.
        if (above && (!under || std::abs(*above - box.left()) <= std::abs(*under - box.left()) + box.width()))
            return box.translated(*above - box.left(), 0);
        if (under)
            return below.translated(*under - box.left(), 0);
        return std::nullopt;
    }
    for (const double left : {line.x1() + annotation.spacing, line.x1() - annotation.spacing - box.width()}) {
        QRectF beside = box;
        beside.moveLeft(left);
        if (beside.left() >= bounds.left() && beside.right() <= bounds.right() && isClear(beside))
            return beside;
    }
    return std::nullopt;
}

// Points on average less than three pixels apart along x.
bool isDense(const std::vector<QPointF>& points)
{
    return points.size() > 2 && std::abs(points.back().x() - points.front().x()) / double(points.size() - 1) < 3;
}

QPainterPath curveThrough(const std::vector<QPointF>& points, Interpolation interpolation)
{
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points[0]);
    // Points a few pixels apart show no curve between them: straight
    // segments look the same and stroke many times faster.
    if (interpolation == Interpolation::straight || points.size() < 3 || isDense(points)) {
        for (std::size_t i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        return path;
    }
    // Catmull-Rom through every point, as cubic Bézier segments; the ends
    // repeat their point so the curve starts and stops on it.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF p0 = points[i == 0 ? 0 : i - 1];
        const QPointF p1 = points[i];
        const QPointF p2 = points[i + 1];
        const QPointF p3 = points[std::min(i + 2, points.size() - 1)];
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    return path;
}

void drawTexts(QPainter& painter, const std::vector<PlacedText>& texts, const QColor& halo = QColor())
{
    for (const PlacedText& text : texts) {
        if (text.text.isEmpty())
            continue;
        if (halo.isValid()) {
            // Where drawText's centring puts the baseline.
            const QFontMetricsF metrics(text.font, painter.device());
            const QPointF baseline(text.rect.center().x() - metrics.horizontalAdvance(text.text) / 2,
                                   text.rect.center().y() + (metrics.ascent() - metrics.descent()) / 2);
            QPainterPath outline;
            outline.addText(baseline, text.font, text.text);
            painter.strokePath(outline, QPen(halo, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        painter.setFont(text.font);
        painter.setPen(text.colour);
        painter.drawText(text.rect, Qt::AlignCenter | Qt::TextSingleLine, text.text);
    }
}

QPen rulePen(const RuleMark& rule)
{
    QPen pen(rule.colour, rule.width);
    pen.setCapStyle(Qt::FlatCap);
    if (!rule.dashes.empty() && rule.width > 0) {
        // Qt counts dashes in pen widths; ours are points.
        QList<qreal> pattern;
        for (double dash : rule.dashes)
            pattern << dash / rule.width;
        if (pattern.size() % 2 == 1)
            pattern << pattern.back();
        pen.setDashPattern(pattern);
    }
    return pen;
}

} // namespace

bool daysNeedYear(const std::vector<QDate>& days)
{
    QDate first;
    QDate last;
    for (const QDate& day : days) {
        if (!day.isValid())
            continue;
        if (!first.isValid() || day < first)
            first = day;
        if (!last.isValid() || day > last)
            last = day;
    }
    return first.isValid() && last.year() != first.year();
}

void setDayBands(Scale& scale, const std::vector<CivilDate>& bandDays)
{
    scale.kind = ScaleKind::category;
    scale.categories.clear();
    std::vector<QDate> days;
    for (const CivilDate& day : bandDays) {
        days.emplace_back(int(day.year), int(day.month), int(day.day));
        scale.categories << displayShort(day);
    }
    scale.day = [days = std::move(days)](double band) {
        const double index = std::round(band);
        return index >= 0 && index < double(days.size()) ? days[std::size_t(index)] : QDate();
    };
}

std::vector<double> niceTicks(double lo, double hi, int desired, bool wholeNumbers)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return {};
    if (!(hi > lo))
        return {lo};
    const double step = niceStep(hi - lo, desired, wholeNumbers);
    const double first = std::ceil(lo / step - 1e-9);
    const double last = std::floor(hi / step + 1e-9);
    std::vector<double> ticks;
    for (double i = first; i <= last; ++i) {
        const double value = i * step;
        ticks.push_back(value == 0 ? 0.0 : value); // no "-0"
    }
    return ticks;
}

double niceCeiling(double value, int desired, bool wholeNumbers)
{
    if (!(value > 0) || !std::isfinite(value))
        return 0;
    const double step = niceStep(value, desired, wholeNumbers);
    return std::ceil(value / step - 1e-9) * step;
}

double ChartLayout::xPosition(double value) const { return mapLinear(value, xDomain, plot.left(), plot.right()); }

double ChartLayout::yPosition(double value) const { return mapLinear(value, yDomain, plot.bottom(), plot.top()); }

ChartLayout layoutChart(const Chart& chart, const QRectF& bounds, const QPaintDevice* device)
{
    ChartLayout layout;
    layout.bounds = bounds;
    const QFontMetricsF metrics(chart.font, const_cast<QPaintDevice*>(device));
    const double lineHeight = metrics.height();

    // Legend rows, laid out first as they take the bottom of the bounds.
    std::vector<std::vector<PlacedLegendEntry>> rows;
    {
        double x = 0;
        for (const LegendEntry& entry : chart.legend) {
            // A label (a column's name) wider than the whole chart is cut to it.
            const QString label = metrics.elidedText(Text::shownPart(entry.label), Qt::ElideRight,
                                                     std::max(1.0, bounds.width() - legendSwatch - 4));
            const double width = legendSwatch + 4 + metrics.horizontalAdvance(label);
            if (rows.empty() || (x > 0 && x + width > bounds.width())) {
                rows.emplace_back();
                x = 0;
            }
            PlacedLegendEntry placed;
            placed.swatch = QRectF(x, 0, legendSwatch, legendSwatch);
            placed.label = {label, chart.font, chart.textColour,
                            QRectF(x + legendSwatch + 4, 0, width - legendSwatch - 4, lineHeight)};
            rows.back().push_back(placed);
            x += width + 12;
        }
    }
    const double legendHeight = rows.empty() ? 0 : 6 + double(rows.size()) * (lineHeight + 2);

    // Evenly spaced ticks whose labels would run into one another are asked
    // for in fewer numbers until they do not, so that every tick is read by
    // its label; only a category's bands, which cannot be fewer, leave a
    // label out.
    int xDesired = chart.x.desiredTicks;
    int yDesired = chart.y.desiredTicks;
    std::optional<Extent> xExtent;
    std::optional<Extent> yExtent;
    for (;;) {
        layout.xDomain = domainOf(chart, chart.x, false, xDesired, xExtent);
        layout.yDomain = domainOf(chart, chart.y, true, yDesired, yExtent);
        // A category scale along y lists its first name at the top.
        if (chart.y.kind == ScaleKind::category)
            layout.yDomain = {layout.yDomain.second, layout.yDomain.first};
        layout.xTicks = chart.x.showAxis ? ticksOf(chart.x, layout.xDomain, xDesired) : std::vector<Tick>{};
        layout.yTicks = chart.y.showAxis ? ticksOf(chart.y, layout.yDomain, yDesired) : std::vector<Tick>{};

        double yLabelWidth = 0;
        for (const Tick& tick : layout.yTicks)
            yLabelWidth = std::max(yLabelWidth, metrics.horizontalAdvance(tick.label));
        const bool hasXLabels =
            std::any_of(layout.xTicks.begin(), layout.xTicks.end(), [](const Tick& t) { return !t.label.isEmpty(); });
        double lastXLabelHalf = 0;
        if (!layout.xTicks.empty())
            lastXLabelHalf = metrics.horizontalAdvance(layout.xTicks.back().label) / 2;

        const double left = bounds.left() + (chart.y.title.isEmpty() ? 0 : lineHeight + labelGap)
                            + (yLabelWidth > 0 ? yLabelWidth + labelGap + tickLength : 0);
        const double right = bounds.right() - std::max(6.0, lastXLabelHalf);
        // The top value label is centred on the plot's top edge: leave it room.
        const double top = bounds.top() + std::max(chart.topPadding, yLabelWidth > 0 ? lineHeight / 2 : 0.0);
        const double bottom = bounds.bottom() - legendHeight - (chart.x.title.isEmpty() ? 0 : lineHeight + 2)
                              - (hasXLabels ? lineHeight + tickLength + 2 : 0);
        layout.plot = QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), std::max(top + 1, bottom)));
        const QRectF& plot = layout.plot;

        // Tick positions and labels; a label that would run into the one before is left out.
        bool xCrowded = false;
        double shownRight = -std::numeric_limits<double>::infinity();
        for (Tick& tick : layout.xTicks) {
            tick.position = layout.xPosition(tick.value);
            if (tick.label.isEmpty())
                continue;
            const double width = metrics.horizontalAdvance(tick.label);
            QRectF rect(tick.position - width / 2, plot.bottom() + tickLength + 2, width, lineHeight);
            if (rect.left() < shownRight + 6) {
                xCrowded = true;
                continue;
            }
            tick.labelRect = rect;
            shownRight = rect.right();
        }
        bool yCrowded = false;
        double shownTop = std::numeric_limits<double>::infinity();
        for (Tick& tick : layout.yTicks) {
            tick.position = layout.yPosition(tick.value);
            if (tick.label.isEmpty())
                continue;
            const double width = metrics.horizontalAdvance(tick.label);
            QRectF rect(plot.left() - tickLength - labelGap - width, tick.position - lineHeight / 2, width, lineHeight);
            // Value ticks go upwards, category ticks downwards.
            if (chart.y.kind != ScaleKind::category && rect.bottom() > shownTop) {
                yCrowded = true;
                continue;
            }
            tick.labelRect = rect;
            shownTop = rect.top();
        }
        const bool fewerX = xCrowded && chart.x.kind != ScaleKind::category && xDesired > 1;
        const bool fewerY = yCrowded && chart.y.kind != ScaleKind::category && yDesired > 1;
        if (!fewerX && !fewerY)
            break;
        xDesired -= fewerX ? 1 : 0;
        yDesired -= fewerY ? 1 : 0;
    }
    const QRectF& plot = layout.plot;
    const bool hasXLabels =
        std::any_of(layout.xTicks.begin(), layout.xTicks.end(), [](const Tick& t) { return !t.label.isEmpty(); });

    // A category's band has no edge worth a line.
    if (chart.x.grid && chart.x.kind != ScaleKind::category)
        for (const Tick& tick : layout.xTicks)
            layout.grid.emplace_back(tick.position, plot.top(), tick.position, plot.bottom());
    if (chart.y.grid && chart.y.kind != ScaleKind::category)
        for (const Tick& tick : layout.yTicks)
            layout.grid.emplace_back(plot.left(), tick.position, plot.right(), tick.position);

    if (!chart.x.title.isEmpty()) {
        const double width = metrics.horizontalAdvance(chart.x.title);
        const double y = plot.bottom() + (hasXLabels ? lineHeight + tickLength + 2 : 0) + 2;
        layout.xTitle = PlacedText{chart.x.title, chart.font, chart.textColour,
                                   QRectF(plot.center().x() - width / 2, y, width, lineHeight)};
    }
    if (!chart.y.title.isEmpty()) {
        const double width = std::min(metrics.horizontalAdvance(chart.y.title), std::max(plot.height(), 1.0));
        // The rectangle the title occupies once turned.
        layout.yTitle = PlacedText{chart.y.title, chart.font, chart.textColour,
                                   QRectF(bounds.left(), plot.center().y() - width / 2, lineHeight, width)};
    }

    // Bars: a band's share of a category, or most of one unit of a number scale.
    const bool vertical = chart.barDirection == BarDirection::vertical;
    const Scale& baseScale = vertical ? chart.x : chart.y;
    const double unit = vertical ? std::abs(layout.xPosition(1) - layout.xPosition(0))
                                 : std::abs(layout.yPosition(1) - layout.yPosition(0));
    const double thickness = std::max(1.0, unit * (baseScale.kind == ScaleKind::category ? 0.6 : 0.8));
    for (const BarMark& bar : chart.bars) {
        PlacedBar placed;
        if (vertical) {
            const double x = layout.xPosition(bar.position);
            const double y0 = layout.yPosition(bar.base);
            const double y1 = layout.yPosition(bar.base + bar.value);
            placed.rect =
                QRectF(QPointF(x - thickness / 2, std::min(y0, y1)), QPointF(x + thickness / 2, std::max(y0, y1)));
        } else {
            const double y = layout.yPosition(bar.position);
            const double x0 = layout.xPosition(bar.base);
            const double x1 = layout.xPosition(bar.base + bar.value);
            placed.rect =
                QRectF(QPointF(std::min(x0, x1), y - thickness / 2), QPointF(std::max(x0, x1), y + thickness / 2));
        }
        if (bar.annotation) {
            placed.annotation = stackAnnotation(*bar.annotation, device);
            if (bar.annotation->place == AnnotationPlace::trailing)
                elideStack(placed.annotation, bounds.right() - placed.rect.right() - bar.annotation->spacing, device);
            const QSizeF size = stackSize(placed.annotation);
            placeStack(placed.annotation, annotationBox(*bar.annotation, size, placed.rect, bounds));
        }
        layout.bars.push_back(std::move(placed));
    }

    // A rule's text keeps clear of the data points and of the texts of the
    // rules before it: it moves, or is left out, never drawn over them.
    std::vector<QRectF> taken;
    if (!chart.rules.empty()) {
        for (const PointMark& point : chart.points) {
            const double radius = std::sqrt(std::max(point.size, 1.0)) / 2 + 2;
            const QPointF centre(layout.xPosition(point.point.x()), layout.yPosition(point.point.y()));
            if (plot.adjusted(-radius, -radius, radius, radius).contains(centre))
                taken.emplace_back(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        }
    }
    for (const RuleMark& rule : chart.rules) {
        PlacedRule placed;
        if (rule.direction == RuleDirection::vertical) {
            const double x = layout.xPosition(rule.value);
            placed.line = QLineF(x, plot.top(), x, plot.bottom());
        } else {
            const double y = layout.yPosition(rule.value);
            placed.line = QLineF(plot.left(), y, plot.right(), y);
        }
        if (rule.annotation) {
            placed.annotation = stackAnnotation(*rule.annotation, device);
            const QSizeF size = stackSize(placed.annotation);
            const QLineF& l = placed.line;
            const QRectF mark(QPointF(std::min(l.x1(), l.x2()), std::min(l.y1(), l.y2())),
                              QPointF(std::max(l.x1(), l.x2()), std::max(l.y1(), l.y2())));
            const QRectF preferred = annotationBox(*rule.annotation, size, mark, bounds);
            // Clear of the bars too, by a gap that keeps the text from reading
            // as part of the bar, where there is room; where there is none,
            // over a bar, on the halo, rather than not at all.
            std::vector<QRectF> takenWithBars = taken;
            for (const PlacedBar& bar : layout.bars)
                takenWithBars.push_back(bar.rect.adjusted(-ruleTextGap, 0, ruleTextGap, 0));
            std::optional<QRectF> box = clearBox(preferred, l, *rule.annotation, plot, bounds, takenWithBars);
            if (!box)
                box = clearBox(preferred, l, *rule.annotation, plot, bounds, taken);
            if (box) {
                placeStack(placed.annotation, *box);
                taken.push_back(box->adjusted(-2, -1, 2, 1));
            } else {
                placed.annotation.clear();
            }
        }
        layout.rules.push_back(std::move(placed));
    }

    double rowTop = bounds.bottom() - legendHeight + 6;
    for (auto& row : rows) {
        for (PlacedLegendEntry& entry : row) {
            entry.swatch.translate(plot.left(), rowTop + (lineHeight - legendSwatch) / 2);
            entry.label.rect.translate(plot.left(), rowTop);
            layout.legend.push_back(entry);
        }
        rowTop += lineHeight + 2;
    }
    return layout;
}

void drawChart(QPainter& painter, const Chart& chart, const ChartLayout& layout)
{
    // A tall chart in a scroll area repaints a strip at a time: what lies
    // outside the painter's clip is skipped, not drawn and thrown away.
    const std::optional<QRectF> visible =
        painter.hasClipping() ? std::optional(painter.clipBoundingRect()) : std::nullopt;
    const auto shows = [&visible](const QRectF& rect) { return !visible || rect.intersects(*visible); };
    const auto showsY = [&visible](double y) {
        return !visible || (y >= visible->top() - 1 && y <= visible->bottom() + 1);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF& plot = layout.plot;

    // Grid and axis lines.
    painter.setPen(QPen(chart.gridColour, 0.8));
    for (const QLineF& line : layout.grid)
        if (line.y1() != line.y2() || showsY(line.y1()))
            painter.drawLine(line);
    const QColor axisColour = chart.gridColour.darker(125);
    painter.setPen(QPen(axisColour, 1));
    if (chart.x.showAxis) {
        painter.drawLine(QLineF(plot.bottomLeft(), plot.bottomRight()));
        for (const Tick& tick : layout.xTicks)
            painter.drawLine(QLineF(tick.position, plot.bottom(), tick.position, plot.bottom() + tickLength));
    }
    if (chart.y.showAxis && chart.y.kind == ScaleKind::category)
        painter.drawLine(QLineF(plot.topLeft(), plot.bottomLeft()));

    // Marks, kept inside the plot (a smooth curve may swing past its points).
    painter.save();
    // A whole-pixel clip: a fractional one makes the raster engine clip every fill by a path.
    painter.setClipRect(plot.adjusted(-1, -2, 1, 1).toAlignedRect(), Qt::IntersectClip);
    for (const BarMark& bar : chart.bars) {
        const std::size_t i = std::size_t(&bar - chart.bars.data());
        if (shows(layout.bars[i].rect))
            painter.fillRect(layout.bars[i].rect, bar.colour);
    }
    for (const Series& series : chart.series) {
        std::vector<QPointF> points;
        points.reserve(series.points.size());
        for (const QPointF& point : series.points)
            points.emplace_back(layout.xPosition(point.x()), layout.yPosition(point.y()));
        const QPainterPath curve = curveThrough(points, series.interpolation);
        if (series.areaOpacity > 0 && !points.empty()) {
            QPainterPath area = curve;
            std::vector<QPointF> lower;
            for (std::size_t i = 0; i < series.points.size(); ++i)
                lower.emplace_back(points[i].x(), layout.yPosition(i < series.lower.size() ? series.lower[i] : 0.0));
            std::reverse(lower.begin(), lower.end());
            if (series.lower.empty()) {
                area.lineTo(lower.front());
                area.lineTo(lower.back());
            } else {
                area.connectPath(curveThrough(lower, series.interpolation));
            }
            area.closeSubpath();
            QColor fill = series.colour;
            fill.setAlphaF(float(series.areaOpacity));
            // The line drawn over the area's top edge hides its steps, and
            // filling a long jagged outline without smoothing is much faster.
            const bool covered = series.lineWidth >= 1.5 && series.lower.empty();
            painter.setRenderHint(QPainter::Antialiasing, !covered);
            painter.fillPath(area, fill);
            painter.setRenderHint(QPainter::Antialiasing, true);
        }
        if (series.lineWidth > 0) {
            QPen pen(series.colour, series.lineWidth);
            pen.setJoinStyle(Qt::RoundJoin);
            pen.setCapStyle(Qt::RoundCap);
            // A long jagged line stroked as one outline crosses itself at
            // every turn, which is slow to fill; an opaque line drawn a
            // segment at a time with round ends looks the same.
            if (series.colour.alpha() == 255 && isDense(points)) {
                std::vector<QLineF> segments;
                segments.reserve(points.size());
                for (std::size_t i = 1; i < points.size(); ++i)
                    segments.emplace_back(points[i - 1], points[i]);
                const QPen before = painter.pen();
                painter.setPen(pen);
                painter.drawLines(segments.data(), int(segments.size()));
                painter.setPen(before);
            } else {
                painter.strokePath(curve, pen);
            }
        }
    }
    painter.setPen(Qt::NoPen);
    for (const PointMark& point : chart.points) {
        const double diameter = std::sqrt(std::max(point.size, 1.0));
        painter.setBrush(point.colour);
        painter.drawEllipse(QPointF(layout.xPosition(point.point.x()), layout.yPosition(point.point.y())), diameter / 2,
                            diameter / 2);
    }
    painter.setBrush(Qt::NoBrush);
    for (std::size_t i = 0; i < chart.rules.size(); ++i) {
        painter.setPen(rulePen(chart.rules[i]));
        painter.drawLine(layout.rules[i].line);
    }
    painter.restore();

    // Texts.
    painter.setFont(chart.font);
    painter.setPen(chart.textColour);
    for (const Tick& tick : layout.xTicks)
        if (!tick.labelRect.isEmpty())
            painter.drawText(tick.labelRect, Qt::AlignCenter | Qt::TextSingleLine, tick.label);
    for (const Tick& tick : layout.yTicks)
        if (!tick.labelRect.isEmpty() && shows(tick.labelRect))
            painter.drawText(tick.labelRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, tick.label);
    if (layout.xTitle)
        drawTexts(painter, {*layout.xTitle});
    if (layout.yTitle) {
        const QRectF& turned = layout.yTitle->rect;
        painter.save();
        painter.translate(turned.center());
        painter.rotate(-90);
        painter.setFont(layout.yTitle->font);
        painter.setPen(layout.yTitle->colour);
        const QRectF upright(-turned.height() / 2, -turned.width() / 2, turned.height(), turned.width());
        painter.drawText(upright, Qt::AlignCenter | Qt::TextSingleLine,
                         QFontMetricsF(layout.yTitle->font, painter.device())
                             .elidedText(layout.yTitle->text, Qt::ElideRight, upright.width() + 1));
        painter.restore();
    }
    for (const PlacedBar& bar : layout.bars)
        if (!bar.annotation.empty() && shows(bar.annotation.front().rect.united(bar.annotation.back().rect)))
            drawTexts(painter, bar.annotation);
    for (const PlacedRule& rule : layout.rules)
        drawTexts(painter, rule.annotation, chart.textHalo);
    for (std::size_t i = 0; i < layout.legend.size(); ++i) {
        const PlacedLegendEntry& entry = layout.legend[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(chart.legend[i].colour);
        painter.drawEllipse(entry.swatch);
        painter.setBrush(Qt::NoBrush);
        drawTexts(painter, {entry.label});
    }
    painter.restore();
}

void drawChart(QPainter& painter, const Chart& chart, const QRectF& bounds)
{
    drawChart(painter, chart, layoutChart(chart, bounds, painter.device()));
}

} // namespace ChartKit
