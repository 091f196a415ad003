#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;
class QWidget;

// What a benchmark that launches the application as a fresh process needs of
// it: when its window's frames reach the screen, and a way to press keys and
// select projects as a user does. It exists only when the environment variable
// VENDRIMO_TIMING_PROBE is "1"; a user never meets it.
//
// It writes one line to stderr for every frame of the main window put on the
// screen and for every answer, each time in nanoseconds of the monotonic clock
// (CLOCK_MONOTONIC, the clock std::chrono::steady_clock reads, so the launching
// process can compare them with its own):
//     vendrimo-probe frame <ns>
//     vendrimo-probe pong <ns>
//     vendrimo-probe memory <peak resident KiB>
// and reads commands from stdin, one a line:
//     key <sequence>   a key press and release in the main window, through its
//                      shortcuts as a real key would go ("Ctrl+6", "Escape")
//     type <text>      each letter pressed and released where the focus is
//     select <name>    the project of that name selected in the sidebar, as a click does
//     open <reference> the ticket of that reference code ("DEMO-7") of the
//                      project shown opened in the editor, as a double click does
//     ping             answered with pong once every event queued before it has run
//     memory           answered with the process's peak resident memory
//     quit             closes the main window, which ends the process
class TimingProbe : public QObject {
    Q_OBJECT
public:
    // Watches `window` when the environment asks for it; otherwise does nothing.
    static void installIfAsked(QWidget& window);

    static constexpr const char* environmentVariable = "VENDRIMO_TIMING_PROBE";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TimingProbe(QWidget& window);
    void readCommands();
    void run(const QString& command);
    void pressKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

    QWidget& m_window;
    QSocketNotifier* m_input = nullptr;
    QByteArray m_pending;
    bool m_painted = false;
};
