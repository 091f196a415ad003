/*
 * Gives the named colours their RGB values, and turns a percentage into its text and its named
 * colour.
 */
#include "Kit/Chance.h"

#include "Model/IntegerText.h"

#include "NumberText.h"

QColor colourOf(NamedColour colour)
{
    switch (colour) {
    case NamedColour::green:
        return QColor(0x22, 0xA8, 0x4A);
    case NamedColour::yellow:
        return QColor(0xE0, 0xB1, 0x00);
    case NamedColour::orange:
        return QColor(0xF5, 0x86, 0x00);
    case NamedColour::red:
        return QColor(0xE5, 0x3E, 0x3E);
    case NamedColour::grey:
        return QColor(0x8E, 0x93, 0x9B);
    case NamedColour::blue:
        return QColor(0x25, 0x63, 0xEB);
    }
    // Reached only by a value that is none of the enumerators; it gets the same grey.
    return QColor(0x8E, 0x93, 0x9B);
}

QString chanceText(double percent)
{
    return plainIntegerText(int64_t(NumberText::roundHalfAwayFromZero(percent))) + QLatin1Char('%');
}

NamedColour chanceColour(double percent)
{
    // Highest bound first, as 90 would pass the second test too; NaN fails both and gives red.
    if (percent >= 85)
        return NamedColour::green;
    if (percent >= 50)
        return NamedColour::orange;
    return NamedColour::red;
}
