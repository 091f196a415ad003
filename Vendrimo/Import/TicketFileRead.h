#pragma once

#include "Formats/TicketCSV.h"

#include <QString>
#include <QTimeZone>

#include <optional>

class ReadControl;

// A chosen ticket file read and parsed away from the window, handed back as
// a plain value: the rows, or the sentence the alert shows, or that the user
// stopped the read. Nothing in it refers to the window that asked.
struct TicketFileRead {
    std::optional<ParsedImport> parsed;
    std::optional<QString> refusal;
    bool stopped = false;

    // The share of the whole read's progress that reading the file's bytes
    // takes; decoding and parsing them take the rest.
    static constexpr double fileShare = 0.1;

    // Reads the file at `path` (a workbook by its name, else text) and parses
    // it as the import window does, on the thread that calls it, looking at
    // `control` between pieces. A refusal of the file, of what it holds or of
    // the memory it would take ends as its sentence; a stop keeps nothing.
    // What the read freed is handed back to the system before it returns, so
    // a stopped or refused read leaves the process as large as before. One
    // read works at a time: another waits until it has returned, looking at
    // its own control the while.
    static TicketFileRead read(const QString& path, const QTimeZone& timeZone, ReadControl& control);
};
