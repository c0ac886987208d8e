// The Debian package as a user meets it once apt-get has installed it: the menu entry, its icon and URL
// handlers, and the installed program's windows carrying the class the entry names. Runs only through
// scripts/test-deb (ctest label "package"), which installs the package and sets CANTORA_APP_EXECUTABLE.
#include "linux/app_flow_support.h"
#include "linux/driven_app.h"
#include "linux/x11_probe.h"
#include <array>
#include <cstdio>
#include <filesystem>
#include <glib.h>
#include <gtest/gtest.h>
#include <memory>

using namespace cantora;
using namespace cantora::app_tests;

namespace {

constexpr char const* kDesktopEntry = "/usr/share/applications/com.vocabrie.cantora.desktop";

std::string entry_value(GKeyFile* file, char const* key)
{
    g_autofree char* value = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr);
    return value ? value : "";
}

// The class half of WM_CLASS, as xprop prints it: WM_CLASS(STRING) = "cantora", "Cantora".
std::string window_class(unsigned long id)
{
    std::string command = "xprop -id " + std::to_string(id) + " WM_CLASS";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return "";
    std::array<char, 512> buffer {};
    std::string out;
    while (fgets(buffer.data(), int(buffer.size()), pipe.get()))
        out += buffer.data();
    auto last_open = out.rfind(", \"");
    auto last_close = out.rfind('"');
    if (last_open == std::string::npos || last_close <= last_open + 3)
        return "";
    return out.substr(last_open + 3, last_close - last_open - 3);
}

class InstalledPackage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("CANTORA_APP_EXECUTABLE"))
            GTEST_SKIP() << "runs through scripts/test-deb, against the installed package";
        m_entry.reset(g_key_file_new());
        GError* error = nullptr;
        ASSERT_TRUE(g_key_file_load_from_file(m_entry.get(), kDesktopEntry, G_KEY_FILE_NONE, &error))
            << (error ? error->message : kDesktopEntry);
    }

    std::unique_ptr<GKeyFile, decltype(&g_key_file_unref)> m_entry { nullptr, g_key_file_unref };
};

TEST_F(InstalledPackage, TheMenuEntryStartsTheInstalledProgramAndHandlesTheSignInLinks)
{
    EXPECT_EQ(entry_value(m_entry.get(), "Exec"), "cantora %u");
    EXPECT_EQ(entry_value(m_entry.get(), "Categories"), "AudioVideo;Audio;");
    EXPECT_EQ(entry_value(m_entry.get(), "NoDisplay"), "");
    g_autofree char* on_path = g_find_program_in_path("cantora");
    ASSERT_TRUE(on_path);
    EXPECT_EQ(std::filesystem::canonical(on_path), std::filesystem::canonical(app_executable()));
    EXPECT_EQ(std::filesystem::canonical(on_path), std::filesystem::path("/usr/lib/cantora/cantora"));
    auto mime = entry_value(m_entry.get(), "MimeType");
    EXPECT_TRUE(mime.contains("x-scheme-handler/cantora;")) << mime;
    EXPECT_TRUE(mime.contains(".googleusercontent.apps.")) << mime; // the reversed Google client id

    // The icon in every size of the theme, and a scalable one.
    auto icon = entry_value(m_entry.get(), "Icon");
    for (char const* size : { "16x16", "32x32", "48x48", "64x64", "128x128", "256x256", "512x512" })
        EXPECT_TRUE(std::filesystem::exists(std::string("/usr/share/icons/hicolor/") + size + "/apps/" + icon + ".png"))
            << size;
    EXPECT_TRUE(std::filesystem::exists("/usr/share/icons/hicolor/scalable/apps/" + icon + ".svg"));
    EXPECT_TRUE(std::filesystem::exists("/usr/share/metainfo/com.vocabrie.cantora.metainfo.xml"));
}

TEST_F(InstalledPackage, TheWindowsCarryTheClassTheMenuEntryNames)
{
    auto app = DrivenApp::start();
    ASSERT_TRUE(app) << app.error();
    std::optional<X11Window> main;
    ASSERT_TRUE(wait_until([&] { return (main = find_window_by_role("main")) && main->viewable; }));
    EXPECT_EQ(window_class(main->id), entry_value(m_entry.get(), "StartupWMClass"));
}

TEST_F(InstalledPackage, ThePackageManagerUpdatesItAndItsMenuEntryStaysVisible)
{
    auto service = flow_tests::DevService::start(flow_tests::kServicePort, flow_tests::kEmail, flow_tests::kPassword);
    ASSERT_TRUE(service) << service.error();
    auto app = DrivenApp::start();
    ASSERT_TRUE(app) << app.error();
    auto& driven = **app;
    ASSERT_TRUE(driven.in_window("main"));
    auto info = driven.driver().execute_async(R"(
const done = arguments[arguments.length - 1];
window.__CANTORA_IPC__.invoke('device_info', {}).then(done, (e) => done(String(e)));
)");
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->value("installation", ""), "package") << info->dump();

    // A new user signs in and opens the account panel: no update button, the package manager's note instead.
    auto field = [&](char const* xpath) {
        auto found = driven.wait_for(xpath);
        EXPECT_TRUE(found) << xpath;
        return found.value_or("");
    };
    ASSERT_TRUE(driven.driver().send_keys(field(flow_tests::kEmailField), flow_tests::kEmail));
    ASSERT_TRUE(driven.driver().send_keys(field(flow_tests::kPasswordField), flow_tests::kPassword));
    ASSERT_TRUE(driven.driver().click(field(flow_tests::kSignIn)));
    ASSERT_TRUE(driven.driver().click(field("//*[@data-testid='avatar']")));
    auto note = driven.wait_for("//*[@data-testid='update-packaged']");
    ASSERT_TRUE(note) << "the version row does not say where updates come from";
    EXPECT_EQ(driven.script("return document.querySelector('[data-testid=update-packaged]').textContent;"),
        "Updates come from your system’s package manager.");
    EXPECT_EQ(driven.script("return !!document.querySelector('.account-update');"), false);
    (void)driven.save_screenshot("package-account-panel.png");

    // The deep-link registration at start wrote no user entry of the package's id, which would hide its menu entry.
    EXPECT_FALSE(std::filesystem::exists(driven.home() + "/data/applications/com.vocabrie.cantora.desktop"));
}

} // namespace
