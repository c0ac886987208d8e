// The autostart entry on disk: written with this executable and --autostart, read back, switched off by
// the desktop's own settings (Hidden=true), removed, and skipped once the program is gone (TryExec).
#include "platform/linux/xdg_autostart.h"
#include <filesystem>
#include <fstream>
#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace cantora::platform::linux_backend;

TEST(XdgAutostart, WritesReadsAndRemovesItsEntry)
{
    XdgAutostart autostart("com.vocabrie.cantora.test", "Cantora", "/opt/My Apps/cantora");
    auto path = autostart.entry_path();
    EXPECT_EQ(path, std::string(g_get_user_config_dir()) + "/autostart/com.vocabrie.cantora.test.desktop");
    std::filesystem::remove(path);
    EXPECT_EQ(autostart.enabled(), false);

    ASSERT_TRUE(autostart.set_enabled(true));
    EXPECT_EQ(autostart.enabled(), true);
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    EXPECT_TRUE(text.str().contains("Exec=\"/opt/My Apps/cantora\" --autostart\n")) << text.str();
    EXPECT_TRUE(text.str().contains("Type=Application\n")) << text.str();

    // The desktop's startup settings switch an entry off with Hidden=true.
    std::ofstream(path, std::ios::app) << "Hidden=true\n";
    EXPECT_EQ(autostart.enabled(), false);

    ASSERT_TRUE(autostart.set_enabled(true));
    ASSERT_TRUE(autostart.set_enabled(false));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(autostart.enabled(), false);
    ASSERT_TRUE(autostart.set_enabled(false)) << "switching off twice is no error";
}

// A purged program leaves the user's entry behind; with TryExec the desktop no longer starts it.
TEST(XdgAutostart, AnEntryWhoseProgramIsGoneIsSkippedByTheDesktop)
{
    auto folder = std::filesystem::temp_directory_path() / ("cantora-autostart-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "My Apps");
    auto program = folder / "My Apps" / "cantora";
    std::ofstream(program) << "#!/bin/sh\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    XdgAutostart autostart("com.vocabrie.cantora.tryexec", "Cantora", program.string());
    ASSERT_TRUE(autostart.set_enabled(true));
    auto path = autostart.entry_path();
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    EXPECT_TRUE(text.str().contains("\nTryExec=" + program.string() + "\n")) << text.str();

    // GLib reads autostart entries the way desktops do: an entry whose TryExec is missing is not loaded.
    auto loads = [&] {
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str());
        if (info)
            g_object_unref(info);
        return info != nullptr;
    };
    EXPECT_TRUE(loads());
    std::filesystem::remove(program);
    EXPECT_FALSE(loads());

    ASSERT_TRUE(autostart.set_enabled(false));
    std::filesystem::remove_all(folder);
}
