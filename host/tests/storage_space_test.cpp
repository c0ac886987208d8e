/*
 * Drives StorageSpace with a fake disk whose free bytes and failure text are set before each
 * reading. check() takes a reading and full() must then agree with it, while the log gains a line
 * only when the state flips. The storage_check command is tested through its handler in a command
 * table, with the fake counting the readings.
 */
#include "app/storage_space.h"
#include "fakes/fake_disk_space.h"
#include <gtest/gtest.h>
#include <sstream>

using namespace cantora;

TEST(StorageSpace, IsFullBelowWhatAWriteNeedsUntilThereIsRoomAgainAndSaysSoOnEachChange)
{
    fakes::FakeDiskSpace disk;
    std::ostringstream log;
    StorageSpace space(&disk, log);
    struct Step {
        char const* what;
        std::uint64_t free;
        char const* failure;
        bool full;
    };
    // The steps run in order on one StorageSpace, so each starts from the state the last one left.
    // Both failed readings carry 0 free bytes: in the last step, using that number despite the
    // failure would wrongly report a full disk.
    Step const steps[] = {
        { "plenty of room", 1ull << 30, "", false },
        { "exactly what a write needs", kLocalStorageWriteBytes, "", false },
        { "a byte less", kLocalStorageWriteBytes - 1, "", true },
        { "a reading that fails keeps what was known", 0, "statvfs failed", true },
        { "still full", 0, "", true },
        { "room again", 50ull << 20, "", false },
        { "a failed reading while there is room", 0, "statvfs failed", false },
    };
    for (auto const& step : steps) {
        disk.free = step.free;
        disk.failure = step.failure;
        EXPECT_EQ(space.check(), step.full) << step.what;
        EXPECT_EQ(space.full(), step.full) << step.what;
    }
    // The seven steps flip the state twice, at "a byte less" and at "room again", so two lines are
    // expected.
    EXPECT_EQ(log.str(),
        "the data folder's disk is full: changes cannot be saved until there is room again\n"
        "the data folder's disk has room again: changes are saved\n")
        << "one line per change";
}

TEST(StorageSpace, WithoutAWayToKnowTheDiskIsNeverFullAndTheCommandAnswersEachReading)
{
    std::ostringstream log;
    StorageSpace unknown(nullptr, log);
    EXPECT_FALSE(unknown.check());

    fakes::FakeDiskSpace disk;
    StorageSpace space(&disk, log);
    commands::CommandTable table;
    register_storage_check(table, space);
    disk.free = 10;
    EXPECT_EQ(table.find("storage_check")->handler(Json::object()), Json({ { "full", true } }));
    disk.free = 1ull << 30;
    EXPECT_EQ(table.find("storage_check")->handler(Json::object()), Json({ { "full", false } }));
    EXPECT_EQ(disk.readings, 2) << "read at each ask, never from memory";
}
