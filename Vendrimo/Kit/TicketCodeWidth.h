#pragma once

#include <QString>

#include <vector>

class QFont;
class QFontMetricsF;
class Ticket;

// The room of a column of ticket codes ("WEB-12"), the one measure of the list,
// the archive, the epic sheet, the packs window and the packs' PDF. A column
// holds its widest code whole, however many digits it has, up to the widest
// code the application makes: a key of six of the font's widest letters and
// the largest number a ticket can have. Only a longer key, which a backup may
// bring, is cut. Each measure is taken in the font the cells draw with; the
// caller adds the padding they draw inside.
namespace TicketCodeWidth {

// The code that takes the most room among `tickets`: a project's codes share
// its key and digits are of one width, so the highest number's. Empty for none.
QString widestCode(const std::vector<Ticket*>& tickets);
// Among codes of possibly different keys: the longest, the first of equals.
QString widestCode(const std::vector<QString>& codes);

// The widest code the application makes, in the letters of `metrics`' font.
QString largestCode(const QFontMetricsF& metrics);

// The width `code` needs in a widget drawing in `metrics`' font, rounded up
// to whole pixels, at most the largest code's. 0 for no code.
int inPixels(const QString& code, const QFontMetricsF& metrics);
// The same on a report page, in points of `font` (ReportText's measure).
double inPoints(const QString& code, const QFont& font);

} // namespace TicketCodeWidth
