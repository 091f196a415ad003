#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The one way the application writes a file: a backup, an export, a template,
// a PDF, a pack, a mail attachment or the key that signs linked files. The content goes into a new file beside
// the target, is flushed to the disk and only then moved into place, so the
// old file of that name stays whole until the new one is, and a failed write
// leaves nothing behind.
class QIODevice;

// Writes a file's content into `out`; none when all went in, else why not
// (the device's errorString() after a refused write).
using FileContent = std::function<std::optional<QString>(QIODevice& out)>;

// The content that is `bytes`, all of them.
FileContent bytesContent(QByteArray bytes);

enum class FileAccess {
    usual,     // as the user's file mode creation mask allows
    ownerOnly, // 0600, for files another user must not read
};

enum class ExistingFile {
    replaced, // the new file takes the old one's place once it is whole
    kept,     // a file already at the path wins: the write fails ("File exists")
              // and leaves it as it is, even when it appeared meanwhile
};

// Writes `path` whole or not at all. None when written, else the system's
// reason for the step that failed ("No space left on device", "File too
// large", "Permission denied"): a short write counts as a failure and is
// named by the write that could not go on, never "Unknown error".
std::optional<QString> writeWholeFile(const QString& path, const FileContent& content,
                                      FileAccess access = FileAccess::usual,
                                      ExistingFile existing = ExistingFile::replaced);
std::optional<QString> writeWholeFile(const QString& path, const QByteArray& bytes,
                                      FileAccess access = FileAccess::usual,
                                      ExistingFile existing = ExistingFile::replaced);

// The system's own words for `error` (an errno), in the user's language:
// "No space left on device", "File too large". Every failure of the system
// that reaches the user is named through this.
QString systemReason(int error);

// What the user reads when the file at `path` could not be written: which
// file, in which folder, and `reason`, the system's own for the step that
// failed.
QString saveFailure(const QString& path, const QString& reason);

// The sentence after a failure of a step that writes several files, naming
// those it wrote before: " Saved before it: “a.pdf” and “a - files.zip”." (with
// its leading space), or nothing when none was.
QString savedBefore(const QStringList& fileNames);
