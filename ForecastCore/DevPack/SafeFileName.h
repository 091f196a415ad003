#pragma once

#include <QString>

// Any text as a name that stays one file in one folder: "/", "\", ":" and NUL
// become "-" (whole characters only: a "/" with a combining mark is another
// character), horizontal white space goes from both ends, and what is left
// empty, "." or ".." becomes "file". Nothing else changes, length included.
QString safeFileName(const QString& text);
