#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace

// The program's heap count hands every call on to the allocator the process
// would use without it: a preloaded jemalloc serves the whole launch, and the
// program starts, settles and quits cleanly on it.
TEST(PreloadedHeap, TheProgramRunsOnAPreloadedAllocator)
{
    if (addressSanitized())
        GTEST_SKIP() << "AddressSanitizer's runtime must be loaded first";
    const QString jemalloc = QStringLiteral(VENDRIMO_JEMALLOC);
    ASSERT_TRUE(QFile::exists(jemalloc)) << "jemalloc is not installed (scripts/install-deps)";
    QProcessEnvironment preload;
    preload.insert("LD_PRELOAD", jemalloc);
    // jemalloc's statistics at exit show that it served the process.
    preload.insert("MALLOC_CONF", "stats_print:true,stats_print_opts:gblxae");
    const Launch run = launch(VENDRIMO_EXECUTABLE, {}, preload);
    expectWholeLaunch(run);
    static const QRegularExpression allocated(QStringLiteral("Allocated: (\\d+)"));
    const QRegularExpressionMatch stats = allocated.match(run.output);
    ASSERT_TRUE(stats.hasMatch()) << run.output.right(4000).toStdString();
    EXPECT_GT(stats.captured(1).toLongLong(), 0);
}

// A heap tool that preloads itself sees the program's allocations: heaptrack
// counts a launch's calls in the tens of thousands (none reached it while the
// count took every call past it).
TEST(PreloadedHeap, AHeapToolSeesTheLaunchsAllocations)
{
    if (addressSanitized())
        GTEST_SKIP() << "AddressSanitizer's runtime must be loaded first";
    const QString heaptrack = QStringLiteral(VENDRIMO_HEAPTRACK);
    const QString print = QStringLiteral(VENDRIMO_HEAPTRACK_PRINT);
    ASSERT_TRUE(QFile::exists(heaptrack) && QFile::exists(print))
        << "heaptrack is not installed (scripts/install-deps)";
    QTemporaryDir traces;
    const Launch run = launch(heaptrack, {"-o", traces.filePath("launch"), VENDRIMO_EXECUTABLE}, {});
    expectWholeLaunch(run);

    const QStringList written = QDir(traces.path()).entryList({"launch.*"}, QDir::Files);
    ASSERT_EQ(written.size(), 1) << run.output.right(4000).toStdString();
    QProcess reader;
    reader.start(print, {"--print-peaks=0", "--print-allocators=0", "--print-temporary=0", "--print-leaks=0", "-f",
                         traces.filePath(written.first())});
    ASSERT_TRUE(reader.waitForFinished(120'000));
    const QString summary = QString::fromUtf8(reader.readAllStandardOutput());
    static const QRegularExpression calls(QStringLiteral("calls to allocation functions: (\\d+)"));
    const QRegularExpressionMatch counted = calls.match(summary);
    ASSERT_TRUE(counted.hasMatch()) << summary.toStdString();
    EXPECT_GT(counted.captured(1).toLongLong(), 10'000) << summary.toStdString();
}
