/*
 * Turns sheets held in memory into the bytes of an .xlsx package. data() is the entry point: it
 * builds each package part as XML and hands the named parts to ZipArchive::stored. The parts refer
 * to one another by number, so workbook(), workbookRelationships() and contentTypes() count sheets
 * from 1 in list order, and the style numbers worksheet() writes are positions in the table that
 * styles() returns. Dates become serial days through an OffsetLookup, which remembers the last
 * span of constant offset it found.
 */
#include "Formats/XLSXWriter.h"

#include "Formats/XLSXEscapes.h"
#include "Formats/ZipArchive.h"
#include "Model/Text.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <optional>

#include "NumberText.h"

namespace XLSXWriter {
namespace {

const char* const xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const spreadsheetNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const officeRelationshipsNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const contentTypesNamespace = "http://schemas.openxmlformats.org/package/2006/content-types";
const char* const packageRelationshipsNamespace = "http://schemas.openxmlformats.org/package/2006/relationships";

constexpr double defaultColumnWidth = 14;
constexpr int maxSheetNameLength = 31;
// This limit and the next count graphemes before escaping, so an ampersand counts as one although
// five characters are written for it.
constexpr int maxTitleLength = 32;
constexpr int maxMessageLength = 255;

// Each value is the position of an xf element in the cellXfs list of styles(), with 0 left for the
// plain cell. Reordering one side alone would restyle cells without any error. worksheet() also
// writes textStyle as a literal 5 on its columns.
enum Style { headerStyle = 1, dateTimeStyle = 2, dayStyle = 3, wrappedStyle = 4, textStyle = 5 };

// The first byte carries the length and the top bits, each following byte six more bits. U+20AC
// takes the three-byte branch: 0x20AC >> 12 is 2, which gives E2, and the rest gives 82 and AC.
void appendUtf8(QByteArray& out, char32_t scalar)
{
    if (scalar < 0x80) {
        out.append(char(scalar));
    } else if (scalar < 0x800) {
        out.append(char(0xC0 | (scalar >> 6)));
        out.append(char(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.append(char(0xE0 | (scalar >> 12)));
        out.append(char(0x80 | ((scalar >> 6) & 0x3F)));
        out.append(char(0x80 | (scalar & 0x3F)));
    } else {
        out.append(char(0xF0 | (scalar >> 18)));
        out.append(char(0x80 | ((scalar >> 12) & 0x3F)));
        out.append(char(0x80 | ((scalar >> 6) & 0x3F)));
        out.append(char(0x80 | (scalar & 0x3F)));
    }
}

// Escapes straight into UTF-8 so that the large sheet part is built in one pass.
void appendEscaped(QByteArray& out, QStringView text)
{
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = text[i].unicode();
        // Asked before the surrogate test, because the read of text[i + 1] below relies on a high
        // surrogate without its partner having been taken here.
        if (XLSXEscapes::isEscapedAt(text, i)) {
            XLSXEscapes::appendEscape(out, unit);
            continue;
        }
        char32_t scalar = unit;
        if (QChar::isHighSurrogate(unit)) {
            scalar = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
            // Both halves are now in one scalar, so the second is stepped over; otherwise it would
            // be handled again by itself.
            ++i;
        }
        switch (scalar) {
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        case '"':
            out.append("&quot;");
            break;
        default:
            appendUtf8(out, scalar);
        }
    }
}

void appendStd(QByteArray& out, const std::string& text) { out.append(text.data(), qsizetype(text.size())); }

void appendNumber(QByteArray& out, double value)
{
    // Below 1e15 a whole double converts to int64_t exactly, so 14.0 is written as 14. The size
    // test also keeps infinity away from the cast, which would be undefined for it; not-a-number
    // fails the first comparison, as it equals nothing.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        appendStd(out, NumberText::integer(static_cast<int64_t>(value)));
    else
        appendStd(out, NumberText::shortest(value));
}

void appendInteger(QByteArray& out, long long value) { appendStd(out, NumberText::integer(value)); }

// Time-zone offsets are looked up once per span between transitions: asking
// the zone for each of tens of thousands of dates is far too slow.
double serialWithOffset(double seconds, int offset) { return (seconds + offset) / 86400.0 + 25569.0; }

void appendReference(QByteArray& out, const QByteArray& letters, long long row)
{
    out.append(letters);
    appendInteger(out, row);
}

// `<c r="B7"` with the type and style attributes a cell carries; the caller closes the tag.
void appendCellStart(QByteArray& out, const QByteArray& letters, long long row, const char* type, int style)
{
    out.append("<c r=\"");
    appendReference(out, letters, row);
    out.append('"');
    // Without a type the format takes the cell for a number. Style 0 is the default, so it is left
    // out as well.
    if (type) {
        out.append(" t=\"");
        out.append(type);
        out.append('"');
    }
    if (style != 0) {
        out.append(" s=\"");
        appendInteger(out, style);
        out.append('"');
    }
}

void appendInlineString(QByteArray& out, const QByteArray& letters, long long row, QStringView text, int style)
{
    appendCellStart(out, letters, row, "inlineStr", style);
    // Without the preserve attribute a reader may drop spaces at the start or end of the text.
    out.append("><is><t xml:space=\"preserve\">");
    appendEscaped(out, text);
    out.append("</t></is></c>");
}

void appendValueCell(QByteArray& out, const QByteArray& letters, long long row, double value, int style)
{
    appendCellStart(out, letters, row, nullptr, style);
    out.append("><v>");
    appendNumber(out, value);
    out.append("</v></c>");
}

// Cuts before escaping, so that the limit cannot fall inside an entity and leave half of it in the
// attribute.
QString cutEscaped(const QString& text, int count) { return escape(Text::leftGraphemes(text, count)); }

QString validationElement(const CellValidation& validation, const QString& range, const QString& formula)
{
    QString out;
    // A hint-only validation gets neither type nor formula, so strict, the error texts and the
    // formula argument have no effect on it.
    if (validation.kind.type() == CellValidation::Kind::Type::hintOnly) {
        out += QStringLiteral("<dataValidation allowBlank=\"1\" showInputMessage=\"1\" sqref=\"") + range + u'"';
    } else {
        out += QStringLiteral("<dataValidation type=\"list\"");
        // A missing errorStyle means stop, the format's default, which refuses the entry.
        if (!validation.strict)
            out += QStringLiteral(" errorStyle=\"warning\"");
        if (!validation.errorTitle.isEmpty())
            out += QStringLiteral(" errorTitle=\"") + cutEscaped(validation.errorTitle, maxTitleLength) + u'"';
        if (!validation.error.isEmpty())
            out += QStringLiteral(" error=\"") + cutEscaped(validation.error, maxMessageLength) + u'"';
        out +=
            QStringLiteral(" allowBlank=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\" sqref=\"") + range + u'"';
    }
    if (!validation.promptTitle.isEmpty())
        out += QStringLiteral(" promptTitle=\"") + cutEscaped(validation.promptTitle, maxTitleLength) + u'"';
    if (!validation.prompt.isEmpty())
        out += QStringLiteral(" prompt=\"") + cutEscaped(validation.prompt, maxMessageLength) + u'"';
    if (validation.kind.type() == CellValidation::Kind::Type::hintOnly)
        return out + QStringLiteral("/>");
    return out + QStringLiteral("><formula1>") + formula + QStringLiteral("</formula1></dataValidation>");
}

// Never below 1, so that worksheet() can take letters[columns - 1] and write a col element even
// for an empty sheet. Rows may be longer than the header; the widest decides, so each cell finds
// its column letters.
qsizetype columnCount(const Spreadsheet& sheet)
{
    qsizetype count = std::max<qsizetype>(sheet.header.size(), 1);
    for (const auto& row : sheet.rows)
        count = std::max(count, row.size());
    return count;
}

} // namespace

// Forbidden characters go first, so that they do not use up the length limit. A name such as [?]
// loses all its characters and becomes Sheet1.
QString safeSheetName(const QString& name)
{
    QString kept;
    kept.reserve(name.size());
    for (const QChar c : name) {
        if (!QStringView(u":\\/?*[]").contains(c))
            kept.append(c);
    }
    kept = Text::leftGraphemes(kept, maxSheetNameLength);
    return kept.isEmpty() ? QStringLiteral("Sheet1") : kept;
}

QString escape(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return QString::fromUtf8(out);
}

QString columnLetters(int index)
{
    QString letters;
    // These digits run from 1 to 26 with no zero, so 1 is subtracted before each division. For
    // index 26, n starts at 27 and drops to 26, which gives A and leaves 1; that drops to 0 and
    // gives the second A. The long long keeps the + 1 from overflowing at the largest int.
    for (long long n = static_cast<long long>(index) + 1; n > 0; n /= 26) {
        n -= 1;
        letters.prepend(QChar(u'A' + char16_t(n % 26)));
    }
    return letters;
}

QString numberText(double value)
{
    QByteArray out;
    appendNumber(out, value);
    return QString::fromLatin1(out);
}

OffsetLookup::OffsetLookup(const QTimeZone& zone) : m_zone(zone.isValid() ? zone : QTimeZone(0)) {}

// Answers from the cached span, m_from inclusive to m_to exclusive, when the instant lies in it;
// otherwise asks the zone and moves the span there. The initial span from 1 to 0 is empty, so the
// first call goes to the zone. Since a miss rewrites the members, one object must not be used by
// two threads at once.
int OffsetLookup::seconds(double instant)
{
    constexpr qint64 limit = 253402300799LL * 1000; // 9999-12-31, the end of the zone data
    // The clamp keeps the conversion to qint64 in range for huge instants. The instant must not be
    // not-a-number, which the clamp lets through.
    const qint64 ms = static_cast<qint64>(std::clamp(std::floor(instant * 1000), double(-limit), double(limit)));
    if (ms >= m_from && ms < m_to)
        return m_offset;
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    m_offset = m_zone.offsetFromUtc(moment);
    // A fixed offset holds at any instant, so the span is opened to nearly the whole qint64 range
    // and later calls are answered from the cache.
    if (!m_zone.hasTransitions()) {
        m_from = std::numeric_limits<qint64>::min();
        m_to = std::numeric_limits<qint64>::max();
        return m_offset;
    }
    const QTimeZone::OffsetData previous = m_zone.previousTransition(moment);
    const QTimeZone::OffsetData next = m_zone.nextTransition(moment);
    m_from = ms;
    // previousTransition looks strictly before the moment. When the moment is itself a change of
    // offset, the transition found carries the older offset, and the span must start at ms instead
    // of reaching back over the change.
    if (previous.atUtc.isValid() && previous.offsetFromUtc == m_offset)
        m_from = previous.atUtc.toMSecsSinceEpoch();
    m_to = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    // Keeps the span at least one millisecond long, so that it holds the instant just asked for.
    if (m_to <= ms)
        m_to = ms + 1;
    return m_offset;
}

double OffsetLookup::utcSeconds(double local)
{
    // A zone's offset changes at most once within a day or so of any
    // instant, so the offsets a day either side of the reading are the only
    // ones it can be read with: each names an instant when the zone has that
    // offset there. Of two, the earlier is taken; a reading the clock skips
    // (none) takes the offset before the change, and moves past it.
    constexpr double day = 86'400;
    // Offsets are smaller than a day, so even with the local reading taken as UTC these two probes
    // fall on either side of the true instant.
    const int before = seconds(local - day);
    const int after = seconds(local + day);
    std::optional<double> instant;
    // Take a clock that goes from UTC+1 to UTC+2 at 01:00 UTC. The skipped reading 02:30 gives the
    // candidates 01:30 and 00:30 UTC, and neither has the offset it was computed with, so the
    // fallback returns 01:30 UTC, which the clock shows as 03:30. If it goes back from UTC+2 to
    // UTC+1 at 01:00 UTC, both candidates for 02:30 fit, and 00:30 UTC wins as the earlier.
    for (const int offset : {before, after})
        if (seconds(local - offset) == offset && (!instant || local - offset < *instant))
            instant = local - offset;
    return instant.value_or(local - before);
}

// Builds a new lookup for each call, so nothing is cached between calls. For many dates keep one
// OffsetLookup, as worksheet() does.
double serial(Instant instant, const QTimeZone& timeZone)
{
    return serialWithOffset(instant.secondsSince1970, OffsetLookup(timeZone).seconds(instant.secondsSince1970));
}

QString contentTypes(int sheetCount)
{
    QString out =
        QLatin1String(xmlDeclaration) + QStringLiteral("<Types xmlns=\"") + QLatin1String(contentTypesNamespace)
        + QStringLiteral(
            "\"><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
    // The default for .xml is a generic type, so each sheet needs its own override to be known as
    // a worksheet. The minimum of one matches workbookRelationships().
    for (int n = 1; n <= std::max(sheetCount, 1); ++n)
        out +=
            QStringLiteral("<Override PartName=\"/xl/worksheets/sheet") + QString::number(n)
            + QStringLiteral(
                ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
    out += QStringLiteral("<Override PartName=\"/xl/styles.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                          "</Types>");
    return out;
}

QString rootRelationships()
{
    return QLatin1String(xmlDeclaration) + QStringLiteral("<Relationships xmlns=\"")
           + QLatin1String(packageRelationshipsNamespace) + QStringLiteral("\"><Relationship Id=\"rId1\" Type=\"")
           + QLatin1String(officeRelationshipsNamespace)
           + QStringLiteral("/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
}

QString workbook(const QList<Spreadsheet>& sheets)
{
    QString out = QLatin1String(xmlDeclaration) + QStringLiteral("<workbook xmlns=\"")
                  + QLatin1String(spreadsheetNamespace) + QStringLiteral("\" xmlns:r=\"")
                  + QLatin1String(officeRelationshipsNamespace) + QStringLiteral("\"><sheets>");
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QString n = QString::number(i + 1);
        // The name is made valid first and escaped afterwards, since the characters that escaping
        // adds would otherwise count against the limit. The number n is both sheetId and rId, and
        // workbookRelationships() must give the same rId to the same sheet.
        out += QStringLiteral("<sheet name=\"") + escape(safeSheetName(sheets[i].sheetName))
               + QStringLiteral("\" sheetId=\"") + n + QStringLiteral("\" r:id=\"rId") + n + QStringLiteral("\"/>");
    }
    return out + QStringLiteral("</sheets></workbook>");
}

QString workbookRelationships(int sheetCount)
{
    const int worksheets = std::max(sheetCount, 1);
    QString out = QLatin1String(xmlDeclaration) + QStringLiteral("<Relationships xmlns=\"")
                  + QLatin1String(packageRelationshipsNamespace) + QStringLiteral("\">");
    for (int n = 1; n <= worksheets; ++n)
        out += QStringLiteral("<Relationship Id=\"rId") + QString::number(n) + QStringLiteral("\" Type=\"")
               + QLatin1String(officeRelationshipsNamespace) + QStringLiteral("/worksheet\" Target=\"worksheets/sheet")
               + QString::number(n) + QStringLiteral(".xml\"/>");
    // The styles take the id after the last sheet, so that sheet ids equal sheet numbers: with 3
    // sheets this is rId4. Targets are relative to the xl folder, where workbook.xml lies.
    out += QStringLiteral("<Relationship Id=\"rId") + QString::number(worksheets + 1) + QStringLiteral("\" Type=\"")
           + QLatin1String(officeRelationshipsNamespace)
           + QStringLiteral("/styles\" Target=\"styles.xml\"/></Relationships>");
    return out;
}

// Fonts, fills and xf elements are referred to by position, so new ones belong at the end and the
// count attributes must follow. Custom number formats start at 164, as lower ids are kept for
// built-in ones. Spreadsheet programs reserve the first two fills, none and gray125, which is why
// the header fill stands third and is used as fillId 2.
QString styles()
{
    return QLatin1String(xmlDeclaration) + QStringLiteral("<styleSheet xmlns=\"") + QLatin1String(spreadsheetNamespace)
           + QStringLiteral(
               "\"><numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\\ hh:mm\"/>"
               "<numFmt numFmtId=\"165\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
               "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
               "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
               "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
               "<fill><patternFill patternType=\"gray125\"/></fill>"
               "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFD9E2F3\"/><bgColor "
               "indexed=\"64\"/></patternFill></fill></fills>"
               "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
               "<cellXfs count=\"6\">"
               "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
               "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" "
               "applyFill=\"1\"/>"
               "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
               "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
               "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\"><alignment "
               "vertical=\"top\" wrapText=\"1\"/></xf>"
               "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
               "</cellXfs>"
               "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
               "builtinId=\"0\"/></cellStyles></styleSheet>");
}

QString dataValidations(const Spreadsheet& sheet)
{
    // The format wants at least one child in this element, so without validations the element
    // itself is left out.
    if (sheet.validations.isEmpty())
        return {};
    // The header takes row 1, so 10 validated rows end at row 11. With 0 rows the range still
    // covers row 2, since an end in row 1 would lie above its start.
    const QString lastRow = QString::number(std::max<long long>(static_cast<long long>(sheet.validationRows) + 1, 2));
    QString out =
        QStringLiteral("<dataValidations count=\"") + QString::number(sheet.validations.size()) + QStringLiteral("\">");
    for (const CellValidation& validation : sheet.validations) {
        const QString letters = columnLetters(validation.column);
        const QString range = letters + QStringLiteral("2:") + letters + lastRow;
        QString formula;
        // A list of items becomes one quoted string, such as "Yes,No", while a range stays
        // unquoted so that it is read as a reference. For hintOnly the result goes unused, as
        // validationElement() leaves the formula out.
        if (validation.kind.type() == CellValidation::Kind::Type::list) {
            QStringList items;
            for (const QString& item : validation.kind.items())
                items.append(escape(item));
            formula = u'"' + items.join(u',') + u'"';
        } else {
            formula = escape(validation.kind.range());
        }
        out += validationElement(validation, range, formula);
    }
    return out + QStringLiteral("</dataValidations>");
}

// The format fixes the order of the child elements: sheetViews, sheetFormatPr, cols, sheetData,
// autoFilter, dataValidations. Keep the blocks below in that order, or spreadsheet programs may
// refuse or repair the file.
QByteArray worksheet(const Spreadsheet& sheet, const QTimeZone& timeZone)
{
    const qsizetype columns = columnCount(sheet);
    // Worked out once per column, so that the cell loop does not repeat the conversion for each
    // row.
    QList<QByteArray> letters;
    letters.reserve(columns);
    for (qsizetype c = 0; c < columns; ++c)
        letters.append(columnLetters(int(std::min<qsizetype>(c, std::numeric_limits<int>::max()))).toLatin1());

    QByteArray out;
    // 48 bytes a cell is an estimate to save reallocations; longer content makes the buffer grow.
    out.reserve(1024 + sheet.rows.size() * columns * 48);
    out.append(xmlDeclaration);
    out.append("<worksheet xmlns=\"").append(spreadsheetNamespace).append("\">");
    out.append("<sheetViews><sheetView workbookViewId=\"0\">"
               "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
               "</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><cols>");
    for (qsizetype c = 0; c < columns; ++c) {
        out.append("<col min=\"");
        appendInteger(out, c + 1);
        out.append("\" max=\"");
        appendInteger(out, c + 1);
        out.append("\" width=\"");
        // Always with a fraction: 14.0, 48.5.
        appendStd(out,
                  NumberText::pythonRepr(c < sheet.columnWidths.size() ? sheet.columnWidths[c] : defaultColumnWidth));
        out.append('"');
        // The column style serves cells without an element, such as those filled in later. A
        // written cell does not inherit it and needs its own s attribute, hence textCellStyle
        // below.
        if (sheet.textColumns)
            out.append(" style=\"5\"");
        out.append(" customWidth=\"1\"/>");
    }
    out.append("</cols><sheetData><row r=\"1\">");
    for (qsizetype c = 0; c < sheet.header.size(); ++c)
        appendInlineString(out, letters[c], 1, sheet.header[c], headerStyle);
    out.append("</row>");

    // Shared by the whole sheet, so that dates within one offset span cost a comparison instead of
    // a query to the zone.
    OffsetLookup offsets(timeZone);
    const int textCellStyle = sheet.textColumns ? textStyle : 0;
    for (qsizetype i = 0; i < sheet.rows.size(); ++i) {
        const long long rowNumber = i + 2;
        out.append("<row r=\"");
        appendInteger(out, rowNumber);
        out.append("\">");
        const QList<SpreadsheetCell>& row = sheet.rows[i];
        for (qsizetype c = 0; c < row.size(); ++c) {
            const SpreadsheetCell& cell = row[c];
            switch (cell.kind()) {
            case SpreadsheetCell::Kind::text:
                // Leaving a cell out does not shift the others, because each names its own
                // reference: after a skipped B7 the next is still C7.
                if (!cell.textValue().isEmpty())
                    appendInlineString(out, letters[c], rowNumber, cell.textValue(), textCellStyle);
                break;
            case SpreadsheetCell::Kind::heading:
                appendInlineString(out, letters[c], rowNumber, cell.textValue(), headerStyle);
                break;
            case SpreadsheetCell::Kind::wrapped:
                if (!cell.textValue().isEmpty())
                    appendInlineString(out, letters[c], rowNumber, cell.textValue(), wrappedStyle);
                break;
            // Infinity and not-a-number have no spreadsheet form and would
            // make the whole file unreadable, so such a cell is left empty.
            case SpreadsheetCell::Kind::number:
                if (std::isfinite(cell.numberValue()))
                    appendValueCell(out, letters[c], rowNumber, cell.numberValue(), 0);
                break;
            case SpreadsheetCell::Kind::dateTime:
            case SpreadsheetCell::Kind::day: {
                const double seconds = cell.numberValue();
                // Must come before the lookup, whose conversion to whole milliseconds has no
                // meaning for not-a-number.
                if (!std::isfinite(seconds))
                    break;
                const double value = serialWithOffset(seconds, offsets.seconds(seconds));
                // The offset is added before rounding down, so the day is the local one. At 23:30
                // UTC on 1 January 1970 in a UTC+1 zone, (84600 + 3600) / 86400 + 25569 is about
                // 25570.02, and the floor gives 25570, which is 2 January.
                if (cell.kind() == SpreadsheetCell::Kind::day)
                    appendValueCell(out, letters[c], rowNumber, std::floor(value), dayStyle);
                else
                    appendValueCell(out, letters[c], rowNumber, value, dateTimeStyle);
                break;
            }
            case SpreadsheetCell::Kind::empty:
                break;
            }
        }
        out.append("</row>");
    }
    out.append("</sheetData>");
    if (sheet.autoFilter) {
        // The range takes in the header row: 3 columns and 10 rows give A1:C11.
        out.append("<autoFilter ref=\"A1:").append(letters[columns - 1]);
        appendInteger(out, static_cast<long long>(sheet.rows.size()) + 1);
        out.append("\"/>");
    }
    out.append(dataValidations(sheet).toUtf8());
    out.append("</worksheet>");
    return out;
}

QByteArray data(const QList<Spreadsheet>& sheets, const QTimeZone& timeZone)
{
    // The single-sheet overload calls back with a list of one, so this branch is not taken a
    // second time.
    if (sheets.isEmpty())
        return data(Spreadsheet{QStringLiteral("Sheet1"), {}, {}, {}, {}, 0, false, false}, timeZone);

    const int count = int(sheets.size());
    // These paths must agree with the part names in contentTypes() and the targets in both
    // relationship parts. A reader starts at _rels/.rels, finds the workbook there, and reaches
    // sheets and styles through workbook.xml.rels.
    QList<ZipArchive::Entry> entries{
        {QStringLiteral("[Content_Types].xml"), contentTypes(count).toUtf8()},
        {QStringLiteral("_rels/.rels"), rootRelationships().toUtf8()},
        {QStringLiteral("xl/workbook.xml"), workbook(sheets).toUtf8()},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationships(count).toUtf8()},
        {QStringLiteral("xl/styles.xml"), styles().toUtf8()},
    };
    for (int n = 1; n <= count; ++n)
        entries.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), worksheet(sheets[n - 1], timeZone)});
    return ZipArchive::stored(entries);
}

QByteArray data(const Spreadsheet& sheet, const QTimeZone& timeZone)
{
    return data(QList<Spreadsheet>{sheet}, timeZone);
}

} // namespace XLSXWriter
