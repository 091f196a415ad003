/*
 * Checks two helpers of the report builder without rendering anything: how a list is cut into
 * pieces and how the recipient line is worded. Both tests walk a table of inputs with the exact
 * result expected for each.
 */
#include "Reports/ReportBuilder.h"

#include "Model/Models.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {

// Gives 0, 1, 2 and so on, so a lost, repeated or misplaced item shows when the pieces are joined
// again.
std::vector<int> numbers(int count)
{
    std::vector<int> items(count);
    std::iota(items.begin(), items.end(), 0);
    return items;
}

std::vector<size_t> pieceSizes(const std::vector<std::vector<int>>& pieces)
{
    std::vector<size_t> sizes;
    for (const auto& piece : pieces)
        sizes.push_back(piece.size());
    return sizes;
}

} // namespace

TEST(ReportBuilderChunked, CutsInOrderIntoPiecesOfAtMostTheSize)
{
    struct Case {
        int count;
        int64_t size;
        std::vector<size_t> sizes;
    };
    // With a size of 15, 31 items give 15, 15 and 1. A size of zero or below gives no pieces at
    // all, and INT64_MAX must not overflow while the piece ends are worked out.
    const Case cases[] = {
        {0, 15, {}},  {30, 0, {}},    {30, -1, {}},   {30, 15, {15, 15}},      {31, 15, {15, 15, 1}},
        {1, 15, {1}}, {15, 15, {15}}, {14, 15, {14}}, {5, 1, {1, 1, 1, 1, 1}}, {3, INT64_MAX, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " by " << c.size);
        const auto pieces = ReportBuilder::chunked(numbers(c.count), c.size);
        EXPECT_EQ(pieceSizes(pieces), c.sizes);
        std::vector<int> joined;
        for (const auto& piece : pieces)
            joined.insert(joined.end(), piece.begin(), piece.end());
        // Skipped where no pieces are expected, since 30 items cut by 0 are dropped and cannot be
        // joined back.
        if (!c.sizes.empty()) {
            EXPECT_EQ(joined, numbers(c.count));
        }
    }
}

TEST(ReportBuilderPreparedFor, ReadsTheStoredRecipientsByAudience)
{
    struct Case {
        const char* clientName;
        const char* clientCompany;
        const char* internalName;
        const char* customer;
        const char* inHouse;
    };
    // The client line joins the name and company that are present with a comma and is empty
    // without either, while the in-house line falls back to a general text.
    const Case cases[] = {
        {"", "", "", "", "Internal use only"},
        {"Ada Byrne", "", "", "Prepared for Ada Byrne", "Internal use only"},
        {"", "Northwind", "", "Prepared for Northwind", "Internal use only"},
        {"Ada Byrne", "Northwind", "Sam", "Prepared for Ada Byrne, Northwind", "Internal: for Sam"},
        // Stored texts are used as they stand: only what the board service trimmed is trimmed.
        {"", "", " ", "", "Internal: for  "},
    };
    for (const Case& c : cases) {
        Project project(QStringLiteral("Website"), QStringLiteral("WEB"), Instant(0));
        project.setClientName(QString::fromUtf8(c.clientName));
        project.setClientCompany(QString::fromUtf8(c.clientCompany));
        project.setInternalName(QString::fromUtf8(c.internalName));
        EXPECT_EQ(ReportBuilder::preparedFor(project, ReportAudience::customer), QString::fromUtf8(c.customer));
        EXPECT_EQ(ReportBuilder::preparedFor(project, ReportAudience::inHouse), QString::fromUtf8(c.inHouse));
    }
}
