#pragma once

#include "Kit/Capsule.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Text on report pages: DejaVu Sans at point sizes, measured on a 72-dpi
// device so that one unit is one point on the page, as in the PDF. Latin text
// is not shaped, so "fi" stays two letters a reader can search and copy;
// scripts that need shaping still get it.
namespace ReportText {

// "Semibold" on a page is this family's bold.
QFont font(double points, bool bold = false);

// Ascent plus descent: the height of one line.
double lineHeight(const QFont& font);
double ascent(const QFont& font);
double width(const QFont& font, const QString& text);

// Every text of a page is its shown part (Text::shownPart), measured and drawn.

// The text on one line, cut with "…" when it is wider than `width`. Line
// breaks count as spaces.
QString elided(const QFont& font, const QString& text, double width);
// A name and what follows it (its figures, a note) on one line of `width`: the
// name gives way, cut with "…", so that what follows stays whole.
QString nameWithFigures(const QFont& font, const QString& name, const QString& figures, double width);

// One line at the top of `rect`, cut to its width; returns what was drawn.
QString drawLine(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& colour, const QString& text,
                 Qt::Alignment alignment = Qt::AlignLeft);

// The height of the text wrapped at word boundaries into `width`.
double wrappedHeight(const QFont& font, const QString& text, double width);
// The text wrapped into `rect`'s width from its top; returns the height used.
double drawWrapped(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& colour, const QString& text);

// A state beside a row ("Late", "At risk"): a capsule in bold 8 points, its
// colour at 16 %.
Capsule statusCapsule(const QString& text, const QColor& colour);
// As wide as its text in that font and its padding.
QSizeF statusCapsuleSize(const Capsule& capsule);
// Drawn at its size from `topLeft`.
void drawStatusCapsule(QPainter& painter, const Capsule& capsule, const QPointF& topLeft);

// A number of days as pages write it: "3.5 d" below 10, "12 d" from 10
// (printf's rounding, so 9.96 is "10.0 d").
QString days(double value);

} // namespace ReportText
