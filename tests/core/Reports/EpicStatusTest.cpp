/*
 * Checks how an epic's ticket counts and dates become a status, and how epics become sorted report
 * rows. The judgement tests pass hand-made counts straight to judgeEpic with a fixed `today`, so
 * they need no project. The row tests fill the ReportTest project with epics and tickets and call
 * epicStatuses, which counts the tickets, turns instants into days of the given calendar and sets
 * a status on the row. The two groups have separate suite names because GoogleTest does not let
 * TEST and TEST_F share one.
 */
#include "Reports/EpicStatus.h"

#include "ReportTestSupport.h"

namespace {

const CivilDate today(2026, 3, 10);

// Negative values lie in the past: inDays(-1) is 9 March, inDays(0) is `today` itself.
std::optional<CivilDate> inDays(int64_t days) { return today.addingDays(days); }

// Puts everything that isn't done under notStarted and leaves inProgress at its default. `blocked`
// overlaps the other counts and is not subtracted from them.
EpicProgress counts(qint64 total, qint64 done, qint64 blocked = 0)
{
    EpicProgress progress;
    progress.total = total;
    progress.done = done;
    progress.notStarted = total - done;
    progress.blocked = blocked;
    return progress;
}

TEST(EpicStatusJudgement, FirstRuleThatAppliesWins)
{
    const std::nullopt_t none = std::nullopt;
    struct Case {
        const char* what;
        EpicProgress progress;
        std::optional<CivilDate> start;
        std::optional<CivilDate> due;
        EpicStatus expected;
    };
    // Rows that satisfy two rules fix their order: complete beats late, and late beats blocked.
    // The due day itself is not late yet. With a start and a due day, progress is held against the
    // time elapsed: halfway through, 40% done is on track and 30% is at risk; at the end of the
    // span a gap of 15 points (17 of 20) still passes and one of 20 points (16 of 20) does not. A
    // start on or after the due day gives no usable span, so those rows depend on the due day
    // alone.
    const Case cases[] = {
        {"no tickets, no dates", counts(0, 0), none, none, EpicStatus::noDate},
        {"no tickets, due tomorrow", counts(0, 0), none, inDays(1), EpicStatus::onTrack},
        {"no tickets, due yesterday", counts(0, 0), none, inDays(-1), EpicStatus::late},
        {"all done, due last month", counts(5, 5), none, inDays(-30), EpicStatus::complete},
        {"4 of 5, due yesterday", counts(5, 4), none, inDays(-1), EpicStatus::late},
        {"4 of 5, due today", counts(5, 4), none, inDays(0), EpicStatus::onTrack},
        {"blocked, on schedule", counts(5, 4, 1), none, inDays(3), EpicStatus::atRisk},
        {"blocked and past due", counts(5, 4, 1), none, inDays(-1), EpicStatus::late},
        {"start only", counts(5, 0), inDays(-3), none, EpicStatus::noDate},
        {"not begun yet, nothing done", counts(5, 0), inDays(10), inDays(20), EpicStatus::onTrack},
        {"halfway, 4 of 10", counts(10, 4), inDays(-5), inDays(5), EpicStatus::onTrack},
        {"halfway, 3 of 10", counts(10, 3), inDays(-5), inDays(5), EpicStatus::atRisk},
        {"end of span, 17 of 20 (85%)", counts(20, 17), inDays(-10), inDays(0), EpicStatus::onTrack},
        {"end of span, 16 of 20", counts(20, 16), inDays(-10), inDays(0), EpicStatus::atRisk},
        {"start after due, on the due day", counts(5, 0), inDays(3), inDays(0), EpicStatus::onTrack},
        {"start after due, before the due day", counts(5, 0), inDays(5), inDays(2), EpicStatus::onTrack},
        {"start after due, a day past due", counts(5, 0), inDays(1), inDays(-1), EpicStatus::late},
        {"due equals start, that day", counts(5, 0), inDays(0), inDays(0), EpicStatus::onTrack},
        {"due equals start, the next day", counts(5, 0), inDays(-1), inDays(-1), EpicStatus::late},
    };
    for (const Case& c : cases)
        EXPECT_EQ(judgeEpic(c.progress, c.start, c.due, today), c.expected) << c.what;
}

TEST(EpicStatusJudgement, RawValuesAndLabels)
{
    // Matched by index, so the pairs must keep the order and length of allEpicStatuses.
    const std::pair<const char*, const char*> expected[] = {{"complete", "Complete"},
                                                            {"late", "Late"},
                                                            {"atRisk", "At risk"},
                                                            {"onTrack", "On track"},
                                                            {"noDate", "No date"}};
    for (std::size_t i = 0; i < allEpicStatuses.size(); ++i) {
        EXPECT_EQ(rawValue(allEpicStatuses[i]), QLatin1String(expected[i].first));
        EXPECT_EQ(label(allEpicStatuses[i]), QLatin1String(expected[i].second));
        EXPECT_EQ(epicStatusFromRawValue(QLatin1String(expected[i].first)), allEpicStatuses[i]);
    }
    // Parsing is exact: neither the label nor another spelling of the raw value is accepted.
    EXPECT_EQ(epicStatusFromRawValue(QStringLiteral("Late")), std::nullopt);
    EXPECT_EQ(epicStatusFromRawValue(QStringLiteral("at_risk")), std::nullopt);
}

class EpicStatusRows : public ReportTest {};

TEST_F(EpicStatusRows, NoEpicsNoRows) { EXPECT_TRUE(epicStatuses(*project, at(2026, 3, 10), utc).empty()); }

TEST_F(EpicStatusRows, RowCarriesCountsDaysAndDerivedMembers)
{
    Epic* epic = newEpic(QStringLiteral("Checkout"), at(2026, 3, 20, 23, 30));
    epic->setColorHex(QStringLiteral("#FF8800"));
    epic->setStartDate(at(2026, 3, 1, 0, 30));
    for (int i = 0; i < 3; ++i)
        newTicket(done)->setEpic(epic);
    newTicket(doing)->setEpic(epic);
    Ticket* blocked = newTicket(backlog);
    blocked->setEpic(epic);
    blocked->setBlocked(true);
    // Tickets without a column count as not started: these three and the backlog ticket make the 4
    // below.
    for (int i = 0; i < 3; ++i)
        newTicket(nullptr)->setEpic(epic);
    // Left out of the counts: 3 done, 1 in progress and 4 not started make 8, not 9.
    Ticket* archived = newTicket(done);
    archived->setEpic(epic);
    archived->setArchivedAt(at(2026, 3, 2));

    const auto rows = epicStatuses(*project, at(2026, 3, 10), utc);
    ASSERT_EQ(rows.size(), 1u);
    const EpicStatusRow& row = rows[0];
    EXPECT_EQ(row.id, epic->id());
    EXPECT_EQ(row.name, QStringLiteral("Checkout"));
    EXPECT_EQ(row.colorHex, QStringLiteral("#FF8800"));
    EXPECT_EQ(row.total, 8);
    EXPECT_EQ(row.done, 3);
    EXPECT_EQ(row.inProgress, 1);
    EXPECT_EQ(row.notStarted, 4);
    EXPECT_EQ(row.blocked, 1);
    EXPECT_EQ(row.open(), 5);
    EXPECT_DOUBLE_EQ(row.fraction(), 0.375);
    EXPECT_EQ(row.start, CivilDate(2026, 3, 1));
    EXPECT_EQ(row.due, CivilDate(2026, 3, 20));
    // Comes from the blocked ticket. About half of the span from 1 to 20 March has passed with
    // 37.5% done, a gap within the 15 points that judgeEpic tolerates.
    EXPECT_EQ(row.status, EpicStatus::atRisk);

    // Days are the passed calendar's: 23:30 UTC is the next day in Berlin.
    const UserCalendar berlin{QTimeZone("Europe/Berlin"), Qt::Monday};
    EXPECT_EQ(epicStatuses(*project, at(2026, 3, 10), berlin)[0].due, CivilDate(2026, 3, 21));
}

TEST_F(EpicStatusRows, DatedByDayThenPlainNameUndatedByLocalizedName)
{
    newEpic(QStringLiteral("beta"));
    newEpic(QStringLiteral("March third"), at(2026, 3, 3, 12));
    newEpic(QStringLiteral("b"), at(2026, 3, 1, 12));
    newEpic(QStringLiteral("Alpha"));
    newEpic(QStringLiteral("B"), at(2026, 3, 1, 9));

    QStringList names;
    for (const EpicStatusRow& row : epicStatuses(*project, at(2026, 2, 1), utc))
        names.append(row.name);
    // Dated epics come first. "B" and "b" share 1 March, where plain comparison puts the capital
    // (0x42) before the small letter (0x62). The undated pair was created in reverse, so creation
    // order can't explain the result.
    EXPECT_EQ(names, (QStringList{"B", "b", "March third", "Alpha", "beta"}));
}

} // namespace
