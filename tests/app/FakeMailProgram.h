#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <optional>

// A hanging program holds until its fake goes (its folder with it), so that
// no test waits on a program an earlier test left running.
static constexpr const char* holdWhileTheFakeLives =
    "hold() { i=0; while [ -d \"${FAKE_MAIL_LOG%/*}\" ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i+1)); done; }\n";

// A stand-in for the desktop's mail launcher, first on PATH: it counts its
// start, writes its arguments, one per NUL-terminated record, then exits as
// told or hangs; and for xdg-mime, which names a mail program unless told
// there is none.
class FakeMailProgram {
public:
    FakeMailProgram() : m_oldPath(qgetenv("PATH")), m_oldTemporary(qgetenv("TMPDIR"))
    {
        m_log = m_dir.filePath(QStringLiteral("arguments"));
        QFile script(m_dir.filePath(QStringLiteral("xdg-email")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\n") + holdWhileTheFakeLives
                     + "printf x >> \"$FAKE_MAIL_LOG.starts\"\n"
                       "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$FAKE_MAIL_LOG\"\n"
                       "[ -n \"$FAKE_MAIL_HANG\" ] && hold\n"
                       "[ -n \"$FAKE_MAIL_LATE\" ] && sleep \"$FAKE_MAIL_LATE\"\n"
                       "exit ${FAKE_MAIL_EXIT:-0}\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile query(m_dir.filePath(QStringLiteral("xdg-mime")));
        EXPECT_TRUE(query.open(QIODevice::WriteOnly));
        query.write(QByteArray("#!/bin/sh\n") + holdWhileTheFakeLives
                    + "[ -n \"$FAKE_MAIL_QUERY_HANG\" ] && hold\n"
                      "printf '%s\\n' \"${FAKE_MAIL_HANDLER-fake-mail.desktop}\"\n");
        query.close();
        query.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", m_dir.path().toLocal8Bit() + ":/usr/bin:/bin");
        qputenv("FAKE_MAIL_LOG", m_log.toLocal8Bit());
        unsetSwitches();
        // Each test gets a temporary folder of its own.
        qputenv("TMPDIR", m_temporary.path().toLocal8Bit());
    }
    ~FakeMailProgram()
    {
        qputenv("PATH", m_oldPath);
        qputenv("TMPDIR", m_oldTemporary);
        unsetSwitches();
    }

    void removeFromPath() { qputenv("PATH", "/nonexistent"); }
    // The desktop names no program for mailto: links.
    void removeMailHandler() { qputenv("FAKE_MAIL_HANDLER", ""); }
    // The launcher fails with `status` this many seconds after it starts, by
    // then counted as handed over.
    void failLate(const char* seconds, const char* status = "3")
    {
        qputenv("FAKE_MAIL_LATE", seconds);
        qputenv("FAKE_MAIL_EXIT", status);
    }
    QString folder() const { return m_dir.path(); }
    QString temporary() const { return m_temporary.path(); }

    // How many times the program was started.
    int starts() const
    {
        QFile file(m_log + QStringLiteral(".starts"));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().size()) : 0;
    }

    // Waits until no program this process started is still running, then lets
    // the event loop deliver what their ends set off: after it, a mail
    // program that was going to be asked has been, its answer is in, and
    // what watched it is gone.
    static bool waitForPrograms(int timeout = 10000)
    {
        const auto running = [] {
            for (const QString& task :
                 QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile children(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/children"));
                if (children.open(QIODevice::ReadOnly) && !children.readAll().trimmed().isEmpty())
                    return true;
            }
            return false;
        };
        if (!QTest::qWaitFor([&] { return !running(); }, timeout))
            return false;
        // The end of a process reaches its watcher through one turn of the
        // loop, the answer that sets off through another.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        // Outside a running event loop nothing else deletes what was let go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }

    // The arguments of the last start; none when it never started.
    std::optional<QStringList> arguments() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QStringList arguments;
        for (const QByteArray& argument : file.readAll().split('\0'))
            arguments << QString::fromUtf8(argument);
        arguments.removeLast();
        return arguments;
    }

private:
    static void unsetSwitches()
    {
        for (const char* name : {"FAKE_MAIL_HANG", "FAKE_MAIL_LATE", "FAKE_MAIL_EXIT", "FAKE_MAIL_HANDLER",
                                 "FAKE_MAIL_QUERY_HANG", "MAILER"})
            qunsetenv(name);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_temporary;
    QString m_log;
    QByteArray m_oldPath;
    QByteArray m_oldTemporary;
};
