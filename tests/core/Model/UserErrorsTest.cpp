/*
 * Pins the wording of the errors shown to users, the rules by which two errors count as equal, and
 * the standard set of board columns. The tests build errors through the named factories of
 * BoardError and PMError, or by kind number, and compare them by value and by text. They share no
 * state, so their order does not matter. Sentences are compared whole, so any rewording has to be
 * made here too.
 */
#include "Board/BoardError.h"
#include "Board/ColumnTemplate.h"
#include "Board/PMError.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(BoardError, SentencesAsTheUserReadsThem)
{
    const std::pair<BoardError, const char*> cases[] = {
        {BoardError::duplicateName("Review"), "\"Review\" is already in use."},
        {BoardError::columnNotEmpty("To Do"), "Column \"To Do\" still has tickets. Move or delete them first."},
        {BoardError::lastColumnOfType(ColumnType::done), "The board needs at least one Done column."},
        {BoardError::lastColumnOfType(ColumnType::backlog), "The board needs at least one Backlog column."},
        {BoardError::emptyText(), "A name, title or comment cannot be empty."},
        {BoardError::invalidWIPLimit(), "A WIP limit must be 1 or more, or empty for no limit."},
        {BoardError::archivedTicket(), "Archived tickets cannot be moved. Restore the ticket first."},
        {BoardError::columnNotInProject(), "That column belongs to a different project."},
        {BoardError::epicNotInProject(), "That epic belongs to a different project."},
        {BoardError::noColumns(), "The board needs at least one Backlog column and one Done column."},
    };
    for (const auto& [error, sentence] : cases) {
        // The same text must come out both ways: as a QString, and as the UTF-8 C string that a
        // handler knowing only std::exception gets.
        EXPECT_EQ(error.sentence(), QString::fromUtf8(sentence));
        EXPECT_STREQ(error.what(), sentence);
    }
}

TEST(BoardError, EqualityFollowsCaseAndCarriedValues)
{
    EXPECT_EQ(BoardError::duplicateName("a"), BoardError::duplicateName("a"));
    // Case counts in the carried name: the kind is the same, yet "a" and "A" make different
    // errors.
    EXPECT_NE(BoardError::duplicateName("a"), BoardError::duplicateName("A"));
    // The left name spells its accented letter as e plus the combining mark U+0301, the right one
    // as the single character U+00E9. Their code points differ, so a plain string comparison would
    // call them unequal.
    EXPECT_EQ(BoardError::columnNotEmpty("Re\u0301vision"), BoardError::columnNotEmpty("R\u00E9vision"));
    EXPECT_NE(BoardError::duplicateName("a"), BoardError::columnNotEmpty("a"));
    EXPECT_NE(BoardError::lastColumnOfType(ColumnType::done), BoardError::lastColumnOfType(ColumnType::backlog));
    EXPECT_EQ(BoardError::noColumns(), BoardError::noColumns());
    EXPECT_NE(BoardError::ticketListFull(BoardError::TicketList::tags),
              BoardError::ticketListFull(BoardError::TicketList::links));
}

TEST(UserFacingError, IsCaughtAsOneTypeWithItsSentence)
{
    // Thrown as the concrete class and caught by reference to the base, so the sentence must be
    // readable without knowing which kind of error it was.
    try {
        throw PMError::duplicateName("Mira");
    } catch (const UserFacingError& error) {
        EXPECT_EQ(error.sentence(), "\"Mira\" is already in use.");
    }
    try {
        throw BoardError::emptyText();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "A name, title or comment cannot be empty.");
    }
}

TEST(PMError, EveryCaseHasItsOwnSentence)
{
    // Indexed by the number of the kind, so the order must follow PMError::Kind: a kind inserted
    // in the middle needs its sentence at the same place. A null entry skips the comparison of the
    // text, but its sentence must still be non-empty and unlike the others. Entries left off the
    // end are null as well.
    const char* fixed[PMError::kindCount] = {
        nullptr,
        nullptr,
        "A name, title or path cannot be empty.",
        "A ticket cannot be linked to itself.",
        "Tickets can only be linked inside one project.",
        "These tickets are already linked that way.",
        "That would make the tickets wait on each other.",
        "The due date cannot be before the start date.",
        "That does not look like an email address.",
        "The internal address cannot be the client's address, or internal reports could reach the client.",
        "The end date cannot be before the start date.",
        "This iteration is closed. Choose an iteration that is planned or active.",
        "Only an active iteration can be closed. Start it first.",
        "This iteration has already been started.",
        "An archived ticket cannot be put in an iteration. Restore it first.",
        "Open tickets cannot be carried over to the iteration being closed, or to one from another project.",
        "An epic cannot wait for itself.",
        "That would make the epics wait on each other in a loop.",
        "That epic already waits for the other one.",
        "Epics can only be linked inside one project.",
    };
    QSet<QString> sentences;
    for (int i = 0; i < PMError::kindCount; ++i) {
        const PMError error = PMError::of(static_cast<PMError::Kind>(i));
        EXPECT_EQ(error.kind(), static_cast<PMError::Kind>(i));
        EXPECT_FALSE(error.sentence().isEmpty()) << i;
        if (fixed[i]) {
            EXPECT_EQ(error.sentence(), QString::fromUtf8(fixed[i])) << i;
        }
        sentences.insert(error.sentence());
    }
    // The set keeps equal sentences once, so two kinds sharing a text would leave it one short of
    // kindCount.
    EXPECT_EQ(sentences.size(), PMError::kindCount);
    EXPECT_EQ(PMError::invalidEmail(), PMError::of(PMError::Kind::invalidEmail));
}

TEST(PMError, NamedSentencesUseStraightQuotesAndTheNameUnchanged)
{
    EXPECT_EQ(PMError::duplicateName("Backlog").sentence(), QStringLiteral("\"Backlog\" is already in use."));
    EXPECT_EQ(PMError::duplicateName("").sentence(), QStringLiteral("\"\" is already in use."));
    // Quotes and backslashes inside the name are not escaped, even though the sentence itself puts
    // the name in quotes.
    EXPECT_EQ(PMError::duplicateName("a \"b\" \\c").sentence(), QStringLiteral("\"a \"b\" \\c\" is already in use."));
    EXPECT_EQ(PMError::iterationAlreadyActive("Sprint 4").sentence(),
              QStringLiteral("\"Sprint 4\" is still active. Close it before starting another iteration."));
    // 0x22 is the straight double quote; a curly one such as U+201C fails here.
    EXPECT_EQ(PMError::duplicateName("Backlog").sentence().front(), QChar(0x22));
}

TEST(PMError, EqualityFollowsCaseAndCarriedName)
{
    EXPECT_EQ(PMError::duplicateName("a"), PMError::duplicateName("a"));
    EXPECT_NE(PMError::duplicateName("a"), PMError::duplicateName("A"));
    // One name, whether its accent is stored composed or as a combining mark.
    EXPECT_EQ(PMError::duplicateName("Jose\u0301"), PMError::duplicateName("Jos\u00E9"));
    EXPECT_NE(PMError::duplicateName("Jose"), PMError::duplicateName("Jos\u00E9"));
    EXPECT_NE(PMError::duplicateName("a"), PMError::iterationAlreadyActive("a"));
    EXPECT_EQ(PMError::emptyText(), PMError::emptyText());
    EXPECT_NE(PMError::emptyText(), PMError::linkToSelf());
}

TEST(ColumnTemplate, StandardBoardHasFiveColumnsWithLimitsOnlyOnTheWorkingOnes)
{
    // The order counts, as lists compare element by element. Two columns share the backlog type
    // and two the inProgress type, so a type alone does not identify a column.
    const QList<ColumnTemplate> expected = {
        {"Backlog", ColumnType::backlog, std::nullopt}, {"To Do", ColumnType::backlog, std::nullopt},
        {"In Progress", ColumnType::inProgress, 5},     {"Review", ColumnType::inProgress, 3},
        {"Done", ColumnType::done, std::nullopt},
    };
    EXPECT_EQ(ColumnTemplate::standard(), expected);
}
