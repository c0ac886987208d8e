// The real executable started as a desktop starts it (no driver) and ended as a desktop ends it: what it
// leaves behind in the user's runtime directory. Needs a display and a session bus (scripts/headless).
#include "linux/driven_app.h"
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace cantora::app_tests;
namespace fs = std::filesystem;

namespace {

// The tray icon folders ("cantora-<pid>-icons") in `runtime`.
std::vector<std::string> icon_folders(std::string const& runtime)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto const& entry : fs::directory_iterator(runtime, error)) {
        auto name = entry.path().filename().string();
        if (name.starts_with("cantora-") && name.ends_with("-icons"))
            found.push_back(name);
    }
    return found;
}

} // namespace

TEST(AppLifecycle, EndingTheAppRemovesItsTrayIconFolderAndOnesLeftByDeadRuns)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display: run inside scripts/headless";
    auto runtime = make_temp_dir("cantora-runtime-");
    ASSERT_TRUE(runtime) << runtime.error();
    fs::permissions(*runtime, fs::perms::owner_all, fs::perm_options::replace);
    // What a run that was killed outright leaves: no process has that id.
    fs::create_directories(*runtime + "/cantora-2147483646-icons");
    std::ofstream(*runtime + "/cantora-2147483646-icons/com.vocabrie.cantora-tray.png") << "x";

    pid_t app = spawn_group({ CANTORA_EXECUTABLE }, environment_with({ { "XDG_RUNTIME_DIR", *runtime } }));
    ASSERT_GT(app, 0);
    std::string ours = "cantora-" + std::to_string(app) + "-icons";
    EXPECT_TRUE(wait_until([&] { return icon_folders(*runtime) == std::vector<std::string> { ours }; }))
        << "the app's own folder, and only that one";

    // A session ending sends SIGTERM.
    kill(app, SIGTERM);
    int status = -1;
    ASSERT_TRUE(wait_until([&] { return waitpid(app, &status, WNOHANG) == app; })) << "the app did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(icon_folders(*runtime), std::vector<std::string> {});
    end_group(app);
    fs::remove_all(*runtime);
}
