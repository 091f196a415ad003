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

// The settings file.
QString settingsPath();

// The stored record, or the empty branding when nothing usable is stored.
// Unusable data is left in place: the next save replaces it.
ReportBranding load();

// Replaces the stored record with this one, logo included, through the one
// writer, keeping whatever else the file holds. None when stored, else the
// sentence that says why not; what was stored before then stays.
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
