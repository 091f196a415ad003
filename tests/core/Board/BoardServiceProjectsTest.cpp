/*
 * Checks how a project is created with its key and columns, which inputs are refused and in what
 * order, and what deleting a project removes. A creation runs from the trimmed name through the
 * column templates to a saved project whose columns are numbered from zero. The refusal table
 * pairs each bad input with the first error that must be reported, and counts afterwards prove
 * that nothing was inserted. Project names and keys need not be unique, and several tests rely on
 * that.
 */
#include "Board/ProjectKey.h"

#include "BoardServiceTestSupport.h"

namespace {

using ProjectCreation = BoardServiceFixture;

TEST_F(ProjectCreation, StandardBoardInTemplateOrderSaved)
{
    Project* project =
        service().createProject(QStringLiteral("  Mobile App 2\n"), std::nullopt, t0, ColumnTemplate::standard());
    EXPECT_EQ(project->name(), "Mobile App 2");
    // The key comes from the trimmed name in capitals, without spaces and cut to six characters:
    // MOBILEAPP2 becomes MOBILE.
    EXPECT_EQ(project->key(), "MOBILE");
    EXPECT_EQ(project->createdAt(), t0);
    EXPECT_EQ(project->nextTicketNumber(), 1);
    EXPECT_EQ(columnNames(*project), QStringList({"Backlog", "To Do", "In Progress", "Review", "Done"}));
    EXPECT_EQ(columnPositions(*project), zeroTo(5));
    const std::vector<BoardColumn*> columns = project->sortedColumns();
    // Types and limits run parallel to the five column names above, so a change to the standard
    // template has to be made in all three lists. Several columns may share one type; here only
    // the in-progress ones carry a limit.
    const ColumnType types[] = {ColumnType::backlog, ColumnType::backlog, ColumnType::inProgress,
                                ColumnType::inProgress, ColumnType::done};
    const std::optional<qint64> limits[] = {std::nullopt, std::nullopt, 5, 3, std::nullopt};
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i]->type(), types[i]) << i;
        EXPECT_EQ(columns[i]->wipLimit(), limits[i]) << i;
    }
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ProjectCreation, TemplateNamesTrimmedAndLimitOfOneAccepted)
{
    // One is the lowest limit accepted; the refusal table below covers zero and negative values. A
    // limit is also allowed on a done column.
    Project* project = service().createProject(QStringLiteral("P"), std::nullopt, t0,
                                               {{QStringLiteral(" Ideas\t"), ColumnType::backlog, std::nullopt},
                                                {QStringLiteral("Shipped"), ColumnType::done, 1}});
    EXPECT_EQ(columnNames(*project), QStringList({"Ideas", "Shipped"}));
    EXPECT_EQ(project->sortedColumns()[1]->wipLimit(), 1);
}

TEST_F(ProjectCreation, KeyFromTheGivenTextEvenWhenBlankElseFromTheName)
{
    // Each call creates another project with the same name, which works because names may repeat.
    const auto keyOf = [&](const std::optional<QString>& key) {
        return service().createProject(QStringLiteral("été 2025"), key, t0, ColumnTemplate::standard())->key();
    };
    // Accented letters count as letters: the name becomes ÉTÉ2025 once the space is dropped, and
    // the first six characters are kept.
    EXPECT_EQ(keyOf(std::nullopt), "ÉTÉ202");
    // A given but blank key does not fall back to the project name. It leaves no usable characters
    // and so ends as TKT, just like "!!!" below.
    EXPECT_EQ(keyOf(QStringLiteral("  ")), "TKT");
    // The hyphen and the space are dropped from a given key too, and a result shorter than six
    // characters is not padded.
    EXPECT_EQ(keyOf(QStringLiteral("ab-12 x")), "AB12X");
    EXPECT_EQ(makeKey(QStringLiteral("!!!")), "TKT");
}

TEST_F(ProjectCreation, SameNameAndKeyMayCoexist)
{
    Project* first = standardProject(QStringLiteral("Atlas"));
    Project* second = standardProject(QStringLiteral("Atlas"));
    EXPECT_NE(first, second);
    EXPECT_EQ(first->key(), second->key());
    EXPECT_EQ(context().count<Project>(), 2);
}

TEST_F(ProjectCreation, RefusalsInOrderInsertNothing)
{
    using T = ColumnTemplate;
    // Valid building blocks for the table, so that a row using them fails only for the fault it
    // names.
    const T backlog{QStringLiteral("Backlog"), ColumnType::backlog, std::nullopt};
    const T doing{QStringLiteral("Doing"), ColumnType::inProgress, 2};
    const T done{QStringLiteral("Done"), ColumnType::done, std::nullopt};
    struct Case {
        const char* what;
        QString name;
        QList<T> columns;
        BoardError expected;
    };
    // The name is checked first, then that both a backlog and a done column exist, and only then
    // the individual templates. A lone done template with an empty name therefore gives noColumns
    // and not emptyText. Duplicates are found after trimming, and the error holds the later name
    // as trimmed: " review " is reported as "review". In the last row the second template both
    // repeats a name and has a limit of zero, and the duplicate is reported.
    const Case cases[] = {
        {"blank name", QStringLiteral(" \n\t"), ColumnTemplate::standard(), BoardError::emptyText()},
        {"blank name before missing columns", QStringLiteral(" "), {}, BoardError::emptyText()},
        {"no templates", QStringLiteral("P"), {}, BoardError::noColumns()},
        {"no done column", QStringLiteral("P"), {backlog, doing}, BoardError::noColumns()},
        {"no backlog column", QStringLiteral("P"), {doing, done}, BoardError::noColumns()},
        {"missing columns before a blank template",
         QStringLiteral("P"),
         {{QString(), ColumnType::done, {}}},
         BoardError::noColumns()},
        {"blank template name",
         QStringLiteral("P"),
         {backlog, {QStringLiteral("  "), ColumnType::inProgress, {}}, done},
         BoardError::emptyText()},
        {"names equal ignoring case carry the later one",
         QStringLiteral("P"),
         {backlog,
          {QStringLiteral("Review"), ColumnType::inProgress, {}},
          {QStringLiteral(" review "), ColumnType::inProgress, {}},
          done},
         BoardError::duplicateName(QStringLiteral("review"))},
        {"canonically equal names collide",
         QStringLiteral("P"),
         {backlog,
          {QStringLiteral("Café"), ColumnType::inProgress, {}},
          {QStringLiteral("CAFE\u0301"), ColumnType::inProgress, {}},
          done},
         BoardError::duplicateName(QStringLiteral("CAFE\u0301"))},
        {"limit of zero",
         QStringLiteral("P"),
         {backlog, {QStringLiteral("Doing"), ColumnType::inProgress, 0}, done},
         BoardError::invalidWIPLimit()},
        {"negative limit",
         QStringLiteral("P"),
         {backlog, {QStringLiteral("Doing"), ColumnType::inProgress, -4}, done},
         BoardError::invalidWIPLimit()},
        {"duplicate before a later bad limit",
         QStringLiteral("P"),
         {backlog, {QStringLiteral("backlog"), ColumnType::backlog, 0}, done},
         BoardError::duplicateName(QStringLiteral("backlog"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefusal(context(), c.expected, [&] { service().createProject(c.name, std::nullopt, t0, c.columns); });
    }
    // The cases share one context, so a single count after the loop catches a project or column
    // left behind by any of them.
    EXPECT_EQ(context().count<Project>(), 0);
    EXPECT_EQ(context().count<BoardColumn>(), 0);
}

TEST_F(ProjectCreation, DeletingAProjectTakesWhatItHoldsAndLeavesOthers)
{
    Project* gone = standardProject(QStringLiteral("Gone"));
    Project* kept = standardProject(QStringLiteral("Kept"));
    // Both projects get a card, so the count of one ticket below shows that deletion went neither
    // too far nor too short.
    card(*gone, QStringLiteral("Old"));
    card(*kept, QStringLiteral("New"));
    service().createEpic(*gone, QStringLiteral("Epic"), std::nullopt, std::nullopt);

    service().deleteProject(*gone);
    EXPECT_EQ(context().count<Project>(), 1);
    EXPECT_EQ(context().count<Ticket>(), 1);
    EXPECT_EQ(context().count<Epic>(), 0);
    EXPECT_EQ(context().count<BoardColumn>(), 5); // the kept project's
    EXPECT_FALSE(context().hasChanges());
}

} // namespace
