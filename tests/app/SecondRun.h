#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

// For what the offscreen platform cannot do (drag and drop, a real window
// manager): runs the test `test` of this program again in a process of its
// own, with `environment` and `marker` set so that the test knows it is the
// second run, and expects it to pass.
inline void expectPassesInSecondRun(const char* marker, const QString& test,
                                    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                                    int timeoutMs = 120000)
{
    QProcess run;
    environment.insert(marker, "1");
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + test});
    ASSERT_TRUE(run.waitForFinished(timeoutMs));
    const QByteArray output = run.readAll();
    EXPECT_EQ(run.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

// This program's environment on the minimal platform, which drags through the
// platform's own drag and drop where the offscreen one cannot.
inline QProcessEnvironment onTheMinimalPlatform()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "minimal:enable_fonts");
    return environment;
}
