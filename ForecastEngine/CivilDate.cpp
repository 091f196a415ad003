/*
 * Converts between calendar fields, day numbers and text, and places forecasts on a day. The two
 * day-number conversions are inverses for real dates and share a year that starts in March, so the
 * leap day comes last and month lengths follow one formula. Date arithmetic goes through them,
 * while parsing and printing work on the fields alone.
 */
#include "CivilDate.h"

#include <charconv>
#include <cmath>

#include "NumberText.h"

namespace {

// Floor division for a non-negative divisor.
constexpr int64_t floorDiv(int64_t value, int64_t divisor)
{
    // Plain division truncates toward zero, which would put years before 0 in the wrong era: -1 /
    // 400 is 0, but here (-1 - 399) / 400 gives -1.
    return value >= 0 ? value / divisor : (value - (divisor - 1)) / divisor;
}

// A field of the text form: an optional sign, then ASCII digits only.
std::optional<int64_t> readSignedField(std::string_view field)
{
    std::string_view digits = field;
    // from_chars does not accept a plus sign, so it is dropped here; a minus stays in the field
    // for from_chars and is skipped only for the digit check. A second sign, as in "+-5", fails
    // that check.
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1), digits = field;
    else if (!field.empty() && field.front() == '-')
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

// Whether the UTF-8 sequence at `text` starts a code point that joins the
// character before it (a combining mark, joiner or variation selector), which
// would make the tenth character of the text longer than one byte.
bool startsCharacterExtension(std::string_view text)
{
    if (text.empty())
        return false;
    // Plain char may be signed, which would spoil the comparisons and shifts on bytes from 0x80
    // up.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    char32_t codePoint = 0;
    size_t length = 0;
    if (byte(0) < 0x80)
        return false;
    if ((byte(0) & 0xE0) == 0xC0)
        codePoint = byte(0) & 0x1F, length = 2;
    else if ((byte(0) & 0xF0) == 0xE0)
        codePoint = byte(0) & 0x0F, length = 3;
    else if ((byte(0) & 0xF8) == 0xF0)
        codePoint = byte(0) & 0x07, length = 4;
    else
        return false;
    if (text.size() < length)
        return false;
    for (size_t i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    const auto within = [&](char32_t low, char32_t high) { return codePoint >= low && codePoint <= high; };
    return within(0x0300, 0x036F) || within(0x1AB0, 0x1AFF) || within(0x1DC0, 0x1DFF) || within(0x20D0, 0x20FF)
           || within(0xFE20, 0xFE2F) || within(0xFE00, 0xFE0F) || codePoint == 0x200D || within(0xE0100, 0xE01EF)
           || within(0x1F3FB, 0x1F3FF);
}

} // namespace

int64_t CivilDate::daysSinceEpoch() const
{
    // January and February belong to the year that began the March before.
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = floorDiv(y, 400);
    const int64_t yearOfEra = y - era * 400;
    const int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;
    // Days before the shifted month: April (1) gives 155 / 5 = 31 and May (2) gives 308 / 5 = 61.
    const int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the era is 4 and the day of era 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

CivilDate CivilDate::fromDaysSinceEpoch(int64_t daysSinceEpoch)
{
    const int64_t z = daysSinceEpoch + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the last term it would give 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return CivilDate(year, month, day);
}

// Adding zero days turns a day past the end of its month into the real one.
CivilDate CivilDate::addingDays(int64_t days) const { return fromDaysSinceEpoch(daysSinceEpoch() + days); }

std::optional<CivilDate> CivilDate::fromISO(std::string_view text)
{
    if (text.size() < 10)
        return std::nullopt;
    // Checked before the cut to ten bytes, which would otherwise hide a mark that belongs to the
    // last digit.
    if (startsCharacterExtension(text.substr(10)))
        return std::nullopt;
    text = text.substr(0, 10);
    if (text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = readSignedField(text.substr(0, 4));
    const auto month = readSignedField(text.substr(5, 2));
    const auto day = readSignedField(text.substr(8, 2));
    if (!year || !month || !day)
        return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return CivilDate(*year, *month, *day);
}

std::string CivilDate::description() const
{
    const auto padded = [](int64_t value, size_t width) {
        // The sign counts toward the width: -1 at width 4 gets two zeros and becomes "-001".
        std::string digits = NumberText::integer(value < 0 ? -value : value);
        const size_t signWidth = value < 0 ? 1 : 0;
        if (digits.size() + signWidth < width)
            digits.insert(0, width - signWidth - digits.size(), '0');
        return value < 0 ? "-" + digits : digits;
    };
    return padded(year, 4) + "-" + padded(month, 2) + "-" + padded(day, 2);
}

CivilDate forecastDate(CivilDate runAt, double periods, int64_t periodDays)
{
    constexpr double microsecondsPerDay = 86'400'000'000.0;
    const double microseconds = std::nearbyint(periods * static_cast<double>(periodDays) * microsecondsPerDay);
    // Floor keeps a partial day on the day it started: 2.5 periods of 7 days are 17.5 days and
    // land on day 17, and -3.5 days land on day -4.
    const auto days = static_cast<int64_t>(std::floor(microseconds / microsecondsPerDay));
    return runAt.addingDays(days);
}
