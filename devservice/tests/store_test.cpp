// The store on a real SQLite file: data folders made by earlier versions keep working.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "database.h"
#include "store.h"

using namespace devservice;

// A refresh token row written without any family column must survive Store::open and come back
// with its own id as the family, here "old".
TEST(Store, RefreshTokensOfAnEarlierSchemaBecomeFamiliesOfTheirOwn)
{
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("store-earlier-schema-" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left; an existing database
    // would make the plain CREATE TABLE below fail.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The inner block ends the raw connection's lifetime before Store::open works on the same
        // file.
        auto db = Database::open(dir / "devservice.sqlite3");
        ASSERT_TRUE(db) << db.error();
        ASSERT_TRUE(db->exec_script(
            "CREATE TABLE accounts (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE, "
            "display_name TEXT NOT NULL DEFAULT '', password_hash TEXT, token_balance INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE refresh_tokens (jti TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES accounts(id), "
            "expires_at INTEGER NOT NULL);"
            "INSERT INTO accounts (id, email) VALUES ('u1', 'a@cantora.test');"
            "INSERT INTO refresh_tokens VALUES ('old', 'u1', 2000);"));
    }
    auto store = Store::open(dir / "devservice.sqlite3");
    ASSERT_TRUE(store) << store.error();
    // Time 1000 lies before the row's expiry of 2000, so the token is still good.
    EXPECT_EQ((*store)->use_refresh_token("old", 1000), std::optional<std::string>("old"));
    // Same token and same time, so only the first use can explain the refusal: a token works once.
    EXPECT_EQ((*store)->use_refresh_token("old", 1000), std::nullopt);
    std::filesystem::remove_all(dir);
}

TEST(Store, SignInFailuresOfAnEarlierSchemaBelongToNoClient)
{
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("store-failures-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        auto db = Database::open(dir / "devservice.sqlite3");
        ASSERT_TRUE(db) << db.error();
        ASSERT_TRUE(
            db->exec_script("CREATE TABLE login_failures (email TEXT NOT NULL COLLATE NOCASE, at INTEGER NOT NULL);"
                            "INSERT INTO login_failures VALUES ('a@cantora.test', 1000);"));
    }
    auto store = Store::open(dir / "devservice.sqlite3");
    ASSERT_TRUE(store) << store.error();
    // The old row matches the email but names no client, so it must not count against 127.0.0.1.
    EXPECT_EQ((*store)->login_failures("a@cantora.test", "127.0.0.1", 0), 0);
    (*store)->add_login_failure("A@cantora.test", "127.0.0.1", 1000);
    EXPECT_EQ((*store)->login_failures("a@cantora.test", "127.0.0.1", 0), 1);
    // The same email from another address stays at 0, since failures are counted per client.
    EXPECT_EQ((*store)->login_failures("a@cantora.test", "127.0.0.2", 0), 0);
    std::filesystem::remove_all(dir);
}
