#pragma once

// The memory a read of a file the user chose (a ticket file, a workbook, a
// backup) may take, and the one model of what it costs to keep what such a
// read keeps. A file of short values costs far more as texts and lists than
// as bytes (a one-letter tag is two bytes of a file, a block of 32 and a
// list entry of 24 when kept), so a reader counts what it keeps as it goes,
// through these functions, and refuses the file before that passes its
// budget, rather than trusting the file's size. Such a count is only as good
// as its list of what is kept, so every read is also watched by a Guard,
// which measures what the read's thread holds as each piece is read.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

class ReadControl;

namespace ReadBudget {

constexpr qint64 mebibyte = 1024LL * 1024;

// What any read may hold, however small its file: enough for every file
// within the readers' bounds (100,000 rows of ordinary values, rows at a
// ticket's list bounds, texts at the text bound).
constexpr qint64 floor = 1024 * mebibyte;

// What the read of a file of `fileBytes` may hold at its peak, the file's own
// bytes included: four times the file and 64 MiB, and never less than floor.
constexpr qint64 forFile(qint64 fileBytes) { return std::max(4 * fileBytes + 64 * mebibyte, floor); }

// What the allocator takes for a request: 8 bytes of its own, rounded up to
// 16, at least 32.
constexpr qint64 block(qint64 bytes) { return std::max<qint64>(32, (bytes + 8 + 15) / 16 * 16); }

// A Qt array's block: its 16-byte header and room for `capacity` elements;
// none when it has no room of its own (the shared empty one, or a literal).
constexpr qint64 arrayCost(qint64 capacity, qint64 elementSize)
{
    return capacity == 0 ? 0 : block(16 + capacity * elementSize);
}

// A text with room for `units` UTF-16 units, and its terminating one.
constexpr qint64 textCost(qint64 units) { return units == 0 ? 0 : arrayCost(units + 1, sizeof(char16_t)); }
inline qint64 textCost(const QString& text) { return textCost(text.capacity()); }

// An array of bytes with room for `length` of them, and its terminating NUL.
constexpr qint64 bytesCost(qint64 length) { return length == 0 ? 0 : arrayCost(length + 1, 1); }

// A list's entry for one element, with what the list keeps spare as it grows
// one element at a time: at most as much again.
template <class Element>
constexpr qint64 entryCost = 2 * qint64(sizeof(Element));

// A list of texts as it holds them: its array and each text.
inline qint64 listCost(const QStringList& list)
{
    qint64 cost = arrayCost(list.capacity(), sizeof(QString));
    for (const QString& text : list)
        cost += textCost(text);
    return cost;
}

// Watches one read of a chosen file, whatever it keeps and however it keeps
// it: by what the thread that reads holds of the heap since the guard began
// (ThreadHeap: what other threads take or give back meanwhile is none of the
// read's, and a look costs the same on any heap), with what the read held
// before it (the file's bytes, read by the caller), and by the stop and the
// progress of the window that waits for the read, when there is one. A guard
// is made and looked at on the thread that reads. A reader looks at it at
// least every mebibyte or so of what it reads or builds, so that no step can
// take more than a few times that before it is seen. The reader's own count
// still refuses a file as soon as what it keeps says so; the guard holds
// where that count missed a holding. Where the thread's count is not kept
// (ThreadHeap::counted), the guard sees only what the read held before it,
// and the reader's own count holds alone.
class Guard {
public:
    Guard(qint64 limit, qint64 heldBefore, ReadControl* control = nullptr);
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    qint64 limit() const { return m_limit; }

    // Throws ReadStopped when the window asked the read to stop; else
    // whether the read holds more than its limit, by the thread's measure. A
    // reader that is told so throws its own refusal of a file too large.
    bool exceeded();

    // What the read holds by the thread's measure: what it held before and
    // what the thread took since, never less than nothing.
    qint64 held() const;

    // The most the read held at any look so far.
    qint64 peak() const { return m_peak; }

    // How far the step at hand has come, for the window waiting (when there
    // is one): `done` of its `total` units.
    void report(qint64 done, qint64 total);

    // While it lives, the step at hand is the share from `from` to `to` (0
    // to 1) of the step around it, at first the window's step at hand (the
    // whole read, unless the window gave the guard's read a share): a reader of
    // several parts gives each its share, and each part reports in its own.
    class Step {
    public:
        Step(Guard& guard, double from, double to);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        Guard& m_guard;
        double m_outerFrom;
        double m_outerTo;
    };

private:
    qint64 m_limit;
    qint64 m_heldBefore;
    qint64 m_threadAtStart;
    qint64 m_peak = 0;
    ReadControl* m_control;
    double m_stepFrom;
    double m_stepTo;
};

} // namespace ReadBudget
