#pragma once

#include <QColor>

// The colours of every report and pack page, in one place. Pages are paper:
// they use this light palette whatever the desktop's theme.
namespace ReportColours {

// The ink of all page text that names no colour of its own: a near-black grey.
QColor ink();
// Dimmed text beside the ink: captions, details, hints.
QColor secondary();
// Hairlines under the header, above the footer and between table rows.
QColor divider();
// The empty part of a progress bar.
QColor track();
QColor page();

QColor blue();
QColor indigo();
QColor green();
QColor yellow();
QColor orange();
QColor red();
QColor gray();

// The colour at an opacity, as a page fills a tile or a pill behind its text.
QColor tinted(const QColor& colour, double opacity);

} // namespace ReportColours
