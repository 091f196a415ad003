#pragma once

#include "Reports/ReportBranding.h"

#include <QString>

#include <functional>
#include <optional>

// The one report branding record of the application, kept in the settings
// file (~/.config/Vendrimo/Vendrimo.conf) under "reportBranding.v1" as the
// record's JSON text, in the INI form Qt's settings read and write.
namespace BrandingStore {

inline const QString settingsKey = QStringLiteral("reportBranding.v1");

// The largest settings file read. The largest this application writes holds
// the record with the largest logo (its Base64 text, 5.6 MB) and three texts
// of a line field's most, 32,767 characters (Qt's own cap of a line edit, in
// every version), each written in up to seven bytes (a control character
// becomes "\\u0001"): 6.3 MB in all. A larger file is none this application
// wrote, and read whole it would hold the window and its memory for as long
// as it is large, each time a report window opens.
inline constexpr qint64 maxFileBytes = 7 * 1024 * 1024;

// The settings file.
QString settingsPath();

// The sentence that says the settings file is left unread, when it is larger
// than maxFileBytes or no file at all (a folder, a device or a pipe, whose
// read could wait for good); none otherwise. Such a file is kept as it is:
// load() gives the empty branding and save() refuses.
std::optional<QString> setAside();

// The stored record, or the empty branding when nothing usable is stored.
// Unusable data is left in place: the next save replaces it.
ReportBranding load();

// Replaces the stored record with this one, logo included, through the one
// writer, keeping whatever else the file holds. None when stored, else the
// sentence that says why not; what was stored before then stays. A file that
// could not be read, or is set aside, is never replaced.
std::optional<QString> save(const ReportBranding& branding);

struct Update {
    ReportBranding branding;        // the edited record, stored or not
    std::optional<QString> failure; // why it was not stored
};

// Applies one edit to the record as it is stored now and stores the result,
// so that two open forms change only the fields their user touched instead of
// writing back each other's stale copies.
Update update(const std::function<void(ReportBranding&)>& edit);

} // namespace BrandingStore
