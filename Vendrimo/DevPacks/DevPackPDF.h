#pragma once

#include "DevPack/DevPackPlan.h"
#include "DevPacks/DevPackPageParts.h"
#include "Model/Instant.h"
#include "Model/UserCalendar.h"
#include "Reports/ReportBranding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class DevPackFiles;

// The PDF a developer receives: cover pages that greet them, list the pack's
// tickets in a table and say how to reply, then every ticket in full on pages
// of its own, all in the report page frame and numbered together.
namespace DevPackPDF {

constexpr int ticketsPerCover = 24;
constexpr double pageBlockHeight = 590; // the most a ticket page holds
constexpr int titleWidth = 62;          // wrap widths, in characters
constexpr int checklistWidth = 84;
constexpr int commentWidth = 85;
constexpr int textWidth = 88;
constexpr int subtitleLength = 70;

// The whole pack as PDF bytes; none when the PDF cannot be drawn. Covers list
// 24 tickets each (the first fewer when its other parts need the room); a
// pack without tickets still gives its one cover page.
std::optional<QByteArray> makePDF(const DevPack& pack, const QString& projectName, const QString& weekText,
                                  const ReportBranding& branding, const DevPackFiles* files, Instant now,
                                  const UserCalendar& calendar = UserCalendar::current());

// The brief's blocks, lines measured at `contentWidth` points.
std::vector<Block> blocks(const DevTicketBrief& brief, const UserCalendar& calendar, double contentWidth);
// The blocks cut into pages of at most pageBlockHeight: a heading never ends
// a page without what follows it, every page after the first starts with
// "<reference> (continued)", and a gap right under that is dropped.
std::vector<std::vector<Block>> flow(const std::vector<Block>& blocks, const QString& reference);
// Greedy word wrap at `width` user-perceived characters: paragraphs at line
// feeds (CR LF counts as one), words longer than a line cut, trailing empty
// lines dropped.
QStringList wrap(const QString& text, int width);
// A ticket page's subtitle: the title, cut to 70 characters and "…".
QString subtitle(const QString& title);

} // namespace DevPackPDF
