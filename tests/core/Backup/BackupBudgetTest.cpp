#include "Backup/Backup.h"
#include "Backup/RestoreCost.h"
#include "Board/BoardService.h"
#include "Model/ModelContext.h"
#include "Model/Models.h"
#include "Model/Persistence.h"
#include "Model/Text.h"
#include "Model/TicketBounds.h"

#include <gtest/gtest.h>

#include "StoreTestSupport.h"

using namespace Backup;

namespace {

const Instant day0(1'780'000'000);

class BackupBudgetTest : public ::testing::Test {
protected:
    std::unique_ptr<ModelContainer> source = Persistence::makeContainer(true);
    std::unique_ptr<ModelContainer> target = Persistence::makeContainer(true);
    ModelContext& store = source->mainContext();

    Project* project = store.insert(std::make_unique<Project>("Log", "LOG", day0));

    // `count` tickets numbered from `first`, each made by `fill`.
    void addTickets(qint64 first, qint64 count, const std::function<void(Ticket&, qint64 number)>& fill)
    {
        for (qint64 number = first; number < first + count; ++number) {
            Ticket* ticket =
                store.insert(std::make_unique<Ticket>(number, "T", "", TicketPriority::medium, number, day0));
            ticket->setProject(project);
            fill(*ticket, number);
        }
        store.save();
    }
};

QStringList distinctTags(qint64 number)
{
    QStringList tags;
    for (qsizetype i = 0; i < TicketBounds::maxTags; ++i)
        tags.append(QStringLiteral("r%1t%2").arg(number).arg(i));
    return tags;
}

} // namespace

// The demo and three thousand tickets at a ticket's bound of tags: some 56 MB
// of backup that hold three million texts.
TEST_F(BackupBudgetTest, TheDemoWithThreeThousandTicketsOfAThousandTagsRestores)
{
    const Project* demo = BoardService(store).loadDemoProject(day0);
    ASSERT_NE(demo, nullptr);
    const qsizetype demoTickets = demo->tickets().size();
    addTickets(1'000, 3'000, [](Ticket& ticket, qint64 number) { ticket.setTags(distinctTags(number)); });

    const QByteArray backup = makeBackup(store, day0);
    EXPECT_GT(backup.size(), 50'000'000);
    const Report report = restoreBackup(target->mainContext(), backup);
    EXPECT_EQ(report.tickets, demoTickets + 3'000);
    EXPECT_EQ(report.skipped, 0);
}

// Whatever a restore would refuse, Back up refuses beforehand: a file past
// the largest a restore reads, however the store comes to it (here texts at
// the bound of a character JSON writes as six), and records that cost more
// than a restore of a file of its size may hold.
TEST_F(BackupBudgetTest, BackUpRefusesBeforehandWhatARestoreWouldRefuse)
{
    const QString escaped(Text::maxReadLength, u'\u0001');
    addTickets(1, 3, [&](Ticket& ticket, qint64) { ticket.setDetails(escaped); });
    const QByteArray backup = makeBackup(store, day0, {.largestFile = 20 * ReadBudget::mebibyte});
    EXPECT_GT(backup.size(), 18'000'000);
    EXPECT_EQ(makeBackup(store, day0, {.largestFile = backup.size()}), backup);
    EXPECT_EQ(restoreBackup(target->mainContext(), backup).tickets, 3);
    expectRefusal(BackupError::tooLargeForOneBackup(),
                  [&] { makeBackup(store, day0, {.largestFile = backup.size() - 1}); });

    addTickets(4, 1, [&](Ticket& ticket, qint64) { ticket.setDetails(escaped); });
    expectRefusal(BackupError::tooLargeForOneBackup(),
                  [&] { makeBackup(store, day0, {.largestFile = 20 * ReadBudget::mebibyte}); });

    // The cost: what the decoder charges for the records, against the budget
    // of the file's size.
    ASSERT_GT(restoreCost(decode(backup)), 4 * ReadBudget::mebibyte);
    const RestoreLimits lowBudget{.recordBudget = [](qint64) { return 4 * ReadBudget::mebibyte; }};
    const RestoreLimits highBudget{.recordBudget = [](qint64) { return 80 * ReadBudget::mebibyte; }};
    expectRefusal(BackupError::tooLargeForOneBackup(), [&] { makeBackup(store, day0, lowBudget); });
    EXPECT_FALSE(makeBackup(store, day0, highBudget).isEmpty());
    EXPECT_EQ(BackupError::tooLargeForOneBackup().sentence(),
              "The store holds too much for one backup file: a restore could not read it back. Nothing was "
              "written. Delete the projects you no longer need (export their tickets as CSV first to keep a copy) "
              "and back up again.");
}

// The restore holds the file throughout, so what its records may cost is the
// read's budget less the file, and 16 MiB for the parser and the save.
TEST(BackupRecordBudget, IsTheReadsBudgetLessTheFile)
{
    constexpr qint64 mebibyte = ReadBudget::mebibyte;
    const std::pair<qint64, qint64> cases[] = {
        {0, 1'008 * mebibyte},
        {100 * mebibyte, 908 * mebibyte},
        {240 * mebibyte, 768 * mebibyte}, // where four times the file passes the floor
        {241 * mebibyte, 771 * mebibyte},
        {largestFileBytes, 1'584 * mebibyte},
    };
    for (const auto& [file, records] : cases)
        EXPECT_EQ(recordBudget(file), records) << file / mebibyte << " MiB";
}
