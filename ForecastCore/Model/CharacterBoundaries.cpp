#include "Model/CharacterBoundaries.h"

#include <limits>
#include <new>
#include <stdexcept>
#include <unicode/ubrk.h>
#include <unicode/utypes.h>
#include <utility>

namespace {

void check(UErrorCode status)
{
    if (status == U_MEMORY_ALLOCATION_ERROR)
        throw std::bad_alloc();
    if (U_FAILURE(status))
        throw std::runtime_error(u_errorName(status));
}

UBreakIterator* openIterator(UErrorCode& status)
{
    // The root locale: Unicode's rules as they stand, whatever the user's.
    return ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
}

// The first iterator opened reads the default locale, which in ICU 72
// deadlocks when an allocation fails within that reading (a copy of an open
// iterator is no way round: it takes no notice of a failed allocation). So
// one is opened as the program starts, before anything can run short.
[[maybe_unused]] const bool warmedUp = [] {
    UErrorCode status = U_ZERO_ERROR;
    ubrk_close(openIterator(status));
    return U_SUCCESS(status);
}();

// Opening an iterator costs many times what a short text (a name, a word)
// takes to segment, so each thread keeps the last one it closed and points it at the
// next text.
struct Spare {
    UBreakIterator* iterator = nullptr;
    ~Spare() { ubrk_close(iterator); }
};
thread_local Spare spare;

} // namespace

CharacterBoundaries::CharacterBoundaries(QStringView text) : m_text(text)
{
    if (text.isEmpty())
        return; // 0 is the only offset, and a boundary
    if (text.size() > std::numeric_limits<int32_t>::max())
        throw std::bad_alloc();
    UErrorCode status = U_ZERO_ERROR;
    m_iterator = std::exchange(spare.iterator, nullptr);
    if (!m_iterator)
        m_iterator = openIterator(status);
    if (U_SUCCESS(status))
        ubrk_setText(m_iterator, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()),
                     &status);
    if (U_FAILURE(status)) {
        ubrk_close(std::exchange(m_iterator, nullptr));
        check(status);
    }
}

CharacterBoundaries::~CharacterBoundaries()
{
    if (!m_iterator)
        return;
    if (spare.iterator)
        ubrk_close(m_iterator);
    else
        spare.iterator = m_iterator;
}

bool CharacterBoundaries::isBoundary(qsizetype at)
{
    if (at <= 0 || at >= m_text.size())
        return at == 0 || at == m_text.size();
    // ICU says no inside a surrogate pair, as it does for any offset that is
    // not a boundary (and moves its own position on, which nothing here reads).
    return ubrk_isBoundary(m_iterator, static_cast<int32_t>(at)) != 0;
}

qsizetype CharacterBoundaries::following(qsizetype at)
{
    if (at < 0)
        return 0;
    if (at >= m_text.size())
        return m_text.size();
    return ubrk_following(m_iterator, static_cast<int32_t>(at));
}

qsizetype CharacterBoundaries::preceding(qsizetype at)
{
    if (at <= 0)
        return 0;
    if (at > m_text.size())
        return m_text.size();
    // ICU takes an offset inside a pair for the pair's start, and looks before that.
    if (m_text.at(at - 1).isHighSurrogate() && at < m_text.size() && m_text.at(at).isLowSurrogate()
        && isBoundary(at - 1))
        return at - 1;
    return ubrk_preceding(m_iterator, static_cast<int32_t>(at));
}
