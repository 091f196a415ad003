/*
 * Turns ticket date texts into instants and instants back into UTC text, counting in whole seconds
 * since 1970. Reading first reduces the text to one byte per user-perceived character, so every
 * later step can index it by position. The steps then run strictly left to right: day, separator,
 * hours and minutes, optional seconds and fraction, optional zone, each giving up with no value on
 * the first mismatch. Writing goes the other way, splitting the seconds into a day number and a
 * second of that day. CivilDate does the calendar arithmetic for both directions.
 */
#include "Formats/ISODateTime.h"

#include "Model/Text.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <string>

#include "CivilDate.h"

namespace ISODateTime {

namespace {

constexpr int64_t secondsPerDay = 86'400;

// The text as user-perceived characters, each an ASCII character or 0 for any
// other: every character the format accepts is ASCII, so a digit carrying a
// combining mark, or any non-ASCII character, simply matches nothing.
std::string asciiCharacters(const QString& text)
{
    // The size in UTF-16 units is an upper bound, since a character takes at least one unit.
    std::string characters;
    characters.reserve(static_cast<size_t>(text.size()));
    bool plain = true;
    // Combining marks start at U+0300, so below that each unit is a character of its own, CR LF
    // aside, and the costlier grapheme walk can be skipped.
    for (const QChar unit : text)
        plain = plain && unit.unicode() < 0x300;
    if (plain) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text.at(i).unicode();
            if (unit == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i; // CR LF is one character
            characters.push_back(unit < 0x80 ? static_cast<char>(unit) : '\0');
        }
        return characters;
    }
    for (const QString& cluster : Text::graphemes(text))
        characters.push_back(
            cluster.size() == 1 && cluster.at(0).unicode() < 0x80 ? static_cast<char>(cluster.at(0).unicode()) : '\0');
    return characters;
}

// A plain range test, independent of the locale and well defined for negative char values.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly two ASCII digits at `position`, at most `maximum`.
std::optional<int64_t> twoDigits(const std::string& text, size_t position, int64_t maximum)
{
    // The length is tested first, so neither index can run past the end when the text stops early.
    if (position + 2 > text.size() || !isDigit(text[position]) || !isDigit(text[position + 1]))
        return std::nullopt;
    const int64_t value = (text[position] - '0') * 10 + (text[position + 1] - '0');
    // The bound is inclusive: with 23 the hour "23" passes and "24" does not, and with 59 a leap
    // second written "60" is refused.
    if (value > maximum)
        return std::nullopt;
    return value;
}

// The zone from `position` to the end: its offset from UTC in seconds.
std::optional<int64_t> zoneOffset(const std::string& text, size_t position)
{
    if (position >= text.size())
        return std::nullopt;
    const char marker = text[position];
    // The letter must be the last character, so "Z" gives 0 and "Z1" gives no value.
    if (marker == 'Z' || marker == 'z')
        return position + 1 == text.size() ? std::optional<int64_t>(0) : std::nullopt;
    if (marker != '+' && marker != '-')
        return std::nullopt;
    const auto hours = twoDigits(text, position + 1, 23);
    if (!hours)
        return std::nullopt;
    // Steps over the sign and the two hour digits; the text may end here, as in "+02".
    position += 3;
    int64_t minutes = 0;
    if (position < text.size()) {
        // The colon is optional but must be followed by minutes: "+0530" and "+05:30" both read,
        // "+05:" does not.
        if (text[position] == ':')
            ++position;
        const auto read = twoDigits(text, position, 59);
        if (!read || position + 2 != text.size())
            return std::nullopt;
        minutes = *read;
    }
    const int64_t sign = marker == '+' ? 1 : -1;
    // The sign covers the minutes too: "-05:30" is -(5 * 3600 + 30 * 60) = -19800, not -5 hours
    // plus 30 minutes.
    return sign * (*hours * 3'600 + minutes * 60);
}

} // namespace

std::optional<Instant> parse(const QString& text)
{
    const std::string characters = asciiCharacters(Text::trimmed(text));
    // Ten characters are the shortest form, a day alone; the check also keeps the fixed positions
    // below valid.
    if (characters.size() < 10)
        return std::nullopt;
    const auto date = CivilDate::fromISO(std::string_view(characters).substr(0, 10));
    if (!date)
        return std::nullopt;
    const int64_t day = date->daysSinceEpoch();
    // A day that does not come back unchanged from its day number is not in the calendar, so it is
    // refused here.
    if (CivilDate::fromDaysSinceEpoch(day) != *date)
        return std::nullopt;
    const int64_t base = day * secondsPerDay;
    if (characters.size() == 10)
        return Instant(static_cast<double>(base));

    const char separator = characters[10];
    if (separator != 'T' && separator != 't' && separator != ' ')
        return std::nullopt;
    const auto hours = twoDigits(characters, 11, 23);
    // The size test must come before the index: "2026-10-05T09" has 13 characters and so no
    // position 13.
    if (!hours || characters.size() <= 13 || characters[13] != ':')
        return std::nullopt;
    const auto minutes = twoDigits(characters, 14, 59);
    if (!minutes)
        return std::nullopt;

    int64_t seconds = 0;
    std::string fractionDigits;
    size_t position = 16;
    // Whether any text is left at `position`; it is worked out again after each optional part, and
    // whatever is left at the end must be a zone.
    bool zoneFollows = position < characters.size();
    if (zoneFollows && characters[position] == ':') {
        const auto read = twoDigits(characters, position + 1, 59);
        if (!read)
            return std::nullopt;
        seconds = *read;
        position += 3;
        zoneFollows = position < characters.size();
        // A fraction is looked for only after seconds, so in "09:30.5" the "." reaches the zone
        // reader and is refused.
        if (zoneFollows && (characters[position] == '.' || characters[position] == ',')) {
            ++position;
            while (position < characters.size() && isDigit(characters[position]))
                fractionDigits.push_back(characters[position++]);
            if (fractionDigits.empty())
                return std::nullopt;
            zoneFollows = position < characters.size();
        }
    }
    int64_t offset = 0;
    if (zoneFollows) {
        const auto zone = zoneOffset(characters, position);
        if (!zone)
            return std::nullopt;
        offset = *zone;
    }

    // The whole seconds are exact integers; the fraction, read as one decimal
    // number however many digits it has, is the only rounded term.
    double fraction = 0;
    if (!fractionDigits.empty()) {
        const std::string decimal = "0." + fractionDigits;
        // from_chars reads "." as the decimal point in any locale. If the number is too small for
        // a double, it leaves `fraction` at 0.
        std::from_chars(decimal.data(), decimal.data() + decimal.size(), fraction);
    }
    // Local time is UTC plus the offset, so the offset is subtracted: 09:30 at +02:00 is 34200 -
    // 7200 = 27000 seconds, 07:30 UTC.
    const int64_t whole = base + *hours * 3'600 + *minutes * 60 + seconds - offset;
    return Instant(static_cast<double>(whole) + fraction);
}

QString format(Instant instant)
{
    const double floored = std::floor(instant.secondsSince1970);
    // 2^63 is the first double beyond the signed 64-bit range.
    if (!std::isfinite(floored) || floored < -9'223'372'036'854'775'808.0 || floored >= 9'223'372'036'854'775'808.0)
        return {};
    const auto t = static_cast<int64_t>(floored);
    // Division in C++ rounds towards zero, but days before 1970 need rounding down. For t = -1
    // this gives day -1 and second 86399, which is 23:59:59; for t = -86400 it gives day -1 and
    // second 0. Without the added 1, that exact midnight would land on day -2.
    const int64_t day = t >= 0 ? t / secondsPerDay : -((-(t + 1)) / secondsPerDay) - 1;
    const int64_t second = t - day * secondsPerDay;
    // Works for 0 to 99 only, which the hours, minutes and seconds below stay within.
    const auto twoDigitText = [](int64_t value) {
        return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    };
    const std::string text = CivilDate::fromDaysSinceEpoch(day).description() + "T" + twoDigitText(second / 3'600) + ":"
                             + twoDigitText(second % 3'600 / 60) + ":" + twoDigitText(second % 60) + "Z";
    return QString::fromLatin1(text);
}

} // namespace ISODateTime
