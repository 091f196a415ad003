#include "Formats/TicketXLSX.h"

#include "Formats/CSV.h"
#include "Formats/ISODateTime.h"
#include "Formats/TicketCSV.h"
#include "Formats/TicketCSVError.h"
#include "Formats/XLSXReader.h"
#include "Formats/XLSXWriter.h"
#include "Model/Text.h"

#include <algorithm>
#include <cmath>

#include "NumberText.h"

namespace TicketXLSX {
namespace {

// Numbers read as they are written into workbooks: 42, -3, 2.5.
QString numberText(double value) { return XLSXWriter::numberText(value); }

bool holdsValue(const XLSXReader::Row& row)
{
    return std::any_of(row.begin(), row.end(), [](const auto& cell) { return cell.has_value(); });
}

} // namespace

const QSet<QString>& dateHeaders()
{
    static const QSet<QString> headers{"created_at",   "created",   "started_at", "started",
                                       "completed_at", "completed", "done_at",    "archived_at",
                                       "archived",     "due_date",  "due"};
    return headers;
}

QString headerKey(const QString& header)
{
    QString key = Text::lowercased(Text::trimmedHorizontal(header));
    key.replace(u' ', u'_');
    key.replace(u'-', u'_');
    return key;
}

namespace {

QString dateTextWith(double serial, XLSXWriter::OffsetLookup& offsets)
{
    const double local = NumberText::roundHalfAwayFromZero((serial - 25569) * 86400);
    const QString text = ISODateTime::format(Instant(offsets.utcSeconds(local)));
    // Beyond what a date-time can name, the importer gets the number itself
    // and reports the row, rather than a date made up from an overflow.
    if (text.isEmpty())
        return numberText(serial);
    return serial == std::floor(serial) && text.endsWith(u"T00:00:00Z") ? text.left(10) : text;
}

} // namespace

QString dateText(double serial, const QTimeZone& timeZone)
{
    XLSXWriter::OffsetLookup offsets(timeZone);
    return dateTextWith(serial, offsets);
}

QString csv(QByteArray workbook, const QTimeZone& timeZone)
{
    ReadBudget::Guard guard(ReadBudget::forFile(workbook.size()), ReadBudget::bytesCost(workbook.size()));
    return csv(std::move(workbook), timeZone, guard);
}

QString csv(QByteArray workbook, const QTimeZone& timeZone, ReadBudget::Guard& guard)
{
    // The columns the ticket reader takes nothing from are left out below
    // the header as the sheet is read: their cells become empty fields. The
    // header is written whole, so that the reader still names each column it
    // ignores.
    const auto textOf = [](const std::optional<XLSXReader::Cell>& cell) {
        return cell && cell->isText() ? cell->textValue() : QString();
    };
    const auto columnsRead = [&](const XLSXReader::Row& header) {
        QStringList texts;
        for (const auto& cell : header)
            texts.append(textOf(cell));
        return TicketCSV::columnsRead(texts);
    };
    // The workbook's bytes are let go of with the reader's: what remains is
    // the sheet, which becomes the text a row at a time. The reader has
    // charged the text with the sheet, so the two together stay within its
    // budget.
    XLSXReader::Sheet sheet = [&] {
        const ReadBudget::Guard::Step reading(guard, 0, 0.9);
        return XLSXReader::firstSheet(std::move(workbook), columnsRead, guard);
    }();
    if (!holdsValue(sheet.header))
        throw TicketCSVError::empty();

    const QString delimiter = QStringLiteral(",");
    CSV::Record fields(sheet.width);
    for (qsizetype c = 0; c < sheet.header.size(); ++c)
        fields[c] = textOf(sheet.header[c]);
    QString text = CSV::encode({fields}, delimiter);
    QList<bool> isDateColumn;
    for (const qsizetype column : sheet.columns)
        isDateColumn.append(!fields[column].isEmpty() && dateHeaders().contains(headerKey(fields[column])));
    fields.fill(QString());
    XLSXWriter::OffsetLookup offsets(timeZone);

    const ReadBudget::Guard::Step writing(guard, 0.9, 1);
    // Looked at before every row, whatever the rows hold: a row adds to the
    // text at most twice the cells the sheet already holds for it.
    for (qsizetype at = 0; at < sheet.rows.size(); ++at) {
        if (guard.exceeded())
            throw XLSXReadError::tooLarge();
        guard.report(at, sheet.rows.size());
        XLSXReader::Row& row = sheet.rows[at];
        for (qsizetype slot = 0; slot < sheet.columns.size(); ++slot) {
            const auto& cell = row[slot];
            QString& field = fields[sheet.columns[slot]];
            if (!cell)
                field = QString();
            else if (cell->isText())
                field = cell->textValue();
            else if (isDateColumn[slot])
                field = dateTextWith(cell->numberValue(), offsets);
            else
                field = numberText(cell->numberValue());
        }
        row = XLSXReader::Row();
        text += CSV::encode({fields}, delimiter);
    }
    return text;
}

} // namespace TicketXLSX
