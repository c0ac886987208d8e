/*
 * Runs the autostart commands through the table they are registered in, with a fake facility
 * behind them. The fixture puts the fake into the context before it registers, and a call then
 * goes from the table's handler to the fake, whose flag shows what really changed. The last test
 * registers with no facility at all.
 */
#include "app/autostart_commands.h"
#include "commands/command_table.h"
#include "platform/autostart.h"
#include <gtest/gtest.h>

using namespace cantora;

namespace {

struct FakeAutostart final : platform::Autostart {
    bool on { false };
    // When set, set_enabled fails with this text before it touches the flag.
    std::optional<std::string> refuse;
    std::expected<bool, std::string> enabled() override { return on; }
    std::expected<void, std::string> set_enabled(bool enabled) override
    {
        if (refuse)
            return std::unexpected(*refuse);
        on = enabled;
        return {};
    }
};

struct AutostartCommandsTest : ::testing::Test {
    FakeAutostart autostart;
    HostContext context;
    commands::CommandTable table;
    void SetUp() override
    {
        context.autostart = &autostart;
        register_autostart_commands(table, context);
    }
    commands::CommandResult call(std::string const& name, Json const& args = Json::object())
    {
        // The result of find is used without a check, so the name has to be a registered command.
        return table.find(name)->handler(args);
    }
};

} // namespace

TEST_F(AutostartCommandsTest, SetAnswersTheNewStatusAndStatusReadsIt)
{
    EXPECT_EQ(call("autostart_status"), Json({ { "supported", true }, { "enabled", false } }));
    EXPECT_EQ(call("autostart_set", { { "enabled", true } }), Json({ { "supported", true }, { "enabled", true } }));
    EXPECT_TRUE(autostart.on);
    EXPECT_EQ(call("autostart_status"), Json({ { "supported", true }, { "enabled", true } }));
    EXPECT_EQ(call("autostart_set", { { "enabled", false } }), Json({ { "supported", true }, { "enabled", false } }));
}

TEST_F(AutostartCommandsTest, BadArgumentsAndRefusalsAreErrorsThatChangeNothing)
{
    // A missing value, a string and a number: the argument must be a real boolean, and 1 is not
    // taken for true.
    for (Json args : { Json::object(), Json { { "enabled", "yes" } }, Json { { "enabled", 1 } } }) {
        auto answer = call("autostart_set", args);
        ASSERT_FALSE(answer) << args.dump();
        EXPECT_TRUE(answer.error().starts_with("invalid args `enabled` for command `autostart_set`")) << answer.error();
    }
    autostart.refuse = "cannot write /home/a/.config/autostart/com.vocabrie.cantora.desktop";
    auto refused = call("autostart_set", { { "enabled", true } });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), *autostart.refuse);
    EXPECT_FALSE(autostart.on);
}

TEST(AutostartCommandsWithoutTheFacility, SayItIsNotSupported)
{
    HostContext context;
    commands::CommandTable table;
    register_autostart_commands(table, context);
    // Without a facility the status is still an ordinary answer, while an attempt to set it is an
    // error.
    EXPECT_EQ(table.find("autostart_status")->handler(Json::object()),
        Json({ { "supported", false }, { "enabled", false } }));
    EXPECT_FALSE(table.find("autostart_set")->handler(Json { { "enabled", true } }));
}
