#include "Formats/XLSXReader.h"

#include "Formats/XLSXEscapes.h"
#include "Formats/XLSXWriter.h"
#include "Formats/ZipArchive.h"
#include "Formats/ZipReader.h"
#include "Model/ReadBudget.h"

#include <QFile>
#include <QStringEncoder>

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <optional>
#include <vector>
#include <zlib.h>

#include "DeflatedZip.h"
#include "XLSXPrinters.h"

using XLSXReader::Cell;
using XLSXReader::Row;

namespace {

// An archive whose single entry is packed with the given method and declares
// the given uncompressed size, to reach the reader's refusals.
QByteArray oneEntryArchive(const QString& name, const QByteArray& packed, int method, quint32 declaredSize)
{
    QByteArray archive = ZipArchive::stored({{name, packed}});
    auto put16 = [&](qsizetype at, quint16 v) {
        archive[at] = char(v & 0xFF);
        archive[at + 1] = char(v >> 8);
    };
    auto put32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            archive[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    const qsizetype directory = 30 + name.toUtf8().size() + packed.size();
    put16(8, quint16(method));
    put16(directory + 10, quint16(method));
    put32(directory + 24, declaredSize);
    return archive;
}

const char* const sheetStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const char* const sheetEnd = "</sheetData></worksheet>";

QByteArray sheetXml(const QByteArray& rows) { return sheetStart + rows + sheetEnd; }

QList<Row> readSheet(const QByteArray& rows, const QStringList& shared = {})
{
    return XLSXReader::sheetRows(sheetXml(rows), shared);
}

std::optional<Cell> onlyCell(const QByteArray& cellXml, const QStringList& shared = {})
{
    const auto rows = readSheet("<row r=\"1\">" + cellXml + "</row>", shared);
    if (rows.isEmpty())
        return std::nullopt;
    return rows[0][0];
}

QByteArray workbookPart(const QByteArray& sheets)
{
    return "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
           + sheets + "</sheets></workbook>";
}

QByteArray relationshipsPart(const QByteArray& relationships)
{
    return "<?xml version=\"1.0\"?><Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           + relationships + "</Relationships>";
}

// A part packed as it is fed, so that one that unpacks to hundreds of
// megabytes is never held whole: a crafted file costs its reader, not its
// maker.
class PackedPart {
public:
    // Z_RLE packs long runs of one byte as tightly as anything, and fast.
    PackedPart(QString name, int strategy) : m_name(std::move(name))
    {
        deflateInit2(&m_stream, 1, Z_DEFLATED, -MAX_WBITS, 9, strategy);
    }
    PackedPart(const PackedPart&) = delete;
    PackedPart& operator=(const PackedPart&) = delete;
    ~PackedPart() { deflateEnd(&m_stream); }

    void append(const QByteArray& piece, qint64 times = 1)
    {
        for (qint64 i = 0; i < times; ++i) {
            m_unpacked += piece.size();
            pack(piece, Z_NO_FLUSH);
        }
    }
    void finish() { pack({}, Z_FINISH); }

    // Bytes packed apart by another part, appended as they are: packed
    // once, a run of hundreds of megabytes serves many parts. DEFLATE data
    // that ends on a byte and names nothing before it may follow any other.
    void append(const PackedPart& run)
    {
        pack({}, Z_SYNC_FLUSH);
        m_packed += run.packed();
        m_unpacked += run.unpacked();
        deflateReset(&m_stream);
    }
    // Ended on a byte, to be appended to other parts.
    void finishAsRun() { pack({}, Z_SYNC_FLUSH); }

    // Bytes that are not DEFLATE data, as a damaged part holds.
    void appendPacked(const QByteArray& bytes) { m_packed += bytes; }

    // Makes the archive declare another size than the part unpacks to, as a
    // zip that lies about its sizes does.
    void declareUnpacked(qint64 size) { m_unpacked = size; }

    const QString& name() const { return m_name; }
    const QByteArray& packed() const { return m_packed; }
    qint64 unpacked() const { return m_unpacked; }

private:
    void pack(const QByteArray& piece, int flush)
    {
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
        m_stream.avail_in = uInt(piece.size());
        char out[1 << 16];
        do {
            m_stream.next_out = reinterpret_cast<Bytef*>(out);
            m_stream.avail_out = sizeof out;
            deflate(&m_stream, flush);
            m_packed.append(out, qsizetype(sizeof out - m_stream.avail_out));
        } while (m_stream.avail_out == 0);
    }

    QString m_name;
    z_stream m_stream{};
    QByteArray m_packed;
    qint64 m_unpacked = 0;
};

// The parts as one DEFLATE archive, each declaring its true unpacked size.
// No checksums: the reader reads none.
QByteArray deflatedArchive(const std::vector<const PackedPart*>& parts)
{
    QByteArray archive, directory;
    const auto put = [](QByteArray& out, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((value >> (8 * i)) & 0xFF));
    };
    for (const PackedPart* part : parts) {
        const QByteArray name = part->name().toUtf8();
        const quint32 offset = quint32(archive.size());
        for (QByteArray* out : {&archive, &directory}) {
            const bool central = out == &directory;
            put(*out, central ? 0x02014B50 : 0x04034B50, 4);
            if (central)
                put(*out, 20, 2); // made by
            put(*out, 20, 2);     // needed
            put(*out, 0, 2);      // flags
            put(*out, 8, 2);      // DEFLATE
            put(*out, 0, 4);      // time and date
            put(*out, 0, 4);      // checksum
            put(*out, quint32(part->packed().size()), 4);
            put(*out, quint32(part->unpacked()), 4);
            put(*out, quint32(name.size()), 2);
            put(*out, 0, 2); // extra field
            if (central) {
                out->append(QByteArray(2 + 2 + 2 + 4, '\0')); // comment, disk, attributes
                put(*out, offset, 4);
            }
            out->append(name);
        }
        archive.append(part->packed());
    }
    const quint32 directoryOffset = quint32(archive.size());
    archive.append(directory);
    put(archive, 0x06054B50, 4);
    put(archive, 0, 4);
    put(archive, quint32(parts.size()), 2);
    put(archive, quint32(parts.size()), 2);
    put(archive, quint32(directory.size()), 4);
    put(archive, directoryOffset, 4);
    put(archive, 0, 2);
    return archive;
}

// A workbook whose first sheet is xl/worksheets/sheet1.xml, made of the given
// parts besides its workbook part.
QByteArray craftedWorkbook(std::vector<const PackedPart*> parts)
{
    PackedPart workbook("xl/workbook.xml", Z_DEFAULT_STRATEGY);
    workbook.append(XLSXWriter::workbook({Spreadsheet{"Tickets", {}, {}, {}, {}, 0, false, false}}).toUtf8());
    workbook.finish();
    parts.insert(parts.begin(), &workbook);
    return deflatedArchive(parts);
}

XLSXReadError readError(const std::function<void()>& read)
{
    try {
        read();
    } catch (const XLSXReadError& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return XLSXReadError::unsupported("none");
}

} // namespace

TEST(ZipReader, FindsTheEndRecordOnlyWithinReach)
{
    const QByteArray archive = ZipArchive::stored({{"a.txt", "abc"}});
    EXPECT_EQ(readError([] { ZipReader::entries(QByteArray(21, 'x')); }), XLSXReadError::notAWorkbook());
    EXPECT_EQ(readError([] { ZipReader::entries(QByteArray(4000, 'x')); }), XLSXReadError::notAWorkbook());

    // Behind the longest possible comment the record is found; one byte
    // further it is out of reach.
    QByteArray commented = archive;
    commented[commented.size() - 2] = char(0xFF);
    commented[commented.size() - 1] = char(0xFF);
    commented += QByteArray(65535, 'c');
    EXPECT_EQ(ZipReader::entries(commented).constFind("a.txt")->load(), "abc");
    EXPECT_EQ(readError([&] { ZipReader::entries(commented + 'c'); }), XLSXReadError::notAWorkbook());
    EXPECT_TRUE(ZipReader::entries(ZipArchive::stored({})).isEmpty());
}

TEST(ZipReader, RefusesStructuresOutsideTheBytes)
{
    const QByteArray archive = ZipArchive::stored({{"a.txt", "abc"}});
    const qsizetype directory = 38;
    const struct {
        const char* what;
        std::function<void(QByteArray&)> damage;
        bool failsOnLoad;
    } cases[] = {
        {"directory offset past the end", [](QByteArray& a) { a[a.size() - 6] = char(0x70); }, false},
        {"directory signature", [&](QByteArray& a) { a[directory] = 'X'; }, false},
        {"name length past the end", [&](QByteArray& a) { a[directory + 29] = char(0x7F); }, false},
        {"local signature", [](QByteArray& a) { a[0] = 'X'; }, true},
        {"local header offset past the end", [&](QByteArray& a) { a[directory + 45] = char(0x7F); }, true},
        {"data past the end", [&](QByteArray& a) { a[directory + 23] = char(0x7F); }, true},
    };
    for (const auto& c : cases) {
        QByteArray damaged = archive;
        c.damage(damaged);
        EXPECT_EQ(readError([&] {
                      const auto entries = ZipReader::entries(damaged);
                      if (c.failsOnLoad)
                          entries.constFind("a.txt")->load();
                  }),
                  XLSXReadError::notAWorkbook())
            << c.what;
    }
}

TEST(ZipReader, UnpacksDeflateAndRefusesWhatItCannot)
{
    const QByteArray text = QByteArray("<row>").repeated(2000);
    const QByteArray packed = DeflatedZip::rawDeflate(text, 9);
    EXPECT_EQ(ZipReader::entries(oneEntryArchive("p.xml", packed, 8, quint32(text.size()))).constFind("p.xml")->load(),
              text);
    // A stream longer than declared is cut at the declared size.
    EXPECT_EQ(ZipReader::inflate(packed, 12), text.left(12));
    EXPECT_EQ(ZipReader::inflate("garbage", 0), QByteArray());

    const XLSXReadError unpackable = XLSXReadError::unsupported("a compressed part could not be unpacked");
    EXPECT_EQ(readError([&] { ZipReader::inflate(packed, text.size() + 1); }), unpackable);
    EXPECT_EQ(readError([&] { ZipReader::inflate(packed.left(packed.size() / 2), text.size()); }), unpackable);
    EXPECT_EQ(readError([&] { ZipReader::inflate(QByteArray(40, char(0xFF)), 10); }), unpackable);

    const auto method12 = ZipReader::entries(oneEntryArchive("p.xml", packed, 12, 10));
    const XLSXReadError error = readError([&] { method12.constFind("p.xml")->load(); });
    EXPECT_EQ(error, XLSXReadError::unsupported("compression method 12"));
    EXPECT_EQ(error.sentence(), "This workbook cannot be read: compression method 12. Save it again from a "
                                "spreadsheet program, or save its sheet as CSV, and import that file.");

    // A few bytes must not be able to claim gigabytes of memory: what a load
    // would allocate is known before it, to be weighed against a budget.
    const auto huge = ZipReader::entries(oneEntryArchive("p.xml", packed, 8, 0xFFFFFFFF));
    EXPECT_EQ(huge.constFind("p.xml")->loadCost(), ReadBudget::bytesCost(0xFFFFFFFF));
    EXPECT_EQ(readError([&] { huge.constFind("p.xml")->load(); }),
              XLSXReadError::unsupported("a part would unpack to more than 1,000 times its packed size"));
    EXPECT_EQ(ZipReader::entries(ZipArchive::stored({{"s.xml", text}})).constFind("s.xml")->loadCost(), 0);
    // Nor may a small part of padding unpack to a thousand times its size.
    const QByteArray padding(2'000'000, ' ');
    const QByteArray bomb = DeflatedZip::rawDeflate(padding, 9);
    const auto padded = ZipReader::entries(oneEntryArchive("p.xml", bomb, 8, quint32(padding.size())));
    EXPECT_EQ(readError([&] { padded.constFind("p.xml")->load(); }),
              XLSXReadError::unsupported("a part would unpack to more than 1,000 times its packed size"));
    const auto atTheLimit = ZipReader::entries(oneEntryArchive("p.xml", bomb, 8, quint32(bomb.size() * 1000)));
    EXPECT_EQ(atTheLimit.constFind("p.xml")->load(), padding.left(bomb.size() * 1000));
}

TEST(XLSXReader, CellReferences)
{
    using XLSXReader::CellPosition;
    const std::pair<const char*, std::optional<CellPosition>> cases[] = {
        {"B7", CellPosition{1, 6}},
        {"$AA$10", CellPosition{26, 9}},
        {"b7", CellPosition{1, 6}},
        {"A1", CellPosition{0, 0}},
        {"XFD1048576", CellPosition{16383, 1048575}},
        {"7B", std::nullopt},
        {"A0", std::nullopt},
        {"A", std::nullopt},
        {"", std::nullopt},
        {"12", std::nullopt},
        {"A99999999999", std::nullopt},
        {"ZZZZZZZZ1", std::nullopt},
        {"A1B", CellPosition{0, 0}},
    };
    for (const auto& [reference, position] : cases)
        EXPECT_EQ(XLSXReader::cellPosition(QString(reference)), position) << reference;
    // Numeric characters other than ASCII digits spoil the row; upper-casing
    // may turn other letters into column letters.
    EXPECT_EQ(XLSXReader::cellPosition(QStringLiteral("A\u0663")), std::nullopt);
    EXPECT_EQ(XLSXReader::cellPosition(QStringLiteral("A1\u0663")), std::nullopt);
    EXPECT_EQ(XLSXReader::cellPosition(QStringLiteral("\u00DF7")), (CellPosition{512, 6})); // SS7
    EXPECT_EQ(XLSXReader::cellPosition(QStringLiteral("\u00E9B7")), (CellPosition{1, 6}));
}

TEST(XLSXReader, CellValuesByType)
{
    const QStringList shared{"zero", "one"};
    const std::pair<const char*, std::optional<Cell>> cases[] = {
        {"<c r=\"A1\" t=\"s\"><v> 1 </v></c>", Cell::text("one")},
        {"<c r=\"A1\" t=\"s\"><v></v></c>", std::nullopt},
        {"<c r=\"A1\" t=\"s\"/>", std::nullopt},
        {"<c r=\"A1\" t=\"b\"><v>0</v></c>", Cell::text("FALSE")},
        {"<c r=\"A1\" t=\"b\"><v>1</v></c>", Cell::text("TRUE")},
        {"<c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>", std::nullopt},
        {"<c r=\"A1\"><v>12.50</v></c>", Cell::number(12.5)},
        {"<c r=\"A1\" t=\"n\"><v>\n -3e2 </v></c>", Cell::number(-300)},
        {"<c r=\"A1\"><v>0x1p3</v></c>", Cell::number(8)},
        {"<c r=\"A1\"><v>12,5</v></c>", std::nullopt},
        {"<c r=\"A1\"><v></v></c>", std::nullopt},
        {"<c r=\"A1\"/>", std::nullopt},
        {"<c r=\"A1\" t=\"str\"><f>A2&amp;\"x\"</f><v> cached </v></c>", Cell::text(" cached ")},
        {"<c r=\"A1\" t=\"inlineStr\"><is><r><t>Hello </t></r><r><rPr><b/></rPr><t>world</t></r></is></c>",
         Cell::text("Hello world")},
        {"<c r=\"A1\" t=\"d\"><v>2026-01-01T12:00:00</v></c>", Cell::text("2026-01-01T12:00:00")},
    };
    for (const auto& [xml, cell] : cases)
        EXPECT_EQ(onlyCell(xml, shared), cell) << xml;
    EXPECT_TRUE(std::isinf(onlyCell("<c r=\"A1\"><v>-inf</v></c>")->numberValue()));
    EXPECT_TRUE(std::isnan(onlyCell("<c r=\"A1\"><v>nan</v></c>")->numberValue()));
}

TEST(XLSXReader, GridIsDenseFromA1)
{
    const auto rows =
        readSheet("<row r=\"2\"><c r=\"B2\"><v>1</v></c></row><row r=\"5\"><c r=\"D5\"><v>2</v></c></row>");
    ASSERT_EQ(rows.size(), 5);
    for (int r = 0; r < 5; ++r) {
        ASSERT_EQ(rows[r].size(), 4) << r;
        for (int c = 0; c < 4; ++c) {
            const bool filled = (r == 1 && c == 1) || (r == 4 && c == 3);
            EXPECT_EQ(rows[r][c].has_value(), filled) << r << "," << c;
        }
    }
    EXPECT_EQ(rows[1][1], Cell::number(1));
    EXPECT_EQ(rows[4][3], Cell::number(2));

    // The later of two cells at one place wins; a sheet without values is empty.
    EXPECT_EQ(readSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>")[0][0], Cell::number(2));
    EXPECT_TRUE(readSheet("<row r=\"1\"><c r=\"A1\" t=\"e\"><v>#N/A</v></c></row>").isEmpty());
}

TEST(XLSXReader, CellsWithoutReferencesFollowTheirRow)
{
    const auto rows =
        readSheet("<row r=\"1\"><c><v>1</v></c><c><v>2</v></c><c r=\"E1\"><v>5</v></c><c><v>6</v></c></row>"
                  "<row r=\"3\"><c t=\"inlineStr\"><is><t>a</t></is></c><c r=\"zz\"><v>b</v></c></row>"
                  "<row><c><v>7</v></c></row>");
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0],
              Row({Cell::number(1), Cell::number(2), std::nullopt, std::nullopt, Cell::number(5), Cell::number(6)}));
    EXPECT_EQ(rows[1], Row(6));
    EXPECT_EQ(rows[2][0], Cell::text("a"));
    EXPECT_EQ(rows[2][1], std::nullopt); // "b" is no number
    EXPECT_EQ(rows[3][0], Cell::number(7));

    // Outside any row element a cell starts the first row.
    EXPECT_EQ(readSheet("<c><v>1</v></c><c><v>2</v></c>"), QList<Row>({Row({Cell::number(1), Cell::number(2)})}));
}

TEST(XLSXReader, SharedStringsJoinRunsAndSkipPhoneticGuides)
{
    const QByteArray xml =
        "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><r><t xml:space=\"preserve\">Hello </t></r><r><rPr><b/></rPr><t>world</t></r></si>"
        "<si><t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh></si>"
        "<si><t/></si><si><t>a &amp; b</t></si></sst>";
    EXPECT_EQ(XLSXReader::sharedStrings(xml), QStringList({"Hello world", "東京", "", "a & b"}));
}

// Spreadsheet programs and Python's writers write what XML cannot hold, or
// would not give back, as "_xHHHH_", and an underscore that would begin one
// as "_x005F_": a text reads each as what it stands for, in a shared text, an
// inline text and a formula's text alike.
TEST(XLSXReader, TextsReadTheirEscapes)
{
    const struct {
        QByteArray written;
        QString read;
    } cases[] = {
        {"first line_x000D_\nsecond_x000D_", "first line\r\nsecond\r"},
        {"_x000d_|_x001F_|_x0000_|_xFFFF_", QString("\r|") + QChar(0x1F) + u'|' + QChar(0) + u'|' + QChar(0xFFFF)},
        {"_x005F_x0041_", "_x0041_"},
        {"_x005F__x0041_", "_A"},
        {"_xD83D__xDE00_", QStringLiteral("\U0001F600")},
        {"_x0041 _X0041_ _x00G1_ _x041_ _x0041", "_x0041 _X0041_ _x00G1_ _x041_ _x0041"},
        {"__x0041__", "_A_"},
        {"a &amp; _x0026_ &#95;x0041_", "a & & A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XLSXReader::sharedStrings("<sst><si><t>" + c.written + "</t></si></sst>"), QStringList{c.read})
            << c.written.toStdString();
        EXPECT_EQ(onlyCell("<c r=\"A1\" t=\"inlineStr\"><is><t>" + c.written + "</t></is></c>"), Cell::text(c.read))
            << c.written.toStdString();
        EXPECT_EQ(onlyCell("<c r=\"A1\" t=\"str\"><f>B1</f><v>" + c.written + "</v></c>"), Cell::text(c.read))
            << c.written.toStdString();
    }

    // Each run's text is read on its own, as it is written on its own.
    EXPECT_EQ(XLSXReader::sharedStrings("<sst><si><r><t>_x00</t></r><r><t>0D_</t></r></si></sst>"),
              QStringList{"_x000D_"});
    EXPECT_EQ(onlyCell("<c r=\"A1\" t=\"inlineStr\"><is><r><t>_x00</t></r><r><t>41_</t></r></is></c>"),
              Cell::text("_x0041_"));
    // A date written as text is none of the texts that carry escapes.
    EXPECT_EQ(onlyCell("<c r=\"A1\" t=\"d\"><v>_x0032_026</v></c>"), Cell::text("_x0032_026"));
}

// However a text comes to the reader in pieces, an escape split between two
// of them reads as the whole text does.
TEST(XLSXReader, EscapesSplitBetweenPiecesReadAsWhole)
{
    const QString text = QStringLiteral("a_x000D_\n_x005F_x0041__x00_x0042__x");
    const QString whole = XLSXEscapes::decoded(text);
    EXPECT_EQ(whole, QStringLiteral("a\r\n_x0041__x00B_x"));
    for (qsizetype first = 0; first <= text.size(); ++first) {
        for (qsizetype second = first; second <= text.size(); ++second) {
            XLSXEscapes::Decoder decoder;
            decoder.append(QStringView(text).first(first));
            decoder.append(QStringView(text).sliced(first, second - first));
            decoder.append(QStringView(text).sliced(second));
            EXPECT_EQ(decoder.take(), whole) << first << "," << second;
        }
    }
}

// A text is as long as its escapes read: a million carriage returns, written
// in seven times as many characters, are a text the reader takes, and one
// more is one it refuses.
TEST(XLSXReader, ATextIsAsLongAsItsEscapesRead)
{
    const qsizetype longest = XLSXReader::maxCellTextLength;
    const QByteArray returns = QByteArray("_x000D_").repeated(longest);
    const QStringList shared = XLSXReader::sharedStrings("<sst><si><t>" + returns + "</t></si></sst>");
    ASSERT_EQ(shared.size(), 1);
    EXPECT_EQ(shared[0], QString(longest, u'\r'));
    EXPECT_EQ(onlyCell("<c r=\"A1\" t=\"inlineStr\"><is><t>" + returns + "</t></is></c>"),
              Cell::text(QString(longest, u'\r')));
    // So are they as character data, and so are line ends written CR LF there.
    EXPECT_EQ(onlyCell("<c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[" + returns + "]]></t></is></c>"),
              Cell::text(QString(longest, u'\r')));
    EXPECT_EQ(onlyCell("<c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[" + QByteArray("\r\n").repeated(longest)
                       + "]]></t></is></c>"),
              Cell::text(QString(longest, u'\n')));

    const XLSXReadError longer =
        readError([&] { XLSXReader::sharedStrings("<sst><si><t>" + returns + "a</t></si></sst>"); });
    EXPECT_EQ(longer.kind(), XLSXReadError::Kind::unsupported);
    EXPECT_TRUE(longer.detail().contains(QStringLiteral("longer than 1,000,000 characters")))
        << longer.detail().toStdString();
    const XLSXReadError longerCell =
        readError([&] { onlyCell("<c r=\"A1\" t=\"inlineStr\"><is><t>a" + returns + "</t></is></c>"); });
    EXPECT_EQ(longerCell.kind(), XLSXReadError::Kind::unsupported);
}

TEST(XLSXReader, RefusesDamagedPartsDocumentTypesAndHugeGrids)
{
    const struct {
        const char* what;
        std::function<void()> read;
        const char* detail;
    } cases[] = {
        {"truncated sheet",
         [] { XLSXReader::sheetRows(sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").chopped(20), {}); },
         "the first sheet is damaged"},
        {"mismatched tags", [] { readSheet("<row r=\"1\"><c r=\"A1\"><v>1</c></row>"); }, "the first sheet is damaged"},
        {"empty sheet part", [] { XLSXReader::sheetRows("", {}); }, "the first sheet is damaged"},
        {"truncated shared strings", [] { XLSXReader::sharedStrings("<sst><si><t>a</t></si><si><t>b"); },
         "the shared strings are damaged"},
        {"entity expansion",
         [] {
             XLSXReader::sheetRows(
                 "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                 "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>",
                 {});
         },
         "a part declares a document type"},
        {"doctype in shared strings", [] { XLSXReader::sharedStrings("<!DOCTYPE sst><sst/>"); },
         "a part declares a document type"},
        {"too wide", [] { readSheet("<row r=\"1\"><c r=\"AMK1\"><v>1</v></c></row>"); },
         "the first sheet is wider than 1,024 columns"},
        {"too long", [] { readSheet("<row r=\"100001\"><c r=\"A100001\"><v>1</v></c></row>"); },
         "the first sheet is longer than 100,000 rows"},
        {"rows counted on from the largest number",
         [] { readSheet("<row r=\"9223372036854775807\"/><row/><row><c><v>1</v></c></row>"); },
         "the first sheet is longer than 100,000 rows"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readError(c.read), XLSXReadError::unsupported(c.detail)) << c.what;

    // Two values far apart make a grid as large as a full one: it is weighed
    // as the sheet will be laid out, and refused before it is.
    const QByteArray farApart = "<row><c r=\"A1\"><v>1</v></c></row><row><c r=\"AMJ100000\"><v>1</v></c></row>";
    EXPECT_EQ(readError([&] { readSheet(farApart); }), XLSXReadError::tooLarge());
    EXPECT_EQ(XLSXReadError::tooLarge().sentence(), "The workbook holds too many values to read at once. Split its "
                                                    "rows into smaller workbooks and import them one by one.");
    EXPECT_EQ(
        XLSXReadError::unsupported("the first sheet is longer than 100,000 rows", XLSXReadError::Remedy::splitRows)
            .sentence(),
        "This workbook cannot be read: the first sheet is longer than 100,000 rows. Split its rows into smaller "
        "workbooks and import them one by one.");

    // A shared-text index that is no whole number names no text either: the
    // cell is not quietly left out.
    for (const char* index : {"2", "-1", "0.5", "1.0", "1e0", "99999999999999999999", "one", "0x1"}) {
        const QByteArray row = QByteArray("<row><c r=\"A1\" t=\"s\"><v>") + index + "</v></c></row>";
        EXPECT_EQ(readError([&] {
                      readSheet(row, {"zero", "one"});
                  }),
                  XLSXReadError::unsupported("a cell names a shared text the workbook does not have"))
            << index;
    }

    // Right at the limits the sheet is read.
    QByteArray everyRow;
    for (int r = 1; r <= 100'000; ++r)
        everyRow += "<c r=\"A" + QByteArray::number(r) + "\"><v>1</v></c>";
    EXPECT_EQ(readSheet(everyRow).size(), 100'000);
    EXPECT_EQ(readSheet("<row><c r=\"AMJ1\"><v>1</v></c></row>")[0].size(), 1024);
    // A wide grid of few values reads when the budget holds it.
    EXPECT_EQ(readSheet("<row><c r=\"A1\"><v>1</v></c></row><row><c r=\"AMJ1000\"><v>1</v></c></row>").size(), 1'000);
    QByteArray spread;
    for (int r = 1; r <= 19'000; ++r) {
        spread += "<row>";
        for (const char* column : {"A", "J", "S", "AB", "AK", "AT", "BC", "BL", "BU", "CD", "CV"})
            spread += QByteArray("<c r=\"") + column + QByteArray::number(r) + "\"><v>1</v></c>";
        spread += "</row>";
    }
    const QList<Row> rows = readSheet(spread);
    EXPECT_EQ(rows.size(), 19'000);
    EXPECT_EQ(rows[18'999][99], Cell::number(1));
}

TEST(XLSXReader, FindsTheFirstSheetThroughTheRelationships)
{
    const QByteArray cellA1 = sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>first</t></is></c></row>");
    const QByteArray otherA1 = sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>default</t></is></c></row>");
    const QByteArray twoSheets = workbookPart(
        "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId7\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId1\"/>");
    const auto rels = [](const char* target) {
        return relationshipsPart(
            QByteArray(
                "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId7\" Target=\"")
            + target + "\"/>");
    };
    const struct {
        const char* what;
        QList<ZipArchive::Entry> entries;
        QString firstCell;
    } cases[] = {
        {"target from the package root",
         {{"xl/workbook.xml", twoSheets},
          {"xl/_rels/workbook.xml.rels", rels("/xl/worksheets/data.xml")},
          {"xl/worksheets/data.xml", cellA1},
          {"xl/worksheets/sheet1.xml", otherA1}},
         "first"},
        {"target from the workbook's folder",
         {{"xl/workbook.xml", twoSheets},
          {"xl/_rels/workbook.xml.rels", rels("worksheets/sheet2.xml")},
          {"xl/worksheets/sheet2.xml", cellA1},
          {"xl/worksheets/sheet1.xml", otherA1}},
         "first"},
        {"no relationships part", {{"xl/workbook.xml", twoSheets}, {"xl/worksheets/sheet1.xml", otherA1}}, "default"},
        {"id under another prefix, sheet element with a prefix",
         {{"xl/workbook.xml", workbookPart("<x:sheet name=\"One\" sheetId=\"1\" rel:id=\"rId7\"/>")},
          {"xl/_rels/workbook.xml.rels", rels("worksheets/sheet2.xml")},
          {"xl/worksheets/sheet2.xml", cellA1}},
         "first"},
        {"sheet without an id is passed over",
         {{"xl/workbook.xml", workbookPart("<sheet name=\"One\"/><sheet name=\"Two\" r:id=\"rId7\"/>")},
          {"xl/_rels/workbook.xml.rels", rels("worksheets/sheet2.xml")},
          {"xl/worksheets/sheet2.xml", cellA1}},
         "first"},
        {"workbook part damaged after its first sheet",
         {{"xl/workbook.xml", workbookPart("<sheet name=\"One\" r:id=\"rId7\"/>").chopped(12)},
          {"xl/_rels/workbook.xml.rels", rels("worksheets/sheet2.xml")},
          {"xl/worksheets/sheet2.xml", cellA1}},
         "first"},
    };
    for (const auto& c : cases) {
        const auto rows = XLSXReader::firstSheetRows(ZipArchive::stored(c.entries));
        ASSERT_FALSE(rows.isEmpty()) << c.what;
        EXPECT_EQ(rows[0][0], Cell::text(c.firstCell)) << c.what;
    }

    const QByteArray missingTarget = ZipArchive::stored({{"xl/workbook.xml", twoSheets},
                                                         {"xl/_rels/workbook.xml.rels", rels("worksheets/gone.xml")},
                                                         {"xl/worksheets/sheet1.xml", otherA1}});
    EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(missingTarget); }), XLSXReadError::noSheet());
    EXPECT_EQ(XLSXReadError::noSheet().sentence(), "The workbook has no sheet to read.");

    // A first sheet whose relationship leads back to one of the workbook's
    // own parts is named for what it is, not read as an empty sheet.
    const XLSXReadError pointsBack = XLSXReadError::unsupported(
        QStringLiteral("its first sheet refers back to the workbook itself instead of to a sheet"));
    for (const char* target : {"workbook.xml", "/xl/workbook.xml", "./worksheets/../workbook.xml",
                               "_rels/workbook.xml.rels", "sharedStrings.xml"}) {
        const QByteArray selfPointing = ZipArchive::stored({{"xl/workbook.xml", twoSheets},
                                                            {"xl/_rels/workbook.xml.rels", rels(target)},
                                                            {"xl/sharedStrings.xml", "<sst/>"},
                                                            {"xl/worksheets/sheet1.xml", otherA1}});
        EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(selfPointing); }), pointsBack) << target;
    }
    EXPECT_EQ(pointsBack.sentence(), "This workbook cannot be read: its first sheet refers back to the workbook itself "
                                     "instead of to a sheet. Save it again from a spreadsheet program, or save its "
                                     "sheet as CSV, and import that file.");

    const QByteArray document =
        ZipArchive::stored({{"word/document.xml", "<w:document/>"}, {"[Content_Types].xml", "<Types/>"}});
    const XLSXReadError notAWorkbook = readError([&] { XLSXReader::firstSheetRows(document); });
    EXPECT_EQ(notAWorkbook, XLSXReadError::notAWorkbook());
    EXPECT_EQ(notAWorkbook.sentence(), "The file is not an Excel workbook (.xlsx).");
}

TEST(XLSXReader, ReadsBackWhatTheWriterWrote)
{
    Spreadsheet sheet{"T",
                      {"title", "due", "n"},
                      {{SpreadsheetCell::text("a & \"b\""), SpreadsheetCell::day(Instant(1767225600 + 3600)),
                        SpreadsheetCell::number(-2.5)},
                       {},
                       {SpreadsheetCell::empty(), SpreadsheetCell::dateTime(Instant(1767225600 + 43200))}},
                      {},
                      {},
                      0,
                      true,
                      true};
    const auto rows = XLSXReader::firstSheetRows(XLSXWriter::data(sheet, QTimeZone(0)));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], Row({Cell::text("title"), Cell::text("due"), Cell::text("n")}));
    EXPECT_EQ(rows[1], Row({Cell::text("a & \"b\""), Cell::number(46023), Cell::number(-2.5)}));
    EXPECT_EQ(rows[2], Row(3));
    EXPECT_EQ(rows[3], Row({std::nullopt, Cell::number(46023.5), std::nullopt}));
}

// Files made to cost their reader seconds and gigabytes while passing every
// rule of ratio: each is refused before it costs that.
TEST(XLSXReader, CraftedWorkbooksAreRefusedByTheWorkTheyWouldTake)
{
    // A sheet that says it unpacks to more than the budget, whatever it
    // holds: refused before anything unpacks.
    PackedPart spaces("xl/worksheets/sheet1.xml", Z_RLE);
    spaces.append(sheetStart);
    spaces.append(QByteArray(1 << 20, ' '));
    spaces.append(sheetEnd);
    spaces.finish();
    spaces.declareUnpacked(ReadBudget::floor);

    // 53 million empty shared texts beside a sheet of one cell.
    PackedPart manyTexts("xl/sharedStrings.xml", Z_DEFAULT_STRATEGY);
    manyTexts.append(
        "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    manyTexts.append(QByteArray("<si/>").repeated(1'000'000), 53);
    manyTexts.append("</sst>");
    manyTexts.finish();
    PackedPart oneCell("xl/worksheets/sheet1.xml", Z_DEFAULT_STRATEGY);
    oneCell.append(sheetXml("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>"));
    oneCell.finish();

    // 122 full rows of 16,384 numbers and one cell far below them: a grid of
    // 20 million cells, a tenth of them filled.
    PackedPart wide("xl/worksheets/sheet1.xml", Z_DEFAULT_STRATEGY);
    wide.append(sheetStart);
    for (int row = 1; row <= 122; ++row) {
        QByteArray cells = "<row r=\"" + QByteArray::number(row) + "\">";
        for (int column = 0; column < 16'384; ++column)
            cells += "<c r=\"" + XLSXWriter::columnLetters(column).toLatin1() + QByteArray::number(row) + "\"><v>"
                     + QByteArray::number(column % 1000) + "</v></c>";
        wide.append(cells + "</row>");
    }
    wide.append("<row r=\"1220\"><c r=\"XFD1220\"><v>1</v></c></row>");
    wide.append(sheetEnd);
    wide.finish();

    const struct {
        const char* what;
        QByteArray workbook;
        XLSXReadError error;
    } cases[] = {
        {"a sheet said to unpack past the budget", craftedWorkbook({&spaces}), XLSXReadError::tooLarge()},
        {"millions of empty shared texts", craftedWorkbook({&manyTexts, &oneCell}), XLSXReadError::tooLarge()},
        {"a far cell below full rows", craftedWorkbook({&wide}),
         XLSXReadError::unsupported("the first sheet is wider than 1,024 columns")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(c.workbook); }), c.error) << c.what;

    // A zip that says its sheet is smaller than it is gets what it said: the
    // sheet cut there, which is no sheet.
    PackedPart cut("xl/worksheets/sheet1.xml", Z_DEFAULT_STRATEGY);
    cut.append(sheetXml("<row><c r=\"A1\"><v>1</v></c></row>"));
    cut.finish();
    cut.declareUnpacked(40);
    EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(craftedWorkbook({&cut})); }),
              XLSXReadError::unsupported("the first sheet is damaged"));
}

TEST(XLSXReader, CraftedStructureAndTextAreRefusedBeforeTheyCost)
{
    // Each part is packed as it is made, so none of these is ever held whole
    // by the test.
    // Counting digits: a text that packs like text, not like padding.
    const auto filler = [](qsizetype size) {
        QByteArray text;
        for (int i = 0; text.size() < size; ++i)
            text += QByteArray::number(i);
        return text.left(size);
    };
    const auto part = [](const QString& name, const std::function<void(PackedPart&)>& fill) {
        auto packed = std::make_unique<PackedPart>(name, Z_DEFAULT_STRATEGY);
        fill(*packed);
        packed->finish();
        return packed;
    };
    const auto sheet = [&](const std::function<void(PackedPart&)>& rows) {
        return part("xl/worksheets/sheet1.xml", [&](PackedPart& p) {
            p.append(sheetStart);
            rows(p);
            p.append(sheetEnd);
        });
    };
    const auto texts = [&](const QByteArray& text) {
        return part("xl/sharedStrings.xml", [&](PackedPart& p) {
            p.append("<sst><si><t>");
            p.append(text);
            p.append("</t></si></sst>");
        });
    };
    const auto cellsNamingText = [&](int cells) {
        return sheet([cells](PackedPart& p) {
            QByteArray rows;
            for (int r = 1; r <= cells; ++r)
                rows += "<row><c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c></row>";
            p.append(rows);
        });
    };
    QByteArray attributes = "<row><c r=\"A1\"";
    for (int i = 0; i < 100'000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    attributes += "><v>1</v></c></row>";

    // Named apart, so that no rule of packing ratio refuses it first.
    const auto nested = sheet([](PackedPart& p) {
        QByteArray elements;
        for (int i = 0; i < 1'000'000; ++i)
            elements += "<e" + QByteArray::number(i) + '>';
        for (int i = 1'000'000; i-- > 0;)
            elements += "</e" + QByteArray::number(i) + '>';
        p.append(elements);
    });
    const auto manyAttributes = sheet([&](PackedPart& p) { p.append(attributes); });
    const auto longTag = sheet([&](PackedPart& p) {
        p.append("<row><c r=\"A1\" note=\"");
        p.append(filler(1 << 20));
        p.append("\"><v>1</v></c></row>");
    });
    const auto longInline = sheet([&](PackedPart& p) {
        p.append("<row><c r=\"A1\" t=\"inlineStr\"><is><t>");
        p.append(filler(600'000) + "<!---->" + filler(400'001));
        p.append("</t></is></c></row>");
    });
    const auto millionRows = sheet([](PackedPart& p) {
        QByteArray rows;
        for (int r = 1; r <= 1'048'575; ++r) {
            rows += "<row><c r=\"A" + QByteArray::number(r) + "\"><v>1</v></c></row>";
            if (rows.size() > (1 << 20)) {
                p.append(rows);
                rows.clear();
            }
        }
        p.append(rows);
    });
    const auto mebibyteText = texts(filler(600'000) + "<!---->" + filler((1 << 20) - 600'000));
    const auto twoHundredCells = cellsNamingText(200);

    const struct {
        const char* what;
        std::vector<const PackedPart*> parts;
        const char* detail;
    } cases[] = {
        {"a million nested elements", {nested.get()}, "a part nests elements more than 64 deep"},
        {"100,000 attributes on one cell", {manyAttributes.get()}, "an element of a part has more than 64 attributes"},
        {"a tag of a mebibyte", {longTag.get()}, "an element of a part has a tag longer than 64 KiB"},
        {"an inline text of a million characters and more in two runs",
         {longInline.get()},
         "a cell holds more than 1,000,000 characters"},
        {"a shared text of a mebibyte in two runs",
         {mebibyteText.get(), twoHundredCells.get()},
         "a shared text is longer than 1,000,000 characters"},
        {"a million rows", {millionRows.get()}, "the first sheet is longer than 100,000 rows"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(craftedWorkbook(c.parts)); }),
                  XLSXReadError::unsupported(c.detail))
            << c.what;

    // At the bounds a sheet reads, and what is markup only to the eye (a "<"
    // in a comment, a "=" or ">" in a value) counts for nothing.
    QByteArray widest = "<row><c r=\"A1\"";
    for (int i = 1; i < XLSXReader::maxAttributes; ++i)
        widest += " a" + QByteArray::number(i) + "=\"=>\"";
    const QByteArray deepest = QByteArray("<x>").repeated(XLSXReader::maxNestingDepth - 4) + "<v>1</v>"
                               + QByteArray("</x>").repeated(XLSXReader::maxNestingDepth - 4);
    const auto rows = readSheet(widest + "><v>2</v></c><!-- <c a=\"1\" b=\"2\" --><?pi <x?>"
                                + "<![CDATA[ <a b=\"c\" ]]></row><row>" + deepest + "</row>");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0], Cell::number(2));
    EXPECT_EQ(XLSXReader::sharedStrings("<sst><si><t>" + QByteArray(1'000'000, 'x') + "</t></si></sst>")[0].size(),
              1'000'000);

    // A shared text costs its copy for every cell that names it: the longest
    // text named by a hundred cells reads, by a thousand it is refused.
    const auto longestText = texts(filler(1'000'000));
    const auto hundredCells = cellsNamingText(100);
    const auto thousandCells = cellsNamingText(1'000);
    const QList<Row> hundred = XLSXReader::firstSheetRows(craftedWorkbook({longestText.get(), hundredCells.get()}));
    ASSERT_EQ(hundred.size(), 100);
    EXPECT_EQ(hundred.last()[0]->textValue().size(), 1'000'000);
    EXPECT_EQ(readError([&] {
                  XLSXReader::firstSheetRows(craftedWorkbook({longestText.get(), thousandCells.get()}));
              }),
              XLSXReadError::tooLarge());
}

namespace {

// The most resident memory `step` took above what the process held as it
// began, in MiB, as the kernel counts it; none when the kernel does not say,
// nor under AddressSanitizer, whose shadow and quarantine of freed blocks make
// the resident figure say nothing of what the reader holds.
std::optional<double> residentPeakDuring(const std::function<void()>& step)
{
#if defined(__SANITIZE_ADDRESS__)
    step();
    return std::nullopt;
#else
    const auto status = [](const char* field) -> std::optional<double> {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
        return std::nullopt;
    };
    malloc_trim(0);
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    clearRefs.close();
    const auto before = status("VmRSS:");
    step();
    const auto peak = status("VmHWM:");
    if (!peakReset || !before || !peak)
        return std::nullopt;
    return *peak - *before;
#endif
}

// The longest text a cell holds, counting digits so that it packs like text.
QByteArray longestCellOfDigits()
{
    QByteArray longest;
    for (int i = 0; longest.size() < XLSXReader::maxCellTextLength; ++i)
        longest += QByteArray::number(i);
    longest.truncate(XLSXReader::maxCellTextLength);
    return longest;
}

constexpr double inMiB(qint64 bytes) { return double(bytes) / double(ReadBudget::mebibyte); }

const XLSXReadError longText = XLSXReadError::unsupported("a part holds a text longer than 1,000,000 characters",
                                                          XLSXReadError::Remedy::shorterText);
const XLSXReadError longComment = XLSXReadError::unsupported("a part holds a comment longer than 1,000,000 characters");
const XLSXReadError longInstruction =
    XLSXReadError::unsupported("a part holds a processing instruction longer than 1,000,000 characters");
const XLSXReadError longTag = XLSXReadError::unsupported("an element of a part has a tag longer than 64 KiB");
const XLSXReadError documentType = XLSXReadError::unsupported("a part declares a document type");

} // namespace

// The parser holds a run between markup whole, and takes it in again with
// every piece that does not end it. A sheet of a few hundred megabytes of one
// run, packed a few hundred to one, of every kind the XML has: each is refused
// as soon as the run passes the longest cell, holding no more than the part
// and its parser's cost, long before the parser has read it.
TEST(XLSXReader, ARunOfAnyKindIsRefusedOnceItPassesTheLongestCell)
{
    // A unit repeated to a mebibyte, a letter of its own after every
    // thousand bytes or so, so that it packs far less tightly than padding.
    const auto mebibyteOf = [](const QByteArray& unit) {
        QByteArray block;
        quint32 seed = 12345;
        while (block.size() < (1 << 20)) {
            block += unit.repeated(std::max<qsizetype>(1, 1000 / unit.size()));
            seed = seed * 1103515245 + 12345;
            block += char('a' + (seed >> 16) % 26);
        }
        return block;
    };
    const auto run = [&](const QByteArray& unit) {
        auto packed = std::make_unique<PackedPart>(QString(), Z_DEFAULT_STRATEGY);
        packed->append(mebibyteOf(unit), 256);
        packed->finishAsRun();
        return packed;
    };
    const auto letters = run("a");
    const auto references = run("&amp;");
    const struct {
        const char* what;
        QByteArray open;
        const PackedPart& run;
        QByteArray close;
        XLSXReadError error;
    } cases[] = {
        {"a text in an element the reader ignores", "<x>", *letters, "</x>", longText},
        {"a cell's text", "<row><c r=\"A1\" t=\"inlineStr\"><is><t>", *letters, "</t></is></c></row>", longText},
        {"a text of references", "<x>", *references, "</x>", longText},
        {"a character data section", "<x><![CDATA[", *letters, "]]></x>", longText},
        {"a comment", "<!--", *letters, "-->", longComment},
        {"a processing instruction", "<?pi ", *letters, "?>", longInstruction},
        {"an attribute's value", "<x a=\"", *letters, "\"/>", longTag},
        {"an end tag", "<x></x", *letters, ">", longTag},
        {"a document type", "<!DOCTYPE x [<!ENTITY e \"", *letters, "\">]>", documentType},
    };
    for (const auto& c : cases) {
        PackedPart sheet("xl/worksheets/sheet1.xml", Z_DEFAULT_STRATEGY);
        sheet.append(QByteArray(sheetStart) + "<row><c r=\"A1\"><v>1</v></c></row>" + c.open);
        sheet.append(c.run);
        sheet.append(c.close + sheetEnd);
        sheet.finish();
        const QByteArray workbook = craftedWorkbook({&sheet});
        ASSERT_LT(sheet.unpacked(), ZipReader::maxExpansion * sheet.packed().size()) << c.what;
        ASSERT_LT(workbook.size(), sheet.unpacked() / 100) << c.what;

        std::optional<XLSXReadError> error;
        const auto peak = residentPeakDuring([&] { error = readError([&] { XLSXReader::firstSheetRows(workbook); }); });
        EXPECT_EQ(error, c.error) << c.what;
        if (peak) {
            EXPECT_LT(*peak, inMiB(sheet.unpacked() + XLSXReader::parserCost)) << c.what;
        }
    }
}

// At the longest a cell may hold a run of any kind reads, its parser holding
// no more than its cost, and a run one character longer is refused. A
// character is a UTF-16 unit of the text as the reader gets it, however it is
// written: a reference counts as the character it stands for (two units from
// U+10000, five digits or more), one padded with zeros past any writer's by
// its bytes, a line end written CR LF as the one LF the parser makes of it,
// and a spreadsheet's escape "_x000D_" as its one character.
TEST(XLSXReader, RunsReadUpToTheLongestCellWithinTheParsersCost)
{
    const qsizetype longest = XLSXReader::maxCellTextLength;
    const QByteArray emoji = QStringLiteral("\U0001F600").toUtf8();
    const auto padded = [](qsizetype bytes) { return "&#" + QByteArray(bytes - 5, '0') + "65;"; };
    const struct {
        const char* what;
        QByteArray open;
        QByteArray atTheBound;
        QByteArray oneMore;
        QByteArray close;
        XLSXReadError error;
    } cases[] = {
        {"a text", "<x>", QByteArray(longest, 'a'), "a", "</x>", longText},
        {"a text of three-byte characters", "<x>", QStringLiteral("\u20AC").toUtf8().repeated(longest), "a", "</x>",
         longText},
        {"a text of characters of two units", "<x>", emoji.repeated(longest / 2), "a", "</x>", longText},
        {"a text of references", "<x>", QByteArray("&amp;").repeated(longest), "&lt;", "</x>", longText},
        {"a text of references to characters of two units", "<x>", QByteArray("&#128512;").repeated(longest / 2),
         "&#65;", "</x>", longText},
        {"a text of five-digit references", "<x>", QByteArray("&#65536;").repeated(longest / 2), "&#65;", "</x>",
         longText},
        {"a text of hexadecimal references of two units", "<x>", QByteArray("&#x10000;").repeated(longest / 2), "&#65;",
         "</x>", longText},
        {"a reference padded with zeros", "<x>", padded(longest + 9), "a", "</x>", longText},
        {"a text of CR LF line ends", "<x>", QByteArray("\r\n").repeated(longest), "\r", "</x>", longText},
        {"a text of lone CRs", "<x>", QByteArray("\r").repeated(longest), "\r", "</x>", longText},
        {"a text of escaped carriage returns", "<x>", QByteArray("_x000D_").repeated(longest), "_", "</x>", longText},
        {"a character data section", "<x><![CDATA[", QByteArray(longest, 'a'), "a", "]]></x>", longText},
        {"a character data section of CR LF line ends", "<x><![CDATA[", QByteArray("\r\n").repeated(longest), "\r",
         "]]></x>", longText},
        {"a character data section of escaped carriage returns", "<x><![CDATA[",
         QByteArray("_x000D_").repeated(longest), "_", "]]></x>", longText},
        {"a comment", "<!--", QByteArray(longest, 'a'), "a", "-->", longComment},
        {"a processing instruction", "<?pi ", QByteArray(longest - 3, 'a'), "a", "?>", longInstruction},
    };
    for (const auto& c : cases) {
        // Begun well into a piece of the parser's, so that the run goes on
        // into the next and the parser takes it in again.
        const QByteArray atTheBound = sheetXml("<row><c r=\"A1\"><v>1</v></c></row>" + QByteArray(600'000, ' ') + c.open
                                               + c.atTheBound + c.close + "<row><c r=\"A2\"><v>2</v></c></row>");
        QList<Row> rows;
        const auto peak =
            residentPeakDuring([&] { EXPECT_NO_THROW(rows = XLSXReader::sheetRows(atTheBound, {})) << c.what; });
        ASSERT_EQ(rows.size(), 2) << c.what;
        EXPECT_EQ(rows[1][0], Cell::number(2)) << c.what;
        if (peak) {
            EXPECT_LT(*peak, inMiB(XLSXReader::parserCost)) << c.what;
        }

        const QByteArray past = sheetXml(c.open + c.atTheBound + c.oneMore + c.close);
        EXPECT_EQ(readError([&] { XLSXReader::sheetRows(past, {}); }), c.error) << c.what;
    }
    EXPECT_EQ(XLSXReader::sheetRows(
                  sheetXml("<row><c r=\"A1\" t=\"inlineStr\"><is><t>a" + padded(16) + "</t></is></c></row>"), {})[0][0],
              Cell::text(QStringLiteral("aA")));
}

// The archive's list of entries costs its names as the read holds them: a
// workbook padded with entries whose names are longer than its budget holds
// is refused, and the same workbook without them reads within that budget.
TEST(XLSXReader, TheNamesOfTheArchivesEntriesAreCharged)
{
    QList<ZipArchive::Entry> parts{
        {"xl/workbook.xml", XLSXWriter::workbook({Spreadsheet{"Tickets", {}, {}, {}, {}, 0, false, false}}).toUtf8()},
        {"xl/worksheets/sheet1.xml", sheetXml("<row><c r=\"A1\"><v>1</v></c></row>")},
    };
    const QByteArray plain = ZipArchive::stored(parts);
    // 1,000 names of 32 KiB, 62.5 MiB held as texts.
    for (int i = 0; i < 1'000; ++i)
        parts.append({QString::number(i).rightJustified(32 * 1024, u'n'), {}});
    const QByteArray padded = ZipArchive::stored(parts);
    const qint64 budget = ReadBudget::bytesCost(padded.size()) + 32 * ReadBudget::mebibyte;
    EXPECT_EQ(XLSXReader::firstSheetRows(plain, budget).size(), 1);
    EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(padded, budget); }), XLSXReadError::tooLarge());
    EXPECT_EQ(XLSXReader::firstSheetRows(padded, budget + 64 * ReadBudget::mebibyte + XLSXReader::parserCost).size(),
              1);

    qint64 charged = 0;
    EXPECT_EQ(ZipReader::entries(padded, [&](qint64 bytes) { charged += bytes; }).size(), 1'002);
    EXPECT_GT(charged, 1'000 * ReadBudget::textCost(32 * 1024));
}

TEST(XLSXReader, TheBudgetCountsEveryPartOfTheReadTogether)
{
    // Each part alone is within it; together they are not. The sizes are
    // what the archive declares, so nothing unpacks before the refusal.
    const qint64 moreThanHalf = ReadBudget::floor / 2 + ReadBudget::mebibyte;
    PackedPart sheet("xl/worksheets/sheet1.xml", Z_RLE);
    sheet.append(sheetXml({}));
    sheet.finish();
    sheet.declareUnpacked(moreThanHalf);
    PackedPart texts("xl/sharedStrings.xml", Z_RLE);
    texts.append("<sst></sst>");
    texts.finish();
    texts.declareUnpacked(moreThanHalf);
    EXPECT_EQ(readError([&] {
                  XLSXReader::firstSheetRows(craftedWorkbook({&sheet, &texts}));
              }),
              XLSXReadError::tooLarge());

    // Every shared text costs memory, empty or not, and the parser its own:
    // a budget that holds them reads them, one text fewer refuses them.
    const int count = 100'000;
    const QByteArray sst = "<sst>" + QByteArray("<si/>").repeated(count) + "</sst>";
    const qint64 needed = XLSXReader::parserCost + count * ReadBudget::entryCost<QString>;
    EXPECT_EQ(XLSXReader::sharedStrings(sst, needed).size(), count);
    EXPECT_EQ(readError([&] { XLSXReader::sharedStrings(sst, needed - 1); }), XLSXReadError::tooLarge());
}

// What a read holds at once as it reads the sheet: the workbook's bytes, the
// archive's entries, the sheet unpacked by its declared size, its parser and
// the shared texts already read. A budget of all that reads the sheet, one
// byte less refuses it: a charge left out or cut short would read it.
TEST(XLSXReader, TheReadChargesAllItHoldsAtOnce)
{
    const QByteArray longest = longestCellOfDigits();
    PackedPart texts("xl/sharedStrings.xml", Z_DEFAULT_STRATEGY);
    texts.append("<sst><si><t>" + longest + "</t></si></sst>");
    texts.finish();
    // Eight megabytes of elements the reader passes over beside one cell.
    PackedPart sheet("xl/worksheets/sheet1.xml", Z_DEFAULT_STRATEGY);
    sheet.append(QByteArray(sheetStart) + "<row><c r=\"A1\"><v>1</v></c></row>");
    for (int i = 0; sheet.unpacked() < 8 * ReadBudget::mebibyte; i += 1'000) {
        QByteArray elements;
        for (int n = i; n < i + 1'000; ++n)
            elements += "<x n=\"" + QByteArray::number(n) + "\"/>";
        sheet.append(elements);
    }
    sheet.append(sheetEnd);
    sheet.finish();
    const QByteArray workbook = craftedWorkbook({&texts, &sheet});

    qint64 entries = 0;
    const auto parts = ZipReader::entries(workbook, [&](qint64 bytes) { entries += bytes; });
    const qint64 held = ReadBudget::bytesCost(workbook.size()) + entries
                        + parts.constFind("xl/worksheets/sheet1.xml")->loadCost() + XLSXReader::parserCost
                        + ReadBudget::textCost(XLSXReader::maxCellTextLength) + ReadBudget::entryCost<QString>;
    // The grid of one number, and its copy as text, besides.
    const qint64 grid = 1024;
    EXPECT_EQ(XLSXReader::firstSheetRows(workbook, held + grid), QList<Row>{Row{Cell::number(1)}});
    EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(workbook, held - 1); }), XLSXReadError::tooLarge());
}

// A cell's own text is held twice as the read ends: in the grid, and in the
// copy a reader of the grid makes of it. A budget of both, and of what the
// read holds besides, reads the sheet; one byte less refuses it.
TEST(XLSXReader, TheReadChargesACellsOwnTextAndItsCopy)
{
    const QByteArray longest = longestCellOfDigits();
    PackedPart sheet("xl/worksheets/sheet1.xml", Z_DEFAULT_STRATEGY);
    sheet.append(sheetXml("<row><c r=\"A1\" t=\"inlineStr\"><is><t>" + longest + "</t></is></c></row>"));
    sheet.finish();
    const QByteArray workbook = craftedWorkbook({&sheet});

    qint64 entries = 0;
    const auto parts = ZipReader::entries(workbook, [&](qint64 bytes) { entries += bytes; });
    const qint64 held = ReadBudget::bytesCost(workbook.size()) + entries
                        + parts.constFind("xl/worksheets/sheet1.xml")->loadCost() + XLSXReader::parserCost
                        + ReadBudget::textCost(longest.size()) + longest.size() * qint64(sizeof(char16_t));
    const QList<Row> rows = XLSXReader::firstSheetRows(workbook, held + 1024);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0]->textValue(), QString::fromLatin1(longest));
    EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(workbook, held - 1); }), XLSXReadError::tooLarge());
}

// The markup bounds count bytes, which are markup alike only in UTF-8. In
// UTF-16LE U+4E3E is the bytes 3E 4E, a ">" to them, and U+2200 is 00 22, a
// quote: such a part would end its tags or quote them to the bounds while
// the parser reads every attribute.
TEST(XLSXReader, PartsInAnyEncodingButUTF8AreRefused)
{
    QString namedAttributes = QStringLiteral("<worksheet><sheetData><row><c r=\"A1\"");
    for (int i = 0; i < 100'000; ++i)
        namedAttributes += QStringLiteral(" \u4E3E") + QString::number(i) + QStringLiteral("=\"\"");
    namedAttributes += QStringLiteral("><v>1</v></c></row></sheetData></worksheet>");
    QString quotedValues = QStringLiteral("<worksheet><sheetData><row>");
    for (int element = 0; element < 300; ++element) {
        quotedValues += QStringLiteral("<x a0=\"\u2200\"");
        for (int i = 1; i < 3399; ++i)
            quotedValues += QStringLiteral(" a") + QString::number(i) + QStringLiteral("=\"\"");
        quotedValues += QStringLiteral(" a3399=\"\u2200\"/>");
    }
    quotedValues += QStringLiteral("</row></sheetData></worksheet>");
    const auto encoded = [](const QString& text, QStringEncoder::Encoding encoding, bool byteOrderMark) {
        QStringEncoder encoder(encoding,
                               byteOrderMark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        return QByteArray(encoder.encode(text));
    };
    const auto sheetPart = [](const QByteArray& bytes) {
        auto part = std::make_unique<PackedPart>("xl/worksheets/sheet1.xml", Z_DEFAULT_STRATEGY);
        part->append(bytes);
        part->finish();
        return part;
    };
    using E = QStringEncoder;
    const struct {
        const char* what;
        std::unique_ptr<PackedPart> sheet;
    } crafted[] = {
        {"U+4E3E names, UTF-16LE with a byte-order mark", sheetPart(encoded(namedAttributes, E::Utf16LE, true))},
        {"U+4E3E names, UTF-16LE without", sheetPart(encoded(namedAttributes, E::Utf16LE, false))},
        {"U+4E3E names, UTF-16BE with a byte-order mark", sheetPart(encoded(namedAttributes, E::Utf16BE, true))},
        {"U+4E3E names, UTF-16BE without", sheetPart(encoded(namedAttributes, E::Utf16BE, false))},
        {"U+4E3E names, UTF-32LE without", sheetPart(encoded(namedAttributes, E::Utf32LE, false))},
        {"U+2200 values, UTF-16LE with a byte-order mark", sheetPart(encoded(quotedValues, E::Utf16LE, true))},
        {"U+2200 values, UTF-16LE without", sheetPart(encoded(quotedValues, E::Utf16LE, false))},
        {"U+2200 values, UTF-16BE with a byte-order mark", sheetPart(encoded(quotedValues, E::Utf16BE, true))},
        {"U+2200 values, UTF-16BE without", sheetPart(encoded(quotedValues, E::Utf16BE, false))},
        {"declared UTF-16, UTF-16LE",
         sheetPart(encoded(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + namedAttributes, E::Utf16LE,
                           true))},
        {"declared UTF-16 in ASCII, then UTF-16LE",
         sheetPart("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + encoded(quotedValues, E::Utf16LE, false))},
        {"declared utf-16 after a UTF-8 byte-order mark",
         sheetPart("\xEF\xBB\xBF<?xml version='1.0' encoding = 'utf-16'?>" + quotedValues.toUtf8())},
        {"declared Latin-1", sheetPart("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + namedAttributes.toUtf8())},
    };
    for (const auto& c : crafted)
        EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(craftedWorkbook({c.sheet.get()})); }),
                  XLSXReadError::notUTF8())
            << c.what;

    // Every part is read under the same rule, the workbook part and the
    // shared texts among them.
    const QByteArray sheet = sheetXml("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    const QByteArray workbook = XLSXWriter::workbook({Spreadsheet{"T", {}, {}, {}, {}, 0, false, false}}).toUtf8();
    const QByteArray texts = "<sst><si><t>caf\xC3\xA9</t></si></sst>";
    const auto utf16 = [&](const QByteArray& utf8) { return encoded(QString::fromUtf8(utf8), E::Utf16LE, true); };
    const auto withParts = [&](const QByteArray& workbookPart, const QByteArray& textsPart) {
        return ZipArchive::stored({{"xl/workbook.xml", workbookPart},
                                   {"xl/sharedStrings.xml", textsPart},
                                   {"xl/worksheets/sheet1.xml", sheet}});
    };
    EXPECT_EQ(XLSXReader::firstSheetRows(withParts(workbook, texts))[0][0], Cell::text(QStringLiteral("caf\u00E9")));
    EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(withParts(utf16(workbook), texts)); }),
              XLSXReadError::notUTF8());
    EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(withParts(workbook, utf16(texts))); }),
              XLSXReadError::notUTF8());
    EXPECT_EQ(XLSXReadError::notUTF8().sentence(),
              "This workbook cannot be read: its text is not in UTF-8. Save it again from a spreadsheet program, "
              "or save its sheet as CSV, and import that file.");

    // UTF-8 reads however it is declared.
    const QByteArray body = "<worksheet><sheetData><row><c r=\"A1\" t=\"inlineStr\"><is><t>\xE2\x88\x80 \xE4\xB8\xBE"
                            "</t></is></c></row></sheetData></worksheet>";
    for (const QByteArray& lead : {QByteArray(), QByteArray("<?xml version=\"1.0\"?>"),
                                   QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"),
                                   QByteArray("<?xml version='1.0' encoding = 'utf-8'?>"),
                                   QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"Utf-8\"?>")})
        EXPECT_EQ(XLSXReader::sheetRows(lead + body, {}),
                  QList<Row>({Row({Cell::text(QStringLiteral("\u2200 \u4E3E"))})}))
            << lead.toStdString();
}

namespace {

const char* const relationshipsStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const char* const firstSheetRelationship =
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>";

// A part of a workbook made of a head, `megabytes` of items and a tail; each
// item is numbered, so that no two are alike, and padded to pack a few
// hundred to one.
std::unique_ptr<PackedPart> partOfItems(const QString& name, const QByteArray& head,
                                        const std::function<QByteArray(qint64)>& item, qint64 megabytes,
                                        const QByteArray& tail)
{
    auto part = std::make_unique<PackedPart>(name, Z_DEFAULT_STRATEGY);
    part->append(head);
    qint64 number = 0;
    for (qint64 block = 0; block < megabytes; ++block) {
        QByteArray items;
        while (items.size() < 1'000'000)
            items += item(number++);
        part->append(items);
    }
    part->append(tail);
    part->finish();
    return part;
}

} // namespace

// Whatever a workbook holds, and however many of it, the read keeps within
// its budget: more than a hundred megabytes of small items in each part the reader
// opens or passes by, packed within the archive's rule, are read or refused
// with no more held than the budget. What the reader does not need it does
// not keep: the relationships other than the first sheet's, the sheets after
// it, the parts it never opens and the elements it ignores cost nothing kept.
TEST(XLSXReader, AnyCountOfSmallItemsInAnyPartIsReadOrRefusedWithinTheBudget)
{
    // The part, its parser and what the reader keeps of the rest fit; the
    // part again as texts does not.
    constexpr qint64 megabytes = 128;
    const qint64 budget = 384 * ReadBudget::mebibyte;
    const QByteArray padding(200, 'p');
    const QByteArray workbookXml =
        XLSXWriter::workbook({Spreadsheet{"Tickets", {}, {}, {}, {}, 0, false, false}}).toUtf8();
    const QByteArray oneCell = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    const QByteArray oneText = "<sst><si><t>title</t></si>";
    enum class Outcome { read, readOrRefused };
    const struct {
        const char* what;
        QString part;
        QByteArray head;
        std::function<QByteArray(qint64)> item;
        QByteArray tail;
        Outcome outcome;
    } cases[] = {
        {"relationships", "xl/_rels/workbook.xml.rels", relationshipsStart,
         [&](qint64 n) {
             return "<Relationship Id=\"rId" + QByteArray::number(n + 2) + "\" Type=\"t\" Target=\"" + padding
                    + QByteArray::number(n) + ".xml\"/>";
         },
         QByteArray(firstSheetRelationship) + "</Relationships>", Outcome::read},
        {"sheets after the first", "xl/workbook.xml",
         "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Tickets\" sheetId=\"1\" r:id=\"rId1\"/>",
         [&](qint64 n) {
             return "<sheet name=\"" + padding + QByteArray::number(n) + "\" sheetId=\"" + QByteArray::number(n + 2)
                    + "\" r:id=\"rId" + QByteArray::number(n + 2) + "\"/>";
         },
         "</sheets></workbook>", Outcome::read},
        {"content types", "[Content_Types].xml", "<Types>",
         [&](qint64 n) {
             return "<Override PartName=\"/" + padding + QByteArray::number(n) + "\" ContentType=\"x\"/>";
         },
         "</Types>", Outcome::read},
        {"styles", "xl/styles.xml", "<styleSheet><cellXfs>",
         [&](qint64 n) {
             return "<xf numFmtId=\"" + QByteArray::number(n) + "\" fontId=\"0\"/><!--" + padding + "-->";
         },
         "</cellXfs></styleSheet>", Outcome::read},
        {"shared texts", "xl/sharedStrings.xml", oneText,
         [&](qint64 n) { return "<si><t>" + QByteArray::number(n) + "</t></si>"; }, "</sst>", Outcome::readOrRefused},
        {"runs of a rich text", "xl/sharedStrings.xml", oneText + "<si>",
         [&](qint64 n) { return "<r><rPr><b/><sz val=\"" + QByteArray::number(n) + "\"/></rPr><t></t></r>"; },
         "</si></sst>", Outcome::read},
        {"rows without cells", "xl/worksheets/sheet1.xml", sheetStart + oneCell,
         [&](qint64 n) { return "<row r=\"" + QByteArray::number(n + 2) + "\" spans=\"1:1\"/>"; }, sheetEnd,
         Outcome::read},
        {"cells", "xl/worksheets/sheet1.xml", sheetStart + oneCell,
         [&](qint64 n) {
             const qint64 row = 2 + n / 1024; // ten thousand rows or so
             return "<c r=\"" + XLSXWriter::columnLetters(int(n % 1024)).toUtf8() + QByteArray::number(row) + "\"><v>"
                    + QByteArray::number(n) + "</v></c>";
         },
         sheetEnd, Outcome::readOrRefused},
        {"elements the reader ignores", "xl/worksheets/sheet1.xml", sheetStart + oneCell,
         [&](qint64 n) { return "<ignored n=\"" + QByteArray::number(n) + "\">" + padding + "</ignored>"; }, sheetEnd,
         Outcome::read},
    };
    for (const auto& c : cases) {
        const auto bulk = partOfItems(c.part, c.head, c.item, megabytes, c.tail);
        ASSERT_LT(bulk->unpacked(), ZipReader::maxExpansion * bulk->packed().size()) << c.what;
        std::vector<std::unique_ptr<PackedPart>> others;
        const auto plain = [&](const QString& name, const QByteArray& xml) {
            if (name == c.part)
                return;
            others.push_back(std::make_unique<PackedPart>(name, Z_DEFAULT_STRATEGY));
            others.back()->append(xml);
            others.back()->finish();
        };
        plain(QStringLiteral("xl/workbook.xml"), workbookXml);
        plain(QStringLiteral("xl/_rels/workbook.xml.rels"),
              QByteArray(relationshipsStart) + firstSheetRelationship + "</Relationships>");
        plain(QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(oneCell));
        plain(QStringLiteral("xl/sharedStrings.xml"), oneText + "</sst>");
        std::vector<const PackedPart*> parts{bulk.get()};
        for (const auto& other : others)
            parts.push_back(other.get());
        const QByteArray workbook = deflatedArchive(parts);

        std::optional<XLSXReadError> refusal;
        QList<Row> rows;
        const auto peak = residentPeakDuring([&] {
            try {
                rows = XLSXReader::firstSheetRows(workbook, budget);
            } catch (const XLSXReadError& error) {
                refusal = error;
            }
        });
        if (c.outcome == Outcome::read) {
            EXPECT_EQ(refusal, std::nullopt) << c.what;
            ASSERT_FALSE(rows.isEmpty()) << c.what;
            EXPECT_EQ(rows[0][0], Cell::text(QStringLiteral("title"))) << c.what;
        }
        if (peak) {
            EXPECT_LT(*peak, inMiB(budget)) << c.what;
        }
    }
}

// A first sheet whose relationship points at the workbook's styles is a
// workbook that says the wrong thing, not an empty one.
TEST(XLSXReader, AFirstSheetThatIsTheStylesSaysSo)
{
    const QByteArray relationships =
        QByteArray(relationshipsStart) + "<Relationship Id=\"rId1\" Type=\"t\" Target=\"styles.xml\"/></Relationships>";
    const QByteArray workbook = ZipArchive::stored({
        {"xl/workbook.xml", XLSXWriter::workbook({Spreadsheet{"Tickets", {}, {}, {}, {}, 0, false, false}}).toUtf8()},
        {"xl/_rels/workbook.xml.rels", relationships},
        {"xl/styles.xml", "<styleSheet/>"},
        {"xl/worksheets/sheet1.xml", sheetXml("<row><c r=\"A1\"><v>1</v></c></row>")},
    });
    EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(workbook); }),
              XLSXReadError::unsupported("its first sheet refers to the workbook's styles instead of to a sheet"));
}

// A comment or processing instruction ends at its own closing, not at any
// ">" inside it: what follows that ">" is still the comment's.
TEST(XLSXReader, AMarkupRunEndsAtItsOwnClosingNotAtAnyGreaterThan)
{
    const QByteArray longest(XLSXReader::maxCellTextLength, 'a');
    EXPECT_EQ(readError([&] { XLSXReader::sheetRows(sheetXml("<!-- a > b" + longest + "-->"), {}); }), longComment);
    EXPECT_EQ(readError([&] { XLSXReader::sheetRows(sheetXml("<?pi a > b" + longest + "?>"), {}); }), longInstruction);
    EXPECT_EQ(
        XLSXReader::sheetRows(sheetXml("<!-- <c r=\"A1\"><v>9</v></c> > --><row><c r=\"A1\"><v>1</v></c></row>"), {}),
        QList<Row>{Row{Cell::number(1)}});
}

// A run past its bound is refused in the piece of the part that shows it,
// as the part unpacks: the rest of the part, here data that cannot be
// unpacked, is never reached.
TEST(XLSXReader, APartIsWalkedAsItUnpacks)
{
    PackedPart sheet("xl/worksheets/sheet1.xml", Z_DEFAULT_STRATEGY);
    sheet.append(QByteArray(sheetStart) + "<!--");
    sheet.append(QByteArray(1 << 20, 'a'), 4);
    sheet.finishAsRun();
    PackedPart garbage(QString(), Z_DEFAULT_STRATEGY);
    garbage.appendPacked(QByteArray(4096, '\xFF'));
    sheet.append(garbage);
    sheet.declareUnpacked(sheet.unpacked() + 8 * (1 << 20));
    const QByteArray workbook = craftedWorkbook({&sheet});
    EXPECT_EQ(readError([&] { XLSXReader::firstSheetRows(workbook); }), longComment);
}
