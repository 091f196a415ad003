/*
 * Checks the writer from its smallest text helpers up to the finished workbook, mostly by
 * comparing exact XML, so a changed attribute order fails here even where the meaning stays the
 * same. The sheet tests build a Spreadsheet with sheet(), set the optional fields they need, and
 * compare what sheetBody() or dataSection() cuts out of the worksheet part. Zones are passed in
 * explicitly and instants are built in UTC, which keeps the expected serials independent of the
 * machine's own zone. The package test reads the finished bytes back through ZipReader and also
 * walks them directly.
 */
#include "Formats/XLSXWriter.h"

#include "Formats/ZipReader.h"

#include <QDateTime>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

Instant utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    // Without Qt::UTC the date and time would be taken as local ones, and the expected serials
    // would shift with the machine.
    return Instant::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC));
}

Spreadsheet sheet(QStringList header, QList<QList<SpreadsheetCell>> rows = {})
{
    // The fields are filled by position, so a field added to or moved within Spreadsheet must be
    // followed here. Tests switch on filters, widths and validations afterwards, by name.
    return Spreadsheet{"Tickets", std::move(header), std::move(rows), {}, {}, 0, false, false};
}

// The worksheet part after its fixed opening, up to its closing tag.
QString sheetBody(const Spreadsheet& s, const QTimeZone& zone = QTimeZone(0))
{
    QString text = QString::fromUtf8(XLSXWriter::worksheet(s, zone));
    const QString opening = QStringLiteral("<sheetFormatPr defaultRowHeight=\"15\"/>");
    // The closing tag is cut off by its length alone, without being compared, so the worksheet
    // part has to end in exactly that tag with nothing after it.
    return text.mid(text.indexOf(opening) + opening.size()).chopped(int(QStringLiteral("</worksheet>").size()));
}

QString dataSection(const Spreadsheet& s, const QTimeZone& zone = QTimeZone(0))
{
    const QString body = sheetBody(s, zone);
    const int from = int(body.indexOf(QStringLiteral("<sheetData>")));
    const int to = int(body.indexOf(QStringLiteral("</sheetData>")));
    // 11 is the length of "<sheetData>", taken off at the front and out of the length, so that
    // only the rows are left.
    return body.mid(from + 11, to - from - 11);
}

} // namespace

// What XML cannot hold, or would not give back (a carriage return comes back
// a line feed), is written as spreadsheet programs write it, and so is an
// underscore that would otherwise begin such an escape.
TEST(XLSXWriter, EscapesEntitiesAndWhatXmlWouldNotGiveBack)
{
    // An escape is _xHHHH_, with one UTF-16 unit in four hex digits, so a lone surrogate gets one
    // while a proper pair such as the emoji stays as it is. 005F is the underscore itself. Hex
    // digits of either case make a text read as an escape, but a capital X or a digit too few does
    // not. In "__x0041_" only the second underscore begins one, so only that is escaped.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"a & b < c > d \"e\" 'f'", "a &amp; b &lt; c &gt; d &quot;e&quot; 'f'"},
        {"tab\tlf\n", "tab\tlf\n"},
        {"crlf\r\ncr\r", "crlf_x000D_\ncr_x000D_"},
        {QString("c") + QChar(0x00) + QChar(0x01) + QChar(0x0B) + QChar(0x0C) + QChar(0x1F) + "d",
         "c_x0000__x0001__x000B__x000C__x001F_d"},
        {QString("x") + QChar(0xFFFE) + QChar(0xFFFF) + "y", "x_xFFFE__xFFFF_y"}, // non-characters
        {QString("lone ") + QChar(0xD800) + " " + QChar(0xDC00) + QChar(0xD83D), "lone _xD800_ _xDC00__xD83D_"},
        {QString(QChar(0xDE00)) + "first", "_xDE00_first"}, // a low half with no unit before it
        {QStringLiteral("é 😀 \uE000 \uFFFD \u007F \u0085"), QStringLiteral("é 😀 \uE000 \uFFFD \u007F \u0085")},
        // Texts that would read as escapes.
        {"_x0041_", "_x005F_x0041_"},
        {"_x00e9_ _xABCD_", "_x005F_x00e9_ _x005F_xABCD_"},
        {"_x005F_", "_x005F_x005F_"},
        {"_x0041__x0042_", "_x005F_x0041__x005F_x0042_"},
        {"_x0041\r", "_x005F_x0041_x000D_"}, // closed by the escape that follows
        {"_x0041\u0001", "_x005F_x0041_x0001_"},
        // Underscores that begin none are written as they are.
        {"_x0041 _X0041_ _x00G1_ _x041_ snake_case_x", "_x0041 _X0041_ _x00G1_ _x041_ snake_case_x"},
        {"_x0041\n", "_x0041\n"},
        {"__x0041_", "__x005F_x0041_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XLSXWriter::escape(c.in), c.out) << c.in.toStdString();
}

TEST(XLSXWriter, ColumnLetters)
{
    // Letters count from A with no zero digit, so the step after Z is AA. Index 51 is one full
    // round of 26 and 25 more, giving AZ; 701 is the last name of two letters and 702 the first of
    // three. A negative index gives an empty text.
    const std::pair<int, const char*> cases[] = {{0, "A"},    {25, "Z"},    {26, "AA"},     {51, "AZ"}, {52, "BA"},
                                                 {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}, {-1, ""}};
    for (const auto& [index, letters] : cases)
        EXPECT_EQ(XLSXWriter::columnLetters(index), QString(letters)) << index;
}

TEST(XLSXWriter, SafeSheetNames)
{
    // The limit is 31 characters as a reader sees them, not UTF-16 units. The 30 x's and the
    // accented e make 31, so the z is dropped while the combining mark stays with its letter, and
    // the result is 32 units long.
    const QString accented = QString(30, u'x') + QStringLiteral("e\u0301z"); // e + combining acute is one character
    // Forbidden characters are removed, not replaced, and a name with nothing left becomes
    // "Sheet1". Apostrophes and outer spaces are kept.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"Q1/Q2: [draft]", "Q1Q2 draft"},
        {":\\/?*[]", "Sheet1"},
        {"", "Sheet1"},
        {QString(40, u'n'), QString(31, u'n')},
        {accented, QString(30, u'x') + QStringLiteral("e\u0301")},
        {" 'It''s' ", " 'It''s' "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XLSXWriter::safeSheetName(c.in), c.out) << c.in.toStdString();
}

TEST(XLSXWriter, NumberTexts)
{
    // The two values around 1e15 pin where whole numbers change from plain digits to an exponent.
    // Negative zero loses its sign.
    const std::pair<double, const char*> cases[] = {
        {3.0, "3"},
        {2.5, "2.5"},
        {-3, "-3"},
        {0.1, "0.1"},
        {46023, "46023"},
        {-0.0, "0"},
        {999999999999999, "999999999999999"},
        {1e15, "1e+15"},
        {-1e15, "-1e+15"},
        {46023.541666666664, "46023.541666666664"},
        {1e-7, "1e-07"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(XLSXWriter::numberText(value), QString(text)) << value;
        // The text must read back as the very same double, not just a close one. Negative zero
        // passes too, because it compares equal to zero.
        EXPECT_EQ(XLSXWriter::numberText(value).toDouble(), value);
    }
}

TEST(XLSXWriter, DateSerialsFollowTheZoneAndItsDaylightSavingTime)
{
    // 2026-01-01 is day 20454 since 1970, and 1970-01-01 has serial 25569, which makes 46023; 13
    // hours add 13/24.
    EXPECT_EQ(XLSXWriter::numberText(XLSXWriter::serial(utc(2026, 1, 1, 13), QTimeZone(0))), "46023.54166666667");

    // Half an hour before midnight UTC, so the zone decides the day: one hour east it is already 1
    // March (46082), while in UTC and five hours west it is still 28 February (46081).
    const Instant lateEvening = utc(2026, 2, 28, 23, 30);
    const struct {
        QTimeZone zone;
        const char* day;
    } cases[] = {{QTimeZone(3600), "46082"}, {QTimeZone(0), "46081"}, {QTimeZone(-5 * 3600), "46081"}};
    for (const auto& c : cases) {
        Spreadsheet s = sheet({"when"}, {{SpreadsheetCell::day(lateEvening)}});
        // A day cell holds a whole serial without the time of day, and has style 3 where a date
        // with a time has style 2.
        EXPECT_EQ(
            dataSection(s, c.zone),
            QStringLiteral(
                "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">when</t></is></c></row>"
                "<row r=\"2\"><c r=\"A2\" s=\"3\"><v>")
                + c.day + "</v></c></row>")
            << c.zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
    }

    // Offsets are cached between transitions: dates that cross them in both
    // directions must each get their own offset.
    const QTimeZone berlin("Europe/Berlin");
    // The skip ends the test here, so the checks with fixed offsets come first and run even
    // without zone data.
    if (!berlin.isValid())
        GTEST_SKIP() << "no time zone data";
    // Winter, summer and winter again make a cached offset go stale in both directions. The other
    // four lie one minute before and exactly at the changes, which come at 01:00 UTC on 29 March
    // and 25 October.
    const Instant dates[] = {utc(2026, 1, 10, 12),    utc(2026, 7, 10, 12),   utc(2026, 1, 11, 12),
                             utc(2026, 3, 29, 0, 59), utc(2026, 3, 29, 1, 0), utc(2026, 10, 25, 0, 59),
                             utc(2026, 10, 25, 1, 0)};
    // Local hours in Berlin. In March 00:59 UTC is 01:59 and a minute later it is 03:00; in
    // October 02:59 is followed by 02:00, so the later instant gets the smaller serial.
    const double expectedHours[] = {13, 14, 13, 1.0 + 59.0 / 60, 3, 2.0 + 59.0 / 60, 2};
    QList<QList<SpreadsheetCell>> rows;
    for (const Instant date : dates)
        rows.append({SpreadsheetCell::dateTime(date)});
    const QString data = dataSection(sheet({"when"}, rows), berlin);
    for (int i = 0; i < 7; ++i) {
        // The UTC day can be combined with the local hour only because each of these instants
        // falls on the same date in Berlin as in UTC. A date added near midnight would need its
        // own day.
        const double serial = std::floor(dates[i].secondsSince1970 / 86400) + 25569 + expectedHours[i] / 24;
        // Row 1 is the header, so the first date is in row 2.
        const QString cell = QStringLiteral("<c r=\"A%1\" s=\"2\"><v>").arg(i + 2);
        const qsizetype at = data.indexOf(cell) + cell.size();
        const double written = data.mid(at, data.indexOf(u'<', at) - at).toDouble();
        // A tolerance of 1e-9 days is under a tenth of a millisecond, enough for rounding in the
        // sum but far less than an hour's error in the offset.
        EXPECT_NEAR(written, serial, 1e-9) << i;
    }
}

TEST(XLSXWriter, HeaderOnlySheet)
{
    Spreadsheet s = sheet({"title", "notes", "due"});
    s.autoFilter = true;
    // There is one width fewer than there are columns, so the third falls back to 14.0. Widths are
    // written with one decimal, 20 as "20.0".
    s.columnWidths = {48.5, 20};
    EXPECT_EQ(sheetBody(s), "<cols><col min=\"1\" max=\"1\" width=\"48.5\" customWidth=\"1\"/>"
                            "<col min=\"2\" max=\"2\" width=\"20.0\" customWidth=\"1\"/>"
                            "<col min=\"3\" max=\"3\" width=\"14.0\" customWidth=\"1\"/></cols>"
                            "<sheetData><row r=\"1\">"
                            "<c r=\"A1\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">title</t></is></c>"
                            "<c r=\"B1\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">notes</t></is></c>"
                            "<c r=\"C1\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">due</t></is></c>"
                            "</row></sheetData><autoFilter ref=\"A1:C1\"/>");
    // Covers the opening that sheetBody() cuts away, including the pane that freezes the header
    // row.
    const QString whole = QString::fromUtf8(XLSXWriter::worksheet(s, QTimeZone(0)));
    EXPECT_TRUE(whole.startsWith(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\""
        "http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetViews><sheetView workbookViewId=\"0\">"
        "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>"));
}

TEST(XLSXWriter, CellsOfEveryKind)
{
    // The row has ten cells under a header of two, to show that the longest row counts. Empty
    // text, an empty cell, NaN and infinity write no cell at all, but an empty heading is written.
    // Since each cell names its own place, the ones after a gap stay in their columns, as C2 does
    // after the missing B2.
    Spreadsheet s =
        sheet({"", "b"}, {{SpreadsheetCell::text("t&t"), SpreadsheetCell::text(""), SpreadsheetCell::wrapped("w"),
                           SpreadsheetCell::wrapped(""), SpreadsheetCell::heading(""), SpreadsheetCell::number(2.5),
                           SpreadsheetCell::empty(), SpreadsheetCell::number(std::numeric_limits<double>::quiet_NaN()),
                           SpreadsheetCell::number(-INFINITY), SpreadsheetCell::dateTime(utc(2026, 1, 1, 13))},
                          {},
                          {SpreadsheetCell::empty(), SpreadsheetCell::text("x")}});
    s.autoFilter = true;
    // The row without cells is still written as row 3, and the next one stays row 4.
    EXPECT_EQ(dataSection(s),
              "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\"></t></is></c>"
              "<c r=\"B1\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">b</t></is></c></row>"
              "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">t&amp;t</t></is></c>"
              "<c r=\"C2\" t=\"inlineStr\" s=\"4\"><is><t xml:space=\"preserve\">w</t></is></c>"
              "<c r=\"E2\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\"></t></is></c>"
              "<c r=\"F2\"><v>2.5</v></c>"
              "<c r=\"J2\" s=\"2\"><v>46023.54166666667</v></c></row>"
              "<row r=\"3\"></row>"
              "<row r=\"4\"><c r=\"B4\" t=\"inlineStr\"><is><t xml:space=\"preserve\">x</t></is></c></row>");
    // The longest row sets the width of the column list and the filter.
    EXPECT_TRUE(sheetBody(s).contains("<col min=\"10\" max=\"10\" width=\"14.0\" customWidth=\"1\"/></cols>"));
    EXPECT_TRUE(sheetBody(s).endsWith("<autoFilter ref=\"A1:J4\"/>"));

    // Plain text cells now get style 5, and so does the column, because cells that are left out
    // carry no style of their own.
    s.textColumns = true;
    EXPECT_TRUE(dataSection(s).contains("<c r=\"A2\" t=\"inlineStr\" s=\"5\">"));
    EXPECT_TRUE(sheetBody(s).contains("<col min=\"1\" max=\"1\" width=\"14.0\" style=\"5\" customWidth=\"1\"/>"));
}

TEST(XLSXWriter, DataValidations)
{
    Spreadsheet s = sheet({"a", "b", "c"});
    s.validationRows = 1000;
    // The first number is the column counted from 0, so 1 is B, and the rules are written in list
    // order, not column order. The flag after the kind decides between refusing and warning: false
    // adds errorStyle="warning". A hint alone has no type and drops its error texts.
    s.validations = {
        {1, CellValidation::Kind::list({"Low", "R&D"}), true, "", "", "Bad", "Pick one"},
        {2, CellValidation::Kind::listFromRange("Lists!$A$2:$A$4"), false, "Column", "Pick", "", ""},
        {0, CellValidation::Kind::hintOnly(), true, "Title", "Say \"what\"", "ignored", "ignored"},
    };
    // 1000 rows starting below the header end at row 1001. A fixed list is one quoted text joined
    // with commas, while a range stands unquoted.
    EXPECT_EQ(
        XLSXWriter::dataValidations(s),
        "<dataValidations count=\"3\">"
        "<dataValidation type=\"list\" errorTitle=\"Bad\" error=\"Pick one\" allowBlank=\"1\" showInputMessage=\"1\" "
        "showErrorMessage=\"1\" sqref=\"B2:B1001\"><formula1>\"Low,R&amp;D\"</formula1></dataValidation>"
        "<dataValidation type=\"list\" errorStyle=\"warning\" allowBlank=\"1\" showInputMessage=\"1\" "
        "showErrorMessage=\"1\" "
        "sqref=\"C2:C1001\" promptTitle=\"Column\" "
        "prompt=\"Pick\"><formula1>Lists!$A$2:$A$4</formula1></dataValidation>"
        "<dataValidation allowBlank=\"1\" showInputMessage=\"1\" sqref=\"A2:A1001\" promptTitle=\"Title\" "
        "prompt=\"Say &quot;what&quot;\"/>"
        "</dataValidations>");

    // The range never shrinks below row 2; titles are cut to 32 characters and
    // messages to 255 before escaping, so an escaped attribute may be longer.
    s.validationRows = 0;
    // The "&" is the 32nd character and so the last one kept; it becomes "&amp;" only after the
    // cut. Cutting after escaping could split an entity and leave broken XML.
    s.validations = {
        {3, CellValidation::Kind::hintOnly(), true, QString(31, u't') + "&tail", QString(300, u'p'), "", ""}};
    EXPECT_EQ(XLSXWriter::dataValidations(s), "<dataValidations count=\"1\"><dataValidation allowBlank=\"1\" "
                                              "showInputMessage=\"1\" sqref=\"D2:D2\" promptTitle=\""
                                                  + QString(31, u't') + "&amp;\" prompt=\"" + QString(255, u'p')
                                                  + "\"/></dataValidations>");
    // With no rules the whole element is left out instead of being written with a count of 0.
    s.validations.clear();
    EXPECT_EQ(XLSXWriter::dataValidations(s), "");
}

TEST(XLSXWriter, PackageHoldsThePartsInOrder)
{
    Spreadsheet first = sheet({"a"});
    first.sheetName = "A & B";
    Spreadsheet second = sheet({"b"});
    second.sheetName = "Lists";
    const QByteArray workbook = XLSXWriter::data({first, second}, QTimeZone(0));
    const auto entries = ZipReader::entries(workbook);
    // Five fixed parts and one for each of the two sheets.
    EXPECT_EQ(entries.size(), 7);

    // Entry names in the local part, in writing order.
    QStringList names;
    // Steps from one local header to the next and stops at the directory, whose records have
    // another signature. The step is 30 fixed bytes, the name and the data; it relies on the size
    // standing in the header and on there being no extra field.
    for (qsizetype at = 0; workbook.mid(at, 4) == QByteArray::fromHex("504B0304");) {
        const auto* p = reinterpret_cast<const unsigned char*>(workbook.constData()) + at;
        // The top byte is made unsigned before the shift, since a value of 128 or more would
        // otherwise reach the sign bit of an int.
        const quint32 size = p[18] | p[19] << 8 | p[20] << 16 | quint32(p[21]) << 24;
        const int nameLength = p[26] | p[27] << 8;
        names.append(QString::fromUtf8(workbook.mid(at + 30, nameLength)));
        at += 30 + nameLength + size;
    }
    EXPECT_EQ(names, QStringList({"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                  "xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"}));
    EXPECT_TRUE(entries.constFind("xl/workbook.xml")
                    ->load()
                    .contains("<sheets><sheet name=\"A &amp; B\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Lists\" "
                              "sheetId=\"2\" r:id=\"rId2\"/></sheets>"));
    // The styles take the id after the last sheet, so with two sheets they are rId3.
    EXPECT_TRUE(entries.constFind("xl/_rels/workbook.xml.rels")
                    ->load()
                    .contains("<Relationship Id=\"rId3\" "
                              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                              "Target=\"styles.xml\"/>"));
    // The same input must give the same bytes, so nothing such as the current time may get into
    // the package.
    EXPECT_EQ(workbook, XLSXWriter::data({first, second}, QTimeZone(0)));

    // No sheets still gives a workbook that opens: one empty sheet.
    const auto lone = ZipReader::entries(XLSXWriter::data(QList<Spreadsheet>(), QTimeZone(0)));
    EXPECT_TRUE(lone.contains("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(
        lone.constFind("xl/workbook.xml")->load().contains("<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"));
}
