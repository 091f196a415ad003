#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The bytes of a file kept under tests/data, named by its path there
// ("csv/ticket-export.csv"). A file that cannot be read fails the test.
inline QByteArray testData(const QString& name)
{
    QFile file(QStringLiteral(VENDRIMO_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Writes `bytes` as the file `name` in `folder` and returns its path. A file
// that cannot be written fails the test.
inline QString writtenFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size()) << name.toStdString();
    return path;
}
