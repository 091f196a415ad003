#pragma once

#include "Model/Instant.h"

#include <QRect>
#include <QString>
#include <QUuid>

class ForecastRecord;
class QPainter;

// One logged forecast as the forecast log shows it: what was asked and when,
// the result at the four levels in one line, the chance of the commitment or
// of finishing the backlog, the run's context, the note, and a delete mark.
// A value made from the record once; the log list paints it.
struct ForecastLogRow {
    QUuid id;
    QString title;
    QString stamp;
    QString summary;
    QString chance; // empty: no chance line
    QString context;
    QString note; // its shown part; empty: no note line

    static ForecastLogRow of(const ForecastRecord& record);

    // "When done", or "How many by 31 Oct 2026" ("?" without a target).
    static QString titleOf(const ForecastRecord& record);
    // "P50 31 Oct · P70 7 Nov · …" or "P50 ≥12 · …"; each level keeps its own
    // day, a stored day that does not read leaves its level out.
    static QString summaryOf(const ForecastRecord& record);
    // "Commitment 14 Nov 2026: 85% chance" or "73% chance all 12 remaining are
    // done by then"; empty when the record has none to tell.
    static QString chanceOf(const ForecastRecord& record);
    // "12 remaining · as of 5 Mar 2026 · 9/12 weeks real · what-if +20% · inconclusive"
    static QString contextOf(const ForecastRecord& record);
    // The run time in the user's locale and time zone: medium date, short time.
    static QString stampOf(Instant runAt);

    static const QString deleteHelp;

    // Height of the row (divider excluded) and where its parts go at `width`.
    int height() const;
    QRect deleteRect(const QRect& row) const;
    void paint(QPainter& painter, const QRect& row, bool deleteHovered) const;
};
