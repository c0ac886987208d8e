// The real app with its data folder on a small file system of its own (a tmpfs in a mount namespace of the
// app's, so it needs root, as CI has): nearly full from the start, the main window says so in one lasting
// notice, the host answers storage_check as full and says so on standard error; once the test makes room (through
// /proc/<pid>/root, into the app's namespace) the notice goes. Needs a display and a session bus (scripts/headless).
#include "linux/driven_app.h"
#include "linux/overlay_gtk_env.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace cantora;
using namespace cantora::app_tests;

namespace {

constexpr char const* kNotice = "//*[@data-testid='disk-full']";

// Whether this process may make a mount namespace with a tmpfs in it.
bool can_mount_tmpfs(std::string const& scratch)
{
    return geteuid() == 0
        && testing_env::run_program({ "unshare", "-m", "sh", "-c",
               "mount -t tmpfs -o size=64k tmpfs '" + scratch + "' && umount '" + scratch + "'" })
        == 0;
}

} // namespace

TEST(DiskFull, ANearlyFullDataFolderShowsOneLastingNoticeUntilThereIsRoomAgain)
{
    if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a display and a session bus: run inside scripts/headless";
    auto scratch = make_temp_dir("cantora-disk-full-");
    ASSERT_TRUE(scratch) << scratch.error();
    if (!can_mount_tmpfs(*scratch))
        GTEST_SKIP() << "needs root to mount a tmpfs in a mount namespace of its own";
    // The program with its data folder on a 4 MiB tmpfs of which a filler takes 3.5 MiB: less than a write of
    // local storage needs is left.
    std::string wrapper = *scratch + "/cantora-on-a-full-disk";
    {
        std::ofstream script(wrapper);
        script << "#!/bin/sh\nexec unshare -m sh -c 'mount -t tmpfs -o size=4m tmpfs \"$XDG_DATA_HOME\" && "
                  "head -c 3670016 /dev/zero > \"$XDG_DATA_HOME/filler\" && exec \"$0\" \"$@\"' '"
               << app_executable() << "' \"$@\"\n";
    }
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    auto started = DrivenApp::start(Profile::new_user, Launch::by_test, wrapper);
    ASSERT_TRUE(started) << started.error();
    auto& app = **started;

    ASSERT_TRUE(app.in_window("main"));
    ASSERT_TRUE(app.wait_for(kNotice)) << "the main window shows no notice";
    EXPECT_EQ(app.script("return document.querySelector(arguments[0]).textContent;",
                  Json::array({ "[data-testid='disk-full']" })),
        "Your disk is full, so Cantora can’t save your changes.");
    EXPECT_EQ(app.script("return document.querySelectorAll(\"[data-testid='disk-full']\").length;"), 1);
    EXPECT_EQ(app.invoke("main", "storage_check"), Json({ { "ok", { { "full", true } } } }));
    EXPECT_TRUE(app.standard_error().contains("the data folder's disk is full")) << app.standard_error();
    auto shot = app.save_screenshot("disk-full.png");
    EXPECT_TRUE(shot) << shot.error();

    // Room again: the filler goes, seen through the app's own view of the file system.
    std::string filler = "/proc/" + std::to_string(app.process()) + "/root" + app.data_dir() + "/filler";
    ASSERT_TRUE(std::filesystem::exists(filler)) << filler;
    std::filesystem::remove(filler);
    EXPECT_TRUE(wait_until([&] {
        return app.script("return !document.querySelector(\"[data-testid='disk-full']\");") == true;
    })) << "the notice stayed after room was made";
    EXPECT_EQ(app.invoke("main", "storage_check"), Json({ { "ok", { { "full", false } } } }));
    EXPECT_TRUE(app.standard_error().contains("the data folder's disk has room again")) << app.standard_error();
}
