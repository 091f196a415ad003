// The application as a user meets it: `vendrimo` started as a fresh process
// on a store in a scratch data folder, on a display of its own (Xvfb at
// 1440 × 900), timed from the exec to the main window's first frame on screen
// and to the settled window (the last frame before the window goes quiet and
// answers). Prints min / median / max of several runs of:
//   - launch to the demo project (goal 0.3 s) and to a project of 50,000
//     tickets with years of history (goal 1 s), and the peak memory of that
//     process three seconds later (goal 300 MB);
//   - every view mode of the large project from its shortcut (Ctrl+2 … Ctrl+9)
//     to the painted and to the settled view, the first visit and a later one
//     (goal 300 ms), and Ctrl+1 back to the board (150 ms);
//   - a letter typed into the board's search to the settled board (80 ms);
//   - the first switch to the large project from a small one (300 ms), and a
//     later one;
//   - launch to the demo project with one ticket's title 100,000,000
//     characters long (as an older version or a hand could leave it), every
//     mode, and that ticket opened in the editor, with the peak memory (goal:
//     the first frame within a few seconds, under 1 GB).
//
// The application reports its frames and answers commands through
// `TimingProbe` (Vendrimo/App/TimingProbe.h), which it installs only when
// VENDRIMO_TIMING_PROBE=1: one line per frame on stderr, commands on stdin
// ("key Ctrl+6", "type l", "select Archive", "ping", "memory", "quit"). A new
// figure is a trigger written to stdin followed by `waitUntilSettled`.
//
//   bench_launch [--runs N] [--only launch|modes|search|switch|long]...
//
// The machine should be calm: the figures are wall time of a separate process.

#include "Board/BoardService.h"
#include "Model/Models.h"
#include "Model/Persistence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <vector>

#include "LargeStores.h"

namespace {

// The nine modes in the order of their shortcuts, Ctrl+1 (Board) first.
const char* const modeNames[] = {"Board",      "List",     "Calendar", "Roadmap", "Epics",
                                 "Iterations", "Forecast", "Flow",     "Archived"};

// How long the window has to stay without a frame before it counts as settled.
constexpr qint64 quietNanoseconds = 400'000'000;
constexpr qint64 giveUpNanoseconds = 60'000'000'000;

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// ---------------------------------------------------------------------------
// Stores

void writeDemo(const QString& path)
{
    auto container = Persistence::openContainer(path);
    BoardService(container->mainContext()).loadDemoProject(Instant::now());
}

QString demoStorePath() { return LargeStores::cachedStore(QStringLiteral("demo.store"), writeDemo); }

// The large store with its small project renamed to come first in the
// sidebar, so that the large one is shown first when the user selects it.
void writeSmallFirst(const QString& path)
{
    const QString large = LargeStores::largeStorePath();
    for (const char* suffix : {"", "-wal", "-shm"})
        if (QFile::exists(large + QLatin1String(suffix)))
            QFile::copy(large + QLatin1String(suffix), path + QLatin1String(suffix));
    auto container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    for (Project* project : context.fetch<Project>())
        if (project->name() == QLatin1String("Side project"))
            project->setName(QStringLiteral("Aardvark"));
    context.save();
}

QString smallFirstStorePath()
{
    return LargeStores::cachedStore(QStringLiteral("large-50000-weeks-small-first.store"), writeSmallFirst);
}

constexpr qsizetype longTitleLength = 100'000'000;

// The open ticket with an epic and a due day that comes first, so that the
// long title stands on the board, the calendar, the roadmap and the epics.
Ticket* longTitleTicket(ModelContext& context)
{
    Ticket* chosen = nullptr;
    for (Ticket* ticket : context.fetch<Ticket>())
        if (ticket->isOpen() && ticket->epic() && ticket->dueDate() && (!chosen || ticket->number() < chosen->number()))
            chosen = ticket;
    return chosen;
}

// The demo with that ticket's title written over by words (some with
// accents, so that no fast path for plain ASCII applies) to 100,000,000
// characters.
void writeLongTitle(const QString& path)
{
    writeDemo(path);
    auto container = Persistence::openContainer(path);
    ModelContext& context = container->mainContext();
    const QString words = QStringLiteral("A title that goes on and on, über alle Wörter hinaus. ");
    QString title;
    title.reserve(longTitleLength);
    while (title.size() + words.size() <= longTitleLength)
        title += words;
    title += QString(longTitleLength - title.size(), u'x');
    longTitleTicket(context)->setTitle(title);
    context.save();
}

QString longTitleStorePath()
{
    return LargeStores::cachedStore(QStringLiteral("demo-long-title.store"), writeLongTitle);
}

QString longTitleReference()
{
    auto container = Persistence::openContainer(longTitleStorePath());
    return longTitleTicket(container->mainContext())->referenceCode();
}

// ---------------------------------------------------------------------------
// The display

// An X server of the benchmark's own, so that no other window and no other
// engineer's test shares its screen.
class Display {
public:
    Display()
    {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (!m_server.waitForStarted(5000))
            return;
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        m_name = u':' + QString::fromLatin1(number.trimmed());
    }
    ~Display()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    // ":<n>", or empty when Xvfb could not be started.
    const QString& name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// ---------------------------------------------------------------------------
// The application

struct Settled {
    double firstFrameMs = NAN; // from the trigger to the first frame after it
    double settledMs = NAN;    // from the trigger to the last frame before quiet
};

class Application {
public:
    // Starts `vendrimo` on a copy of `store`; `started` is the instant of the exec.
    Application(const Display& display, const QString& store)
    {
        const QString data = m_folder.path() + QStringLiteral("/data/Vendrimo");
        QDir().mkpath(data);
        QDir().mkpath(m_folder.path() + QStringLiteral("/runtime"));
        for (const QString& folder : {data, m_folder.path() + QStringLiteral("/runtime")})
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char* suffix : {"", "-wal", "-shm"})
            if (QFile::exists(store + QLatin1String(suffix)))
                QFile::copy(store + QLatin1String(suffix),
                            data + QStringLiteral("/Vendrimo.store") + QLatin1String(suffix));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_folder.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_folder.path() + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path() + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("VENDRIMO_TIMING_PROBE"), QStringLiteral("1"));
        if (display.name().isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), display.name());
        }
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setReadChannel(QProcess::StandardError);
        m_started = monotonicNanoseconds();
        m_process.start(QStringLiteral(VENDRIMO_EXECUTABLE), {});
    }
    ~Application()
    {
        if (m_process.state() != QProcess::NotRunning) {
            send("quit");
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    qint64 started() const { return m_started; }

    // Writes a command; returns the instant it was written.
    qint64 send(const char* command)
    {
        const qint64 now = monotonicNanoseconds();
        m_process.write(command);
        m_process.write("\n");
        m_process.waitForBytesWritten(1000);
        return now;
    }

    // From `since` to the first frame after it and to the last frame before
    // the window stays quiet and answers a ping; NaN when no frame came.
    Settled waitUntilSettled(qint64 since)
    {
        Settled result;
        std::optional<qint64> first;
        qint64 last = 0;
        const qint64 giveUp = monotonicNanoseconds() + giveUpNanoseconds;
        while (monotonicNanoseconds() < giveUp) {
            std::optional<Line> line = next(first ? quietNanoseconds : giveUp - monotonicNanoseconds());
            if (line && line->what == "frame") {
                if (line->value >= since) {
                    if (!first)
                        first = line->value;
                    last = line->value;
                }
                continue;
            }
            if (line || !first)
                continue;
            // Quiet for a while: settled unless a frame comes before the answer.
            send("ping");
            bool framed = false;
            for (;;) {
                std::optional<Line> answer = next(giveUp - monotonicNanoseconds());
                if (!answer || answer->what == "pong")
                    break;
                if (answer->what == "frame") {
                    framed = true;
                    last = answer->value;
                }
            }
            if (!framed)
                break;
        }
        if (first) {
            result.firstFrameMs = double(*first - since) / 1e6;
            result.settledMs = double(last - since) / 1e6;
        }
        return result;
    }

    // The process's peak resident memory so far, in MB, once the work it does
    // while idle after a change (such as folding the search texts) is done.
    double peakMegabytes()
    {
        const qint64 idleUntil = monotonicNanoseconds() + 3'000'000'000;
        while (monotonicNanoseconds() < idleUntil)
            next(idleUntil - monotonicNanoseconds());
        send("memory");
        const qint64 giveUp = monotonicNanoseconds() + giveUpNanoseconds;
        while (monotonicNanoseconds() < giveUp) {
            std::optional<Line> line = next(giveUp - monotonicNanoseconds());
            if (line && line->what == "memory")
                return double(line->value) / 1024.0;
        }
        return NAN;
    }

private:
    struct Line {
        QByteArray what;
        qint64 value = 0;
    };

    // The next line of the probe within `timeout`, other lines skipped.
    std::optional<Line> next(qint64 timeout)
    {
        const qint64 until = monotonicNanoseconds() + std::max<qint64>(timeout, 0);
        for (;;) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end >= 0) {
                const QByteArray text = m_buffer.left(end);
                m_buffer.remove(0, end + 1);
                const QList<QByteArray> words = text.split(' ');
                if (words.size() == 3 && words[0] == "vendrimo-probe")
                    return Line{words[1], words[2].toLongLong()};
                continue;
            }
            const qint64 left = until - monotonicNanoseconds();
            if (left <= 0 || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            if (m_process.waitForReadyRead(int(std::max<qint64>(1, left / 1'000'000))))
                m_buffer += m_process.readAllStandardError();
        }
    }

    QTemporaryDir m_folder;
    QProcess m_process;
    QByteArray m_buffer;
    qint64 m_started = 0;
};

// ---------------------------------------------------------------------------
// Figures

class Figures {
public:
    void add(const QString& name, double value, const char* unit = "ms")
    {
        if (!m_samples.count(name))
            m_order.push_back(name);
        m_samples[name].push_back(value);
        m_units[name] = unit;
    }
    void add(const QString& name, const Settled& settled)
    {
        add(name + QStringLiteral(", first frame"), settled.firstFrameMs);
        add(name + QStringLiteral(", settled"), settled.settledMs);
    }
    void print() const
    {
        std::printf("%-52s %9s %9s %9s  %s\n", "", "min", "median", "max", "runs");
        for (const QString& name : m_order) {
            std::vector<double> values = m_samples.at(name);
            std::sort(values.begin(), values.end());
            const std::size_t n = values.size();
            const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
            std::printf("%-52s %9.1f %9.1f %9.1f  %zu %s\n", qPrintable(name), values.front(), median, values.back(), n,
                        m_units.at(name));
        }
        std::fflush(stdout);
    }

private:
    std::vector<QString> m_order;
    std::map<QString, std::vector<double>> m_samples;
    std::map<QString, const char*> m_units;
};

void launchDemo(const Display& display, Figures& figures)
{
    Application app(display, demoStorePath());
    figures.add(QStringLiteral("launch to the demo"), app.waitUntilSettled(app.started()));
}

void launchLarge(const Display& display, Figures& figures, bool modes, bool search)
{
    Application app(display, LargeStores::largeStorePath());
    figures.add(QStringLiteral("launch to 50,000 tickets"), app.waitUntilSettled(app.started()));
    figures.add(QStringLiteral("peak memory after launch"), app.peakMegabytes(), "MB");
    if (modes) {
        for (const char* visit : {"first visit", "later visit"}) {
            for (int mode = 2; mode <= 9; ++mode) {
                const QByteArray key = "key Ctrl+" + QByteArray::number(mode);
                figures.add(QStringLiteral("%1, %2").arg(QLatin1String(modeNames[mode - 1]), QLatin1String(visit)),
                            app.waitUntilSettled(app.send(key.constData())));
                figures.add(QStringLiteral("back to Board from %1").arg(QLatin1String(modeNames[mode - 1])),
                            app.waitUntilSettled(app.send("key Ctrl+1")));
            }
        }
        figures.add(QStringLiteral("peak memory after every mode"), app.peakMegabytes(), "MB");
    }
    if (search) {
        app.waitUntilSettled(app.send("key Ctrl+F"));
        for (const char* letter : {"type l", "type o", "type g", "type i", "type n"})
            figures.add(QStringLiteral("search letter to the settled board"), app.waitUntilSettled(app.send(letter)));
    }
}

void launchLongTitle(const Display& display, Figures& figures, const QString& reference)
{
    Application app(display, longTitleStorePath());
    figures.add(QStringLiteral("launch to a 100,000,000-character title"), app.waitUntilSettled(app.started()));
    figures.add(QStringLiteral("peak memory after that launch"), app.peakMegabytes(), "MB");
    for (int mode = 2; mode <= 9; ++mode) {
        const QByteArray key = "key Ctrl+" + QByteArray::number(mode);
        figures.add(QStringLiteral("%1 with the long title").arg(QLatin1String(modeNames[mode - 1])),
                    app.waitUntilSettled(app.send(key.constData())));
    }
    figures.add(QStringLiteral("Board with the long title"), app.waitUntilSettled(app.send("key Ctrl+1")));
    const QByteArray open = "open " + reference.toUtf8();
    figures.add(QStringLiteral("the long title in the editor"), app.waitUntilSettled(app.send(open.constData())));
    figures.add(QStringLiteral("peak memory after every mode and the editor"), app.peakMegabytes(), "MB");
}

void switchProjects(const Display& display, Figures& figures)
{
    Application app(display, smallFirstStorePath());
    app.waitUntilSettled(app.started());
    figures.add(QStringLiteral("first switch to 50,000 tickets"), app.waitUntilSettled(app.send("select Archive")));
    figures.add(QStringLiteral("back to the small project"), app.waitUntilSettled(app.send("select Aardvark")));
    figures.add(QStringLiteral("later switch to 50,000 tickets"), app.waitUntilSettled(app.send("select Archive")));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int runs = 5;
    QStringList only;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--runs"))
            runs = std::max(1, arguments[++i].toInt());
        else if (arguments[i] == QLatin1String("--only"))
            only << arguments[++i];
    }
    const auto wanted = [&](const char* part) { return only.isEmpty() || only.contains(QLatin1String(part)); };

    // Generated before the first launch so that no run waits for them.
    demoStorePath();
    LargeStores::largeStorePath();
    if (wanted("switch"))
        smallFirstStorePath();
    const QString longReference = wanted("long") ? longTitleReference() : QString();

    Display display;
    if (display.name().isEmpty())
        std::printf("Xvfb could not be started: the application draws offscreen, frames are not the screen's\n");
    Figures figures;
    for (int run = 0; run < runs; ++run) {
        if (wanted("launch"))
            launchDemo(display, figures);
        if (wanted("launch") || wanted("modes") || wanted("search"))
            launchLarge(display, figures, wanted("modes"), wanted("search"));
        if (wanted("switch"))
            switchProjects(display, figures);
        if (wanted("long"))
            launchLongTitle(display, figures, longReference);
    }
    figures.print();
    return 0;
}
