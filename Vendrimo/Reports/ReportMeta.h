#pragma once

#include "Model/Instant.h"
#include "Model/UserCalendar.h"
#include "Reports/ReportAudience.h"
#include "Reports/ReportBranding.h"

#include <QString>

// What every framed page of one report or pack shows in its header and
// footer. Filled once per document.
struct ReportMeta {
    QString projectName;
    QString preparedFor; // left out of the header when empty
    Instant generated;   // when the build started; the footer shows its day
    ReportBranding branding;
    ReportAudience audience = ReportAudience::customer;
    // The footer's day is the day of `generated` in this calendar.
    UserCalendar calendar = UserCalendar::current();
};
