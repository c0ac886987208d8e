/*
 * Runs the overlay and tray commands against fakes. A test looks a command up in the table by
 * name, calls its handler with JSON arguments, then judges the answer, the published events and
 * what the fake tray, overlay window and web engine hold afterwards. All tests but one share a
 * fixture whose tray is already set up; the last of the kind builds its own host to show the
 * commands work without a tray. The rule checked again and again is that tray_set_labels applies
 * either the whole record or none of it.
 */
#include "commands/command_table.h"
#include "fakes/app_fakes.h"
#include "fakes/overlay_fakes.h"
#include "overlay/labels.h"
#include "overlay/overlay_commands.h"
#include "overlay/tray_menu.h"
#include "platform/tray.h"
#include <gtest/gtest.h>

using namespace cantora;

namespace {

// Members are built in the order they are declared, so host must stay above control, which is
// constructed from host.context.
struct OverlayCommandsTest : ::testing::Test {
    fakes::OverlayHost host;
    overlay::OverlayControl control { host.context };
    fakes::FakeWebEngine engine;
    commands::CommandTable table;

    void SetUp() override
    {
        // The engine is handed over here as a pointer, so the crash dialog's texts can be read
        // back from the fake after a call.
        overlay::register_commands(table, control, host.context.windows, &engine);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to look up
        // tray items that were not created.
        ASSERT_TRUE(overlay::setup_tray(control, &host.tray, {}));
    }
    commands::CommandResult call(std::string const& name, Json const& args = Json::object())
    {
        auto const* command = table.find(name);
        EXPECT_NE(command, nullptr) << name;
        // Checked on every call made through this helper, so each command used by the fixture's
        // tests is also held to running on the main thread.
        EXPECT_EQ(command->runs_on, commands::RunsOn::MainThread) << name;
        return command->handler(args);
    }
    std::string label(char const* item) { return host.tray.find(item)->label; }
};

Json labels(Json fields)
{
    return Json { { "labels", std::move(fields) } };
}

Json english()
{
    // A list of pairs that each start with a string becomes a JSON object. The result is a
    // complete valid record, which tests copy and then break or extend in one place.
    return { { "show", "Show Main Window" }, { "overlay", "Desktop Lyrics" },
        { "lock", "Lock Desktop Lyrics ({keys})" }, { "quit", "Quit Cantora" } };
}

} // namespace

TEST_F(OverlayCommandsTest, StatusAndSettersAnswerAsTheTableSays)
{
    // Comparing the dumped text fixes the field order as well as the values: visible comes before
    // locked, which alphabetical order would reverse.
    EXPECT_EQ(call("overlay_status").value().dump(), R"({"visible":false,"locked":false})");
    EXPECT_EQ(call("overlay_set_visible", { { "visible", true } }).value(), nullptr);
    EXPECT_EQ(call("overlay_set_locked", { { "locked", true } }).value(), nullptr);
    EXPECT_EQ(call("overlay_status").value().dump(), R"({"visible":true,"locked":true})");
    // Two setter calls make two events; the two status reads publish nothing.
    EXPECT_EQ(host.events.events.size(), 2u);
}

// Arguments are not converted: the string "yes" is no boolean, and neither is the number 1. A
// missing argument gets the same error as a mistyped one.
TEST_F(OverlayCommandsTest, MistypedOrMissingArgumentsAreRejectedWithoutAnEvent)
{
    struct Case {
        char const* command;
        Json args;
        char const* error_start;
    };
    Case const cases[] = {
        { "overlay_set_locked", { { "locked", "yes" } }, "invalid args `locked` for command `overlay_set_locked`" },
        { "overlay_set_locked", Json::object(), "invalid args `locked` for command `overlay_set_locked`" },
        { "overlay_set_visible", { { "visible", 1 } }, "invalid args `visible` for command `overlay_set_visible`" },
    };
    for (auto const& c : cases) {
        auto result = call(c.command, c.args);
        ASSERT_FALSE(result) << c.args.dump();
        // Only the start of the message is fixed, so the detail after it may change without
        // breaking the test.
        EXPECT_TRUE(result.error().starts_with(c.error_start)) << result.error();
    }
    // The rejected calls came before any valid one, so an event or a changed flag here could only
    // come from them.
    EXPECT_TRUE(host.events.events.empty());
    EXPECT_FALSE(control.locked());
    EXPECT_FALSE(host.overlay.visible);
}

// Nothing has called tray_set_labels yet, so these are the texts setup_tray gives the items by
// itself.
TEST_F(OverlayCommandsTest, StartupMenuReadsTraditionalChineseWithTheShortcutInTheLockItem)
{
    EXPECT_EQ(label("show"), "顯示主視窗");
    EXPECT_EQ(label("overlay"), "桌面歌詞");
    EXPECT_EQ(label("lock"), "鎖定桌面歌詞（Ctrl+Alt+L）");
    EXPECT_EQ(label("quit"), "結束 Cantora");
}

TEST_F(OverlayCommandsTest, SetLabelsRelabelsEveryItemWithTheLockLabelRule)
{
    struct Case {
        char const* lock_template;
        char const* lock_label;
    };
    // Every {keys} is replaced by the shortcut. A template without one gets the shortcut appended
    // in brackets after a space, so "Lock" becomes "Lock (Ctrl+Alt+L)". Near misses such as
    // "{key}" and an unclosed "{keys" are not placeholders: they stay as written and the shortcut
    // is appended.
    Case const cases[] = {
        { "Lock Desktop Lyrics ({keys})", "Lock Desktop Lyrics (Ctrl+Alt+L)" },
        { "Lock", "Lock (Ctrl+Alt+L)" },
        { "{keys} locks, {keys} unlocks", "Ctrl+Alt+L locks, Ctrl+Alt+L unlocks" },
        { "{keys}", "Ctrl+Alt+L" },
        { "", " (Ctrl+Alt+L)" },
        { "{key} {keys", "{key} {keys (Ctrl+Alt+L)" },
    };
    for (auto const& c : cases) {
        // Starts from a fresh complete record each round, because a call that lacks one of the
        // four labels is rejected.
        auto fields = english();
        fields["lock"] = c.lock_template;
        ASSERT_EQ(call("tray_set_labels", labels(fields)).value(), nullptr);
        EXPECT_EQ(label("lock"), c.lock_label) << c.lock_template;
    }
    EXPECT_EQ(label("show"), "Show Main Window");
    EXPECT_EQ(label("overlay"), "Desktop Lyrics");
    EXPECT_EQ(label("quit"), "Quit Cantora");
}

TEST_F(OverlayCommandsTest, OverlayTitleIsOptional)
{
    // Written straight into the fake, so a call that wrongly touched the title would overwrite it
    // and be noticed.
    host.overlay.title = "Cantora 桌面歌詞";
    ASSERT_TRUE(call("tray_set_labels", labels(english())));
    EXPECT_EQ(host.overlay.title, "Cantora 桌面歌詞");

    auto fields = english();
    fields["overlayTitle"] = "Cantora Desktop Lyrics";
    ASSERT_TRUE(call("tray_set_labels", labels(fields)));
    EXPECT_EQ(host.overlay.title, "Cantora Desktop Lyrics");
}

TEST_F(OverlayCommandsTest, ABadLabelsRecordRelabelsNothing)
{
    struct Case {
        char const* what;
        Json args;
    };
    // Each broken record differs from a valid one in a single field, so the rejection can only be
    // due to that field.
    auto without_quit = english();
    without_quit.erase("quit");
    auto numeric_show = english();
    numeric_show["show"] = 3;
    auto numeric_title = english();
    // All four labels in this record are good and only the optional title is wrong. It fails if
    // the labels are applied before the title has been checked.
    numeric_title["overlayTitle"] = false;
    Case const cases[] = {
        { "no quit", labels(without_quit) },
        { "show is a number", labels(numeric_show) },
        { "overlayTitle is a boolean", labels(numeric_title) },
        { "labels is a string", { { "labels", "Show" } } },
        { "no labels", Json::object() },
    };
    for (auto const& c : cases) {
        auto result = call("tray_set_labels", c.args);
        ASSERT_FALSE(result) << c.what;
        EXPECT_TRUE(result.error().starts_with("invalid args `labels` for command `tray_set_labels`"))
            << result.error();
        // The valid records carry "Show Main Window" here, so a partly applied call would replace
        // the startup text.
        EXPECT_EQ(label("show"), "顯示主視窗") << c.what;
        EXPECT_EQ(label("lock"), "鎖定桌面歌詞（Ctrl+Alt+L）") << c.what;
        EXPECT_EQ(host.overlay.title, "") << c.what;
    }
}

TEST_F(OverlayCommandsTest, LongAndOddTextIsKeptAsGiven)
{
    std::string const long_text(10000, 'x');
    auto fields = english();
    fields["show"] = long_text;
    // Characters that a menu toolkit, markup parser or format function could treat specially. The
    // end is a backslash followed by the letter n, not a line break. All of it must reach the tray
    // item unchanged.
    fields["overlay"] = "_Desktop__Lyrics & <b>bold</b> %s \\n";
    fields["quit"] = "終了 🎤";
    ASSERT_TRUE(call("tray_set_labels", labels(fields)));
    EXPECT_EQ(label("show"), long_text);
    EXPECT_EQ(label("overlay"), "_Desktop__Lyrics & <b>bold</b> %s \\n");
    EXPECT_EQ(label("quit"), "終了 🎤");
}

TEST(OverlayCommandsBeforeTray, SetLabelsWithoutTrayStillRetitles)
{
    fakes::OverlayHost host;
    overlay::OverlayControl control(host.context);
    commands::CommandTable table;
    // The engine is null and setup_tray is never called. The record has no webProcessDialog, and
    // the call must still succeed and set the window title.
    overlay::register_commands(table, control, host.context.windows, nullptr);
    auto fields = english();
    fields["overlayTitle"] = "Lyrics";
    EXPECT_TRUE(table.find("tray_set_labels")->handler(labels(fields)));
    EXPECT_EQ(host.overlay.title, "Lyrics");
}

TEST_F(OverlayCommandsTest, TheFileChooserTextsReachTheWindowsAndABrokenSetRejectsTheCall)
{
    auto fields = english();
    // Optional like overlayTitle, but complete or not at all: once the object is present, all
    // three texts must be strings.
    fields["fileChooser"]
        = { { "title", "Import lyrics" }, { "lyricsFiles", "Lyrics files (*.lrc)" }, { "allFiles", "All files" } };
    ASSERT_TRUE(call("tray_set_labels", labels(fields)));
    EXPECT_EQ(host.overlay.chooser_texts,
        (platform::FileChooserTexts { "Import lyrics", "Lyrics files (*.lrc)", "All files" }));

    // Without them (an older document) the texts stay as they were.
    ASSERT_TRUE(call("tray_set_labels", labels(english())));
    EXPECT_EQ(host.overlay.chooser_texts.title, "Import lyrics");

    // Three ways to be broken: not an object, a member of the wrong type, and a missing member.
    for (Json broken :
        { Json("Import lyrics"), Json { { "title", "Import" }, { "lyricsFiles", 3 }, { "allFiles", "All" } },
            Json { { "title", "Import" }, { "allFiles", "All" } } }) {
        fields["fileChooser"] = broken;
        // Changed together with the broken part, so that labels applied before fileChooser was
        // checked would show up as "Quit now".
        fields["quit"] = "Quit now";
        auto answer = call("tray_set_labels", labels(fields));
        ASSERT_FALSE(answer) << broken.dump();
        EXPECT_TRUE(answer.error().starts_with("invalid args `labels` for command `tray_set_labels`"))
            << answer.error();
        EXPECT_EQ(label("quit"), "Quit Cantora") << "nothing of a rejected call is applied";
    }
}

TEST_F(OverlayCommandsTest, TheCrashDialogsTextsReachTheEngineAndABrokenSetRejectsTheCall)
{
    // Default-constructed texts are the English ones, and the engine must hold the same before any
    // call.
    platform::WebProcessDialogTexts const english_dialog;
    EXPECT_EQ(engine.dialog_texts, english_dialog) << "English until the document sends its own";
    auto fields = english();
    fields["webProcessDialog"] = { { "title", "Cantora のウィンドウがまた動かなくなりました" },
        { "message", "もう一度試すか、終了してください。" }, { "retry", "再試行" }, { "quit", "終了" } };
    ASSERT_TRUE(call("tray_set_labels", labels(fields)));
    EXPECT_EQ(engine.dialog_texts,
        (platform::WebProcessDialogTexts {
            "Cantora のウィンドウがまた動かなくなりました", "もう一度試すか、終了してください。", "再試行", "終了" }));

    ASSERT_TRUE(call("tray_set_labels", labels(english())));
    EXPECT_EQ(engine.dialog_texts.retry, "再試行") << "without them the texts stay as they were";

    for (Json broken : { Json("Quit"), Json { { "title", "T" }, { "message", "M" }, { "retry", 1 }, { "quit", "Q" } },
             Json { { "title", "T" }, { "message", "M" }, { "retry", "R" } } }) {
        // The other fields stay valid and the last broken set has a usable retry text, "R", so
        // applying the texts one by one would replace the Japanese one checked below.
        fields["webProcessDialog"] = broken;
        auto answer = call("tray_set_labels", labels(fields));
        ASSERT_FALSE(answer) << broken.dump();
        EXPECT_TRUE(answer.error().starts_with("invalid args `labels` for command `tray_set_labels`"))
            << answer.error();
        EXPECT_EQ(engine.dialog_texts.retry, "再試行") << "nothing of a rejected call is applied";
    }
}
