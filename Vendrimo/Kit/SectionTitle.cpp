/*
 * Measures and draws a heading as one line; height and paint must keep using the same font.
 */
#include "Kit/SectionTitle.h"

#include "Kit/ReportColours.h"
#include "Kit/ReportText.h"

double SectionTitle::height() { return ReportText::lineHeight(ReportText::font(12, true)); }

void SectionTitle::paint(QPainter& painter, const QRectF& rect) const
{
    ReportText::drawLine(painter, rect, ReportText::font(12, true), ReportColours::ink(), text);
}
