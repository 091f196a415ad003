#pragma once

#include <QString>

#include <cstdint>

#include "NumberText.h"

// Whole numbers in user-facing sentences: locale-free like every number the
// engine writes, so a report reads the same under any process locale.
inline QString integerText(int64_t value) { return QString::fromStdString(NumberText::integer(value)); }

// The same with its thousands grouped by commas, as sentences write a bound:
// 1,000,000.
inline QString groupedIntegerText(int64_t value)
{
    QString digits = integerText(value);
    const qsizetype firstDigit = value < 0 ? 1 : 0;
    for (qsizetype at = digits.size() - 3; at > firstDigit; at -= 3)
        digits.insert(at, u',');
    return digits;
}
