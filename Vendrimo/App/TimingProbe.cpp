/*
 * Times the main window's frames and carries out commands read from stdin, all through the event
 * loop. An application-wide event filter runs each frame event of the window itself, and a flag
 * set by the paints inside it decides whether a frame is reported. Separately, a notifier on stdin
 * fills a buffer from which complete lines are cut and run in order. The probe is a child of the
 * window, so filter, notifier and buffer end with it.
 */
#include "App/TimingProbe.h"

#include "App/ProjectWindow.h"
#include "App/RootView.h"
#include "Model/Models.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QSocketNotifier>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

// The entry QtGui exports for delivering a key as the window system would, the
// window's shortcuts first; its test library presses keys through it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text, bool autorepeat, ushort count);

namespace {

// Seconds are widened to 64 bits before the multiplication: 2 s and 5 ns give 2,000,000,005.
qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void report(const char* what, qint64 value)
{
    std::fprintf(stderr, "vendrimo-probe %s %lld\n", what, static_cast<long long>(value));
    std::fflush(stderr);
}

} // namespace

void TimingProbe::installIfAsked(QWidget& window)
{
    // An unset variable reads as an empty string, so it fails this test just as any value other
    // than "1" does.
    if (qEnvironmentVariable(environmentVariable) != QLatin1String("1"))
        return;
    auto* probe = new TimingProbe(window);
    // Paints of every widget in the window pass the application's filter.
    QCoreApplication::instance()->installEventFilter(probe);
}

TimingProbe::TimingProbe(QWidget& window) : QObject(&window), m_window(window)
{
    // A blinking caret would put a frame on the screen twice a second and the
    // window would never look settled.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &TimingProbe::readCommands);
}

// Returning false lets an event go on as usual; returning true means it was already delivered here
// and must not be delivered a second time.
bool TimingProbe::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == &m_window)
            m_painted = true;
        return false;
    case QEvent::UpdateRequest:
    case QEvent::Expose: {
        // The window paints its widgets and puts the frame on the screen while
        // it handles one of these; the frame is there once it returns.
        if (watched != &m_window && watched != m_window.windowHandle())
            return false;
        // Cleared first, so that a paint outside a frame event, such as one into a pixmap, is not
        // counted as part of this frame.
        m_painted = false;
        // Calling event() directly does not pass the application's filters again, so this event
        // cannot come back here; the paints it sends do pass them and set m_painted.
        watched->event(event);
        if (m_painted)
            report("frame", monotonicNanoseconds());
        m_painted = false;
        return true;
    }
    default:
        return false;
    }
}

void TimingProbe::readCommands()
{
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Zero is the end of input and a negative count an error. A closed pipe stays readable, so an
    // enabled notifier would fire over and over.
    if (count <= 0) {
        // The benchmark has gone: nobody reads the answers any more.
        m_input->setEnabled(false);
        return;
    }
    // Reads do not follow line ends: after "ping\nmem" the ping runs and "mem" waits here for its
    // rest.
    m_pending.append(buffer, count);
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString command = QString::fromUtf8(m_pending.left(end)).trimmed();
        // The line leaves the buffer before it runs, so a command that spins a nested event loop
        // cannot have it run twice.
        m_pending.remove(0, end + 1);
        run(command);
    }
}

void TimingProbe::run(const QString& command)
{
    // Only the first space splits, so "select My Project" gives the argument "My Project". An
    // unknown verb falls through every branch without an answer.
    const qsizetype space = command.indexOf(u' ');
    const QString verb = space < 0 ? command : command.left(space);
    const QString argument = space < 0 ? QString() : command.mid(space + 1);
    if (verb == QLatin1String("ping")) {
        report("pong", monotonicNanoseconds());
    } else if (verb == QLatin1String("memory")) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        report("memory", usage.ru_maxrss);
    } else if (verb == QLatin1String("key")) {
        const QKeySequence sequence = QKeySequence::fromString(argument, QKeySequence::PortableText);
        // Just the first chord is pressed: "Ctrl+K, Ctrl+S" sends Ctrl+K.
        if (!sequence.isEmpty())
            pressKey(sequence[0].key(), sequence[0].keyboardModifiers(), QString());
    } else if (verb == QLatin1String("type")) {
        for (QChar letter : argument) {
            // Both "a" and "A" give Key_A without Shift; the case travels in the text. A letter
            // that makes no key sequence is sent as key 0 with its text.
            const QKeySequence sequence{QString(letter)};
            pressKey(sequence.isEmpty() ? 0 : sequence[0].key(), Qt::NoModifier, QString(letter));
        }
    } else if (verb == QLatin1String("select")) {
        if (auto* root = m_window.findChild<RootView*>()) {
            // With several projects of one name, the first in the list is selected.
            for (Project* project : root->projects()) {
                if (project->name() == argument) {
                    root->select(project);
                    break;
                }
            }
        }
    } else if (verb == QLatin1String("open")) {
        for (ProjectWindow* window : m_window.findChildren<ProjectWindow*>()) {
            if (!window->isVisible() || !window->project())
                continue;
            for (Ticket* ticket : window->project()->tickets()) {
                if (ticket->referenceCode() == argument) {
                    window->openTicket(ticket);
                    break;
                }
            }
        }
    } else if (verb == QLatin1String("quit")) {
        m_window.close();
    }
}

void TimingProbe::pressKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // The focused window may be a dialog rather than the main window. The fallback handle is null
    // until the main window has a native window, and then the key is dropped.
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        window = m_window.windowHandle();
    if (!window)
        return;
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text, false, 1);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text, false, 1);
}
