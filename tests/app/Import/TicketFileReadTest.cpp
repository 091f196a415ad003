#include "Import/TicketFileRead.h"

#include "Formats/ZipArchive.h"
#include "Model/ReadControl.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "LargeTicketFiles.h"
#include "TestData.h"

// A file chosen again right after a stop is read only once the stopped read
// has ended, so that two reads' memory is never held at once; a read stopped
// while it waits for its turn never starts.
TEST(TicketFileRead, OneReadWorksAtATime)
{
    QTemporaryDir folder;
    const QString path =
        writtenFile(folder, "team.xlsx", ZipArchive::stored(LargeTicketFiles::teamsWorkbookParts(20'000)));

    ReadControl first;
    ReadControl second;
    ReadControl third;
    // The stopped read moves on no more once the next has begun.
    std::atomic<bool> secondBegun = false;
    std::atomic<bool> workedBeside = false;
    std::atomic<bool> thirdWorked = false;
    second.setWatcher([&](double) { secondBegun = true; });
    third.setWatcher([&](double) { thirdWorked = true; });
    std::thread secondReader;
    std::thread thirdReader;
    TicketFileRead secondRead;
    TicketFileRead thirdRead;
    bool waited = false;
    first.setWatcher([&](double fraction) {
        if (secondBegun)
            workedBeside = true;
        if (waited || fraction < 0.3)
            return;
        waited = true;
        // Stopped, and the same file chosen twice again at once: the first
        // of those is stopped while it waits.
        first.stop();
        secondReader = std::thread([&] { secondRead = TicketFileRead::read(path, QTimeZone::utc(), second); });
        thirdReader = std::thread([&] { thirdRead = TicketFileRead::read(path, QTimeZone::utc(), third); });
        third.stop();
        // What the stopped read would do beside them, it does here.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    const TicketFileRead firstRead = TicketFileRead::read(path, QTimeZone::utc(), first);
    secondReader.join();
    thirdReader.join();

    EXPECT_TRUE(firstRead.stopped);
    EXPECT_FALSE(firstRead.parsed);
    EXPECT_TRUE(thirdRead.stopped);
    EXPECT_FALSE(thirdWorked);
    EXPECT_FALSE(secondRead.stopped);
    ASSERT_TRUE(secondRead.parsed);
    EXPECT_EQ(secondRead.parsed->rows.size(), 20'000);
    EXPECT_FALSE(workedBeside);
}
