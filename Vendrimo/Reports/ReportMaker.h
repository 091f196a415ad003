#pragma once

#include "Reports/ReportBuilder.h"

#include <functional>

// What the reports window and the weekly pack build a report with:
// ReportBuilder::makePDF, or in a test a builder that answers as it is told.
using ReportMaker =
    std::function<void(ReportKind kind, const ReportOptions& options, Project& project, ModelContext& context,
                       const ReportBranding& branding, Instant now, QObject* receiver, ReportBuilder::PDFHandler done)>;
