#pragma once

#include <QByteArray>

#include <cstddef>
#include <iterator>
#include <vector>

// The parts of a backup the JSON parser passes over. The parser gathers a
// whole text, number or run of white space, twice over, before it hands it
// on, so a text of hundreds of megabytes would be copied whole before the
// decoder could cut it. One pass over the bytes finds where each text goes
// past what the records keep of it, and the parser reads on from the text's
// closing quote; what it does not read is checked in the pass as the parser
// would have checked it.
namespace Backup {

// Where the unread end of a text begins, and its closing quote.
struct Passage {
    const char* from;
    const char* to;
};

// The passages of `bytes`: each text's part past its first `keptUnits` UTF-16
// units (never between the halves of a pair), in order. Throws DecodingError
// for what the parser would refuse in such a part (an unknown escape, half a
// surrogate pair, a control character, bytes that are not UTF-8) and for a run
// outside the texts (white space, a number) longer than `longestRun` bytes.
std::vector<Passage> passagesOf(const QByteArray& bytes, qsizetype keptUnits, qsizetype longestRun);

// The bytes of the file as the parser reads them: at the start of a passage
// it goes on at the passage's end.
class PassingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    PassingIterator() = default;
    // `next` is the first passage at or after `at`; the last of the passages
    // is a stop that begins nowhere.
    PassingIterator(const char* at, const Passage* next) : m_at(at), m_next(next) {}

    reference operator*() const { return *m_at; }
    PassingIterator& operator++()
    {
        if (++m_at == m_next->from) {
            m_at = m_next->to;
            ++m_next;
        }
        return *this;
    }
    PassingIterator operator++(int)
    {
        PassingIterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const PassingIterator& a, const PassingIterator& b) { return a.m_at == b.m_at; }

private:
    const char* m_at = nullptr;
    const Passage* m_next = nullptr;
};

} // namespace Backup
