// dialog.save_text: the chooser's answer decides what is written, and where; the name can never pick a folder.
#include "app/facilities.h"
#include "base/host_context.h"
#include "fakes/overlay_fakes.h"
#include "fakes/queue_executor.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace cantora;

namespace {

// The context holds pointers to the fixture's own members. As facilities is declared after them,
// it is destroyed first and does not outlive what it may use.
struct SaveFacilityFixture : ::testing::Test {
    fakes::FakeWindow main { "main" };
    fakes::FakeWindows windows;
    fakes::QueueExecutor executor;
    HostContext context;
    FacilityTable facilities;
    // One folder per test: ctest runs them side by side.
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir())
        / ("cantora-save-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));

    SaveFacilityFixture()
    {
        // Clears what an earlier run may have left, so a test can take an empty folder as proof
        // that nothing was written.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        windows.windows.push_back(&main);
        context.windows = &windows;
        context.executor = &executor;
        register_save_facility(facilities, context);
    }

    // Calls the facility as the main window and returns its answer. Work put on the queue runs
    // inside drain() on this thread, so the callback may refer to the local answer. If no answer
    // came, the test is marked failed and an error is returned in its place.
    FacilityResult call(Json const& args)
    {
        std::optional<FacilityResult> answer;
        (*facilities.find("dialog.save_text"))(
            CallOrigin { "main" }, args, [&](FacilityResult result) { answer = std::move(result); });
        executor.drain();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(std::unexpected(std::string("no answer")));
    }

    // Binary mode keeps line ends as they were written. A missing file gives an empty string, the
    // same as an empty one.
    static std::string read(std::filesystem::path const& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

Json lrc_args()
{
    return { { "name", "Band - Song.lrc" }, { "text", "[ti:Song]\n[00:01.00]Hi\n" }, { "folder", "/music/lyrics" },
        { "title", "Save lyrics" } };
}

} // namespace

TEST_F(SaveFacilityFixture, WritesTheTextWhereTheUserChoseAndAnswersThePath)
{
    const auto path = (folder / "Chosen name.lrc").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // call. Its 38 bytes outnumber the 23 new ones, so leftovers would show if the file were not
    // cut first.
    std::ofstream(path) << "an older, longer file that is replaced";
    main.save_answer = path;
    auto answer = call(lrc_args());
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, Json(path));
    EXPECT_EQ(read(path), "[ti:Song]\n[00:01.00]Hi\n");
    ASSERT_EQ(main.save_requests.size(), 1u);
    EXPECT_EQ(main.save_requests[0].name, "Band - Song.lrc");
    EXPECT_EQ(main.save_requests[0].folder, "/music/lyrics");
    EXPECT_EQ(main.save_requests[0].title, "Save lyrics");
}

TEST_F(SaveFacilityFixture, ACancelledChooserWritesNothingAndAnswersNull)
{
    main.save_answer = std::nullopt;
    auto answer = call(lrc_args());
    ASSERT_TRUE(answer) << answer.error();
    // Cancelling is a successful answer holding null, which a caller can tell from a failure.
    EXPECT_TRUE(answer->is_null());
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(SaveFacilityFixture, FailuresAreAnswersNotCrashes)
{
    struct Case {
        const char* what;
        Json args;
        // Three outcomes of the chooser: an error when it cannot be shown, empty when cancelled,
        // or the chosen path.
        std::expected<std::optional<std::string>, std::string> chosen;
        std::string error;
    };
    Json no_name = lrc_args();
    no_name.erase("name");
    Json with_folder = lrc_args();
    with_folder["name"] = "../../etc/passwd";
    Json huge = lrc_args();
    // Five MiB of text, past the facility's size limit.
    huge["text"] = std::string(5 * 1024 * 1024, 'x');
    // The first three cases use a cancelled chooser, which alone would give a successful null. An
    // error therefore shows that the arguments themselves were refused. In the last case the
    // parent folder does not exist, so the file cannot be opened.
    const Case cases[] = {
        { "no name", no_name, std::nullopt, "dialog.save_text" },
        { "a name with a folder", with_folder, std::nullopt, "expected a file name without a folder" },
        { "text past the lyrics limits", huge, std::nullopt, "larger than" },
        { "no chooser", lrc_args(), std::unexpected("saving files is not available on this system"),
            "saving files is not available on this system" },
        { "a folder that cannot be written", lrc_args(), (folder / "missing" / "x.lrc").string(), "cannot write" },
    };
    for (auto const& c : cases) {
        main.save_answer = c.chosen;
        auto answer = call(c.args);
        ASSERT_FALSE(answer) << c.what;
        // Only a part of the message is compared, as the full text may carry more detail.
        EXPECT_NE(answer.error().find(c.error), std::string::npos) << c.what << ": " << answer.error();
    }
}
