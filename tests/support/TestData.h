#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// The bytes of a file kept under tests/data, named by its path there
// ("csv/ticket-export.csv"). A file that cannot be read fails the test.
inline QByteArray testData(const QString& name)
{
    QFile file(QStringLiteral(VENDRIMO_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}
