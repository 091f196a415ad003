#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

#include "AddressSanitized.h"

namespace {

// A launch of the program on a fresh data folder, driven through its timing
// probe: it has started once its window's first frame is on the screen, has
// settled once it answers a ping, and is asked to quit after that.
struct Launch {
    bool framed = false;
    bool answered = false;
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString output; // what it wrote to stderr, probe lines and all
    QString maps;   // the objects mapped into it once it had settled
};

Launch launch(const QString& program, const QStringList& arguments, const QProcessEnvironment& extra)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"data", "config", "cache", "runtime"})
        QDir(home.path()).mkpath(folder);
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VENDRIMO_TIMING_PROBE", "1");
    environment.insert(extra);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    process.start(program, arguments);
    Launch run;
    QByteArray errors;
    // Reads stderr until a line of `marker` comes or the process ends.
    const auto waitFor = [&](const QByteArray& marker) {
        while (!errors.contains(marker)) {
            if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(120'000))
                return false;
            errors += process.readAllStandardError();
        }
        return true;
    };
    if (process.waitForStarted(30'000)) {
        run.framed = waitFor("vendrimo-probe frame ");
        if (run.framed) {
            process.write("ping\n");
            run.answered = waitFor("vendrimo-probe pong ");
            QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
            if (run.answered && maps.open(QIODevice::ReadOnly))
                run.maps = QString::fromUtf8(maps.readAll());
        }
        process.write("quit\n");
        process.closeWriteChannel();
        run.finished = process.waitForFinished(120'000) || process.state() == QProcess::NotRunning;
        if (!run.finished) {
            process.kill();
            process.waitForFinished(10'000);
        }
    }
    errors += process.readAllStandardError();
    run.exitStatus = process.exitStatus();
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(errors);
    return run;
}

void expectWholeLaunch(const Launch& run)
{
    const std::string output = run.output.right(4000).toStdString();
    EXPECT_TRUE(run.framed) << output;
    EXPECT_TRUE(run.answered) << output;
    ASSERT_TRUE(run.finished) << output;
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
}

// How the program is started for one heap: preloaded, run under a tool, or
// neither; and what shows that that heap served the launch.
struct Heap {
    const char* name;
    QString preload;           // a shared object put before every other
    QStringList tool;          // a program that runs the launch, and its options
    QProcessEnvironment extra; // what the heap is told
    std::function<void(const Launch&, const QString& folder)> served;
};

std::ostream& operator<<(std::ostream& out, const Heap& heap) { return out << heap.name; }

// A whole number that the output gives after a label, or -1.
qint64 figureAfter(const QString& output, const QString& label)
{
    const QRegularExpression figure(QRegularExpression::escape(label) + QStringLiteral("\\s*([\\d,]+)"));
    const QRegularExpressionMatch found = figure.match(output);
    return found.hasMatch() ? found.captured(1).remove(u',').toLongLong() : -1;
}

void expectMapped(const Launch& run, const QString& object)
{
    EXPECT_TRUE(run.maps.contains(QFileInfo(object).fileName())) << object.toStdString() << " served no launch";
}

std::vector<Heap> heaps()
{
    std::vector<Heap> all;
    all.push_back({"theCLibrarysOwn", {}, {}, {}, [](const Launch& run, const QString&) {
                       EXPECT_FALSE(run.maps.isEmpty());
                       for (const char* other : {"jemalloc", "tcmalloc", "malloc_debug", "heaptrack", "vgpreload"})
                           EXPECT_FALSE(run.maps.contains(other)) << other << " was loaded";
                   }});
    {
        QProcessEnvironment stats;
        // jemalloc's statistics at exit show that it served the process.
        stats.insert("MALLOC_CONF", "stats_print:true,stats_print_opts:gblxae");
        all.push_back({"jemalloc", VENDRIMO_JEMALLOC, {}, stats, [](const Launch& run, const QString&) {
                           expectMapped(run, VENDRIMO_JEMALLOC);
                           EXPECT_GT(figureAfter(run.output, "Allocated:"), 0) << run.output.right(4000).toStdString();
                       }});
    }
    {
        QProcessEnvironment stats;
        // tcmalloc prints what it holds at exit when asked.
        stats.insert("MALLOCSTATS", "1");
        all.push_back({"tcmalloc", VENDRIMO_TCMALLOC, {}, stats, [](const Launch& run, const QString&) {
                           expectMapped(run, VENDRIMO_TCMALLOC);
                           EXPECT_GT(figureAfter(run.output, "MALLOC:"), 0) << run.output.right(4000).toStdString();
                       }});
    }
    {
        QProcessEnvironment checks;
        // Every check the library makes, a failed one ending the program.
        checks.insert("MALLOC_CHECK_", "3");
        all.push_back({"mallocDebug", VENDRIMO_MALLOC_DEBUG, {}, checks, [](const Launch& run, const QString&) {
                           expectMapped(run, VENDRIMO_MALLOC_DEBUG);
                       }});
    }
    all.push_back(
        {"heaptrack", {}, {VENDRIMO_HEAPTRACK, "-o", "@/launch"}, {}, [](const Launch&, const QString& folder) {
             // heaptrack counts a launch's calls in the tens of thousands.
             const QStringList written = QDir(folder).entryList({"launch.*"}, QDir::Files);
             ASSERT_EQ(written.size(), 1);
             QProcess reader;
             reader.start(VENDRIMO_HEAPTRACK_PRINT, {"--print-peaks=0", "--print-allocators=0", "--print-temporary=0",
                                                     "--print-leaks=0", "-f", QDir(folder).filePath(written.first())});
             ASSERT_TRUE(reader.waitForFinished(120'000));
             const QString summary = QString::fromUtf8(reader.readAllStandardOutput());
             EXPECT_GT(figureAfter(summary, "calls to allocation functions:"), 10'000) << summary.toStdString();
         }});
    all.push_back({"valgrind",
                   {},
                   {VENDRIMO_VALGRIND, "--tool=memcheck", "--num-callers=50", "--log-file=@/memcheck"},
                   {},
                   [](const Launch&, const QString& folder) {
                       QFile log(QDir(folder).filePath("memcheck"));
                       ASSERT_TRUE(log.open(QIODevice::ReadOnly));
                       const QString report = QString::fromUtf8(log.readAll());
                       // memcheck served the launch's allocations...
                       EXPECT_GT(figureAfter(report, "total heap usage:"), 10'000) << report.right(4000).toStdString();
                       // ...and found no fault whose stack passes through the count.
                       const QStringList errors = report.split(QRegularExpression(QStringLiteral("\\n==\\d+== \\n")));
                       for (const QString& error : errors)
                           EXPECT_FALSE(error.contains("ThreadHeap.cpp") || error.contains("vendrimoCounting"))
                               << error.toStdString();
                   }});
    return all;
}

class PreloadedHeap : public ::testing::TestWithParam<Heap> {};

} // namespace

// The program starts, draws its first frame, settles and quits cleanly on the
// C library's heap and under every other allocator, heap tool and checker a
// developer may put in its place, each of which serves the launch. The heap
// count is kept on the first and steps aside for the others.
TEST_P(PreloadedHeap, TheProgramRunsOnIt)
{
    if (addressSanitized())
        GTEST_SKIP() << "AddressSanitizer's runtime must be loaded first";
    const Heap& heap = GetParam();
    QTemporaryDir folder;
    QStringList tool = heap.tool;
    for (QString& argument : tool)
        argument.replace(u'@', folder.path());
    if (!heap.preload.isEmpty()) {
        ASSERT_TRUE(QFileInfo(heap.preload).isFile()) << heap.name << " is not installed (scripts/install-deps)";
    }
    if (!tool.isEmpty()) {
        ASSERT_TRUE(QFileInfo(tool.first()).isExecutable()) << heap.name << " is not installed (scripts/install-deps)";
    }
    QProcessEnvironment environment = heap.extra;
    environment.insert("LD_PRELOAD", heap.preload);
    const QString program = tool.isEmpty() ? QStringLiteral(VENDRIMO_EXECUTABLE) : tool.takeFirst();
    if (!heap.tool.isEmpty())
        tool.append(VENDRIMO_EXECUTABLE);
    const Launch run = launch(program, tool, environment);
    expectWholeLaunch(run);
    heap.served(run, folder.path());
}

INSTANTIATE_TEST_SUITE_P(EveryHeap, PreloadedHeap, ::testing::ValuesIn(heaps()),
                         [](const ::testing::TestParamInfo<Heap>& info) { return std::string(info.param.name); });
