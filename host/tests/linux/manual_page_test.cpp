// The manual page as `man` shows it: it names the start option, the files the program writes and how to quit.
#include "base/config.h"
#include "platform/autostart.h"
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace cantora;

namespace {

// The page rendered to plain text (groff, as man does), with groff's warnings.
std::string rendered_page()
{
    std::string command = std::string("groff -man -ww -Tascii -P-cbou -rLL=200n '") + CANTORA_SOURCE_DIR
        + "/packaging/linux/cantora.1' 2>&1";
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return text;
    std::array<char, 4096> buffer {};
    while (auto read = fread(buffer.data(), 1, buffer.size(), pipe))
        text.append(buffer.data(), read);
    pclose(pipe);
    return text;
}

} // namespace

TEST(ManualPage, NamesTheStartOptionTheFilesWrittenAndHowToQuit)
{
    auto config = build_compiled_app_config();
    ASSERT_TRUE(config) << config.error();
    auto page = rendered_page();
    EXPECT_FALSE(page.contains("warning")) << page;
    std::vector<std::string> const facts = {
        platform::kAutostartArgument,
        "$XDG_CONFIG_HOME/autostart/" + config->identifier + ".desktop",
        "$XDG_STATE_HOME/cantora/last-folder",
        "$XDG_DATA_HOME/" + config->identifier + "/",
        "Quit Cantora",
    };
    for (auto const& fact : facts)
        EXPECT_TRUE(page.contains(fact)) << fact << " in:\n" << page;
}
