#include "Formats/TicketXLSX.h"

#include "Formats/CSV.h"
#include "Formats/ISODateTime.h"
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
    // The workbook's bytes are let go of with the reader's: what remains is
    // the grid, which becomes the text a row at a time. The reader has
    // charged the text with the grid, so the two together stay within its
    // budget.
    QList<XLSXReader::Row> rows = XLSXReader::firstSheetRows(std::move(workbook));
    const auto header = std::find_if(rows.begin(), rows.end(), holdsValue);
    if (header == rows.end())
        throw TicketCSVError::empty();

    const qsizetype width = header->size();
    const QString delimiter = QStringLiteral(",");
    CSV::Record headerTexts;
    QList<bool> isDateColumn;
    for (const auto& cell : *header) {
        const QString text = cell && cell->isText() ? cell->textValue() : QString();
        headerTexts.append(text);
        isDateColumn.append(!text.isEmpty() && dateHeaders().contains(headerKey(text)));
    }
    QString text = CSV::encode({headerTexts}, delimiter);
    XLSXWriter::OffsetLookup offsets(timeZone);

    for (auto row = header + 1; row != rows.end(); ++row) {
        if (!holdsValue(*row))
            continue;
        CSV::Record fields;
        fields.reserve(width);
        for (qsizetype c = 0; c < width; ++c) {
            const auto& cell = (*row)[c];
            if (!cell)
                fields.append(QString());
            else if (cell->isText())
                fields.append(cell->textValue());
            else if (isDateColumn[c])
                fields.append(dateTextWith(cell->numberValue(), offsets));
            else
                fields.append(numberText(cell->numberValue()));
        }
        *row = XLSXReader::Row();
        text += CSV::encode({fields}, delimiter);
    }
    return text;
}

} // namespace TicketXLSX
