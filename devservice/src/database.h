#pragma once
// A thin SQLite connection: every statement takes its values as bound parameters.
// Not thread-safe by itself; Store serialises all use behind its mutex.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace devservice {

using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string>;
using SqlRow = std::vector<SqlValue>;

class Database {
public:
    static std::expected<Database, std::string> open(const std::filesystem::path& file);
    static std::expected<Database, std::string> open_in_memory();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Runs fixed SQL text (schema, transactions); never pass outside input here.
    std::expected<void, std::string> exec_script(std::string_view sql);
    // Runs one statement with its parameters bound in order; returns every result row.
    std::expected<std::vector<SqlRow>, std::string> query(
        std::string_view sql, std::initializer_list<SqlValue> params = {});
    // Number of rows the last INSERT/UPDATE/DELETE touched.
    int64_t changes() const;

private:
    explicit Database(sqlite3* handle)
        : m_db(handle)
    {
    }
    sqlite3* m_db = nullptr;
};

// BEGIN IMMEDIATE until commit(); rolled back when dropped uncommitted, so every early return undoes its writes.
class Transaction {
public:
    static std::expected<Transaction, std::string> begin(Database& db);
    Transaction(Transaction&& other) noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    std::expected<void, std::string> commit();

private:
    explicit Transaction(Database& db)
        : m_db(&db)
    {
    }
    Database* m_db;
};

// Accessors for result cells; a NULL or mismatched cell gives the fallback.
std::string text_of(const SqlValue& value, std::string fallback = {});
int64_t int_of(const SqlValue& value, int64_t fallback = 0);
std::optional<std::string> optional_text(const SqlValue& value);

} // namespace devservice
