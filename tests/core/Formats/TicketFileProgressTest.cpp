#include "Formats/TicketCSV.h"
#include "Formats/TicketFileText.h"
#include "Formats/ZipArchive.h"
#include "Model/ReadControl.h"

#include <QByteArray>
#include <QTimeZone>

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "LargeTicketFiles.h"

namespace {

// Reads of several kinds, each of whose phases takes a good part of it: the
// decode and the character boundaries of a text with accents from its start,
// one record as long as the file (of letters, or of characters whose
// boundaries only the text tells), a workbook's directory of long names, its workbook part and relationships,
// and its rows. Large enough that a piece of a mebibyte is a small share of
// each, made once for the suite.
struct Kind {
    const char* name;
    QByteArray bytes;
    qsizetype rows;
};

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all = [] {
        std::vector<Kind> made;
        const QByteArray csv = LargeTicketFiles::accentedCSV(8 << 20, 160);
        made.push_back({"accents.csv", csv, csv.count('\n') - 1});
        made.push_back({"record.csv", LargeTicketFiles::oneRecordCSV(8 << 20, QStringLiteral("x")), 1});
        made.push_back({"emoji.csv", LargeTicketFiles::oneRecordCSV(16 << 20, QStringLiteral("\U0001F600")), 1});
        made.push_back({"names.xlsx", LargeTicketFiles::longNamesWorkbook(6'000, 2'500, 10'000), 10'000});
        made.push_back({"links.xlsx", LargeTicketFiles::bulkyWorkbook(40'000, 10'000), 10'000});
        made.push_back({"rows.xlsx", ZipArchive::stored(LargeTicketFiles::teamsWorkbookParts(15'000)), 15'000});
        return made;
    }();
    return all;
}

// The most a read's fraction may move in one piece of any of these reads.
constexpr double pieceShare = 0.15;

ParsedImport rowsOf(const Kind& kind, ReadControl& control)
{
    return TicketFileText::rows(kind.bytes, QString::fromLatin1(kind.name), QTimeZone::utc(), &control);
}

} // namespace

// The bar moves piece by piece through every phase of a read, never back, and
// stands at its end only once the rows are in.
TEST(TicketFileProgress, TheBarMovesInEveryPhaseAndNeverGoesBack)
{
    for (const Kind& kind : kinds()) {
        ReadControl control;
        std::vector<double> seen{0.0};
        control.setWatcher([&](double fraction) { seen.push_back(fraction); });
        EXPECT_EQ(rowsOf(kind, control).rows.size(), kind.rows) << kind.name;
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << kind.name;
        EXPECT_EQ(seen.back(), 1.0) << kind.name;
        double widest = 0;
        for (std::size_t i = 1; i < seen.size(); ++i)
            widest = std::max(widest, seen[i] - seen[i - 1]);
        EXPECT_LE(widest, pieceShare) << kind.name << ": a phase of the read went without a word";
    }
}

// Stopped anywhere over its whole length, a read ends within the piece at
// hand: as stopped, keeping nothing, or, stopped in its last piece, with the
// rows, which the window then drops.
TEST(TicketFileProgress, AStopAnywhereEndsTheReadWithinAPiece)
{
    for (const Kind& kind : kinds()) {
        for (const double at : {0.05, 0.3, 0.55, 0.8}) {
            ReadControl control;
            double stoppedAt = -1;
            control.setWatcher([&](double fraction) {
                if (stoppedAt < 0 && fraction >= at) {
                    stoppedAt = fraction;
                    control.stop();
                }
            });
            bool stopped = false;
            try {
                rowsOf(kind, control);
            } catch (const ReadStopped&) {
                stopped = true;
            }
            EXPECT_LE(control.fraction() - stoppedAt, pieceShare) << kind.name << " at " << at;
            if (at < 0.5) {
                EXPECT_TRUE(stopped) << kind.name << " at " << at;
            }
        }
    }
}
