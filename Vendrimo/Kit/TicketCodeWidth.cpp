#include "Kit/TicketCodeWidth.h"

#include "Kit/ReportText.h"
#include "Model/Models.h"
#include "Model/Text.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Keys are cut to six letters when a project is made or renamed; a number
// is at most the largest a ticket's 64-bit number holds.
constexpr int keyLetters = 6;

QString largestCodeOf(const std::function<double(const QString&)>& advance)
{
    QChar widestLetter = u'W';
    double widest = 0;
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        const double width = advance(QString(QChar(letter)));
        if (width > widest) {
            widest = width;
            widestLetter = QChar(letter);
        }
    }
    return QString(keyLetters, widestLetter) + u'-' + QString::number(std::numeric_limits<qint64>::max());
}

double capped(const QString& code, const std::function<double(const QString&)>& advance)
{
    if (code.isEmpty())
        return 0;
    return std::min(advance(Text::shownPart(code)), advance(largestCodeOf(advance)));
}

} // namespace

namespace TicketCodeWidth {

QString widestCode(const std::vector<Ticket*>& tickets)
{
    const auto highest = std::max_element(tickets.begin(), tickets.end(),
                                          [](const Ticket* a, const Ticket* b) { return a->number() < b->number(); });
    return highest == tickets.end() ? QString() : (*highest)->referenceCode();
}

QString widestCode(const std::vector<QString>& codes)
{
    const auto longest = std::max_element(codes.begin(), codes.end(),
                                          [](const QString& a, const QString& b) { return a.size() < b.size(); });
    return longest == codes.end() ? QString() : *longest;
}

QString largestCode(const QFontMetricsF& metrics)
{
    return largestCodeOf([&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
}

int inPixels(const QString& code, const QFontMetricsF& metrics)
{
    // Whole pixels up: a cell cuts a text whose advance is a fraction wider than its room.
    return int(std::ceil(capped(code, [&metrics](const QString& text) { return metrics.horizontalAdvance(text); })));
}

double inPoints(const QString& code, const QFont& font)
{
    return capped(code, [&font](const QString& text) { return ReportText::width(font, text); });
}

} // namespace TicketCodeWidth
