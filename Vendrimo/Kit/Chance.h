#pragma once

#include <QColor>
#include <QString>

// The colours the forecast views name, and how they write a chance.

enum class NamedColour { green, yellow, orange, red, grey, blue };
QColor colourOf(NamedColour colour);

// A chance in per cent: the nearest whole number, halves away from zero, and
// "%" (84.5 gives "85%").
QString chanceText(double percent);
// Green from 85, orange from 50, red below, judged on the unrounded value, so
// that 84.6 reads "85%" but stays orange.
NamedColour chanceColour(double percent);
