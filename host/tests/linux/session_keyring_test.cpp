// session_* against the Secret Service of the test's own D-Bus session (an unlocked gnome-keyring-daemon,
// started by scripts/headless).
#include "commands/command_table.h"
#include "platform/linux/libsecret_credential_store.h"
#include "session/session_commands.h"
#include <cstdio>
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

// Sends the whole input, closes that pipe, reads the output to its end and only then collects the
// exit status. Input is written before any output is read, so it has to stay small enough for the
// pipes. A null envp lets the child inherit this process's environment.
ToolRun run_tool(std::vector<std::string> const& argv, std::string const& input = {}, char** envp = nullptr)
{
    std::vector<char*> args;
    for (auto const& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The spawn call finds the end of the argument list by this null. The other pointers borrow
    // the strings in argv, which outlive the call.
    args.push_back(nullptr);
    GPid pid {};
    int in_fd = -1, out_fd = -1;
    GError* error = nullptr;
    ToolRun run;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the child for waitpid below; without it GLib would collect
    // the child itself and the exit status would be lost.
    if (!g_spawn_async_with_pipes(nullptr, args.data(), envp,
            GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &pid, &in_fd, &out_fd,
            nullptr, &error)) {
        ADD_FAILURE() << argv[0] << ": " << error->message;
        g_clear_error(&error);
        return run;
    }
    if (!input.empty())
        (void)!write(in_fd, input.data(), input.size());
    // The child sees the end of its input only once this end is closed. A program that reads
    // standard input to the end would otherwise wait for more, and the read loop below would wait
    // with it.
    close(in_fd);
    char buffer[4096];
    for (ssize_t n; (n = read(out_fd, buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, std::size_t(n));
    close(out_fd);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    g_spawn_close_pid(pid);
    // An exit with code 3 gives 3; death by a signal gives -1, the same as a program that never
    // started.
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return run;
}

// Reads the token through a separate program, so the check does not depend on the store under
// test. Any status but 0 counts as not found, including a tool that could not be started.
std::string lookup_with_secret_tool()
{
    auto run = run_tool({ "secret-tool", "lookup", "service", "com.vocabrie.cantora", "account", "refresh-token" });
    if (!run.out.empty() && run.out.back() == '\n')
        run.out.pop_back();
    return run.status == 0 ? run.out : "<not found>";
}

// The commands are registered with the address of store. It is declared before table and so
// destroyed after it.
struct SessionKeyringTest : ::testing::Test {
    platform::linux_backend::LibsecretCredentialStore store;
    commands::CommandTable table;

    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so call() never looks for a
        // command in a table that was not filled.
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
    // The keyring outlives a single test, so a token left by an earlier run is removed before the
    // first load is expected to give null.
    ASSERT_EQ(call("session_clear").value(), nullptr) << "a clean start";
    EXPECT_EQ(call("session_load").value(), nullptr);

    ASSERT_EQ(call("session_save", { { "refreshToken", "first-token" } }).value(), nullptr);
    // This second save must replace the first token, and its non-ASCII characters must come back
    // unchanged as UTF-8, both from the command and from secret-tool.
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
    // secret-tool takes the secret from standard input, so "theirs" is passed as input and not as
    // an argument. The load after it would still give "ours" if the store answered from a copy
    // kept in memory.
    auto stored = run_tool({ "secret-tool", "store", "--label=changed elsewhere", "service", "com.vocabrie.cantora",
                               "account", "refresh-token" },
        "theirs");
    ASSERT_EQ(stored.status, 0);
    EXPECT_EQ(call("session_load").value(), "theirs");

    auto cleared = run_tool({ "secret-tool", "clear", "service", "com.vocabrie.cantora", "account", "refresh-token" });
    ASSERT_EQ(cleared.status, 0);
    EXPECT_EQ(call("session_load").value(), nullptr);
}

namespace {

// One connection for the test's own calls: the daemon ends a session when its connection goes away.
GDBusConnection* session_bus()
{
    static GDBusConnection* const bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    return bus;
}

constexpr char const* kSecrets = "org.freedesktop.secrets";
constexpr char const* kLogin = "/org/freedesktop/secrets/collection/login";

// Calls a method of the keyring daemon; the reply, or null with the error as a test failure.
GVariant* secrets_call(char const* path, char const* interface, char const* method, GVariant* args)
{
    GError* error = nullptr;
    GDBusConnection* bus = session_bus();
    // The call takes over a floating args value, so callers do not release it, but they own the
    // reply. The limit of 5000 ms turns a daemon that does not answer into a test failure instead
    // of a hang.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kSecrets, path, interface, method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!reply) {
        ADD_FAILURE() << method << ": " << error->message;
        g_clear_error(&error);
    }
    return reply;
}

// Properties.Get wraps the value in a variant, so the box and the reply are released separately. A
// failed call gives false, but secrets_call has already recorded a test failure by then.
bool login_locked()
{
    GVariant* reply = secrets_call(kLogin, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"));
    if (!reply)
        return false;
    GVariant* boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    bool locked = g_variant_get_boolean(boxed);
    g_variant_unref(boxed);
    g_variant_unref(reply);
    return locked;
}

void lock_login()
{
    const gchar* paths[] = { kLogin };
    GVariant* reply = secrets_call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
        g_variant_new("(@ao)", g_variant_new_objv(paths, 1)));
    if (reply)
        g_variant_unref(reply);
}

// What the desktop's unlock dialog does with the password scripts/headless gave the keyring.
void unlock_login()
{
    // The "plain" algorithm transfers secrets unencrypted, so no key exchange is needed and the
    // password bytes can be sent as they are.
    GVariant* opened = secrets_call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
        g_variant_new("(sv)", "plain", g_variant_new_string("")));
    if (!opened)
        return;
    GVariant* output = nullptr;
    char* session = nullptr;
    // Both outputs belong to this function afterwards: "v" yields a new reference and "o" a newly
    // allocated string, hence the unref and the g_free at the end.
    g_variant_get(opened, "(vo)", &output, &session);
    static constexpr char password[] = "pass";
    // Session path, algorithm parameters, secret bytes and content type, in that order. The
    // terminating zero must not become part of the password: sizeof gives 5, less 1 leaves 4
    // bytes.
    GVariant* secret = g_variant_new("(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, sizeof password - 1, 1), "text/plain");
    // This method takes the password directly and raises no prompt, so it works while
    // hold_prompter_name still makes prompts fail.
    GVariant* unlocked
        = secrets_call("/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
            "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", kLogin, secret));
    if (unlocked)
        g_variant_unref(unlocked);
    // session_bus() stays connected until the process ends, so without this call the session would
    // stay open and be counted by open_sessions().
    GVariant* closed = secrets_call(session, "org.freedesktop.Secret.Session", "Close", nullptr);
    if (closed)
        g_variant_unref(closed);
    g_variant_unref(output);
    g_free(session);
    g_variant_unref(opened);
}

// The Secret Service sessions the daemon holds open, of every client.
std::size_t open_sessions()
{
    // Each open session is a child object of this path, so the child nodes in the introspection
    // XML are counted: three nodes give 3, and no nodes or unreadable XML give 0.
    GVariant* reply = secrets_call(
        "/org/freedesktop/secrets/session", "org.freedesktop.DBus.Introspectable", "Introspect", nullptr);
    if (!reply)
        return 0;
    char const* xml = nullptr;
    g_variant_get(reply, "(&s)", &xml);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    std::size_t count = 0;
    for (auto** child = node ? node->nodes : nullptr; child && *child; ++child)
        ++count;
    if (node)
        g_dbus_node_info_unref(node);
    g_variant_unref(reply);
    return count;
}

// Owning the system prompter's name without serving it makes every unlock prompt fail at once, as a
// person dismissing it would; otherwise a prompter on the test display would wait for ever.
void hold_prompter_name(bool hold)
{
    GError* error = nullptr;
    // The bus ties a name to the connection that requested it, so the request and the release both
    // have to go through session_bus().
    GVariant* reply = g_dbus_connection_call_sync(session_bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", hold ? "RequestName" : "ReleaseName",
        hold ? g_variant_new("(su)", "org.gnome.keyring.SystemPrompter", 0x4u)
             : g_variant_new("(s)", "org.gnome.keyring.SystemPrompter"),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!reply) {
        ADD_FAILURE() << "prompter name: " << error->message;
        g_clear_error(&error);
        return;
    }
    g_variant_unref(reply);
}

// Locks the login collection for one test and unlocks it again whatever happens: the other backend
// tests share this keyring.
struct LockedLogin {
    LockedLogin()
    {
        // The name is taken before the lock, so that no prompt can reach a real prompter while the
        // collection is locked.
        hold_prompter_name(true);
        lock_login();
    }
    ~LockedLogin()
    {
        // Runs in the reverse order of the constructor, also when an ASSERT leaves the test early.
        // The last check reports a keyring that stayed locked here, rather than in a later test.
        unlock_login();
        hold_prompter_name(false);
        EXPECT_FALSE(login_locked());
    }
};

} // namespace

TEST_F(SessionKeyringTest, ALockedKeyringIsAnErrorNeitherSignedOutNorCleared)
{
    ASSERT_TRUE(call("session_save", { { "refreshToken", "kept-while-locked" } }));
    {
        // The inner scope ends the lock before the lookups below, which need the item to be
        // readable again.
        LockedLogin locked;
        ASSERT_TRUE(login_locked());
        // The unlock prompt is dismissed, so the item stays locked.
        auto loaded = call("session_load");
        // A null value would mean that no token is stored, so a locked item has to come back as an
        // error for the two cases to be told apart.
        ASSERT_FALSE(loaded) << "a locked token read as " << loaded.value().dump();
        EXPECT_TRUE(loaded.error().contains("locked")) << loaded.error();
        EXPECT_EQ(loaded.error().find("kept-while-locked"), std::string::npos);

        auto cleared = call("session_clear");
        ASSERT_FALSE(cleared) << "a clear that deleted nothing answered success";
        EXPECT_TRUE(cleared.error().contains("locked")) << cleared.error();
    }
    EXPECT_EQ(lookup_with_secret_tool(), "kept-while-locked");
    EXPECT_EQ(call("session_load").value(), "kept-while-locked");
    ASSERT_EQ(call("session_clear").value(), nullptr);
    EXPECT_EQ(lookup_with_secret_tool(), "<not found>");
}

TEST_F(SessionKeyringTest, CallsLeaveNoSecretServiceSessionsBehind)
{
    ASSERT_TRUE(call("session_save", { { "refreshToken", "counted" } }));
    // Taken after a save, so a session that the store opened then and still holds is already in
    // the count. One more is tolerated; 20 loads that each left one behind would give before + 20.
    std::size_t before = open_sessions();
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(call("session_load").value(), "counted");
    EXPECT_LE(open_sessions(), before + 1) << "sessions before: " << before;
    ASSERT_TRUE(call("session_clear"));
}

namespace {

// Every session command through a store that finds no Secret Service; ends the process with 0 when each one
// failed with a text that does not echo the token, printing the texts for the parent to read.
[[noreturn]] void run_store_without_keyring()
{
    platform::linux_backend::LibsecretCredentialStore store;
    commands::CommandTable table;
    session::register_commands(table, &store);
    auto loaded = table.find("session_load")->handler(Json::object());
    auto saved = table.find("session_save")->handler({ { "refreshToken", "never-shown" } });
    auto cleared = table.find("session_clear")->handler(Json::object());
    int status = 0;
    for (auto const* result : { &loaded, &saved, &cleared }) {
        // The result is tested first, so error() is read only from a failed one. A success, an
        // empty text or an echoed token each turns the exit status to 1.
        if (*result || result->error().empty() || result->error().contains("never-shown"))
            status = 1;
        std::fprintf(stderr, "store error: %s\n", *result ? "(none)" : result->error().c_str());
    }
    std::fflush(stderr);
    // _Exit runs no destructors or exit handlers and need not flush stdio, so the texts are
    // flushed just before it.
    std::_Exit(status);
}

} // namespace

TEST(SessionWithoutKeyring, NoSecretServiceGivesClearErrorsAndNoCrash)
{
    // The store runs in a fresh process (gtest re-runs this test up to the statement there), so no bus
    // connection made earlier in this one is reused.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char const* kept = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    std::string before = kept ? kept : "";
    // Set before EXPECT_EXIT, since the fresh process inherits this environment. The old value is
    // put back afterwards for the tests that follow in this process.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/cantora-test-bus", 1);
    EXPECT_EXIT(run_store_without_keyring(), ::testing::ExitedWithCode(0), "store error: .+");
    if (kept)
        setenv("DBUS_SESSION_BUS_ADDRESS", before.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
