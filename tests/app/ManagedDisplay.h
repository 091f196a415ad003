#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// A virtual display of its own (Xvfb) with a real window manager (openbox),
// for a second run of the test program on the xcb platform: the offscreen
// platform of the other view tests frames its windows at once and hands keys
// straight to a widget, where a desktop passes them through the window
// system to whichever window it gave the focus. Both programs end with it.
class ManagedDisplay {
public:
    explicit ManagedDisplay(QSize size)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty()) {
            m_failure = QStringLiteral("Xvfb and openbox are missing: run scripts/install-deps");
            return;
        }
        const QString screen = QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height());
        m_display.setProcessChannelMode(QProcess::SeparateChannels);
        m_display.start(xvfb, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
        if (!m_display.waitForStarted(10000)) {
            m_failure = QStringLiteral("Xvfb did not start");
            return;
        }
        QByteArray number;
        while (!number.endsWith('\n') && m_display.waitForReadyRead(10000))
            number += m_display.readAllStandardOutput();
        if (number.trimmed().isEmpty()) {
            m_failure = QStringLiteral("Xvfb named no display");
            return;
        }
        m_environment.insert(QStringLiteral("DISPLAY"), ':' + QString::fromLatin1(number.trimmed()));

        if (!m_scratch.isValid()) {
            m_failure = QStringLiteral("no scratch folder");
            return;
        }
        const QString started = m_scratch.filePath(QStringLiteral("started"));
        m_manager.setProcessEnvironment(m_environment);
        m_manager.start(openbox, {"--sm-disable", "--startup", "touch " + started});
        if (!m_manager.waitForStarted(10000) || !QTest::qWaitFor([&] { return QFile::exists(started); }, 20000)) {
            m_failure = QStringLiteral("openbox did not start");
            return;
        }
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    ~ManagedDisplay()
    {
        // The window manager first: it is a client of the display.
        for (QProcess* process : {&m_manager, &m_display}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
            }
        }
    }

    ManagedDisplay(const ManagedDisplay&) = delete;
    ManagedDisplay& operator=(const ManagedDisplay&) = delete;

    // Empty once both run; else what went wrong.
    const QString& failure() const { return m_failure; }
    // This process's environment on the display, with the xcb platform.
    const QProcessEnvironment& environment() const { return m_environment; }

private:
    QProcess m_display;
    QProcess m_manager;
    QTemporaryDir m_scratch;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QString m_failure;
};
