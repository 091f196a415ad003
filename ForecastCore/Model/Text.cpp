#include "Model/Text.h"

#include <QChar>
#include <QCollator>
#include <QTextBoundaryFinder>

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

std::vector<bool> graphemeBoundaries(QStringView text)
{
    const qsizetype size = text.size();
    std::vector<bool> boundaries(static_cast<std::size_t>(size) + 1, false);
    boundaries[0] = true;
    boundaries[static_cast<std::size_t>(size)] = true;
    if (size == 0)
        return boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    while (finder.toNextBoundary() != -1)
        boundaries[static_cast<std::size_t>(finder.position())] = true;

    // Qt 6.4 miscounts regional indicators after an emoji ("👧🇫🇷" splits the
    // flag), so flags are paired here: inside a run of regional indicators a
    // boundary falls after every second one, counted from the run's start.
    auto regionalIndicatorAt = [&](qsizetype i) {
        if (i + 1 >= size || !text.at(i).isHighSurrogate() || !text.at(i + 1).isLowSurrogate())
            return false;
        const char32_t scalar = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        return scalar >= 0x1F1E6 && scalar <= 0x1F1FF;
    };
    qsizetype i = 0;
    while (i < size) {
        if (!regionalIndicatorAt(i)) {
            ++i;
            continue;
        }
        qsizetype count = 0;
        while (regionalIndicatorAt(i)) {
            ++count;
            i += 2;
            if (regionalIndicatorAt(i))
                boundaries[static_cast<std::size_t>(i)] = count % 2 == 0;
        }
    }
    return boundaries;
}

bool graphemesStartAfresh(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return true;
    const char16_t before = text.at(at - 1).unicode();
    const char16_t here = text.at(at).unicode();
    // Nothing joins a line end but CR LF, and nothing looks back past one.
    if (before == u'\n' || (before == u'\r' && here != u'\n'))
        return true;
    // No unit below U+0300 extends or joins a character, nor is it a regional
    // indicator, a Hangul jamo or an Indic consonant, so none looks back past
    // itself; only a unit prepended to the next character (a few signs of
    // Arabic, Syriac and Malayalam, and, taken as such, every unit of a pair)
    // holds one to what stands before it.
    const bool prepends = (before >= 0x600 && before <= 0x605) || before == 0x6DD || before == 0x70F || before == 0x890
                          || before == 0x891 || before == 0x8E2 || before == 0xD4E || QChar::isSurrogate(before);
    return here < 0x300 && before != u'\r' && !prepends;
}

QStringList graphemes(const QString& text)
{
    QStringList result;
    const std::vector<bool> boundaries = graphemeBoundaries(text);
    qsizetype start = 0;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (boundaries[static_cast<std::size_t>(i)]) {
            result.append(text.mid(start, i - start));
            start = i;
        }
    }
    return result;
}

qsizetype graphemeCount(const QString& text)
{
    const std::vector<bool> boundaries = graphemeBoundaries(text);
    return std::count(boundaries.begin() + 1, boundaries.end(), true);
}

QString leftGraphemes(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    const std::vector<bool> boundaries = graphemeBoundaries(text);
    qsizetype taken = 0;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (boundaries[static_cast<std::size_t>(i)] && ++taken == count)
            return text.left(i);
    }
    return text;
}

QString leadingPart(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    if (limit <= 0)
        return {};
    // A boundary at `limit` depends only on what comes before it and on the
    // character that starts there, so the boundaries of a window one pair past
    // it are those of the whole text, found without reading the rest.
    const std::vector<bool> boundaries = graphemeBoundaries(text.left(limit + 2));
    for (qsizetype cut = limit; cut > 0; --cut)
        if (boundaries[static_cast<std::size_t>(cut)])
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
