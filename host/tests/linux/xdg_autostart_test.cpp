// The autostart entry on disk: written with this executable and --autostart, read back, switched off by
// the desktop's own settings (Hidden=true), removed.
#include "platform/linux/xdg_autostart.h"
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <sstream>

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
