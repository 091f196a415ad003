/*
 * Fixed colour values, built afresh at each call, so a caller may alter the one it gets; tinted
 * derives a translucent copy from any of them.
 */
#include "Kit/ReportColours.h"

namespace ReportColours {

QColor ink() { return QColor::fromRgbF(0.12f, 0.12f, 0.12f); }
// Solid rather than a translucent ink, so print and screen agree.
QColor secondary() { return QColor(0x6E, 0x6E, 0x73); }
QColor divider() { return QColor(0xC6, 0xC6, 0xC8); }
QColor track() { return QColor::fromRgbF(0.9f, 0.9f, 0.9f); }
QColor page() { return Qt::white; }

QColor blue() { return QColor(0x00, 0x7A, 0xFF); }
QColor indigo() { return QColor(0x58, 0x56, 0xD6); }
QColor green() { return QColor(0x34, 0xC7, 0x59); }
QColor yellow() { return QColor(0xFF, 0xCC, 0x00); }
QColor orange() { return QColor(0xFF, 0x95, 0x00); }
QColor red() { return QColor(0xFF, 0x3B, 0x30); }
QColor gray() { return QColor(0x8E, 0x8E, 0x93); }

QColor tinted(const QColor& colour, double opacity)
{
    // The opacity multiplies the alpha the colour already has: 0.5 tinted at 0.2 becomes 0.1, and
    // an opaque colour simply takes the opacity.
    QColor result = colour;
    result.setAlphaF(float(colour.alphaF() * opacity));
    return result;
}

} // namespace ReportColours
