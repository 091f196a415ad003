#include "DamagedStore.h"

#include "Backup/Backup.h"
#include "Board/BoardService.h"
#include "Board/TicketFilter.h"
#include "Formats/TicketCSV.h"
#include "Formats/TicketImport.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTime>

#include <functional>
#include <gtest/gtest.h>

// A store whose ticket history or comments hold a damaged page opens, since
// those are read on first use. Whoever meets the damage is told so, and no
// step that met it half-way leaves a part of itself for a later save.

namespace {

const Instant madeAt = Instant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(15, 37, 12), Qt::UTC));

// The demo project, with enough comments to fill pages of their own.
void writeStore(const QString& path)
{
    auto container = Persistence::openContainer(path);
    BoardService service(container->mainContext());
    Project* project = service.loadDemoProject(madeAt);
    int n = 0;
    for (Ticket* ticket : project->tickets().toVector())
        for (int i = 0; i < 3; ++i) {
            ++n;
            service.addComment(*ticket, QStringLiteral("Comment %1 of a thread that runs a little long").arg(n),
                               madeAt.addingSeconds(n));
        }
}

Project& projectOf(ModelContext& context) { return *context.fetch<Project>().front(); }

Ticket& activeTicket(ModelContext& context)
{
    for (Ticket* ticket : projectOf(context).tickets())
        if (!ticket->isArchived() && ticket->column())
            return *ticket;
    throw std::logic_error("no active ticket");
}

using Operation = std::function<void(ModelContext&)>;

void move(ModelContext& context)
{
    Ticket& ticket = activeTicket(context);
    BoardColumn* other = projectOf(context).sortedColumns().front() == ticket.column()
                             ? projectOf(context).sortedColumns().back()
                             : projectOf(context).sortedColumns().front();
    BoardService(context).moveTicket(ticket, *other, 0, madeAt.addingSeconds(86400));
}

void import(ModelContext& context)
{
    // Two rows, a new epic and a new person: the first row is whole before the second fails.
    const ParsedImport parsed = TicketCSV::parse(QStringLiteral("title,epic,assignee\n"
                                                                "First,Imported epic,New person\n"
                                                                "Second,Imported epic,New person\n"));
    importTickets(context, parsed, projectOf(context), madeAt, true);
}

void comment(ModelContext& context)
{
    BoardService(context).addComment(activeTicket(context), QStringLiteral("Later"), madeAt);
}

void create(ModelContext& context)
{
    BoardService(context).createTicket(projectOf(context), QStringLiteral("New"), QString(), TicketPriority::medium,
                                       nullptr, nullptr, std::nullopt, {}, madeAt);
}

void deleteTicket(ModelContext& context) { BoardService(context).deleteTicket(activeTicket(context)); }

struct Case {
    const char* table;              // the table or index one of whose pages is damaged
    const EntityType* readFirstUse; // the class read on first use that meets it, if any
    std::vector<std::pair<const char*, Operation>> refused;
};

class DamagedStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeStore(path);
        auto sound = Persistence::openContainer(path);
        backup = Backup::makeBackup(sound->mainContext(), madeAt);
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Vendrimo.store"));
    QByteArray backup;
};

const QString damagedSentence = QStringLiteral("The database file is damaged and cannot be read");

} // namespace

TEST_F(DamagedStore, AStepThatMeetsTheDamageLeavesNothingForALaterSave)
{
    const std::vector<Case> cases = {
        {"TicketEvent", &TicketEvent::staticEntityType(), {{"move", move}, {"import", import}, {"create", create}}},
        {"TicketComment", &TicketComment::staticEntityType(), {{"comment", comment}, {"delete", deleteTicket}}},
        // The tickets' index of identifiers, which only a save reads.
        {"sqlite_autoindex_Ticket_1", nullptr, {{"create", create}, {"import", import}}},
    };
    const auto restore = [this](ModelContext& context) { Backup::restoreBackup(context, backup); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString store = folder.filePath(QString::fromLatin1(c.table) + QStringLiteral(".store"));
        ASSERT_TRUE(QFile::copy(path, store));
        damageOnePage(store, c.table);
        const QByteArray before = storeRows(store, QString::fromLatin1(c.table));
        ASSERT_FALSE(before.contains("malformed")) << before.toStdString();

        auto container = Persistence::openContainer(store);
        ModelContext& context = container->mainContext();
        std::vector<std::pair<const char*, Operation>> refused = c.refused;
        refused.emplace_back("restore", restore);
        for (const auto& [name, operation] : refused) {
            SCOPED_TRACE(name);
            try {
                operation(context);
                ADD_FAILURE() << "went through";
            } catch (const StoreError& error) {
                EXPECT_EQ(error.kind(), StoreError::Kind::damaged);
                EXPECT_TRUE(error.sentence().startsWith(damagedSentence)) << error.sentence().toStdString();
            }
            EXPECT_FALSE(context.hasChanges());
            // A reader meets the same damage again, and says so.
            if (c.readFirstUse) {
                EXPECT_THROW(context.requireLoaded(*c.readFirstUse), StoreError);
            }
        }
        // A later save writes only its own change.
        BoardService(context).createPerson(QStringLiteral("Unrelated"));
        container.reset();
        QByteArray after = storeRows(store, QString::fromLatin1(c.table));
        const qsizetype unrelated = after.indexOf(QByteArray("Unrelated").toHex());
        ASSERT_GE(unrelated, 0);
        after.remove(after.lastIndexOf('\n', unrelated) + 1,
                     after.indexOf('\n', unrelated) - after.lastIndexOf('\n', unrelated));
        EXPECT_EQ(after.toStdString(), before.toStdString());
    }
}

TEST_F(DamagedStore, TheIdleReadingReportsTheDamageOnceAndASearchGoesOnWithoutIt)
{
    damageOnePage(path, "TicketComment");
    auto container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    QStringList reported;
    QObject::connect(&context, &ModelContext::readFailed, [&](const QString& sentence) { reported << sentence; });

    // A search before the idle reading got there: what the store still gives is searched.
    const std::vector<Ticket*> tickets = projectOf(context).tickets().toVector();
    EXPECT_FALSE(searchLeavesOutComments(context));
    TicketFilter filter;
    filter.text = activeTicket(context).title();
    EXPECT_FALSE(filter.apply(tickets).empty());
    filter.text = QStringLiteral("thread that runs");
    EXPECT_TRUE(filter.apply(tickets).empty());
    EXPECT_TRUE(searchLeavesOutComments(context));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.front().startsWith(damagedSentence)) << reported.front().toStdString();

    // The idle reading reads the history, and says nothing more of the comments.
    QElapsedTimer waited;
    waited.start();
    while (!context.isLoaded(TicketEvent::staticEntityType()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(context.isLoaded(TicketEvent::staticEntityType()));
    EXPECT_TRUE(context.isUnreadable(TicketComment::staticEntityType()));
    EXPECT_EQ(reported.size(), 1);

    // On a store of its own, the idle reading is the first to meet it.
    auto second = Persistence::openContainer(path);
    QStringList reportedIdle;
    QObject::connect(&second->mainContext(), &ModelContext::readFailed,
                     [&](const QString& sentence) { reportedIdle << sentence; });
    waited.restart();
    while (reportedIdle.isEmpty() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(reportedIdle.size(), 1);
    EXPECT_EQ(reportedIdle.front(), reported.front());
}
