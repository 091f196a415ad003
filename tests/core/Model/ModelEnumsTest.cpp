/*
 * Checks how the model's enums turn into stored texts, numbers and labels, and back again. Two
 * sorts of reader are held against each other: the FromRawValue functions give an empty result for
 * whatever is not an exact match, while the FromStored functions answer with a fallback value
 * instead. The round trips walk the all... arrays, so the order of those arrays is tested along
 * with the conversions.
 */
#include "Model/ModelEnums.h"

#include "Model/ColumnType.h"

#include <gtest/gtest.h>
#include <limits>

TEST(ColumnType, StoredTextsRoundTripInTheirOrder)
{
    const QString expected[] = {"backlog", "in_progress", "done"};
    // The index ties allColumnTypes to the expected texts, so a changed order fails even when each
    // text still converts. A further column type needs its text added above.
    for (std::size_t i = 0; i < allColumnTypes.size(); ++i) {
        EXPECT_EQ(rawValue(allColumnTypes[i]), expected[i]);
        EXPECT_EQ(columnTypeFromRawValue(expected[i]), allColumnTypes[i]);
    }
}

TEST(ColumnType, ExactConversionRefusesAnyOtherText)
{
    // Neither case nor surrounding spaces are forgiven: "done " is refused just like "Done".
    for (const char* text : {"Done", " done", "done ", "IN_PROGRESS", "inProgress", ""})
        EXPECT_FALSE(columnTypeFromRawValue(QString::fromUtf8(text))) << text;
}

TEST(ColumnType, StoredTextReadsAsBacklogUnlessExactlyInProgressOrDone)
{
    const std::pair<const char*, ColumnType> cases[] = {
        {"in_progress", ColumnType::inProgress},
        {"done", ColumnType::done},
        {"backlog", ColumnType::backlog},
        {"Done", ColumnType::backlog},
        {"In_Progress", ColumnType::backlog},
        {"finished", ColumnType::backlog},
        {"", ColumnType::backlog},
    };
    for (const auto& [stored, type] : cases)
        EXPECT_EQ(columnTypeFromStored(QString::fromUtf8(stored)), type) << stored;
}

TEST(TicketPriority, RawValuesLabelsAndOrder)
{
    const char* labels[] = {"Low", "Medium", "High", "Urgent"};
    // The raw number is also the index into allTicketPriorities, so low is 0 and urgent is 3.
    for (qint64 raw = 0; raw < 4; ++raw) {
        const TicketPriority priority = allTicketPriorities[static_cast<std::size_t>(raw)];
        EXPECT_EQ(rawValue(priority), raw);
        EXPECT_EQ(ticketPriorityFromRawValue(raw), priority);
        EXPECT_EQ(label(priority), QString::fromUtf8(labels[raw]));
    }
    EXPECT_LT(TicketPriority::low, TicketPriority::medium);
    EXPECT_LT(TicketPriority::medium, TicketPriority::high);
    EXPECT_LT(TicketPriority::high, TicketPriority::urgent);
}

TEST(TicketPriority, OutOfRangeValuesAreRefusedExactlyAndReadAsMedium)
{
    // 4 is the first number past urgent. The lowest qint64 has 32 zero bits at its lower end, so
    // cutting it down to an int before the range check would turn it into 0 and read it as low.
    for (qint64 raw : {qint64(4), qint64(9), qint64(-1), std::numeric_limits<qint64>::min()}) {
        EXPECT_FALSE(ticketPriorityFromRawValue(raw)) << raw;
        EXPECT_EQ(ticketPriorityFromStored(raw), TicketPriority::medium) << raw;
    }
    // The two ends of the range, 3 and 0, still count as valid and must not fall back to medium.
    EXPECT_EQ(ticketPriorityFromStored(3), TicketPriority::urgent);
    EXPECT_EQ(ticketPriorityFromStored(0), TicketPriority::low);
}

TEST(LinkKind, OnlyTheExactBlockedByTextBlocks)
{
    EXPECT_EQ(rawValue(LinkKind::blockedBy), "blocked_by");
    EXPECT_EQ(rawValue(LinkKind::relatedTo), "related_to");
    EXPECT_EQ(linkKindFromRawValue("related_to"), LinkKind::relatedTo);
    EXPECT_EQ(linkKindFromRawValue("blocked_by"), LinkKind::blockedBy);
    EXPECT_FALSE(linkKindFromRawValue("BLOCKED_BY"));
    EXPECT_FALSE(linkKindFromRawValue(""));

    EXPECT_EQ(linkKindFromStored("blocked_by"), LinkKind::blockedBy);
    // An unreadable kind becomes a plain relation, so a damaged text can't make a ticket wait.
    for (const char* stored : {"related_to", "BLOCKED_BY", " blocked_by", "blocks", ""})
        EXPECT_EQ(linkKindFromStored(QString::fromUtf8(stored)), LinkKind::relatedTo) << stored;
}

TEST(ForecastKind, OnlyTheExactByDateTextIsByDate)
{
    EXPECT_EQ(rawValue(ForecastKind::when), "when");
    EXPECT_EQ(rawValue(ForecastKind::byDate), "by_date");
    EXPECT_EQ(forecastKindFromRawValue("by_date"), ForecastKind::byDate);
    EXPECT_EQ(forecastKindFromRawValue("when"), ForecastKind::when);
    EXPECT_FALSE(forecastKindFromRawValue("By_Date"));

    EXPECT_EQ(forecastKindFromStored("by_date"), ForecastKind::byDate);
    for (const char* stored : {"when", "", "By_Date", "by date", "someday"})
        EXPECT_EQ(forecastKindFromStored(QString::fromUtf8(stored)), ForecastKind::when) << stored;
}

TEST(IterationState, RawTextsAndLabels)
{
    const std::pair<const char*, const char*> texts[] = {
        {"planned", "Planned"}, {"active", "Active"}, {"closed", "Closed"}};
    for (std::size_t i = 0; i < allIterationStates.size(); ++i) {
        EXPECT_EQ(rawValue(allIterationStates[i]), texts[i].first);
        EXPECT_EQ(label(allIterationStates[i]), texts[i].second);
        EXPECT_EQ(iterationStateFromRawValue(texts[i].first), allIterationStates[i]);
    }
    // "Active" is the label of this state; labels are not accepted as raw texts.
    EXPECT_FALSE(iterationStateFromRawValue("Active"));
    EXPECT_FALSE(iterationStateFromRawValue(""));
}
