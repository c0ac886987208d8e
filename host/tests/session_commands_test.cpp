/*
 * Drives the session commands by name through a command table, with a fake credential store behind
 * them. The fixture registers the handlers on its own store before each test; the tests then
 * preset a store failure or read the stored entries directly. Two further tests build their own
 * table, one without a store and one to check which thread the commands ask for.
 */
#include "commands/command_table.h"
#include "fakes/overlay_fakes.h"
#include "session/session_commands.h"
#include <gtest/gtest.h>

using namespace cantora;

namespace {

struct SessionCommandsTest : ::testing::Test {
    // Declared before the table, so it outlives the handlers registered with its address.
    fakes::FakeCredentialStore store;
    commands::CommandTable table;
    void SetUp() override { session::register_commands(table, &store); }
    commands::CommandResult call(std::string const& name, Json const& args = Json::object())
    {
        // The lookup result is dereferenced unchecked, so the name must be a registered command.
        return table.find(name)->handler(args);
    }
};

} // namespace

TEST_F(SessionCommandsTest, TheEntryIsTheApplicationsRefreshToken)
{
    EXPECT_EQ(session::credential_service(), "com.vocabrie.cantora");
    ASSERT_TRUE(call("session_save", { { "refreshToken", "rt-1" } }));
    // Reads the store itself: a save and a load that agreed on a wrong key would still pass the
    // load check below.
    EXPECT_EQ(store.entries.at({ "com.vocabrie.cantora", "refresh-token" }), "rt-1");
    EXPECT_EQ(call("session_load").value(), "rt-1");
}

TEST_F(SessionCommandsTest, StoreFailuresAreTheStoresTextAndBadArgumentsNeverReachIt)
{
    store.fail_with = "Cannot create an item in a locked collection";
    for (auto const* name : { "session_load", "session_clear" }) {
        auto result = call(name);
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error(), "Cannot create an item in a locked collection");
    }
    auto saved = call("session_save", { { "refreshToken", "secret-value" } });
    ASSERT_FALSE(saved);
    // The error text may be logged or shown, so the token that was to be saved must not appear in
    // it.
    EXPECT_EQ(saved.error().find("secret-value"), std::string::npos);

    // With the store working again, an error can come only from the argument check, and a write
    // that slipped through would show up in entries.
    store.fail_with.reset();
    // One call lacks the field, the other has it with the wrong type; both must give the same
    // error prefix.
    for (auto const& args : { Json::object(), Json { { "refreshToken", 42 } } }) {
        auto result = call("session_save", args);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().starts_with("invalid args `refreshToken` for command `session_save`"))
            << result.error();
    }
    EXPECT_TRUE(store.entries.empty());
}

TEST(SessionCommandsWithoutStore, EveryCallFailsWithAClearText)
{
    commands::CommandTable table;
    // A null store still registers the commands: the lookups below find them, and the failure
    // comes as a result of the call.
    session::register_commands(table, nullptr);
    for (auto const* name : { "session_load", "session_clear" })
        EXPECT_FALSE(table.find(name)->handler(Json::object()));
    EXPECT_FALSE(table.find("session_save")->handler({ { "refreshToken", "x" } }));
}

TEST(SessionCommandsThreads, CredentialCallsRunOffTheEventLoopThread)
{
    // An unlock prompt may wait for the user for as long as they like; the windows must not.
    fakes::FakeCredentialStore store;
    commands::CommandTable table;
    session::register_commands(table, &store);
    for (auto const* name : { "session_load", "session_save", "session_clear" })
        EXPECT_EQ(table.find(name)->runs_on, commands::RunsOn::IoWorker) << name;
}
