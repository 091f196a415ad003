#include "Formats/XLSXReader.h"

#include "Formats/XLSXEscapes.h"
#include "Formats/ZipReader.h"
#include "Model/Text.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "NumberText.h"

namespace XLSXReader {
namespace {

enum class ParseEnd { finished, stopped, malformed };

// What one read holds, counted against its budget as it goes, and watched
// by the read's guard between pieces.
class Budget {
public:
    explicit Budget(ReadBudget::Guard& guard) : m_guard(guard), m_limit(guard.limit()) {}
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

    // Throws XLSXReadError::tooLarge when the read would hold more than its
    // budget, before it takes the memory.
    void charge(qint64 bytes)
    {
        m_held += bytes;
        if (m_held > m_limit)
            throw XLSXReadError::tooLarge();
    }
    void release(qint64 bytes) { m_held -= bytes; }

    // Between pieces: throws ReadStopped when the read was asked to stop,
    // and XLSXReadError::tooLarge when the reading thread holds more for the read
    // than its budget, whatever holds it.
    void look()
    {
        if (m_guard.exceeded())
            throw XLSXReadError::tooLarge();
    }

    ReadBudget::Guard& guard() { return m_guard; }

private:
    ReadBudget::Guard& m_guard;
    qint64 m_limit;
    qint64 m_held = 0;
};

// A charge for what is held while this lives.
class Held {
public:
    Held(Budget& budget, qint64 bytes) : m_budget(budget), m_bytes(bytes) { budget.charge(bytes); }
    ~Held() { m_budget.release(m_bytes); }

    // Throws as a charge of `bytes` would, and holds nothing.
    static void weigh(Budget& budget, qint64 bytes) { const Held weighed(budget, bytes); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    Budget& m_budget;
    qint64 m_bytes;
};

// Walks the bytes of a part ahead of the parser and refuses what would make
// it hold more than its cost says, in the piece that shows it and before the
// parser is given that piece: a start tag too long or with too many
// attributes, which the parser builds whole, and a run between markup (a
// text, a comment, a character data section, a processing instruction)
// longer than any cell may hold, which the parser holds whole and takes in
// again with each piece that does not end it. The bytes are UTF-8, in which no
// byte of a character beyond ASCII is markup.
class MarkupBounds {
public:
    void scan(QByteArrayView piece)
    {
        const char* at = piece.data();
        const char* const end = at + piece.size();
        // Runs, tags and values, nearly all of a part, are run through to
        // the next byte that matters; the rest goes a byte at a time.
        while (at < end) {
            switch (m_state) {
            case State::text: {
                const auto* opening = static_cast<const char*>(std::memchr(at, '<', size_t(end - at)));
                const char* next = opening ? opening : end;
                countText(at, next);
                at = next;
                if (opening) {
                    enter(State::opened);
                    ++at;
                }
                break;
            }
            case State::startTag: {
                const char* next = at;
                while (next < end && *next != '>' && *next != '"' && *next != '\'' && *next != '=')
                    ++next;
                countTagBytes(next - at);
                at = next;
                if (at < end) {
                    countTagBytes(1);
                    stepInTag(*at++);
                }
                break;
            }
            case State::quoted: {
                const auto* closing = static_cast<const char*>(std::memchr(at, m_quote, size_t(end - at)));
                const char* next = closing ? closing + 1 : end;
                countTagBytes(next - at);
                at = next;
                if (closing)
                    m_state = State::startTag;
                break;
            }
            case State::endTag: {
                const auto* closing = static_cast<const char*>(std::memchr(at, '>', size_t(end - at)));
                const char* next = closing ? closing + 1 : end;
                countTagBytes(next - at);
                at = next;
                if (closing)
                    enter(State::text);
                break;
            }
            case State::comment:
            case State::characterData:
            case State::instruction:
            case State::declaration: {
                const auto* closing = static_cast<const char*>(std::memchr(at, '>', size_t(end - at)));
                const char* next = closing ? closing : end;
                countMarkupRun(at, next);
                at = next;
                if (closing) {
                    ++at;
                    if (closesRun())
                        enter(State::text);
                    else
                        countMarkupRun(closing, at);
                }
                break;
            }
            case State::opened:
            case State::bang:
                step(*at++);
                break;
            }
        }
    }

private:
    enum class State { text, opened, startTag, quoted, endTag, bang, comment, characterData, declaration, instruction };

    void enter(State state)
    {
        m_state = state;
        m_run = 0;
        m_referenceBytes = 0;
        m_afterCR = false;
        m_escapeBytes = 0;
        m_tail = 0;
        m_tailBytes = 0;
    }

    void step(char c)
    {
        if (m_state == State::opened) {
            if (c == '/') {
                enter(State::endTag);
                m_tagBytes = 2;
            } else if (c == '!') {
                enter(State::bang);
                m_prefix.clear();
            } else if (c == '?') {
                enter(State::instruction);
            } else {
                enter(State::startTag);
                m_tagBytes = 2;
                m_attributes = 0;
                stepInTag(c);
            }
            return;
        }
        // What follows "<!", until it says what it opens.
        m_prefix.push_back(c);
        static constexpr std::string_view comment = "--";
        static constexpr std::string_view characterData = "[CDATA[";
        static constexpr std::string_view documentType = "DOCTYPE";
        if (m_prefix == comment) {
            enter(State::comment);
        } else if (m_prefix == characterData) {
            enter(State::characterData);
        } else if (m_prefix == documentType) {
            // Refused as the parser would refuse it once it had read it
            // whole, which would hold all of it.
            throw XLSXReadError::unsupported(QStringLiteral("a part declares a document type"));
        } else if (!comment.starts_with(m_prefix) && !characterData.starts_with(m_prefix)
                   && !documentType.starts_with(m_prefix)) {
            enter(c == '>' ? State::text : State::declaration);
        }
    }

    void stepInTag(char c)
    {
        if (c == '>') {
            enter(State::text);
        } else if (c == '"' || c == '\'') {
            m_state = State::quoted;
            m_quote = c;
        } else if (c == '=' && ++m_attributes > maxAttributes) {
            throw XLSXReadError::unsupported(QStringLiteral("an element of a part has more than 64 attributes"));
        }
    }

    void countTagBytes(qint64 bytes)
    {
        m_tagBytes += bytes;
        if (m_tagBytes > maxStartTagBytes)
            throw XLSXReadError::unsupported(QStringLiteral("an element of a part has a tag longer than 64 KiB"));
    }

    // The UTF-16 units of UTF-8 bytes, which the parser decodes them to.
    static qint64 utf16Units(const char* from, const char* to)
    {
        qint64 units = 0;
        for (; from < to; ++from) {
            const auto byte = static_cast<unsigned char>(*from);
            units += (byte & 0xC0) != 0x80; // every byte but a continuation starts a character
            units += byte >= 0xF0;          // and one of four bytes is two units
        }
        return units;
    }

    // A text is counted as the handler gets it: a reference ("&amp;",
    // "&#x1F600;") as the one or two units it stands for, a line end written
    // as CR LF as the one LF the parser makes of it, and an escape of a
    // spreadsheet's text ("_x000D_") as the one character it stands for. A
    // reference padded with zeros past the ten bytes of the longest one,
    // which the parser holds as it is written, counts a unit for each byte
    // beyond.
    void countText(const char* from, const char* to)
    {
        qint64 units = 0;
        while (from < to) {
            if (m_referenceBytes == 0) {
                const auto* ampersand = static_cast<const char*>(std::memchr(from, '&', size_t(to - from)));
                const char* next = ampersand ? ampersand : to;
                units += textUnits(from, next);
                from = next;
                if (!ampersand)
                    break;
                m_referenceBytes = 1;
                m_referenceValue = 0;
                m_afterCR = false;
                m_escapeBytes = 0;
                ++from;
            } else {
                units += stepInReference(*from++);
            }
        }
        countRun(units);
    }

    // The units of a stretch of text outside references.
    qint64 textUnits(const char* from, const char* to)
    {
        qint64 units = 0;
        for (; from < to; ++from) {
            const auto byte = static_cast<unsigned char>(*from);
            units += (byte & 0xC0) != 0x80; // every byte but a continuation starts a character
            units += byte >= 0xF0;          // and one of four bytes is two units
            if (byte == '\n' && m_afterCR)
                --units;
            m_afterCR = byte == '\r';
            if (stepInEscape(byte))
                units -= 6;
        }
        return units;
    }

    // Whether the byte ends an escape "_xHHHH_" of four hexadecimal digits.
    bool stepInEscape(unsigned char byte)
    {
        const bool hex = Text::hexDigitValue(byte) >= 0;
        if (m_escapeBytes == 1 && byte == 'x') {
            m_escapeBytes = 2;
        } else if (m_escapeBytes >= 2 && m_escapeBytes < 6 && hex) {
            ++m_escapeBytes;
        } else if (m_escapeBytes == 6 && byte == '_') {
            // The next escape may begin only after this one's last byte.
            m_escapeBytes = 0;
            return true;
        } else {
            m_escapeBytes = byte == '_' ? 1 : 0;
        }
        return false;
    }

    // The units of a reference's byte: one or two at its end, as the
    // character it names is, and one for each byte past the tenth.
    qint64 stepInReference(char c)
    {
        ++m_referenceBytes;
        qint64 units = m_referenceBytes > 10 ? 1 : 0;
        if (c == ';') {
            units += m_referenceValue >= 0x10000 ? 2 : 1;
            m_referenceBytes = 0;
        } else if (m_referenceBytes == 2) {
            m_referenceHex = false;
            m_referenceNumeric = c == '#';
        } else if (m_referenceNumeric && m_referenceBytes == 3 && (c == 'x' || c == 'X')) {
            m_referenceHex = true;
        } else if (m_referenceNumeric) {
            const int value = Text::hexDigitValue(static_cast<unsigned char>(c));
            const int digit = value >= 0 && (m_referenceHex || value < 10) ? value : 0;
            // Past the last character a reference may name the parser refuses it.
            m_referenceValue = std::min<qint64>(m_referenceValue * (m_referenceHex ? 16 : 10) + digit, 0x110000);
        }
        return units;
    }

    // A comment, character data section, processing instruction or
    // declaration, whose end is a ">" after the two bytes closesRun() looks
    // for, wherever the piece ended. Character data reaches the handler as a
    // text does, its line ends and escapes counted alike; it holds no
    // references.
    void countMarkupRun(const char* from, const char* to)
    {
        countRun(m_state == State::characterData ? textUnits(from, to) : utf16Units(from, to));
        for (const char* last = std::max(from, to - 2); last < to; ++last) {
            m_tail = quint16(m_tail << 8 | static_cast<unsigned char>(*last));
            m_tailBytes = std::min(m_tailBytes + 1, 2);
        }
    }

    bool closesRun() const
    {
        constexpr quint16 twoDashes = '-' << 8 | '-';
        constexpr quint16 twoBrackets = ']' << 8 | ']';
        switch (m_state) {
        case State::comment:
            return m_tailBytes == 2 && m_tail == twoDashes;
        case State::characterData:
            return m_tailBytes == 2 && m_tail == twoBrackets;
        case State::instruction:
            return m_tailBytes >= 1 && (m_tail & 0xFF) == '?';
        default:
            return true;
        }
    }

    void countRun(qint64 units)
    {
        m_run += units;
        // A markup run is counted up to its ">", its closing bytes with it.
        const int closing = m_state == State::comment || m_state == State::characterData ? 2
                            : m_state == State::instruction                              ? 1
                                                                                         : 0;
        if (m_run <= maxCellTextLength + closing)
            return;
        switch (m_state) {
        case State::comment:
            throw XLSXReadError::unsupported(QStringLiteral("a part holds a comment longer than 1,000,000 characters"));
        case State::instruction:
            throw XLSXReadError::unsupported(
                QStringLiteral("a part holds a processing instruction longer than 1,000,000 characters"));
        case State::declaration:
            throw XLSXReadError::unsupported(
                QStringLiteral("a part holds a declaration longer than 1,000,000 characters"));
        default:
            throw XLSXReadError::unsupported(QStringLiteral("a part holds a text longer than 1,000,000 characters"),
                                             XLSXReadError::Remedy::shorterText);
        }
    }

    State m_state = State::text;
    std::string m_prefix;
    qint64 m_tagBytes = 0;
    int m_attributes = 0;
    char m_quote = 0;
    qint64 m_run = 0;            // units of the run at hand
    qint64 m_referenceBytes = 0; // of the reference at hand in a text, none outside one
    qint64 m_referenceValue = 0; // the character it names, as far as it is read
    bool m_referenceNumeric = false;
    bool m_referenceHex = false;
    bool m_afterCR = false; // the last byte of the text was a CR
    int m_escapeBytes = 0;  // of an escape "_xHHHH_" the text may be in
    quint16 m_tail = 0;     // the last two bytes of a markup run
    int m_tailBytes = 0;
};

bool isXMLSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

QByteArrayView skippingXMLSpace(QByteArrayView text)
{
    qsizetype at = 0;
    while (at < text.size() && isXMLSpace(text[at]))
        ++at;
    return text.sliced(at);
}

// The markup bounds read a part's bytes as ASCII, which holds for UTF-8 alone,
// while the parser decodes a part that its byte-order mark, the zero bytes
// about its first "<" or its declaration say is in UTF-16 or UTF-32 (or
// anything else the declaration names): there "<", ">" and quotes are other
// bytes, and a tag of any size would pass uncounted. Spreadsheet programs
// write UTF-8, so a part in anything else is refused before it is scanned.
void requireUTF8(QByteArrayView xml)
{
    const QByteArrayView lead = xml.first(std::min<qsizetype>(xml.size(), 4));
    if (lead.startsWith("\xFE\xFF") || lead.startsWith("\xFF\xFE") || lead.contains('\0'))
        throw XLSXReadError::notUTF8();
    if (xml.startsWith("\xEF\xBB\xBF"))
        xml = xml.sliced(3);
    xml = skippingXMLSpace(xml);
    if (xml.size() < 6 || xml.first(5).compare("<?xml", Qt::CaseInsensitive) != 0 || !isXMLSpace(xml[5]))
        return;
    // The declaration's pseudo-attributes are a few words: any "encoding" in
    // it must name UTF-8, or the parser may decode what follows otherwise.
    const qsizetype declarationEnd = xml.indexOf("?>");
    const QByteArrayView declaration = declarationEnd < 0 ? xml : xml.first(declarationEnd);
    static constexpr QByteArrayView encoding = "encoding";
    for (qsizetype at = declaration.indexOf(encoding); at >= 0; at = declaration.indexOf(encoding, at + 1)) {
        QByteArrayView rest = skippingXMLSpace(declaration.sliced(at + encoding.size()));
        if (!rest.startsWith('='))
            throw XLSXReadError::notUTF8();
        rest = skippingXMLSpace(rest.sliced(1));
        const char quote = rest.isEmpty() ? '\0' : rest.front();
        const qsizetype closing = quote == '"' || quote == '\'' ? rest.indexOf(quote, 1) : -1;
        if (closing < 0 || rest.sliced(1, closing - 1).compare("UTF-8", Qt::CaseInsensitive) != 0)
            throw XLSXReadError::notUTF8();
    }
}

// Drives a handler with the events of one part: start(name, reader)
// returning false stops the parse, characters(text), end(name). Names are
// taken as written, prefix included. The handler asks the reader for the
// attributes only where it needs them: most elements of a sheet have none
// that matter.
template <class Handler>
ParseEnd parse(const QByteArray& xml, Handler& handler, Budget& budget)
{
    requireUTF8(xml);
    const Held parser(budget, parserCost);
    QXmlStreamReader reader;
    reader.setNamespaceProcessing(false);
    // Fed a piece at a time: the parser keeps what it is given as UTF-16, and
    // a whole part at once would cost twice its size again.
    constexpr qsizetype pieceSize = 1 << 20;
    qsizetype fed = 0;
    MarkupBounds markup;
    const auto feed = [&] {
        budget.look();
        budget.guard().report(fed, xml.size());
        // Not copied: the part outlives the parser, which decodes a piece
        // into text of its own as it reads it.
        const QByteArray piece = QByteArray::fromRawData(xml.constData() + fed, std::min(pieceSize, xml.size() - fed));
        markup.scan(piece);
        reader.addData(piece);
        fed = std::min(fed + pieceSize, xml.size());
    };
    feed();
    int depth = 0;
    for (;;) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Invalid:
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && fed < xml.size()) {
                feed();
                continue;
            }
            return ParseEnd::malformed;
        case QXmlStreamReader::EndDocument:
            return ParseEnd::finished;
        case QXmlStreamReader::DTD:
            // Workbook parts never carry a document type; refusing it rules
            // out entity expansion whatever the parser would allow.
            throw XLSXReadError::unsupported(QStringLiteral("a part declares a document type"));
        case QXmlStreamReader::StartElement:
            // The parser keeps every open element: a deep nest costs memory
            // whatever its size in bytes.
            if (++depth > maxNestingDepth)
                throw XLSXReadError::unsupported(QStringLiteral("a part nests elements more than 64 deep"));
            if (!handler.start(reader.qualifiedName(), reader))
                return ParseEnd::stopped;
            break;
        case QXmlStreamReader::Characters:
            handler.characters(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            handler.end(reader.qualifiedName());
            break;
        default:
            break;
        }
    }
}

class FirstSheetParser {
public:
    std::optional<QString> id;

    bool start(QStringView name, const QXmlStreamReader& reader)
    {
        if (name != u"sheet" && !name.endsWith(u":sheet"))
            return true;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (attributes.hasAttribute(QStringLiteral("r:id"))) {
            id = attributes.value(QStringLiteral("r:id")).toString();
            return false;
        }
        for (const QXmlStreamAttribute& attribute : attributes) {
            const QStringView attributeName = attribute.qualifiedName();
            if (attributeName == u"id" || attributeName.endsWith(u":id")) {
                id = attribute.value().toString();
                return false;
            }
        }
        return true;
    }
    void characters(QStringView) {}
    void end(QStringView) {}
};

// Finds the target of the one relationship the workbook's first sheet names;
// the others are passed by, not kept.
class RelationshipParser {
public:
    explicit RelationshipParser(QString id) : m_id(std::move(id)) {}

    std::optional<QString> target;

    bool start(QStringView name, const QXmlStreamReader& reader)
    {
        if (name != u"Relationship")
            return true;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (attributes.value(QLatin1StringView("Id")) != m_id || !attributes.hasAttribute(QLatin1StringView("Target")))
            return true;
        target = attributes.value(QLatin1StringView("Target")).toString();
        return false;
    }
    void characters(QStringView) {}
    void end(QStringView) {}

private:
    QString m_id;
};

class SharedStringsParser {
public:
    explicit SharedStringsParser(Budget& budget) : m_budget(budget) {}

    QStringList strings;

    bool start(QStringView name, const QXmlStreamReader&)
    {
        if (name == u"si") {
            m_inItem = true;
            m_current.clear();
        } else if (name == u"rPh") {
            ++m_phoneticDepth;
        } else if (name == u"t") {
            m_inText = m_inItem && m_phoneticDepth == 0;
        }
        return true;
    }
    void characters(QStringView text)
    {
        if (!m_inText)
            return;
        // Bounded as its escapes read, not as they are written.
        m_current.append(text);
        if (m_current.size() > maxCellTextLength)
            throw XLSXReadError::unsupported(QStringLiteral("a shared text is longer than 1,000,000 characters"),
                                             XLSXReadError::Remedy::shorterText);
    }
    void end(QStringView name)
    {
        if (name == u"rPh") {
            --m_phoneticDepth;
        } else if (name == u"t") {
            m_inText = false;
            m_current.finish();
        } else if (name == u"si") {
            // Kept at its length, not with the room it grew into as its
            // pieces came: an empty one is no block at all.
            QString text = m_current.take();
            m_budget.charge(ReadBudget::textCost(text) + ReadBudget::entryCost<QString>);
            strings.append(std::move(text));
            m_inItem = false;
        }
    }

private:
    Budget& m_budget;
    XLSXEscapes::Decoder m_current;
    bool m_inItem = false;
    bool m_inText = false;
    int m_phoneticDepth = 0;
};

bool isTrimmed(QStringView text) { return !text.isEmpty() && !text.front().isSpace() && !text.back().isSpace(); }

// The number forms a standard text-to-double conversion accepts (decimal,
// hexadecimal, infinity, not-a-number), whatever the user's locale says.
std::optional<double> readDouble(const QString& text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // Values almost never carry white space: trim only when they do.
    const QString trimmed = isTrimmed(text) ? text : Text::trimmed(text);
    if (trimmed.isEmpty() || trimmed.size() > 1000)
        return std::nullopt;
    char buffer[1001];
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t unit = trimmed[i].unicode();
        if (unit == 0 || unit > 0x7F)
            return std::nullopt;
        buffer[i] = char(unit);
    }
    buffer[trimmed.size()] = '\0';
    char* end = nullptr;
    const double value = strtod_l(buffer, &end, cLocale);
    if (end != buffer + trimmed.size())
        return std::nullopt;
    return value;
}

// A decimal integer with an optional sign, around which white space is allowed.
std::optional<qint64> readInteger(const QString& text)
{
    const QString trimmed = isTrimmed(text) ? text : Text::trimmed(text);
    std::string ascii;
    ascii.reserve(size_t(trimmed.size()));
    for (const QChar c : trimmed) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
        ascii.push_back(char(c.unicode()));
    }
    return NumberText::parseInteger(ascii);
}

bool holdsValue(const Row& row)
{
    return std::any_of(row.begin(), row.end(), [](const auto& cell) { return cell.has_value(); });
}

// The columns `choose` takes of the header, ascending, once each, those
// before `end` alone.
QList<qsizetype> chosenColumns(const ColumnChoice& choose, const Row& header, qsizetype end)
{
    QList<qsizetype> chosen = choose(header);
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    chosen.removeIf([end](qsizetype column) { return column < 0 || column >= end; });
    return chosen;
}

// Thrown by a read that leaves columns out when a row comes back above one
// read before it: what it left out of the rows below the header may be what
// a header above them names.
struct RowsOutOfOrder {};

class SheetParser {
public:
    // With a choice of columns, the rows below the header keep only the
    // columns it takes (takeSheet); without, every row is laid out whole.
    SheetParser(const QStringList& sharedStrings, Budget& budget, const ColumnChoice* choose = nullptr)
        : m_sharedStrings(sharedStrings), m_budget(budget), m_choose(choose)
    {
    }

    QList<Row> rows;
    int maxColumn = -1;

    // What the parser has charged: all of it is held by what it hands out.
    qint64 charged() const { return m_charged; }

    // The rows read with a choice of columns, once the part has ended.
    Sheet takeSheet()
    {
        Sheet sheet;
        sheet.width = maxColumn + 1;
        if (m_firstValueRow < 0)
            return sheet;
        // With no value below it, the header's columns are chosen only now.
        if (m_header < 0)
            chooseColumns();
        sheet.rows.reserve(m_rowsHolding);
        for (qsizetype row = m_header + 1; row < rows.size(); ++row) {
            if (m_holds[std::size_t(row)])
                sheet.rows.append(std::move(rows[row]));
        }
        sheet.header = std::move(rows[m_header]);
        sheet.columns = m_columns;
        rows.clear();
        return sheet;
    }

    bool start(QStringView name, const QXmlStreamReader& reader)
    {
        if (name == u"c") {
            m_inCell = true;
            m_value.clear();
            m_text.clear();
            const QXmlStreamAttributes attributes = reader.attributes();
            m_type = typeOf(attributes.value(QLatin1StringView("t")));
            const auto position = cellPosition(attributes.value(QLatin1StringView("r")));
            // Some writers leave references out: such a cell follows the
            // previous one of its row instead of overwriting it.
            if (position) {
                m_column = position->column;
                m_row = position->row;
            } else {
                m_column = m_nextColumn;
                m_row = std::max<qint64>(m_rowOfElement, 0); // a cell outside any row element: the first row
            }
            m_nextColumn = m_column + 1;
        } else if (name == u"v") {
            m_inValue = true;
        } else if (name == u"t") {
            m_inInlineText = m_inCell && m_type == Type::inlineString;
        } else if (name == u"row") {
            bool ok = false;
            const qint64 number = reader.attributes().value(QLatin1StringView("r")).toLongLong(&ok);
            // Any row past maxRows is refused by its first cell, so counting
            // on from one numbered at the top of the range stops past it
            // rather than wrapping round to the first row.
            m_rowOfElement = ok && number >= 1 ? number - 1 : std::min<qint64>(m_rowOfElement, maxRows) + 1;
            m_nextColumn = 0;
        }
        return true;
    }

    void characters(QStringView text)
    {
        if (!m_inValue && !m_inInlineText)
            return;
        // A text is bounded as its escapes read, not as they are written.
        const bool escaped = m_type == Type::inlineString || m_type == Type::formulaString;
        if (escaped)
            m_text.append(text);
        if ((escaped ? m_text.size() : m_value.size() + text.size()) > maxCellTextLength)
            throw XLSXReadError::unsupported(QStringLiteral("a cell holds more than 1,000,000 characters"),
                                             XLSXReadError::Remedy::shorterText);
        if (!escaped)
            m_value.append(text);
    }

    void end(QStringView name)
    {
        if (name == u"v") {
            m_inValue = false;
            m_text.finish();
        } else if (name == u"t") {
            m_inInlineText = false;
            m_text.finish();
        } else if (name == u"c") {
            m_inCell = false;
            if (auto cell = makeCell())
                store(std::move(*cell));
        }
    }

private:
    // The cell types by the attribute "t"; anything else is read as a number.
    enum class Type { sharedString, inlineString, formulaString, isoDate, boolean, error, number };

    static Type typeOf(QStringView t)
    {
        if (t == u"s")
            return Type::sharedString;
        if (t == u"inlineStr")
            return Type::inlineString;
        if (t == u"str")
            return Type::formulaString;
        if (t == u"d")
            return Type::isoDate;
        if (t == u"b")
            return Type::boolean;
        if (t == u"e")
            return Type::error;
        return Type::number;
    }

    std::optional<Cell> makeCell()
    {
        switch (m_type) {
        case Type::sharedString: {
            const auto index = readInteger(m_value);
            if (!index && Text::trimmed(m_value).isEmpty())
                return std::nullopt;
            // Reading on without the text would import the sheet with holes,
            // or find it empty, where the workbook itself is damaged.
            if (!index || *index < 0 || *index >= m_sharedStrings.size())
                throw XLSXReadError::unsupported(
                    QStringLiteral("a cell names a shared text the workbook does not have"));
            return Cell::text(m_sharedStrings[*index]);
        }
        case Type::inlineString:
        case Type::formulaString:
            return Cell::text(m_text.take());
        case Type::isoDate: { // an ISO date written as text; the importer reads it as such
            // Its own text, at its length: the value read next starts anew.
            QString text = std::exchange(m_value, QString());
            text.squeeze();
            return Cell::text(std::move(text));
        }
        case Type::boolean:
            return Cell::text(m_value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        case Type::error:
            return std::nullopt;
        case Type::number:
            break;
        }
        const auto number = readDouble(m_value);
        if (!number)
            return std::nullopt;
        return Cell::number(*number);
    }

    void store(Cell cell)
    {
        if (m_column >= maxColumns)
            throw XLSXReadError::unsupported(QStringLiteral("the first sheet is wider than 1,024 columns"),
                                             XLSXReadError::Remedy::fewerColumns);
        if (m_row >= maxRows)
            throw XLSXReadError::unsupported(QStringLiteral("the first sheet is longer than 100,000 rows"),
                                             XLSXReadError::Remedy::splitRows);
        const int column = int(m_column);
        const int row = int(m_row);
        if (m_choose) {
            // Until a row below it begins, the first row with a value is laid
            // out whole: it is the header the columns are chosen by.
            if (m_header < 0 && m_firstValueRow >= 0 && row > m_firstValueRow)
                chooseColumns();
            if (m_header >= 0) {
                storeBelowHeader(column, row, std::move(cell));
                return;
            }
            if (m_firstValueRow >= 0 && row < m_firstValueRow)
                throw RowsOutOfOrder();
            m_firstValueRow = row;
        }
        const int widest = std::max(maxColumn, column);
        const qint64 rowCount = std::max<qint64>(rows.size(), row + 1);
        // Charged before the grid grows, as it will be when the sheet ends:
        // every row as wide as the widest, so that a few values far apart
        // never lay out more than the budget.
        const qint64 grid = gridCost(rowCount, widest + 1);
        charge(grid - m_gridCost + cellCost(cell));
        m_gridCost = grid;
        maxColumn = widest;
        if (rows.size() <= row)
            rows.resize(row + 1);
        Row& cells = rows[row];
        // Laid out as wide as the sheet at once, as every row ends: grown a
        // cell at a time, a row would allocate anew for nearly every cell.
        if (cells.size() <= column)
            cells.resize(widest + 1);
        cells[column] = std::move(cell);
    }

    void chooseColumns()
    {
        m_header = m_firstValueRow;
        QList<qsizetype> chosen = chosenColumns(*m_choose, rows[m_header], maxColumns);
        // The place of each column among those kept, and whether each row
        // below the header holds a value (a bit a row).
        charge(ReadBudget::arrayCost(chosen.capacity(), sizeof(qsizetype)) + maxColumns * qint64(sizeof(int))
               + maxRows / 8);
        m_columns = std::move(chosen);
        m_slotOf.assign(maxColumns, -1);
        for (qsizetype slot = 0; slot < m_columns.size(); ++slot)
            m_slotOf[std::size_t(m_columns[slot])] = int(slot);
    }

    // A cell below the header: kept in the row's place for its column, when
    // the choice took it; the row holds a value either way.
    void storeBelowHeader(int column, int row, Cell cell)
    {
        if (row <= m_header)
            throw RowsOutOfOrder();
        using ReadBudget::entryCost;
        const int widest = std::max(maxColumn, column);
        const bool newRow = std::size_t(row) >= m_holds.size() || !m_holds[std::size_t(row)];
        const qsizetype holding = m_rowsHolding + (newRow ? 1 : 0);
        // Every line of the copy of the texts has a separator for each column
        // of the sheet, those left out included.
        const qint64 separators = (holding + 1) * qint64(widest + 1) * qint64(sizeof(char16_t));
        const int slot = m_slotOf[std::size_t(column)];
        const qint64 entries = std::max<qint64>(0, row + 1 - rows.size()) * entryCost<Row>;
        // Its cells, and its place in the rows handed out.
        const qint64 cells =
            newRow ? ReadBudget::arrayCost(m_columns.size(), sizeof(std::optional<Cell>)) + qint64(sizeof(Row))
                   : qint64(0);
        charge(separators - m_separatorCost + entries + cells + (slot >= 0 ? cellCost(cell) : 0));
        m_separatorCost = separators;
        maxColumn = widest;
        m_rowsHolding = holding;
        if (rows.size() <= row) {
            rows.resize(row + 1);
            m_holds.resize(std::size_t(row) + 1);
        }
        if (newRow) {
            m_holds[std::size_t(row)] = true;
            rows[row].resize(m_columns.size());
        }
        if (slot >= 0)
            rows[row][slot] = std::move(cell);
    }

    void charge(qint64 bytes)
    {
        m_budget.charge(bytes);
        m_charged += bytes;
    }

    // The grid's rows, each `width` cells wide, and in the copy of the cells'
    // texts a separator or line end for every cell.
    static qint64 gridCost(qint64 rowCount, qint64 width)
    {
        using ReadBudget::arrayCost;
        return rowCount
               * (ReadBudget::entryCost<Row> + arrayCost(width, sizeof(std::optional<Cell>))
                  + width * qint64(sizeof(char16_t)));
    }

    // What a cell holds of its own (a shared text is the shared texts'), and
    // the copy of its text a reader of the grid makes: the text, its quotes
    // doubled and two around it, or a number or date written out.
    qint64 cellCost(const Cell& cell) const
    {
        constexpr qint64 numberUnits = 32;
        if (!cell.isText())
            return numberUnits * qint64(sizeof(char16_t));
        const QString text = cell.textValue();
        const bool shared = m_type == Type::sharedString;
        const qint64 copyUnits = text.size() + text.count(u'"') + 2;
        return (shared ? 0 : ReadBudget::textCost(text)) + copyUnits * qint64(sizeof(char16_t));
    }

    const QStringList& m_sharedStrings;
    Budget& m_budget;
    const ColumnChoice* m_choose;
    qint64 m_charged = 0;
    qint64 m_gridCost = 0; // charged for the grid as it stands
    // With a choice of columns: the first row with a value, the header once
    // a row below it begins, the columns taken and the place of each, the
    // rows below the header that hold a value, and their separators.
    qsizetype m_firstValueRow = -1;
    qsizetype m_header = -1;
    QList<qsizetype> m_columns;
    std::vector<int> m_slotOf;
    std::vector<bool> m_holds;
    qsizetype m_rowsHolding = 0;
    qint64 m_separatorCost = 0;
    qint64 m_column = 0;
    qint64 m_row = 0;
    qint64 m_nextColumn = 0;
    qint64 m_rowOfElement = -1;
    Type m_type = Type::number;
    QString m_value;
    XLSXEscapes::Decoder m_text; // of a text cell, read as it is written
    bool m_inValue = false;
    bool m_inInlineText = false;
    bool m_inCell = false;
};

// A part unpacked, charged for what it holds while it lives: nothing when it
// is stored, since its bytes are then the archive's.
class Part {
public:
    Part(const ZipReader::Entry& entry, Budget& budget)
        : m_held(budget, entry.loadCost()), m_bytes(unpacked(entry, budget))
    {
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    // The markup's bounds are walked as the part unpacks, so a run past them
    // is refused in the piece that shows it rather than after the time of
    // unpacking the whole part; the parse walks them again as it reads.
    static QByteArray unpacked(const ZipReader::Entry& entry, Budget& budget)
    {
        MarkupBounds markup;
        bool first = true;
        qint64 done = 0;
        return entry.loadInPlace([&](QByteArrayView piece) {
            budget.look();
            if (std::exchange(first, false))
                requireUTF8(piece);
            markup.scan(piece);
            done += piece.size();
            budget.guard().report(done, entry.unpackedSize());
        });
    }

    Held m_held;
    QByteArray m_bytes;
};

QStringList readSharedStrings(const QByteArray& xml, Budget& budget)
{
    SharedStringsParser handler(budget);
    if (parse(xml, handler, budget) == ParseEnd::malformed)
        throw XLSXReadError::unsupported(QStringLiteral("the shared strings are damaged"));
    return std::move(handler.strings);
}

void parseSheet(const QByteArray& sheetXml, SheetParser& handler, Budget& budget)
{
    if (parse(sheetXml, handler, budget) == ParseEnd::malformed)
        throw XLSXReadError::unsupported(QStringLiteral("the first sheet is damaged"));
}

QList<Row> readSheet(const QByteArray& sheetXml, const QStringList& sharedStrings, Budget& budget)
{
    SheetParser handler(sharedStrings, budget);
    parseSheet(sheetXml, handler, budget);
    QList<Row> rows = std::move(handler.rows);
    for (Row& row : rows)
        row.resize(handler.maxColumn + 1);
    return rows;
}

// A whole grid narrowed to the columns chosen by its header, a row at a
// time, each wide row let go of as its narrow one is made.
Sheet narrowed(QList<Row> grid, const ColumnChoice& choose, Budget& budget)
{
    Sheet sheet;
    sheet.width = grid.isEmpty() ? 0 : grid.first().size();
    const auto header = std::find_if(grid.begin(), grid.end(), holdsValue);
    if (header == grid.end())
        return sheet;
    sheet.columns = chosenColumns(choose, *header, sheet.width);
    const qsizetype holding = std::count_if(header + 1, grid.end(), holdsValue);
    budget.charge(ReadBudget::arrayCost(holding, sizeof(Row))
                  + ReadBudget::arrayCost(sheet.columns.size(), sizeof(std::optional<Cell>)));
    sheet.rows.reserve(holding);
    for (auto row = header + 1; row != grid.end(); ++row) {
        if (!holdsValue(*row))
            continue;
        Row kept(sheet.columns.size());
        for (qsizetype slot = 0; slot < sheet.columns.size(); ++slot)
            kept[slot] = std::move((*row)[sheet.columns[slot]]);
        *row = Row();
        sheet.rows.append(std::move(kept));
    }
    sheet.header = std::move(*header);
    return sheet;
}

Sheet readSheet(const QByteArray& sheetXml, const QStringList& sharedStrings, const ColumnChoice& choose,
                Budget& budget)
{
    qint64 charged = 0;
    {
        SheetParser handler(sharedStrings, budget, &choose);
        try {
            parseSheet(sheetXml, handler, budget);
            return handler.takeSheet();
        } catch (const RowsOutOfOrder&) {
            charged = handler.charged();
        }
    }
    // Let go of with the rows that held it.
    budget.release(charged);
    return narrowed(readSheet(sheetXml, sharedStrings, budget), choose, budget);
}

} // namespace

std::optional<CellPosition> cellPosition(QStringView reference)
{
    if (reference.isEmpty())
        return std::nullopt;
    // Full case mapping can make letters of other characters ("ß" is "SS"), so
    // only a reference of ASCII alone is walked as it stands.
    QString upper;
    QStringView text = reference;
    if (!std::all_of(reference.begin(), reference.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        upper = Text::uppercased(reference.toString());
        text = upper;
    }
    qint64 column = 0;
    qint64 row = 0;
    bool seenDigit = false;
    bool digitsRead = true; // false once a numeric character other than 0-9 joins the row digits
    for (const QChar original : text) {
        const QChar c = original >= u'a' && original <= u'z' ? QChar(original.unicode() - u'a' + u'A') : original;
        if (c >= u'A' && c <= u'Z' && !seenDigit) {
            column = column * 26 + (c.unicode() - u'A' + 1);
            if (column > std::numeric_limits<int>::max())
                return std::nullopt;
        } else if (c.isNumber()) {
            seenDigit = true;
            if (c >= u'0' && c <= u'9' && digitsRead) {
                row = row * 10 + (c.unicode() - u'0');
                if (row > std::numeric_limits<int>::max())
                    return std::nullopt;
            } else {
                digitsRead = false;
            }
        }
    }
    if (column == 0 || !seenDigit || !digitsRead || row < 1)
        return std::nullopt;
    return CellPosition{int(column - 1), int(row - 1)};
}

QStringList sharedStrings(const QByteArray& xml, qint64 budget)
{
    ReadBudget::Guard guard(budget, 0);
    Budget charged(guard);
    return readSharedStrings(xml, charged);
}

QList<Row> sheetRows(const QByteArray& sheetXml, const QStringList& sharedStrings, qint64 budget)
{
    ReadBudget::Guard guard(budget, 0);
    Budget charged(guard);
    return readSheet(sheetXml, sharedStrings, charged);
}

QList<Row> firstSheetRows(QByteArray workbook)
{
    const qint64 budget = ReadBudget::forFile(workbook.size());
    return firstSheetRows(std::move(workbook), budget);
}

namespace {

// The part a relationship's target names, from the workbook's folder.
QString partNamed(const QString& target)
{
    return QDir::cleanPath(target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target);
}

// Where the share from `from` to `to` of a read of a part is past its
// unpacking: a quarter of it for a packed part, none for a stored one, whose
// bytes are the archive's at once.
double unpackedAt(const ZipReader::Entry& entry, double from, double to)
{
    return entry.loadCost() > 0 ? from + (to - from) / 4 : from;
}

// Unpacks and parses one part as the share from `from` to `to` of the read.
template <class Handler>
void parsePart(const ZipReader::Entry& entry, Handler& handler, Budget& budget, double from, double to,
               const QString& damaged)
{
    const double unpacked = unpackedAt(entry, from, to);
    std::optional<ReadBudget::Guard::Step> step(std::in_place, budget.guard(), from, unpacked);
    const Part part(entry, budget);
    step.emplace(budget.guard(), unpacked, to);
    if (parse(part.bytes(), handler, budget) == ParseEnd::malformed && !damaged.isEmpty())
        throw XLSXReadError::unsupported(damaged);
}

// Finds the first sheet and its shared texts, and hands them to `read`.
template <class Read>
auto readFirstSheet(QByteArray workbook, ReadBudget::Guard& guard, const Read& read)
{
    Budget charged(guard);
    const Held file(charged, ReadBudget::bytesCost(workbook.size()));
    // The directory's share of the read is its share of the archive, less
    // the local headers, which repeat its names before each part's bytes:
    // nothing of a workbook as programs write it, nearly all of one made of
    // names.
    qint64 directoryBytes = 0;
    const auto directoryShare = [&](qint64 directory) {
        const qint64 parts = std::max<qint64>(0, workbook.size() - 2 * directory);
        return double(directory) / double(std::max<qint64>(1, directory + parts));
    };
    std::optional<ReadBudget::Guard::Step> directoryStep;
    const QHash<QString, ZipReader::Entry> entries = ZipReader::entries(
        workbook, [&](qint64 bytes) { charged.charge(bytes); },
        [&](qint64 done, qint64 total) {
            if (!directoryStep) {
                directoryBytes = total;
                directoryStep.emplace(guard, 0, directoryShare(total));
            }
            charged.look();
            guard.report(done, total);
        });
    directoryStep.reset();
    const QString workbookName = QStringLiteral("xl/workbook.xml");
    const auto workbookEntry = entries.constFind(workbookName);
    if (workbookEntry == entries.constEnd())
        throw XLSXReadError::notAWorkbook();
    QString sheetName = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString relationshipsName = QStringLiteral("xl/_rels/workbook.xml.rels");
    const auto relationshipsEntry = entries.constFind(relationshipsName);
    const auto texts = entries.constFind(QStringLiteral("xl/sharedStrings.xml"));
    const bool hasSharedStrings = texts != entries.constEnd();

    // The rest of the read by the bytes each part unpacks to; which sheet is
    // the first is known only once the workbook part and its relationships
    // are read, so until then the largest sheet stands for it.
    qint64 largestSheet = 0;
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
        if (entry.key().startsWith(QLatin1String("xl/worksheets/")))
            largestSheet = std::max(largestSheet, entry->unpackedSize());
    }
    const double workbookPart = double(workbookEntry->unpackedSize());
    const double relationshipsPart =
        relationshipsEntry != entries.constEnd() ? double(relationshipsEntry->unpackedSize()) : 0.0;
    const double partsBytes = std::max(1.0, workbookPart + relationshipsPart + double(largestSheet)
                                                + (hasSharedStrings ? double(texts->unpackedSize()) : 0.0));
    const double directoryEnd = directoryShare(directoryBytes);
    const double workbookEnd = directoryEnd + (1 - directoryEnd) * workbookPart / partsBytes;
    const double relationshipsEnd = workbookEnd + (1 - directoryEnd) * relationshipsPart / partsBytes;

    FirstSheetParser firstSheet;
    parsePart(*workbookEntry, firstSheet, charged, directoryEnd, workbookEnd, QString());
    if (firstSheet.id && relationshipsEntry != entries.constEnd()) {
        RelationshipParser relationships(*firstSheet.id);
        parsePart(*relationshipsEntry, relationships, charged, workbookEnd, relationshipsEnd, QString());
        if (relationships.target) {
            sheetName = partNamed(*relationships.target);
            // Read as a sheet, the workbook's own parts hold no cells, and the
            // user would be told the file is empty rather than what is wrong.
            if (sheetName == workbookName || sheetName == relationshipsName
                || sheetName == QStringLiteral("xl/sharedStrings.xml"))
                throw XLSXReadError::unsupported(QStringLiteral("its first sheet refers back to the workbook "
                                                                "itself instead of to a sheet"));
            if (sheetName == QStringLiteral("xl/styles.xml"))
                throw XLSXReadError::unsupported(QStringLiteral("its first sheet refers to the workbook's styles "
                                                                "instead of to a sheet"));
        }
    }
    const auto sheet = entries.constFind(sheetName);
    if (sheet == entries.constEnd())
        throw XLSXReadError::noSheet();

    const ReadBudget::Guard::Step rest(guard, relationshipsEnd, 1);
    // Both weighed before either unpacks: a sheet past the budget refuses the
    // workbook before its shared texts cost anything.
    Held::weigh(charged, sheet->loadCost() + (hasSharedStrings ? texts->loadCost() : 0));
    // Each part's share of the read by the bytes it unpacks to.
    const double textsShare =
        hasSharedStrings
            ? double(texts->unpackedSize()) / double(std::max<qint64>(1, texts->unpackedSize() + sheet->unpackedSize()))
            : 0.0;
    QStringList strings;
    if (hasSharedStrings) {
        SharedStringsParser handler(charged);
        parsePart(*texts, handler, charged, 0, textsShare, QStringLiteral("the shared strings are damaged"));
        strings = std::move(handler.strings);
    }
    const double unpacked = unpackedAt(*sheet, textsShare, 1);
    std::optional<ReadBudget::Guard::Step> step(std::in_place, guard, textsShare, unpacked);
    const Part sheetPart(*sheet, charged);
    step.emplace(guard, unpacked, 1);
    return read(sheetPart.bytes(), strings, charged);
}

} // namespace

QList<Row> firstSheetRows(QByteArray workbook, qint64 budget)
{
    ReadBudget::Guard guard(budget, ReadBudget::bytesCost(workbook.size()));
    return readFirstSheet(std::move(workbook), guard,
                          [](const QByteArray& sheetXml, const QStringList& strings, Budget& charged) {
                              return readSheet(sheetXml, strings, charged);
                          });
}

Sheet firstSheet(QByteArray workbook, const ColumnChoice& choose)
{
    const qint64 budget = ReadBudget::forFile(workbook.size());
    return firstSheet(std::move(workbook), choose, budget);
}

Sheet firstSheet(QByteArray workbook, const ColumnChoice& choose, qint64 budget)
{
    ReadBudget::Guard guard(budget, ReadBudget::bytesCost(workbook.size()));
    return firstSheet(std::move(workbook), choose, guard);
}

Sheet firstSheet(QByteArray workbook, const ColumnChoice& choose, ReadBudget::Guard& guard)
{
    return readFirstSheet(std::move(workbook), guard,
                          [&](const QByteArray& sheetXml, const QStringList& strings, Budget& charged) {
                              return readSheet(sheetXml, strings, choose, charged);
                          });
}

} // namespace XLSXReader
