/*
 * Converts between numbers and text with std::to_chars and std::from_chars. The floating-point
 * writers first divert NaN and the infinities to one helper, so these are spelled alike
 * everywhere, and pass finite values to a shared template whose extra arguments choose the
 * notation. The readers strip a leading plus themselves, because from_chars refuses one, and
 * accept a text only if the conversion consumed it to the end. No state is kept between calls.
 */
#include "NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace NumberText {

namespace {

// Large enough for any double in fixed notation with 100 decimals
// (309 integer digits, sign, point).
using Buffer = std::array<char, 512>;

// With no format argument to_chars picks the shortest text that reads back exactly; a chars_format
// and a precision narrow that. A result too long for the buffer gives an empty string.
template <typename... Format>
std::string convert(double value, Format... format)
{
    Buffer buffer;
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format...);
    if (error != std::errc())
        return {};
    return std::string(buffer.data(), end);
}

std::string special(double value)
{
    // A NaN loses its sign here, where to_chars could write "-nan".
    if (std::isnan(value))
        return "nan";
    return value < 0 ? "-inf" : "inf";
}

// The power of ten of the leading digit of a well-formed decimal text: 2 for
// "123.4", -3 for "0.001", 400 for "1e400". Only its sign is used, to tell an
// underflow from an overflow.
int64_t decimalMagnitude(std::string_view text)
{
    const size_t exponentAt = text.find_first_of("eE");
    int64_t exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view digits = text.substr(exponentAt + 1);
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        // from_chars leaves `exponent` untouched when the digits overflow, so it is set by sign;
        // the 32-bit limits leave room for the addition at the end.
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc())
            exponent = digits.front() == '-' ? INT32_MIN : INT32_MAX;
        text = text.substr(0, exponentAt);
    }
    const size_t pointAt = std::min(text.find('.'), text.size());
    const size_t firstDigit = text.find_first_of("123456789");
    if (firstDigit == std::string_view::npos)
        return INT32_MIN;
    const auto point = static_cast<int64_t>(pointAt), first = static_cast<int64_t>(firstDigit);
    // "123.4" has its point at 3 and first digit at 0, giving 2; "0.001" has them at 1 and 4,
    // giving -3. A leading minus shifts both positions and cancels out.
    return exponent + (first < point ? point - first - 1 : point - first);
}

} // namespace

std::string integer(int64_t value)
{
    std::array<char, 24> buffer;
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)error;
    return std::string(buffer.data(), end);
}

std::string groupedInteger(int64_t value)
{
    std::string digits = integer(value);
    const std::size_t firstDigit = value < 0 ? 1 : 0;
    // Works from the right, so the positions still to visit stay valid. -1234567 gets commas at 5,
    // then 2; the bound counts from the first digit, so -123 never becomes "-,123".
    for (std::size_t at = digits.size(); at >= firstDigit + 4; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

std::string shortest(double value)
{
    if (!std::isfinite(value))
        return special(value);
    return convert(value);
}

std::string pythonRepr(double value)
{
    if (!std::isfinite(value))
        return special(value);

    // Shortest digits and decimal exponent, taken from the scientific form
    // "-d.ddde±xx".
    const std::string scientific = convert(value, std::chars_format::scientific);
    // Read from the text, not from value < 0, so that negative zero keeps its sign and becomes
    // "-0.0".
    const bool negative = scientific.front() == '-';
    const size_t exponentAt = scientific.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < exponentAt; ++i)
        if (scientific[i] != '.')
            digits += scientific[i];
    int exponent = 0;
    // from_chars takes a minus but no plus, so only the plus is skipped.
    std::from_chars(scientific.data() + exponentAt + (scientific[exponentAt + 1] == '+' ? 2 : 1),
                    scientific.data() + scientific.size(), exponent);

    // The point goes after `pointAt` digits; Python switches to exponent
    // notation below 1e-4 and from 1e16 on.
    const int pointAt = exponent + 1;
    std::string text = negative ? "-" : "";
    // 1e-05 has pointAt -4 and goes to exponent notation, while 0.0001 has -3 and stays plain;
    // 1e16 has 17 and is the first power of ten to leave it.
    if (pointAt <= -4 || pointAt > 16) {
        text += digits.substr(0, 1);
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        text += exponent < 0 ? "e-" : "e+";
        const std::string magnitude = integer(exponent < 0 ? -exponent : exponent);
        text += (magnitude.size() < 2 ? "0" : "") + magnitude;
    } else if (pointAt <= 0) {
        text += "0." + std::string(static_cast<size_t>(-pointAt), '0') + digits;
    } else if (static_cast<size_t>(pointAt) >= digits.size()) {
        // 1500 has digits "15" and pointAt 4, so two zeros are filled in before ".0".
        text += digits + std::string(static_cast<size_t>(pointAt) - digits.size(), '0') + ".0";
    } else {
        text += digits.substr(0, static_cast<size_t>(pointAt)) + "." + digits.substr(static_cast<size_t>(pointAt));
    }
    return text;
}

std::string fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return special(value);
    // The clamp bounds the text at 411 characters, so the buffer always suffices.
    return convert(value, std::chars_format::fixed, decimals < 0 ? 0 : (decimals > 100 ? 100 : decimals));
}

std::string general(double value, int significantDigits)
{
    if (!std::isfinite(value))
        return special(value);
    return convert(value, std::chars_format::general, significantDigits < 0 ? 6 : significantDigits);
}

double roundHalfAwayFromZero(double value) { return std::round(value); }

std::optional<double> parseDouble(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would be read as -5 once the plus is gone.
        if (text.empty() || text.front() == '+' || text.front() == '-')
            return std::nullopt;
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested before the range error: from_chars also reports where an out-of-range number ends, so
    // "1e400x" is refused instead of becoming infinity.
    if (end != text.data() + text.size())
        return std::nullopt;
    // Out of range: the nearest representable value, as strtod gives.
    if (error == std::errc::result_out_of_range) {
        const bool negative = text.front() == '-';
        // "1e400" has magnitude 400 and gives infinity; "-1e-400" has -400 and gives negative
        // zero.
        return decimalMagnitude(text) < 0 ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    // Only an empty text gets this far with an error, since its end equals its start.
    if (error != std::errc())
        return std::nullopt;
    return value;
}

std::optional<int64_t> parseInteger(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-')
            return std::nullopt;
    }
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace NumberText
