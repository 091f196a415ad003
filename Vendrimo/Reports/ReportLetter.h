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

// A file's base name of three parts: a fixed `prefix` ("INTERNAL - " or
// nothing), the project's name and the `suffix` that tells this file from the
// others (" - Risks and blockers", " - weekly client pack 2026-12-13"). "/"
// and ":" and every control character, C0 and C1 alike, and any half of a
// surrogate pair that has lost the other become "-": no file system takes
// them whole. When the name would not fit, with ".pdf", in the 255 bytes of
// UTF-8 a file name may have, only the project's name is shortened, so that
// two reports or two weeks never share one name. Nothing else is changed.
QString fileBaseName(const QString& prefix, const QString& projectName, const QString& suffix);

} // namespace ReportLetter
