#include "Backup/TextPassages.h"

#include "Backup/Backup.h"
#include "Model/Text.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace Backup {

namespace {

[[noreturn]] void notJSON(const char* problem) { throw DecodingError(std::string("not JSON: ") + problem); }

// The UTF-16 unit of the "\uXXXX" escape at `at`, or -1.
int escapedUnit(const char* at, const char* end)
{
    if (end - at < 6 || at[0] != '\\' || at[1] != 'u')
        return -1;
    int unit = 0;
    for (int i = 2; i < 6; ++i) {
        const int digit = Text::hexDigitValue(static_cast<unsigned char>(at[i]));
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// The length of the UTF-8 sequence at `at`, checked as the parser checks it,
// or 0.
qsizetype utf8Length(const unsigned char* at, const unsigned char* end)
{
    const unsigned char lead = at[0];
    const auto within = [&](qsizetype i, unsigned char low, unsigned char high) {
        return end - at > i && at[i] >= low && at[i] <= high;
    };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return within(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return within(1, low, high) && within(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return within(1, low, high) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Reads the text that begins after the quote at `begin`; its passage, when it
// is longer than `keptUnits`. Returns where the text ends: after its closing
// quote, or at the end of the bytes, where the parser will fail.
const char* scanText(const char* begin, const char* end, qsizetype keptUnits, std::vector<Passage>& passages)
{
    qsizetype units = 0;
    const char* cut = nullptr;
    const char* at = begin;
    while (at < end) {
        const auto c = static_cast<unsigned char>(*at);
        if (c == '"') {
            if (cut)
                passages.push_back({cut, at});
            return at + 1;
        }
        if (!cut && units >= keptUnits)
            cut = at;
        if (c == '\\') {
            if (end - at < 2)
                break;
            const char escaped = at[1];
            if (escaped == 'u') {
                const int unit = escapedUnit(at, end);
                if (unit < 0)
                    notJSON("an escape that is not four hexadecimal digits");
                if (unit >= 0xDC00 && unit <= 0xDFFF)
                    notJSON("the second half of a surrogate pair alone");
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    // A pair is one character: never cut between its halves.
                    const int second = escapedUnit(at + 6, end);
                    if (second < 0xDC00 || second > 0xDFFF)
                        notJSON("the first half of a surrogate pair alone");
                    at += 12;
                    units += 2;
                } else {
                    at += 6;
                    units += 1;
                }
            } else if (std::string_view("\"\\/bfnrt").find(escaped) != std::string_view::npos) {
                at += 2;
                units += 1;
            } else {
                notJSON("an unknown escape");
            }
        } else if (c < 0x20) {
            notJSON("a control character in a text");
        } else if (!cut) {
            // The part the parser reads is checked by the parser: a
            // character's first byte says how long it is.
            const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            units += length == 4 ? 2 : 1;
            at += std::min(length, qsizetype(end - at));
        } else {
            const auto* bytes = reinterpret_cast<const unsigned char*>(at);
            const qsizetype length = utf8Length(bytes, reinterpret_cast<const unsigned char*>(end));
            if (length == 0)
                notJSON("a text that is not UTF-8");
            at += length;
        }
    }
    // Cut off by the end of the file: the parser reads no more of it either.
    if (cut)
        passages.push_back({cut, end});
    return end;
}

} // namespace

std::vector<Passage> passagesOf(const QByteArray& bytes, qsizetype keptUnits, qsizetype longestRun)
{
    std::vector<Passage> passages;
    const char* at = bytes.cbegin();
    const char* const end = bytes.cend();
    qsizetype run = 0;
    while (at < end) {
        const char c = *at;
        if (c == '"') {
            at = scanText(at + 1, end, keptUnits, passages);
            run = 0;
            continue;
        }
        if (c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':')
            run = 0;
        else if (++run > longestRun)
            throw DecodingError("a number or white space longer than any text may be");
        ++at;
    }
    return passages;
}

} // namespace Backup
