/*
 * Measures and draws the text of report pages. Each measurement, whether by font metrics or by a
 * text layout, uses the same static one-pixel image as its device, so sizes do not depend on the
 * painter's own resolution. For a single line, drawLine cuts the text with elided, measures what
 * is left with width and places it by its ascent. Wrapped text goes through layOut both when it is
 * measured and when it is drawn, so the two heights agree.
 */
#include "Kit/ReportText.h"

#include "Kit/ViewHelpers.h"
#include "Model/Text.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

#include "NumberText.h"

namespace {

// 72 dots per inch: 2834.6 dots per metre.
const QPaintDevice* pointDevice()
{
    // Built on the first call and kept until the program ends, so the returned pointer stays valid
    // for the layouts and metrics that use it.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // The setter takes whole numbers, so 2834.6 is rounded up: 2835 × 0.0254 gives 72.009 dots
        // per inch.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

// Lays the text out in lines of `width`, with the same device as measuring.
double layOut(QTextLayout& layout, double width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A zero or negative width is raised to 1 before the line is filled. The width must be set
        // before the height is read below, since it decides what the line holds.
        line.setLineWidth(std::max(1.0, width));
        // The running height is both the top of this line and, after the last line, the result.
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

namespace ReportText {

QFont font(double points, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    // Without hinting, advances are not snapped to whole pixels and so grow almost evenly with the
    // point size, which StatTile::valueFit relies on.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double lineHeight(const QFont& font)
{
    const QFontMetricsF metrics(font, pointDevice());
    return metrics.ascent() + metrics.descent();
}

double ascent(const QFont& font) { return QFontMetricsF(font, pointDevice()).ascent(); }

double width(const QFont& font, const QString& text)
{
    // Measures the same single-line form that elided returns, so a text with line breaks gets the
    // width it is drawn at.
    return QFontMetricsF(font, pointDevice()).horizontalAdvance(singleLine(text));
}

QString elided(const QFont& font, const QString& text, double width)
{
    return QFontMetricsF(font, pointDevice()).elidedText(singleLine(text), Qt::ElideRight, std::max(0.0, width));
}

QString nameWithFigures(const QFont& font, const QString& name, const QString& figures, double width)
{
    // The figures are measured first and the name gets the rest: of 200 points, figures 50 wide
    // leave it 150. Figures wider than the whole width are still kept whole, so the result can
    // then exceed it. The parameter hides the function of the same name, hence the qualified call.
    return elided(font, name, width - ReportText::width(font, figures)) + singleLine(figures);
}

QString drawLine(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& colour, const QString& text,
                 Qt::Alignment alignment)
{
    const QString shown = elided(font, text, rect.width());
    if (shown.isEmpty())
        return shown;
    // Measured after the cut, because right and centre alignment depend on what is really drawn.
    // In a rectangle from 100 to 180, a text 30 wide starts at 150 when right-aligned and at 125
    // when centred.
    const double shownWidth = width(font, shown);
    double x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() - shownWidth;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - shownWidth) / 2;
    painter.setFont(font);
    painter.setPen(colour);
    // Drawing at a point takes the baseline, so the ascent is added to the top. The rectangle's
    // height is not used.
    painter.drawText(QPointF(x, rect.top() + ascent(font)), shown);
    return shown;
}

double wrappedHeight(const QFont& font, const QString& text, double width)
{
    QTextLayout layout(Text::shownPart(text), font, const_cast<QPaintDevice*>(pointDevice()));
    return layOut(layout, width);
}

double drawWrapped(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& colour, const QString& text)
{
    QTextLayout layout(Text::shownPart(text), font, const_cast<QPaintDevice*>(pointDevice()));
    const double height = layOut(layout, rect.width());
    // The layout carries its own font, so only the pen is set on the painter. Nothing is clipped:
    // text taller than the rectangle runs on below it, and the returned height tells the caller.
    painter.setPen(colour);
    layout.draw(&painter, rect.topLeft());
    return height;
}

Capsule statusCapsule(const QString& text, const QColor& colour) { return {text, colour, 0.16, 6, 2}; }

QSizeF statusCapsuleSize(const Capsule& capsule)
{
    const QFont bold = font(8, true);
    return capsule.sizeAround(QSizeF(width(bold, capsule.text), lineHeight(bold)));
}

void drawStatusCapsule(QPainter& painter, const Capsule& capsule, const QPointF& topLeft)
{
    painter.save();
    // This must stay the font that statusCapsuleSize measures with, or the capsule no longer
    // matches its text. The save and restore around it give the caller's font back.
    painter.setFont(font(8, true));
    capsule.paint(painter, QRectF(topLeft, statusCapsuleSize(capsule)));
    painter.restore();
}

QString days(double value)
{
    // The unrounded value picks the branch, and negative values are below 10 too, so -12 is passed
    // on with 1.
    return QString::fromStdString(NumberText::fixed(value, value < 10 ? 1 : 0)) + QStringLiteral(" d");
}

} // namespace ReportText
