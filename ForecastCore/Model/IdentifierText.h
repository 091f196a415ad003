#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// An identifier in its plain 36-character form, 8-4-4-4-12 hexadecimal digits
// of either case; anything else is none. QUuid alone would also take braces.
std::optional<QUuid> uuidFromCanonicalText(const QString& text);
