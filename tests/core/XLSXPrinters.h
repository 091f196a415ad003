/*
 * Lets GoogleTest print these types through PrintTo overloads, found by argument-dependent lookup,
 * so Cell's must stand in its own namespace.
 */
#pragma once

// Readable failure output for the workbook reader's values.

#include "Formats/XLSXReader.h"

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

inline void PrintTo(const XLSXReadError& error, std::ostream* out) { *out << error.sentence().toStdString(); }

namespace XLSXReader {
inline void PrintTo(const Cell& cell, std::ostream* out)
{
    // The tag and quotes keep text "1" apart from number 1.
    if (cell.isText())
        *out << "text \"" << cell.textValue().toStdString() << '"';
    else
        *out << "number " << cell.numberValue();
}
} // namespace XLSXReader
