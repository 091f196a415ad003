#pragma once

// The records files that tools/csv_fixtures.py writes of what Python's csv
// module wrote or read: a line "record N" for each record, then its N fields
// percent-encoded as UTF-8, a line each.

#include "Formats/CSV.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <gtest/gtest.h>

#include "TestData.h"

// The records as such a file writes them, to compare with one whole.
inline QByteArray recordsText(const CSV::Rows& rows)
{
    QByteArray text;
    for (const CSV::Record& record : rows) {
        text += "record " + QByteArray::number(record.size()) + '\n';
        for (const QString& field : record)
            text += field.toUtf8().toPercentEncoding() + '\n';
    }
    return text;
}

// The records of such a file kept under tests/data.
inline CSV::Rows recordsFixture(const QString& name)
{
    CSV::Rows rows;
    const QList<QByteArray> lines = testData(name).split('\n');
    for (qsizetype at = 0; at + 1 < lines.size();) {
        EXPECT_TRUE(lines[at].startsWith("record ")) << name.toStdString() << " line " << at + 1;
        const qsizetype count = lines[at].mid(7).toLongLong();
        CSV::Record record;
        for (qsizetype f = 1; f <= count && at + f < lines.size(); ++f) {
            // A field may begin with a byte-order mark, which is kept.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
            record << QString(utf8(QByteArray::fromPercentEncoding(lines[at + f])));
        }
        rows << record;
        at += count + 1;
    }
    return rows;
}
