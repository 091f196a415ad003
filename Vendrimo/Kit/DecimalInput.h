#pragma once

#include <QString>

#include <optional>

// Numbers typed into the forecast fields. Every "," reads as ".", and the
// whole rest must be one decimal number (sign, fraction and exponent allowed;
// no grouping, no unit).
namespace DecimalInput {

// Horizontal white space at both ends is ignored, line breaks are not: the
// what-if field and the scenario fields.
std::optional<double> readTrimmed(const QString& text);
// Nothing is ignored: a space before or after the number gives no number (the
// cold-start estimate).
std::optional<double> readExact(const QString& text);

// A what-if percentage: readTrimmed, above −100 and at most 1000.
std::optional<double> whatIfPercent(const QString& text);

} // namespace DecimalInput
