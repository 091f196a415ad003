#pragma once

#include <QString>

#include <cstdint>

#include "NumberText.h"

// Whole numbers in user-facing sentences: locale-free like every number the
// engine writes, so a report reads the same under any process locale.
inline QString integerText(int64_t value) { return QString::fromStdString(NumberText::integer(value)); }
