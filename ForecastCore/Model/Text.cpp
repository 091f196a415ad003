#include "Model/Text.h"

#include "Model/CharacterBoundaries.h"

#include <QChar>
#include <QCollator>

#include <algorithm>

namespace Text {

namespace {

bool isHorizontalSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QStringView horizontallyTrimmed(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isHorizontalSpace(text.at(first)))
        ++first;
    while (last > first && isHorizontalSpace(text.at(last - 1)))
        --last;
    return text.sliced(first, last - first);
}

// Maps a UTF-16 code unit so that comparing mapped units orders texts by
// scalar value: surrogates (scalars from U+10000) must rank above U+E000..U+FFFF.
char16_t codePointOrderUnit(char16_t unit)
{
    if (unit >= 0xE000)
        return static_cast<char16_t>(unit - 0x800);
    if (unit >= 0xD800)
        return static_cast<char16_t>(unit + 0x2000);
    return unit;
}

QLocale collationLocale(const QLocale& locale)
{
    // Qt compares plainly, without numeric runs, under the C locale; the root
    // collation (English has no tailoring) is what a C-locale user expects.
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Building a collator opens the locale's rules, so each thread keeps the last
// one it used per mode and rebuilds it only when the locale changes.
const QCollator& collator(const QLocale& requested, bool numeric)
{
    struct Cached {
        QString localeName;
        QCollator collator;
        bool valid = false;
    };
    thread_local Cached cache[2];
    const QLocale locale = collationLocale(requested);
    Cached& entry = cache[numeric ? 1 : 0];
    const QString name = locale.bcp47Name();
    if (!entry.valid || entry.localeName != name) {
        entry.collator = QCollator(locale);
        entry.collator.setCaseSensitivity(Qt::CaseInsensitive);
        entry.collator.setNumericMode(numeric);
        entry.localeName = name;
        entry.valid = true;
    }
    return entry.collator;
}

} // namespace

QString trimmed(const QString& text)
{
    // QChar::isSpace is exactly the White_Space property for UTF-16 units;
    // every White_Space character lies in the Basic Multilingual Plane.
    return text.trimmed();
}

QString trimmedHorizontal(const QString& text)
{
    const QStringView kept = horizontallyTrimmed(text);
    return kept.size() == text.size() ? text : kept.toString();
}

QStringList words(const QString& text)
{
    QStringList result;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text.at(i).isSpace();
        if (space && start >= 0) {
            result.append(text.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return result;
}

QString joinedTags(const QStringList& tags) { return tags.join(QStringLiteral(", ")); }

QStringView trimmedTag(QStringView piece) { return horizontallyTrimmed(piece); }

namespace {

bool isComma(QChar c) { return c == u','; }

// Calls `take` with each tag of the line, in order, until it returns false.
template <class Separator, class Take>
void forEachTag(QStringView line, Separator isSeparator, Take take)
{
    for (qsizetype start = 0; start <= line.size();) {
        qsizetype end = start;
        while (end < line.size() && !isSeparator(line.at(end)))
            ++end;
        const QStringView tag = trimmedTag(line.sliced(start, end - start));
        start = end + 1;
        if (!tag.isEmpty() && !take(tag))
            return;
    }
}

template <class Separator>
QStringList splitAt(QStringView line, qsizetype limit, bool* cut, Separator isSeparator)
{
    QStringList tags;
    if (cut)
        *cut = false;
    forEachTag(line, isSeparator, [&](QStringView tag) {
        if (tags.size() == limit) {
            if (cut)
                *cut = true;
            return false;
        }
        tags.append(tag.toString());
        return true;
    });
    return tags;
}

} // namespace

QStringList splitTags(QStringView line, qsizetype limit, bool* cut) { return splitAt(line, limit, cut, isComma); }

QStringList splitFileTags(QStringView field, qsizetype limit, bool* cut)
{
    return splitAt(field, limit, cut, [](QChar c) { return c == u',' || c == u'|'; });
}

qsizetype tagCount(QStringView line)
{
    qsizetype count = 0;
    forEachTag(line, isComma, [&count](QStringView) {
        ++count;
        return true;
    });
    return count;
}

QString lowercased(const QString& text) { return text.toLower(); }

QString uppercased(const QString& text) { return text.toUpper(); }

QString caselessKey(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toLower().normalized(QString::NormalizationForm_C);
}

bool equalIgnoringCase(const QString& a, const QString& b) { return a == b || caselessKey(a) == caselessKey(b); }

bool canonicallyEqual(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

std::strong_ordering scalarCompare(const QString& a, const QString& b)
{
    const QString left = a.normalized(QString::NormalizationForm_C);
    const QString right = b.normalized(QString::NormalizationForm_C);
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = left.at(i).unicode();
        const char16_t y = right.at(i).unicode();
        if (x != y)
            return codePointOrderUnit(x) <=> codePointOrderUnit(y);
    }
    return left.size() <=> right.size();
}

bool scalarLess(const QString& a, const QString& b) { return scalarCompare(a, b) < 0; }

QString scalarSortKey(const QString& text)
{
    QString key = text.normalized(QString::NormalizationForm_C);
    // Most texts hold no unit the mapping moves: their key shares the text.
    const auto moved = [](QChar c) { return c.unicode() >= 0xD800; };
    if (std::none_of(key.cbegin(), key.cend(), moved))
        return key;
    for (QChar& c : key)
        c = QChar(codePointOrderUnit(c.unicode()));
    return key;
}

int localizedCompare(const QString& a, const QString& b, const QLocale& locale)
{
    return collator(locale, false).compare(a, b);
}

int localizedStandardCompare(const QString& a, const QString& b, const QLocale& locale)
{
    return collator(locale, true).compare(a, b);
}

int localizedCompare(const QString& a, const QString& b) { return localizedCompare(a, b, QLocale()); }

int localizedStandardCompare(const QString& a, const QString& b) { return localizedStandardCompare(a, b, QLocale()); }

QCollatorSortKey localizedStandardSortKey(const QString& text) { return collator(QLocale(), true).sortKey(text); }

namespace {

// Upper then lower case gives the full case folding ("ß" → "ss"), which
// QString::toCaseFolded (simple folding only) does not. Decomposing after the
// case mappings lets every diacritic fall away as a non-spacing mark,
// including the dot that lower-casing "İ" leaves behind.
QString foldedPiece(const QString& text)
{
    const QString decomposed = text.toUpper().toLower().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar unit = decomposed.at(i);
        if (unit.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            const char32_t scalar = QChar::surrogateToUcs4(unit, decomposed.at(i + 1));
            if (QChar::category(scalar) != QChar::Mark_NonSpacing) {
                folded.append(unit);
                folded.append(decomposed.at(i + 1));
            }
            ++i;
        } else if (unit.category() != QChar::Mark_NonSpacing) {
            folded.append(unit);
        }
    }
    return folded;
}

// Whether folding may start afresh at `i`: a character of combining class 0
// that decomposes to nothing before it (a Hangul syllable decomposes to
// letters of class 0 only), so that no decomposition or reordering reaches
// across, and never between the halves of a pair.
bool foldsOnItsOwnFrom(const QString& text, qsizetype i)
{
    const QChar unit = text.at(i);
    if (unit.isLowSurrogate())
        return false;
    char32_t scalar = unit.unicode();
    if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        scalar = QChar::surrogateToUcs4(unit, text.at(i + 1));
    if (QChar::combiningClass(scalar) != 0)
        return false;
    return (scalar >= 0xAC00 && scalar <= 0xD7A3) || QChar::decompositionTag(scalar) == QChar::NoDecomposition;
}

} // namespace

QString foldedForSearch(const QString& text)
{
    // Plain ASCII, most of what is searched, folds to its lower case: none of
    // its letters has a wider case mapping, a decomposition or a mark. This
    // spares the three passes below over every title and comment.
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    if (std::all_of(units, units + size, [](char16_t unit) { return unit < 0x80; })) {
        QString folded(size, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(folded.data());
        for (qsizetype i = 0; i < size; ++i)
            out[i] = units[i] >= u'A' && units[i] <= u'Z' ? char16_t(units[i] + 32) : units[i];
        return folded;
    }
    // Qt decomposes in place, moving the rest of the text at each character
    // it decomposes: a long text is folded in pieces, or its cost would grow
    // with the square of its length.
    constexpr qsizetype pieceLength = 4096;
    if (size <= pieceLength)
        return foldedPiece(text);
    QString folded;
    folded.reserve(size);
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = std::min(size, start + pieceLength);
        const qsizetype latest = std::min(size, end + pieceLength);
        while (end < latest && !foldsOnItsOwnFrom(text, end))
            ++end;
        // A long run without such a character is cut all the same (what could
        // reach across are marks, which fall away), but never inside a pair.
        if (end < size && text.at(end).isLowSurrogate())
            ++end;
        folded += foldedPiece(text.mid(start, end - start));
        start = end;
    }
    return folded;
}

bool containsIgnoringCaseAndAccents(const QString& haystack, const QString& needle)
{
    if (needle.isEmpty())
        return true;
    return foldedForSearch(haystack).contains(foldedForSearch(needle));
}

QStringList graphemes(const QString& text)
{
    QStringList result;
    CharacterBoundaries boundaries(text);
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = boundaries.following(start);
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

qsizetype graphemeCount(const QString& text)
{
    CharacterBoundaries boundaries(text);
    qsizetype count = 0;
    for (qsizetype at = 0; at < text.size(); at = boundaries.following(at))
        ++count;
    return count;
}

QString leftGraphemes(const QString& text, qsizetype count)
{
    CharacterBoundaries boundaries(text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count && end < text.size(); ++taken)
        end = boundaries.following(end);
    return text.left(end);
}

QString leadingPart(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    if (limit <= 0)
        return {};
    // A boundary at `limit` depends only on what comes before it and on the
    // character that starts there, so the text up to one pair past it answers
    // as the whole text would, however long the rest.
    CharacterBoundaries boundaries(QStringView(text).first(std::min(text.size(), limit + 2)));
    if (const qsizetype cut = boundaries.preceding(limit + 1); cut > 0)
        return text.left(cut);
    // One cluster longer than the limit (a letter under thousands of marks)
    // is cut where it must be, but never between the halves of a pair.
    const qsizetype cut = text.at(limit - 1).isHighSurrogate() && text.at(limit).isLowSurrogate() ? limit - 1 : limit;
    return text.left(cut);
}

QString shownPart(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    return leadingPart(text, limit) + QChar(0x2026);
}

QString storedFromShown(const QString& field, const QString& stored, qsizetype limit)
{
    return isCut(stored, limit) && field == shownPart(stored, limit) ? stored : field;
}

std::uint64_t scalarSum(const QString& text)
{
    // Read in place: a name of any length is summed without a copy of it.
    std::uint64_t sum = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            sum += QChar::surrogateToUcs4(unit, text.at(i + 1));
            ++i;
        } else {
            // A lone surrogate counts as U+FFFD, as the conversion to UCS-4 reads it.
            sum += unit.isSurrogate() ? 0xFFFD : unit.unicode();
        }
    }
    return sum;
}

} // namespace Text
