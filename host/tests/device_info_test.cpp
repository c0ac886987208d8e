/*
 * Checks how the device gets its display name, how its details are written as JSON, and how the
 * main window is brought forward. The name comes from the computer name, then the host name, then
 * a fixed word, and is cut to a byte limit. The window test uses a recording registry, so the
 * order of the calls can be compared.
 */
#include "app/device_info.h"
#include "app/show_main.h"
#include "fakes/recording_window.h"
#include <gtest/gtest.h>

using namespace cantora;

TEST(DeviceInfo, CutsOnCharacterBoundaries)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    std::string fifty_nine(59, 'a');
    // The limit is 60 bytes, not characters, and a character is kept whole or dropped whole. 56
    // letters and a 4-byte emoji make exactly 60, so the emoji stays; with 57 letters it would end
    // at 61, so the result is 57 bytes.
    std::vector<Case> cases = {
        { "DESKTOP-1", "DESKTOP-1" }, { std::string(60, 'x'), std::string(60, 'x') },
        { std::string(61, 'x'), std::string(60, 'x') },
        { fifty_nine + "é", fifty_nine },                      // 2-byte char straddles byte 60
        { fifty_nine + "a€", fifty_nine + "a" },               // 3-byte char starts at byte 60
        { std::string(58, 'a') + "€b", std::string(58, 'a') }, // 3-byte char over bytes 58..60
        { std::string(57, 'a') + "😀", std::string(57, 'a') },  // 4-byte char over bytes 57..60
        { std::string(56, 'a') + "😀z", std::string(56, 'a') + "😀" }, { "  spaced  ", "  spaced  " }, // not trimmed
    };
    for (auto const& c : cases)
        EXPECT_EQ(device_name(c.text, std::nullopt), c.expected) << c.text;
}

TEST(DeviceInfo, FallsBackToHostNameThenCantora)
{
    EXPECT_EQ(device_name(std::nullopt, "studio-pc"), "studio-pc");
    EXPECT_EQ(device_name(std::string(""), "studio-pc"), "studio-pc");
    // Bytes that are not valid UTF-8 count as no name, just like an empty string.
    EXPECT_EQ(device_name(std::string("\xff\xfe"), "studio-pc"), "studio-pc");
    EXPECT_EQ(device_name(std::nullopt, std::nullopt), "Cantora");
    EXPECT_EQ(device_name(std::string(""), std::string("")), "Cantora");
}

TEST(DeviceInfo, AnswersNameThenPlatformThenInstallation)
{
    // The middle value, `linux-x86_64`, is left out of the answer.
    EXPECT_EQ(device_info_json("DESKTOP-1", { "linux", "linux-x86_64", "package" }).dump(),
        R"({"name":"DESKTOP-1","platform":"linux","installation":"package"})");
}

TEST(ShowMain, UnminimizesShowsAndFocusesInOrderIgnoringFailures)
{
    fakes::RecordingWindows windows;
    auto& main = windows.add("main");
    show_main_window(windows);
    EXPECT_EQ(main.calls, (std::vector<std::string> { "unminimize", "show", "set_focus" }));
    fakes::RecordingWindows none;
    show_main_window(none); // nothing to do, nothing breaks
}
