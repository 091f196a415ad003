#include "Backup/Backup.h"
#include "Board/BoardService.h"
#include "DevPack/DevTicketBrief.h"
#include "Forecast/ForecastService.h"
#include "Formats/TicketCSV.h"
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
#include <sqlite3.h>

// A ticket's history and comments are read from the store when something first
// needs them, not when it is opened. Whoever reads them first, and whatever
// changes come before, every reader must see what an eagerly read store holds.

namespace {

const Instant madeAt = Instant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(15, 37, 12), Qt::UTC));

// The demo project with comments on some tickets and a few moves more.
void writeStore(const QString& path)
{
    auto container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    BoardService service(context);
    Project* project = service.loadDemoProject(madeAt);
    const std::vector<BoardColumn*> columns = project->sortedColumns();
    int n = 0;
    for (Ticket* ticket : project->tickets().toVector()) {
        const Instant at = madeAt.addingSeconds(60.0 * ++n);
        if (n % 3 == 0)
            service.addComment(*ticket, QStringLiteral("Comment %1 on %2").arg(n).arg(ticket->title()), at);
        if (n % 4 == 0)
            service.addComment(*ticket, QStringLiteral("A second word"), at.addingSeconds(1));
        if (n % 5 == 0)
            service.moveTicket(*ticket, *columns[std::size_t(n) % columns.size()], 0, at);
    }
    context.save();
}

// The store as it was read before: everything at once, on opening.
std::unique_ptr<ModelContainer> openEagerly(const QString& path)
{
    auto container = Persistence::openContainer(path);
    container->mainContext().requireLoaded(TicketEvent::staticEntityType());
    container->mainContext().requireLoaded(TicketComment::staticEntityType());
    return container;
}

Project& projectOf(ModelContext& context) { return *context.fetch<Project>().front(); }

class LoadedOnFirstUse : public ::testing::Test {
protected:
    void SetUp() override { writeStore(path); }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Vendrimo.store"));
};

using Reader = std::function<QByteArray(ModelContext&)>;

QByteArray forecastOf(ModelContext& context)
{
    ForecastService service(context);
    const WhenForecast forecast = service.input(projectOf(context), ForecastService::todayUTC(madeAt)).runWhen();
    QByteArray text;
    for (const auto& [level, day] : forecast.dates)
        text += QByteArray::number(qint64(level)) + ' ' + QByteArray::fromStdString(day.description()) + '\n';
    return text;
}

QByteArray briefsOf(ModelContext& context)
{
    QByteArray text;
    for (const Ticket* ticket : projectOf(context).tickets()) {
        const DevTicketBrief brief = ::brief(*ticket, true);
        text += brief.reference.toUtf8() + ':';
        for (const DevTicketBrief::CommentLine& comment : brief.comments)
            text += ' ' + comment.body.toUtf8() + '@' + QByteArray::number(comment.date.secondsSince1970, 'g', 17);
        text += '\n';
    }
    return text;
}

QByteArray historyOf(ModelContext& context)
{
    QByteArray text;
    for (const Ticket* ticket : projectOf(context).tickets()) {
        text += ticket->referenceCode().toUtf8() + ':';
        for (const TicketEvent* event : ticket->sortedEvents())
            text += ' ' + event->id().toByteArray() + '>' + event->toColumnName().toUtf8();
        text += '\n';
    }
    return text;
}

QByteArray countsOf(ModelContext& context)
{
    return QByteArray::number(context.count<TicketEvent>()) + ' ' + QByteArray::number(context.count<TicketComment>());
}

// Changes the store as another program would.
void editByHand(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

} // namespace

TEST_F(LoadedOnFirstUse, EveryReaderSeesWhatAnEagerlyReadStoreHolds)
{
    const std::vector<std::pair<const char*, Reader>> readers = {
        {"backup", [](ModelContext& context) { return Backup::makeBackup(context, madeAt); }},
        {"CSV export", [](ModelContext& context) { return TicketCSV::exportTickets(projectOf(context)).toUtf8(); }},
        {"forecast", forecastOf},
        {"dev pack briefs", briefsOf},
        {"ticket history", historyOf},
        {"counts", countsOf},
    };
    auto eager = openEagerly(path);
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        const QByteArray expected = read(eager->mainContext());
        ASSERT_FALSE(expected.isEmpty());
        // Each reader is the first to ask, on a store of its own.
        auto lazy = Persistence::openContainer(path);
        EXPECT_EQ(read(lazy->mainContext()), expected);
        EXPECT_EQ(Backup::makeBackup(lazy->mainContext(), madeAt), Backup::makeBackup(eager->mainContext(), madeAt));
    }
}

TEST_F(LoadedOnFirstUse, ChangesBeforeTheFirstReadKeepTheWholeHistory)
{
    // The same changes on an eagerly and a lazily read copy of the store, nothing read before them.
    const auto change = [](ModelContext& context) {
        BoardService service(context);
        Project& project = projectOf(context);
        const std::vector<Ticket*> tickets = project.tickets().toVector();
        service.deleteTicket(*tickets[0]);
        service.moveTicket(*tickets[1], *project.sortedColumns().back(), 0, madeAt.addingSeconds(86400));
        service.addComment(*tickets[2], QStringLiteral("Later"), madeAt.addingSeconds(86400));
        context.save();
    };
    QByteArray eagerCounts;
    {
        auto eager = openEagerly(path);
        change(eager->mainContext());
        eagerCounts = countsOf(eager->mainContext());
    }
    const QString other = folder.filePath(QStringLiteral("Other.store"));
    writeStore(other);
    {
        auto lazy = Persistence::openContainer(other);
        change(lazy->mainContext());
    }
    auto reopened = Persistence::openContainer(other);
    EXPECT_EQ(countsOf(reopened->mainContext()), eagerCounts);
    for (const Ticket* ticket : projectOf(reopened->mainContext()).tickets())
        for (const TicketEvent* event : ticket->events())
            EXPECT_EQ(event->ticket(), ticket);
}

TEST_F(LoadedOnFirstUse, IdleReadingLeavesTheSameStore)
{
    auto eager = openEagerly(path);
    auto lazy = Persistence::openContainer(path);
    // Long enough for the reading the event loop does while idle to run.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(historyOf(lazy->mainContext()), historyOf(eager->mainContext()));
    EXPECT_EQ(Backup::makeBackup(lazy->mainContext(), madeAt), Backup::makeBackup(eager->mainContext(), madeAt));
}

// Rows are numbered from 1, but a store edited by hand may number some 0 or
// below. They are read as any other, at once or on first use: no project is
// hidden from the board or left out of its backup, and new rows follow them.
TEST_F(LoadedOnFirstUse, RowsNumberedZeroOrBelowAreRead)
{
    {
        auto container = Persistence::openContainer(path);
        BoardService(container->mainContext())
            .createProject("Second", QString("SEC"), madeAt, ColumnTemplate::standard());
        container->mainContext().save();
    }
    QByteArray backup;
    QByteArray counts;
    {
        auto eager = openEagerly(path);
        backup = Backup::makeBackup(eager->mainContext(), madeAt);
        counts = countsOf(eager->mainContext());
    }
    // The projects' rows to -5 and 0, the comments' moved down to end at 0,
    // each in the order it had.
    editByHand(path, "UPDATE \"Project\" SET \"seq\"=CASE \"seq\" WHEN 1 THEN -5 ELSE 0 END;"
                     "UPDATE \"TicketComment\" SET \"seq\"=\"seq\"-(SELECT max(\"seq\") FROM \"TicketComment\")");
    {
        auto lazy = Persistence::openContainer(path);
        ModelContext& context = lazy->mainContext();
        EXPECT_EQ(context.count<Project>(), 2);
        EXPECT_EQ(Backup::makeBackup(context, madeAt), backup);
        EXPECT_EQ(countsOf(context), counts);

        BoardService service(context);
        service.createProject("Third", QString("THI"), madeAt, ColumnTemplate::standard());
        service.addComment(*projectOf(context).tickets().toVector().front(), QStringLiteral("After the edit"), madeAt);
        context.save();
    }
    auto reopened = Persistence::openContainer(path);
    ModelContext& context = reopened->mainContext();
    const std::vector<Project*> projects = context.fetch<Project>();
    ASSERT_EQ(projects.size(), 3u);
    EXPECT_EQ(projects.back()->name(), "Third");
    const std::vector<TicketComment*> comments = context.fetch<TicketComment>();
    ASSERT_FALSE(comments.empty());
    EXPECT_EQ(comments.back()->body(), "After the edit");
}
