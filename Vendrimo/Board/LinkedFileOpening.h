#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class TicketFileLink;

// Opening a ticket's linked file in the desktop's default application. Only a
// file the user picked on this computer is handed over (its token verifies and
// names the same regular file), by its canonical path as a file URL, never
// through a shell. Whatever the desktop would run rather than show is refused:
// a file with an execute bit, or one whose type, by name or by content, is a
// program, script, launcher or AppImage.

// Why a linked file was not handed over; the description is the user's
// sentence, which names the file at `path`.
enum class FileOpenRefusal {
    notVerified,    // no token, or one made elsewhere, or the file moved since
    notRegularFile, // a folder, device, pipe or link took the file's place
    runnable,       // a program, script or launcher
};
QString description(FileOpenRefusal refusal, const QString& path);

// Hands the file over and returns nothing, or returns why it did not. Whether
// the desktop then manages to open the file is not examined.
std::optional<FileOpenRefusal> openLinkedFile(const TicketFileLink& link);

// Whether the desktop would run a file of this name, execute bits and first
// bytes rather than show it.
bool isRunnable(const QString& fileName, bool executable, const QByteArray& head);
