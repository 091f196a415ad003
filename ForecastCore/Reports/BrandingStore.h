#pragma once

#include "Reports/ReportBranding.h"

#include <QString>

#include <functional>

// The one report branding record of the application, kept in the settings
// under "reportBranding.v1" as the record's JSON text.
namespace BrandingStore {

inline const QString settingsKey = QStringLiteral("reportBranding.v1");

// The stored record, or the empty branding when nothing usable is stored.
// Unusable data is left in place: the next save replaces it.
ReportBranding load();

// Replaces the stored record with this one, logo included.
void save(const ReportBranding& branding);

// Applies one edit to the record as it is stored now and stores the result,
// so that two open forms change only the fields their user touched instead of
// writing back each other's stale copies. Returns the record as stored.
ReportBranding update(const std::function<void(ReportBranding&)>& edit);

} // namespace BrandingStore
