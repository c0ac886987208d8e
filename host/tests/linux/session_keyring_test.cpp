// session_* against the Secret Service of the test's own D-Bus session (an unlocked gnome-keyring-daemon,
// started by scripts/headless).
#include "commands/command_table.h"
#include "platform/linux/libsecret_credential_store.h"
#include "session/session_commands.h"
#include <cstdlib>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cantora;

namespace {

struct ToolRun {
    int status { -1 };
    std::string out;
};

ToolRun run_tool(std::vector<std::string> const& argv, std::string const& input = {}, char** envp = nullptr)
{
    std::vector<char*> args;
    for (auto const& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    GPid pid {};
    int in_fd = -1, out_fd = -1;
    GError* error = nullptr;
    ToolRun run;
    if (!g_spawn_async_with_pipes(nullptr, args.data(), envp, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
            nullptr, nullptr, &pid, &in_fd, &out_fd, nullptr, &error)) {
        ADD_FAILURE() << argv[0] << ": " << error->message;
        g_clear_error(&error);
        return run;
    }
    if (!input.empty())
        (void)!write(in_fd, input.data(), input.size());
    close(in_fd);
    char buffer[4096];
    for (ssize_t n; (n = read(out_fd, buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, std::size_t(n));
    close(out_fd);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    g_spawn_close_pid(pid);
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return run;
}

std::string lookup_with_secret_tool()
{
    auto run = run_tool({ "secret-tool", "lookup", "service", "com.vocabrie.cantora", "account", "refresh-token" });
    if (!run.out.empty() && run.out.back() == '\n')
        run.out.pop_back();
    return run.status == 0 ? run.out : "<not found>";
}

struct SessionKeyringTest : ::testing::Test {
    platform::linux_backend::LibsecretCredentialStore store;
    commands::CommandTable table;

    void SetUp() override
    {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs a D-Bus session with a keyring (scripts/headless)";
        session::register_commands(table, &store);
    }
    commands::CommandResult call(std::string const& name, Json const& args = Json::object())
    {
        return table.find(name)->handler(args);
    }
};

} // namespace

TEST_F(SessionKeyringTest, RefreshTokenRoundTripsThroughTheKeyring)
{
    ASSERT_EQ(call("session_clear").value(), nullptr) << "a clean start";
    EXPECT_EQ(call("session_load").value(), nullptr);

    ASSERT_EQ(call("session_save", { { "refreshToken", "first-token" } }).value(), nullptr);
    ASSERT_EQ(call("session_save", { { "refreshToken", "second-token.ü✓" } }).value(), nullptr);
    EXPECT_EQ(call("session_load").value(), "second-token.ü✓");
    EXPECT_EQ(lookup_with_secret_tool(), "second-token.ü✓");

    ASSERT_EQ(call("session_clear").value(), nullptr);
    EXPECT_EQ(call("session_load").value(), nullptr);
    EXPECT_EQ(lookup_with_secret_tool(), "<not found>");
    EXPECT_EQ(call("session_clear").value(), nullptr) << "clearing nothing succeeds";
}

TEST_F(SessionKeyringTest, AnEntryChangedByAnotherProgramIsReadFresh)
{
    ASSERT_TRUE(call("session_save", { { "refreshToken", "ours" } }));
    auto stored = run_tool({ "secret-tool", "store", "--label=changed elsewhere", "service", "com.vocabrie.cantora", "account",
                             "refresh-token" },
        "theirs");
    ASSERT_EQ(stored.status, 0);
    EXPECT_EQ(call("session_load").value(), "theirs");

    auto cleared = run_tool({ "secret-tool", "clear", "service", "com.vocabrie.cantora", "account", "refresh-token" });
    ASSERT_EQ(cleared.status, 0);
    EXPECT_EQ(call("session_load").value(), nullptr);
}

// Runs only as the child of the next test, in an environment without any Secret Service.
TEST(SessionWithoutKeyringChild, EveryCallFailsWithTheStoresText)
{
    if (!std::getenv("CANTORA_TEST_NO_KEYRING_CHILD"))
        GTEST_SKIP() << "child of SessionWithoutKeyring";
    platform::linux_backend::LibsecretCredentialStore store;
    commands::CommandTable table;
    session::register_commands(table, &store);
    auto loaded = table.find("session_load")->handler(Json::object());
    auto saved = table.find("session_save")->handler({ { "refreshToken", "never-shown" } });
    auto cleared = table.find("session_clear")->handler(Json::object());
    for (auto const* result : { &loaded, &saved, &cleared }) {
        ASSERT_FALSE(*result);
        EXPECT_FALSE(result->error().empty());
        EXPECT_EQ(result->error().find("never-shown"), std::string::npos);
        std::printf("store error: %s\n", result->error().c_str());
    }
}

TEST(SessionWithoutKeyring, NoSecretServiceGivesClearErrorsAndNoCrash)
{
    gchar** env = g_get_environ();
    env = g_environ_setenv(env, "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/cantora-test-bus", TRUE);
    env = g_environ_setenv(env, "CANTORA_TEST_NO_KEYRING_CHILD", "1", TRUE);
    auto run = run_tool({ "/proc/self/exe", "--gtest_filter=SessionWithoutKeyringChild.*" }, {}, env);
    g_strfreev(env);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("store error: "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("never-shown"), std::string::npos);
}
