#include "Model/ReadBudget.h"
#include "Model/ReadControl.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include "HeapCountSupport.h"

namespace {

// A block the heap hands out and the test touches, so that nothing of it is
// left out of what the process holds.
std::unique_ptr<char[]> heldBlock(qint64 bytes)
{
    auto block = std::make_unique<char[]>(std::size_t(bytes));
    std::memset(block.get(), 1, std::size_t(bytes));
    return block;
}

} // namespace

// What a read holds is measured, not listed: a block no reader charged counts
// as soon as it is held, and stops counting once it is let go of; what the
// read held before it began (the file) counts until it is let go of too.
TEST(ReadGuard, MeasuresWhatTheReadHoldsWhateverHoldsIt)
{
    SKIP_WHERE_THE_HEAP_IS_NOT_COUNTED();
    constexpr qint64 limit = 64 * ReadBudget::mebibyte;
    ReadBudget::Guard guard(limit, 16 * ReadBudget::mebibyte);
    EXPECT_FALSE(guard.exceeded());
    {
        const auto within = heldBlock(40 * ReadBudget::mebibyte);
        EXPECT_FALSE(guard.exceeded());
        const auto past = heldBlock(16 * ReadBudget::mebibyte);
        EXPECT_TRUE(guard.exceeded());
    }
    EXPECT_FALSE(guard.exceeded());

    auto file = heldBlock(48 * ReadBudget::mebibyte);
    ReadBudget::Guard withFile(limit, 48 * ReadBudget::mebibyte);
    const auto text = heldBlock(20 * ReadBudget::mebibyte);
    EXPECT_TRUE(withFile.exceeded());
    file.reset();
    EXPECT_FALSE(withFile.exceeded());
}

// The window's stop ends the read at its next look, and its progress moves
// through the steps it is given, nested, never back.
TEST(ReadGuard, TheWindowsStopEndsTheReadAndItsProgressMovesOn)
{
    ReadControl control;
    ReadBudget::Guard guard(ReadBudget::floor, 0, &control);
    {
        const ReadBudget::Guard::Step text(guard, 0, 0.8);
        {
            const ReadBudget::Guard::Step sheet(guard, 0.5, 1);
            EXPECT_DOUBLE_EQ(control.fraction(), 0.4);
            guard.report(1, 2);
            EXPECT_DOUBLE_EQ(control.fraction(), 0.6);
        }
        guard.report(1, 4); // at 0.2 of the whole: behind what was shown
        EXPECT_DOUBLE_EQ(control.fraction(), 0.6);
    }
    const ReadBudget::Guard::Step rows(guard, 0.8, 1);
    guard.report(1, 2);
    EXPECT_DOUBLE_EQ(control.fraction(), 0.9);

    EXPECT_FALSE(guard.exceeded());
    control.stop();
    EXPECT_THROW(guard.exceeded(), ReadStopped);

    // A read that is one step of its window's reports within that step.
    ReadControl window;
    window.beginStep(0, 0.1);
    window.report(1, 1);
    window.beginStep(0.1, 1);
    ReadBudget::Guard afterTheFile(ReadBudget::floor, 0, &window);
    afterTheFile.report(1, 2);
    EXPECT_DOUBLE_EQ(window.fraction(), 0.55);
}
