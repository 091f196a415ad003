#pragma once

// Who a report is meant for. The audience decides the recipient a report is
// mailed to, whether its pages carry the "INTERNAL" mark and how its
// prepared-for line reads.
enum class ReportAudience {
    customer, // the project's client
    inHouse,  // the project's internal recipient
};
