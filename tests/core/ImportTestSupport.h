#pragma once

// Helpers of the ticket import tests.

#include "ISODateTime.h"
#include "Instant.h"
#include "TicketCSV.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// The instant of an ISO 8601 text the test knows to be valid.
inline Instant utc(const char* text)
{
    return *ISODateTime::parse(QString::fromLatin1(text));
}

inline ImportIssue warningOn(qsizetype row, const QString& message) { return {row, message, false}; }
inline ImportIssue errorOn(qsizetype row, const QString& message) { return {row, message, true}; }

// The bytes of a file under tests/data.
inline QByteArray testData(const QString& name)
{
    QFile file(QStringLiteral(VENDRIMO_TEST_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}
