/*
 * Turns typed text into a number in layers: whatIfPercent range-checks what readTrimmed returns,
 * and readTrimmed strips the ends before leaving the parsing to readExact.
 */
#include "Kit/DecimalInput.h"

#include "Model/Text.h"

#include "NumberText.h"

namespace DecimalInput {

std::optional<double> readExact(const QString& text)
{
    QString decimal = text;
    // Grouping is not undone: "1,234.5" becomes "1.234.5", which is no single decimal number.
    decimal.replace(QLatin1Char(','), QLatin1Char('.'));
    return NumberText::parseDouble(decimal.toStdString());
}

std::optional<double> readTrimmed(const QString& text) { return readExact(Text::trimmedHorizontal(text)); }

std::optional<double> whatIfPercent(const QString& text)
{
    const std::optional<double> value = readTrimmed(text);
    // A NaN fails both comparisons and so is no percentage.
    if (!value || !(*value > -100.0 && *value <= 1000.0))
        return std::nullopt;
    return value;
}

} // namespace DecimalInput
