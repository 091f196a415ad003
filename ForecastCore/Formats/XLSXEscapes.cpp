#include "Formats/XLSXEscapes.h"

#include "Model/Text.h"

#include <QChar>

#include <algorithm>
#include <utility>

namespace XLSXEscapes {
namespace {

// Whether the units from `at` are "_x" and four hexadecimal digits, those
// that there are: an escape but for its closing underscore.
bool beginsEscape(QStringView text, qsizetype at)
{
    const qsizetype end = std::min(text.size(), at + escapeLength - 1);
    for (qsizetype i = at; i < end; ++i) {
        const qsizetype place = i - at;
        const bool fits = place == 0   ? text[i] == u'_'
                          : place == 1 ? text[i] == u'x'
                                       : Text::hexDigitValue(text[i].unicode()) >= 0;
        if (!fits)
            return false;
    }
    return true;
}

bool isEscapeAt(QStringView text, qsizetype at)
{
    return text.size() - at >= escapeLength && beginsEscape(text, at) && text[at + escapeLength - 1] == u'_';
}

// Whether a unit other than the underscore is one XML cannot hold or would
// not give back.
bool isUnitEscaped(QStringView text, qsizetype at)
{
    const char16_t unit = text[at].unicode();
    if (QChar::isHighSurrogate(unit))
        return at + 1 == text.size() || !QChar::isLowSurrogate(text[at + 1].unicode());
    if (QChar::isLowSurrogate(unit))
        return at == 0 || !QChar::isHighSurrogate(text[at - 1].unicode());
    return unit == u'\r' || (unit < 0x20 && unit != u'\t' && unit != u'\n') || unit == 0xFFFE || unit == 0xFFFF;
}

} // namespace

bool isEscapedAt(QStringView text, qsizetype at)
{
    if (text[at] != u'_')
        return isUnitEscaped(text, at);
    // Written as it is, it would close an escape with the underscore that
    // follows, or with the one that begins the escape of the unit there.
    const qsizetype closing = at + escapeLength - 1;
    return closing < text.size() && beginsEscape(text, at) && (text[closing] == u'_' || isUnitEscaped(text, closing));
}

void appendEscape(QByteArray& out, char16_t unit)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const char escape[escapeLength] = {
        '_', 'x', digits[(unit >> 12) & 0xF], digits[(unit >> 8) & 0xF], digits[(unit >> 4) & 0xF], digits[unit & 0xF],
        '_'};
    out.append(escape, escapeLength);
}

void Decoder::append(QStringView piece)
{
    if (m_pending == 0 && !piece.contains(u'_')) {
        m_text.append(piece);
        return;
    }
    // The beginning of an escape the last piece ended in is read again with
    // this one; it is a few units at most.
    QString joined;
    QStringView source = piece;
    if (m_pending > 0) {
        joined = m_text.right(m_pending);
        joined.append(piece);
        m_text.chop(m_pending);
        m_pending = 0;
        source = joined;
    }
    qsizetype start = 0; // of the units not yet appended
    for (qsizetype at = source.indexOf(u'_'); at >= 0;) {
        if (source.size() - at < escapeLength && beginsEscape(source, at)) {
            m_text.append(source.sliced(start));
            m_pending = source.size() - at;
            return;
        }
        if (!isEscapeAt(source, at)) {
            at = source.indexOf(u'_', at + 1);
            continue;
        }
        m_text.append(source.sliced(start, at - start));
        char16_t unit = 0;
        for (qsizetype i = at + 2; i < at + escapeLength - 1; ++i)
            unit = char16_t(unit << 4 | Text::hexDigitValue(source[i].unicode()));
        m_text.append(QChar(unit));
        start = at + escapeLength;
        at = source.indexOf(u'_', start);
    }
    m_text.append(source.sliced(start));
}

void Decoder::finish() { m_pending = 0; }

QString Decoder::take()
{
    QString text = std::exchange(m_text, QString());
    m_pending = 0;
    text.squeeze();
    return text;
}

void Decoder::clear()
{
    m_text.clear();
    m_pending = 0;
}

QString decoded(QStringView text)
{
    Decoder decoder;
    decoder.append(text);
    return decoder.take();
}

} // namespace XLSXEscapes
