#include "Formats/TicketCSV.h"
#include "Formats/TicketCSVError.h"
#include "Formats/TicketFileText.h"
#include "Formats/ZipArchive.h"
#include "Model/ReadBudget.h"
#include "Model/ReadControl.h"

#include <QByteArray>
#include <QTimeZone>

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DeflatedZip.h"
#include "LargeTicketFiles.h"

namespace {

// Reads of several kinds, each of whose phases takes a good part of it: the
// check and the decode of a text with accents from its start, and its
// character boundaries; a text in Windows-1252, checked up to its last piece
// and then decoded; one record as long as the file (of letters, or of
// characters whose boundaries only the text tells); a workbook's directory of
// long names, its workbook part and relationships, its shared texts and rows,
// stored or packed (unpacked a piece at a time), and the text made of its
// rows. Large enough that a piece of a mebibyte is a small share of each
// phase, made once for the suite.
struct Kind {
    const char* name;
    QByteArray bytes;
    qsizetype rows;
};

QByteArray windows1252CSV(qint64 bytes)
{
    QByteArray text = "title,description\n";
    for (qsizetype n = 1; text.size() < bytes; ++n)
        text += LargeTicketFiles::ownText(n, "Title", 45).toLatin1() + ','
                + LargeTicketFiles::ownText(n, "Description", 160).toLatin1() + '\n';
    return text + "Caf\xE9 cr\xE8me,\x93quoted\x94 \x80 5\n";
}

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all = [] {
        std::vector<Kind> made;
        const QByteArray csv = LargeTicketFiles::accentedCSV(8 << 20, 160);
        made.push_back({"accents.csv", csv, csv.count('\n') - 1});
        const QByteArray windows = windows1252CSV(8 << 20);
        made.push_back({"windows-1252.csv", windows, windows.count('\n') - 1});
        made.push_back({"record.csv", LargeTicketFiles::oneRecordCSV(8 << 20, QStringLiteral("x")), 1});
        made.push_back({"emoji.csv", LargeTicketFiles::oneRecordCSV(16 << 20, QStringLiteral("\U0001F600")), 1});
        made.push_back({"names.xlsx", LargeTicketFiles::longNamesWorkbook(6'000, 2'500, 15'000), 15'000});
        made.push_back({"links.xlsx", LargeTicketFiles::bulkyWorkbook(80'000, 15'000), 15'000});
        made.push_back({"rows.xlsx", ZipArchive::stored(LargeTicketFiles::teamsWorkbookParts(15'000)), 15'000});
        made.push_back({"packed.xlsx", DeflatedZip::deflatedZip(LargeTicketFiles::teamsWorkbookParts(30'000)), 30'000});
        return made;
    }();
    return all;
}

// What the window is told at a move of the bar: how far the read has come,
// and the share of the whole read the step at hand covers.
struct Moment {
    double fraction;
    double from;
    double to;
};

struct Reading {
    std::vector<Moment> moments{{0, 0, 1}};
    bool stopped = false;
    qsizetype rows = -1;
};

// The read of a kind, stopped at its first moment at or past `stopAt`.
Reading read(const Kind& kind, double stopAt = 2)
{
    ReadControl control;
    Reading run;
    control.setWatcher([&](double fraction) {
        run.moments.push_back({fraction, control.stepFrom(), control.stepTo()});
        if (fraction >= stopAt)
            control.stop();
    });
    try {
        run.rows =
            TicketFileText::rows(kind.bytes, QString::fromLatin1(kind.name), QTimeZone::utc(), &control).rows.size();
    } catch (const ReadStopped&) {
        run.stopped = true;
    }
    return run;
}

// The steps' ends are sums of shares, exact to a few units of the last place.
constexpr double slack = 1e-9;

// The narrowest step of the read that holds the span from `low` to `high`:
// the phase the bar went through between two moves.
std::pair<double, double> phaseHolding(const std::vector<Moment>& moments, double low, double high)
{
    std::pair<double, double> phase{0, 1};
    for (const Moment& moment : moments) {
        if (moment.from <= low + slack && high <= moment.to + slack
            && moment.to - moment.from < phase.second - phase.first)
            phase = {moment.from, moment.to};
    }
    return phase;
}

// The phases in which the bar moves between their ends: the steps in which a
// piece of work was told.
std::set<std::pair<double, double>> phasesWithMoves(const std::vector<Moment>& moments)
{
    std::set<std::pair<double, double>> phases;
    for (std::size_t i = 1; i < moments.size(); ++i) {
        const Moment& moment = moments[i];
        if (moment.fraction > moments[i - 1].fraction && moment.fraction > moment.from + slack)
            phases.insert({moment.from, moment.to});
    }
    return phases;
}

// Within a phase, a text's check and its decode too (each half of its
// step), no move of the bar is wider than this share of the phase: every
// phase tells its pieces, several of them, rather than standing still
// until the next phase begins.
constexpr double widestMoveOfAPhase = 0.4;

// Phases this small a share of the whole read, a workbook's part of a few
// bytes, move in one piece or none.
constexpr double smallestPhase = 0.01;

} // namespace

// The bar moves piece by piece through every phase of a read, never back, and
// stands at its end only once the rows are in.
TEST(TicketFileProgress, TheBarMovesInEveryPhaseAndNeverGoesBack)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const Reading run = read(kind);
        ASSERT_FALSE(run.stopped);
        EXPECT_EQ(run.rows, kind.rows);
        const std::vector<Moment>& moments = run.moments;
        EXPECT_TRUE(std::is_sorted(moments.begin(), moments.end(),
                                   [](const Moment& a, const Moment& b) { return a.fraction < b.fraction; }));
        EXPECT_EQ(moments.back().fraction, 1.0);
        for (std::size_t i = 1; i < moments.size(); ++i) {
            const double low = moments[i - 1].fraction;
            const double high = moments[i].fraction;
            const auto [from, to] = phaseHolding(moments, low, high);
            EXPECT_LE(high - low, std::max(widestMoveOfAPhase * (to - from), smallestPhase))
                << "the bar stood still from " << low << " to " << high << " in the phase from " << from << " to "
                << to;
        }
    }
}

// Stopped in any phase of its read, a quarter or three quarters through it, a
// read ends within the piece at hand: the bar moves at most once more, and
// the read ends as stopped, keeping nothing, unless that move was the end of
// its last piece (then with the rows, which the window drops).
TEST(TicketFileProgress, AStopInAnyPhaseEndsTheReadWithinAPiece)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const std::vector<Moment> whole = read(kind).moments;
        for (const auto& [from, to] : phasesWithMoves(whole)) {
            if (to - from < smallestPhase)
                continue;
            for (const double through : {0.25, 0.75}) {
                const double stopAt = from + through * (to - from);
                const auto stop = std::find_if(whole.begin(), whole.end(),
                                               [&](const Moment& moment) { return moment.fraction >= stopAt; });
                ASSERT_NE(stop, whole.end());
                const auto next = std::find_if(stop, whole.end(),
                                               [&](const Moment& moment) { return moment.fraction > stop->fraction; });
                const double nextMove = next == whole.end() ? 1.0 : next->fraction;

                const Reading run = read(kind, stopAt);
                EXPECT_LE(run.moments.back().fraction, nextMove)
                    << "stopped at " << stop->fraction << " in the phase from " << from << " to " << to;
                if (nextMove < 1.0) {
                    EXPECT_TRUE(run.stopped) << "stopped at " << stop->fraction;
                }
            }
        }
    }
}

// The delimiter is found by a walk of the first record before the records
// are read, and the walk looks at the read's guard as the read does. A text
// of byte-order marks alone is a first record of several mebibytes to the
// walk and nothing to the read, which drops them at the text's start: a stop,
// or a budget spent, is seen by the walk or not at all.
TEST(TicketFileProgress, TheWalkForTheDelimiterLooksAtTheStopAndTheBudget)
{
    const QString marks(3 << 20, QChar(0xFEFF));
    const auto refusal = [&](ReadBudget::Guard& guard) -> std::string {
        try {
            TicketCSV::parseWithin(marks, guard);
        } catch (const TicketCSVError& error) {
            return error.sentence().toStdString();
        }
        return "read rows";
    };
    ReadBudget::Guard unwatched(ReadBudget::floor, 0);
    EXPECT_EQ(refusal(unwatched), TicketCSVError::empty().sentence().toStdString());

    ReadControl control;
    control.stop();
    ReadBudget::Guard stopped(ReadBudget::floor, 0, &control);
    EXPECT_THROW(TicketCSV::parseWithin(marks, stopped), ReadStopped);

    ReadBudget::Guard spent(ReadBudget::floor, ReadBudget::floor + 1);
    EXPECT_EQ(refusal(spent), TicketCSVError::tooLarge().sentence().toStdString());
}
