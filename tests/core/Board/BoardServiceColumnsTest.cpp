/*
 * Runs the column operations of the board service: adding, renaming, limiting, moving and
 * deleting. Nearly all of it starts from a standard project with the columns Backlog, To Do, In
 * Progress, Review and Done. Accepted calls are checked by reading back names and positions, which
 * must run from zero without gaps, and refused ones by the exact error. The last test uses a file
 * store, to see a delete fail while the store is locked and later survive reopening.
 */
#include "BoardServiceTestSupport.h"

namespace {

using ColumnOperations = BoardServiceFixture;

TEST_F(ColumnOperations, AddAtClampedIndex)
{
    struct Case {
        std::optional<qint64> index;
        qint64 position;
    };
    // Five columns leave the slots 0 to 5 for a sixth. So -3 becomes 0, 99 becomes 5, and no index
    // at all means the end, also 5.
    for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{2, 2}, Case{5, 5}, Case{99, 5}, Case{std::nullopt, 5}}) {
        // The trace needs a number, so a missing index shows as -1000, which no row uses.
        SCOPED_TRACE(c.index ? *c.index : -1000);
        // A new project for each row, as a column added by the row before would shift the expected
        // positions.
        Project* project = standardProject();
        BoardColumn* added =
            service().addColumn(*project, QStringLiteral(" QA \n"), ColumnType::inProgress, std::nullopt, c.index);
        EXPECT_EQ(added->name(), "QA");
        EXPECT_EQ(added->position(), c.position);
        EXPECT_EQ(added->type(), ColumnType::inProgress);
        EXPECT_EQ(added->project(), project);
        EXPECT_EQ(columnPositions(*project), zeroTo(6));
        EXPECT_FALSE(context().hasChanges());
    }
}

TEST_F(ColumnOperations, AddRefusals)
{
    Project* project = standardProject();
    // Returns the call instead of making it, so that `expectRefusal` can run it. The inner lambda
    // copies the name and the limit, since the parameters are gone by then.
    const auto add = [&](const QString& name, std::optional<qint64> limit) {
        return [=, this] { service().addColumn(*project, name, ColumnType::inProgress, limit); };
    };
    // The three refusals also fix the order of the checks. A blank name wins over a bad limit, and
    // a bad limit wins over a taken name. The last one shows that names are compared trimmed and
    // without regard to case.
    expectRefusal(context(), BoardError::emptyText(), add(QStringLiteral("\n "), 0));
    expectRefusal(context(), BoardError::invalidWIPLimit(), add(QStringLiteral("review"), 0));
    expectRefusal(context(), BoardError::duplicateName(QStringLiteral("review")), add(QStringLiteral(" review"), 2));
    EXPECT_EQ(project->columns().size(), 5);
    // The smallest limit allowed, right above the refused 0.
    EXPECT_EQ(service().addColumn(*project, QStringLiteral("QA"), ColumnType::done, 1)->wipLimit(), 1);
}

TEST_F(ColumnOperations, RenameIgnoresOnlyTheColumnsOwnName)
{
    Project* project = standardProject();
    BoardColumn* review = column(*project, QStringLiteral("Review"));
    // Differs from the current name only in case and a trailing space. It would clash with the
    // column itself if that were not left out of the comparison.
    service().renameColumn(*review, QStringLiteral("REVIEW "));
    EXPECT_EQ(review->name(), "REVIEW");
    expectRefusal(context(), BoardError::duplicateName(QStringLiteral("to do")),
                  [&] { service().renameColumn(*review, QStringLiteral("to do")); });
    expectRefusal(context(), BoardError::emptyText(), [&] { service().renameColumn(*review, QStringLiteral("\t")); });
    EXPECT_EQ(review->name(), "REVIEW");
}

TEST_F(ColumnOperations, LimitSetClearedAndMayFallBelowTheCount)
{
    Project* project = standardProject();
    BoardColumn* review = column(*project, QStringLiteral("Review"));
    for (int i = 0; i < 2; ++i)
        card(*project, QStringLiteral("card"), review);
    expectRefusal(context(), BoardError::invalidWIPLimit(), [&] { service().setWIPLimit(*review, 0); });
    EXPECT_EQ(review->wipLimit(), 3);
    // Two cards are in the column, so a limit of 1 is accepted and puts it over the limit at once.
    service().setWIPLimit(*review, 1);
    EXPECT_TRUE(review->isOverWIPLimit());
    service().setWIPLimit(*review, std::nullopt);
    EXPECT_EQ(review->wipLimit(), std::nullopt);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ColumnOperations, MoveTakesTheNewPositionClamped)
{
    Project* project = standardProject();
    service().moveColumn(*column(*project, QStringLiteral("Done")), 0);
    EXPECT_EQ(columnNames(*project), QStringList({"Done", "Backlog", "To Do", "In Progress", "Review"}));
    // Each move starts from the order the last one left. The index is the place in the finished
    // order: 10 is cut to 4, the last of five, and -2 below becomes 0.
    service().moveColumn(*column(*project, QStringLiteral("Backlog")), 10);
    EXPECT_EQ(columnNames(*project), QStringList({"Done", "To Do", "In Progress", "Review", "Backlog"}));
    service().moveColumn(*column(*project, QStringLiteral("Review")), -2);
    EXPECT_EQ(columnNames(*project), QStringList({"Review", "Done", "To Do", "In Progress", "Backlog"}));
    EXPECT_EQ(columnPositions(*project), zeroTo(5));
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ColumnOperations, ColumnWithoutProjectCannotBeMovedOrDeleted)
{
    // Inserted directly, as the service adds columns only to a project. Without one there are no
    // neighbours to renumber and no board to check for a last column.
    BoardColumn* loose =
        context().insert(std::make_unique<BoardColumn>(QStringLiteral("Loose"), 0, ColumnType::done, std::nullopt));
    context().save();
    expectRefusal(context(), BoardError::columnNotInProject(), [&] { service().moveColumn(*loose, 0); });
    expectRefusal(context(), BoardError::columnNotInProject(), [&] { service().deleteColumn(*loose); });
}

TEST_F(ColumnOperations, DeleteGuardsTheLastBacklogAndDoneColumns)
{
    Project* project = standardProject();
    service().deleteColumn(*column(*project, QStringLiteral("To Do")));
    EXPECT_EQ(columnPositions(*project), zeroTo(4));
    expectRefusal(context(), BoardError::lastColumnOfType(ColumnType::backlog),
                  [&] { service().deleteColumn(*column(*project, QStringLiteral("Backlog"))); });
    expectRefusal(context(), BoardError::lastColumnOfType(ColumnType::done),
                  [&] { service().deleteColumn(*column(*project, QStringLiteral("Done"))); });
    EXPECT_EQ(BoardError::lastColumnOfType(ColumnType::backlog).sentence(),
              "The board needs at least one Backlog column.");
    EXPECT_EQ(BoardError::lastColumnOfType(ColumnType::done).sentence(), "The board needs at least one Done column.");

    // Neither of these is protected by its type, so the board can shrink to one Backlog and one
    // Done column.
    service().deleteColumn(*column(*project, QStringLiteral("Review")));
    service().deleteColumn(*column(*project, QStringLiteral("In Progress")));
    EXPECT_EQ(columnNames(*project), QStringList({"Backlog", "Done"}));
    EXPECT_EQ(columnPositions(*project), zeroTo(2));
    // Counts the columns in the context, not in the project, so a deleted column that was merely
    // detached would show up.
    EXPECT_EQ(context().count<BoardColumn>(), 2);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ColumnOperations, DeleteRefusedWhileAnyTicketRemainsArchivedIncluded)
{
    Project* project = standardProject();
    BoardColumn* review = column(*project, QStringLiteral("Review"));
    // Archiving takes the card out of the active tickets but not out of the column, so a check of
    // the active ones alone would let the delete through.
    service().archive(*card(*project, QStringLiteral("old"), review), t0);
    ASSERT_TRUE(review->activeTickets().empty());
    expectRefusal(context(), BoardError::columnNotEmpty(QStringLiteral("Review")),
                  [&] { service().deleteColumn(*review); });
    EXPECT_EQ(BoardError::columnNotEmpty(QStringLiteral("Review")).sentence(),
              "Column \"Review\" still has tickets. Move or delete them first.");
    // The emptiness check comes first, even on the last Done column.
    BoardColumn* done = column(*project, QStringLiteral("Done"));
    card(*project, QStringLiteral("shipped"), done);
    expectRefusal(context(), BoardError::columnNotEmpty(QStringLiteral("Done")),
                  [&] { service().deleteColumn(*done); });
}

TEST_F(ColumnOperations, FailedDeleteLeavesTheBoardWhole)
{
    // Comes before the project is made, so that the project lives in the file that is locked and
    // reopened below.
    openFileStore();
    Project* project = standardProject();
    BoardColumn* toDo = column(*project, QStringLiteral("To Do"));
    // A `StoreError`, not a `BoardError`: the delete is allowed by the rules and fails only when
    // it is written.
    whileStoreLocked([&] { EXPECT_THROW(service().deleteColumn(*toDo), StoreError); });
    EXPECT_FALSE(toDo->isDeleted());
    EXPECT_EQ(columnNames(*project), QStringList({"Backlog", "To Do", "In Progress", "Review", "Done"}));
    EXPECT_EQ(columnPositions(*project), zeroTo(5));

    // The same object is deleted again once the lock is gone, which shows that the failed attempt
    // left it usable.
    service().deleteColumn(*toDo);
    container = Persistence::openContainer(path);
    Project* reopened = context().fetch<Project>().front();
    EXPECT_EQ(columnNames(*reopened), QStringList({"Backlog", "In Progress", "Review", "Done"}));
    EXPECT_EQ(columnPositions(*reopened), zeroTo(4));
}

} // namespace
