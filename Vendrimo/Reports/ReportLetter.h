#pragma once

#include <QString>

// The texts around a report that leaves the application: the name its file is
// saved and attached under, and the greeting and sign-off of its mail.
namespace ReportLetter {

// "Hello " and the first word of the recipient's name (split at spaces, empty
// pieces dropped) and ","; "Hello," when the name holds no word.
QString greeting(const QString& recipientName);

// "Kind regards", then "," a line break and `preparedBy` as stored, only when
// it is not empty.
QString signOff(const QString& preparedBy);

// A file's base name from a text that holds a project name: "/" and ":" (and
// NUL and other control characters, which no file system takes) become "-",
// and the name is cut at a character boundary so that it fits, with ".pdf",
// in the 255 bytes of UTF-8 a file name may have. Nothing else is changed.
QString fileBaseName(const QString& text);

} // namespace ReportLetter
