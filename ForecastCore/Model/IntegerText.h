#pragma once

#include <QString>

#include <cstdint>

#include "NumberText.h"

// Whole numbers in what a user reads, locale-free like every number the engine
// writes, so a report reads the same under any process locale.

// Plain digits: every count of a sentence, caption, report page or alert, and
// every number that stands in one text with such a count.
inline QString plainIntegerText(int64_t value) { return QString::fromStdString(NumberText::integer(value)); }

// Thousands grouped by commas (1,000,000): only the bound in a sentence of its
// own, a refusal or a field's caption, that no plain count stands beside.
inline QString groupedIntegerText(int64_t value) { return QString::fromStdString(NumberText::groupedInteger(value)); }
