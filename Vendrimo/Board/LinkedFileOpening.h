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

// Hands the file over and returns nothing, or returns why it did not, as the
// user's sentence naming the file at the link's path: not linked on this
// computer or moved since, what stands there in a file's place (a folder, a
// device, a pipe), the system's reason it cannot be read, or a program.
// Whether the desktop then manages to open the file is not examined.
std::optional<QString> openLinkedFile(const TicketFileLink& link);

// Whether the desktop would run a file of this name, execute bits and first
// bytes rather than show it.
bool isRunnable(const QString& fileName, bool executable, const QByteArray& head);
