// A page's file request answered by the host's own chooser in a real window: the title the document sent,
// a file typed in as a person would (xdotool on the test's X server), the choice reaching the page, the
// folder remembered for the next time, and a cancelled chooser leaving the page without a file. (WebKit's
// automation answers file requests itself, so this window is not driven through WebDriver.)
#include "linux/driven_app.h"
#include "linux/overlay_gtk_env.h"
#include "platform/linux/gtk_web_window.h"
#include "platform/linux/native_file_chooser.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

using namespace cantora;
using namespace cantora::platform;
using namespace cantora::platform::linux_backend;
using testing_env::run_program;
using testing_env::spin_until;

namespace {

// One button over the whole page opens a hidden file input, as the import button does; the page's title
// tells what came of it.
constexpr char const* kPage = R"(<!doctype html>
<body style="margin:0"><input type="file" accept=".lrc" hidden>
<button style="width:100vw;height:100vh">Choose</button>
<script>
const input = document.querySelector('input');
document.querySelector('button').addEventListener('click', () => input.click());
input.addEventListener('change', () => { document.title = [...input.files].map((f) => f.name).join(','); });
input.addEventListener('cancel', () => { document.title = 'cancelled'; });
document.title = 'ready';
</script></body>)";

FileChooserTexts const kJapanese { "歌詞を読み込む", "歌詞ファイル (*.lrc)", "すべてのファイル" };

class NativeFileChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing_env::gtk_ready())
            GTEST_SKIP() << "needs a display (scripts/headless)";
        auto folder = app_tests::make_temp_dir("cantora-chooser-");
        ASSERT_TRUE(folder) << folder.error();
        m_folder = *folder;
        std::ofstream(m_folder + "/evening tide.lrc") << "[00:01.00]Evening tide\n";
        std::filesystem::remove(last_folder_file());

        WindowConfig config;
        config.label = "main";
        config.width = 400;
        config.height = 200;
        m_context = webkit_web_context_new();
        m_window = std::make_unique<GtkWebWindow>(config, m_context, nullptr, false, nullptr);
        m_window->set_file_chooser_texts(kJapanese);
        gtk_window_move(GTK_WINDOW(m_window->gtk_window()), 0, 0);
        gtk_widget_show(m_window->gtk_window());
        webkit_web_view_load_html(m_window->web_view(), kPage, nullptr);
        ASSERT_TRUE(spin_until([&] { return title() == "ready"; }, std::chrono::seconds(20)));
    }

    void TearDown() override
    {
        m_window.reset();
        if (m_context)
            g_object_unref(m_context);
    }

    std::string title()
    {
        char const* text = webkit_web_view_get_title(m_window->web_view());
        return text ? text : "";
    }

    bool chooser_shown()
    {
        return run_program({ "xdotool", "search", "--onlyvisible", "--name", std::string("^") + kJapanese.title + "$" })
            == 0;
    }

    // Keeps this process's main loop turning while xdotool works, since the chooser lives in it.
    bool wait_for(std::function<bool()> const& done) { return spin_until(done, std::chrono::seconds(20)); }

    void open_chooser()
    {
        ASSERT_EQ(run_program({ "xdotool", "mousemove", "200", "100", "click", "1" }), 0);
        ASSERT_TRUE(wait_for([&] { return chooser_shown(); })) << "no chooser titled with the document's text";
        ASSERT_EQ(run_program({ "xdotool", "search", "--onlyvisible", "--name",
                      std::string("^") + kJapanese.title + "$", "windowfocus" }),
            0);
        testing_env::spin_for(std::chrono::milliseconds(300));
    }

    std::string m_folder;
    WebKitWebContext* m_context { nullptr };
    std::unique_ptr<GtkWebWindow> m_window;
};

TEST_F(NativeFileChooser, TheChosenFileReachesThePageAndItsFolderIsRemembered)
{
    open_chooser();
    // Ctrl+L opens the location field; Return accepts the typed file.
    ASSERT_EQ(run_program({ "xdotool", "key", "ctrl+l" }), 0);
    testing_env::spin_for(std::chrono::milliseconds(300));
    ASSERT_EQ(run_program({ "xdotool", "type", "--delay", "15", m_folder + "/evening tide.lrc" }), 0);
    testing_env::spin_for(std::chrono::milliseconds(500));
    (void)std::system(("import -window root '" + app_tests::artifacts_dir() + "/chooser-typed.png'").c_str());
    ASSERT_EQ(run_program({ "xdotool", "key", "Return" }), 0);
    EXPECT_TRUE(wait_for([&] { return title() == "evening tide.lrc"; })) << title();
    EXPECT_TRUE(wait_for([&] { return !chooser_shown(); }));

    std::ifstream remembered(last_folder_file());
    std::string folder;
    std::getline(remembered, folder);
    EXPECT_EQ(folder, m_folder);
}

TEST_F(NativeFileChooser, ACancelledChooserGivesThePageNoFile)
{
    open_chooser();
    ASSERT_EQ(run_program({ "xdotool", "key", "Escape" }), 0);
    EXPECT_TRUE(wait_for([&] { return !chooser_shown(); }));
    EXPECT_TRUE(wait_for([&] { return title() == "cancelled"; })) << title();
}

// The save mode the document asks for through dialog.save_text: the offered name in the offered folder, taken
// with Return, reaches the caller and its folder is remembered; without a folder the remembered one comes first.
TEST_F(NativeFileChooser, SaveModeOffersTheNameInTheFolderAndAnswersTheChosenPath)
{
    std::optional<std::expected<std::optional<std::string>, std::string>> chosen;
    auto save = [&](std::string const& folder) {
        chosen.reset();
        m_window->choose_save_file({ "Save lyrics", "Band - Song.lrc", folder }, [&](auto answer) { chosen = answer; });
        auto shown = [] {
            return run_program({ "xdotool", "search", "--onlyvisible", "--name", "^Save lyrics$" }) == 0;
        };
        EXPECT_TRUE(wait_for(shown)) << "no save chooser titled with the document's text";
        EXPECT_EQ(run_program({ "xdotool", "search", "--onlyvisible", "--name", "^Save lyrics$", "windowfocus" }), 0);
        testing_env::spin_for(std::chrono::milliseconds(300));
    };

    save(m_folder);
    (void)std::system(("import -window root '" + app_tests::artifacts_dir() + "/chooser-save.png'").c_str());
    ASSERT_EQ(run_program({ "xdotool", "key", "Return" }), 0);
    ASSERT_TRUE(wait_for([&] { return chosen.has_value(); }));
    ASSERT_TRUE(*chosen) << chosen->error();
    EXPECT_EQ(**chosen, m_folder + "/Band - Song.lrc");
    std::ifstream remembered(last_folder_file());
    std::string folder;
    std::getline(remembered, folder);
    EXPECT_EQ(folder, m_folder);

    // A folder that is not there gives way to the remembered one; Escape answers nothing.
    save("/nowhere/at/all");
    ASSERT_EQ(run_program({ "xdotool", "key", "Escape" }), 0);
    ASSERT_TRUE(wait_for([&] { return chosen.has_value(); }));
    ASSERT_TRUE(*chosen) << chosen->error();
    EXPECT_FALSE(chosen->value().has_value());
}

TEST(FileChooserFilters, LyricsFilesComeFirstInBothSpellingsThenAllFiles)
{
    auto filters = chooser_filters(kJapanese);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, "歌詞ファイル (*.lrc)");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string> { "*.lrc", "*.LRC" }));
    EXPECT_EQ(filters[1].name, "すべてのファイル");
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string> { "*" }));
}

} // namespace
