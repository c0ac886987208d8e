// LRCLIB fixture folders: every record ends up with an id of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "bootstrap.h"

using namespace devservice;
using nlohmann::json;

namespace {

std::filesystem::path folder_with(const std::string& name, const json& records)
{
    // The process id separates test processes that run in parallel, and the name separates the
    // folders made within one process.
    const auto dir = std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // loader opens the folder.
    std::ofstream(dir / "records.json") << records.dump();
    return dir;
}

} // namespace

TEST(LrclibFixtures, TheCandidatesOfOneSongCarryTheirIds)
{
    auto records = load_lrclib_fixtures(std::filesystem::path(CANTORA_DEVSERVICE_FIXTURES_DIR) / "lrclib");
    ASSERT_TRUE(records) << records.error();
    std::vector<int64_t> ids;
    for (const auto& record : *records)
        if (record["trackName"].get<std::string>().starts_with("Morning Light"))
            ids.push_back(record["id"]);
    EXPECT_EQ(ids, (std::vector<int64_t> { 9101, 9102, 9103 }));
}

TEST(LrclibFixtures, MissingIdsFollowTheLargestAndRepeatsAreRefused)
{
    auto filled = load_lrclib_fixtures(
        folder_with("lrclib-ids", json::array({ { { "trackName", "A" } }, { { "id", 40 }, { "trackName", "B" } } })));
    ASSERT_TRUE(filled) << filled.error();
    // The record without an id stands before the one with 40 and still gets 41, so the largest id
    // must be known before a gap is filled.
    EXPECT_EQ((*filled)[0]["id"], 41);
    EXPECT_EQ((*filled)[1]["id"], 40);

    auto repeated
        = load_lrclib_fixtures(folder_with("lrclib-repeats", json::array({ { { "id", 5 } }, { { "id", 5 } } })));
    // A repeated id fails the whole load, and the message names the id.
    ASSERT_FALSE(repeated);
    EXPECT_NE(repeated.error().find("5 is used twice"), std::string::npos);
}
