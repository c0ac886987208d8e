/*
 * Wraps one SQLite connection, its statements and its transactions so that errors come back as
 * text and handles are released on return. A query is prepared, bound, stepped to its end and
 * finalised in one call, with rows copied into variants that outlive the statement. A Transaction
 * points at the Database it was begun on, so that object must neither move nor die before it.
 */
#include "database.h"

#include <sqlite3.h>

namespace devservice {

static std::string last_error(sqlite3* db)
{
    return sqlite3_errmsg(db);
}

std::expected<Database, std::string> Database::open(const std::filesystem::path& file)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(
        file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands back a handle even when opening fails. It holds the message and must
    // still be closed; closing a null handle does nothing.
    if (rc != SQLITE_OK) {
        std::string message = handle ? last_error(handle) : "cannot open database";
        sqlite3_close(handle);
        return std::unexpected(message);
    }
    // Waits up to two seconds for another connection's lock before reporting busy.
    sqlite3_busy_timeout(handle, 2000);
    Database db(handle);
    if (auto ok = db.exec_script("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"); !ok)
        return std::unexpected(ok.error());
    return db;
}

std::expected<Database, std::string> Database::open_in_memory()
{
    return open(":memory:");
}

Database::Database(Database&& other) noexcept
    : m_db(other.m_db)
{
    // The emptied source then closes null, which does nothing, so the handle is closed once.
    other.m_db = nullptr;
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        sqlite3_close(m_db);
        m_db = other.m_db;
        other.m_db = nullptr;
    }
    return *this;
}

Database::~Database()
{
    sqlite3_close(m_db);
}

std::expected<void, std::string> Database::exec_script(std::string_view sql)
{
    char* error = nullptr;
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    const std::string text(sql);
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "sql error";
        // SQLite allocated this text, so it is copied above and then released with SQLite's own
        // function.
        sqlite3_free(error);
        return std::unexpected(message);
    }
    return {};
}

static int bind_value(sqlite3_stmt* stmt, int index, const SqlValue& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the value need not outlive the bind. The
    // length is passed too, so embedded zero bytes are kept.
    return std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>)
                return sqlite3_bind_null(stmt, index);
            else if constexpr (std::is_same_v<T, int64_t>)
                return sqlite3_bind_int64(stmt, index, v);
            else if constexpr (std::is_same_v<T, double>)
                return sqlite3_bind_double(stmt, index, v);
            else
                return sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        },
        value);
}

static SqlValue column_value(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return static_cast<int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_NULL:
        return nullptr;
    default: {
        // The text is fetched before its size, since fetching may convert the value and the size
        // must be that of the converted form. Blobs take this branch as well.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    }
    }
}

std::expected<std::vector<SqlRow>, std::string> Database::query(
    std::string_view sql, std::initializer_list<SqlValue> params)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return std::unexpected(last_error(m_db));
    // Parameters are numbered from 1, while the result columns below are numbered from 0.
    int index = 1;
    for (const auto& value : params) {
        if (bind_value(stmt, index++, value) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return std::unexpected(last_error(m_db));
        }
    }
    std::vector<SqlRow> rows;
    const int columns = sqlite3_column_count(stmt);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        // A statement without result rows arrives here at the first step and returns an empty
        // list.
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            std::string message = last_error(m_db);
            sqlite3_finalize(stmt);
            return std::unexpected(message);
        }
        SqlRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(column_value(stmt, c));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

int64_t Database::changes() const
{
    return sqlite3_changes64(m_db);
}

std::expected<Transaction, std::string> Transaction::begin(Database& db)
{
    // IMMEDIATE takes the write lock now, so a clash with another writer shows up here and not
    // halfway through the work.
    if (auto begun = db.exec_script("BEGIN IMMEDIATE"); !begun)
        return std::unexpected(begun.error());
    return Transaction(db);
}

Transaction::Transaction(Transaction&& other) noexcept
    : m_db(other.m_db)
{
    // A null pointer marks a transaction with nothing to undo, so the moved-from object does not
    // roll back.
    other.m_db = nullptr;
}

Transaction::~Transaction()
{
    // A destructor cannot report failure, so the result is dropped.
    if (m_db)
        (void)m_db->exec_script("ROLLBACK");
}

std::expected<void, std::string> Transaction::commit()
{
    // If COMMIT fails the pointer stays set and the destructor still rolls back. After a success
    // it is null, so commit must not be called again.
    auto committed = m_db->exec_script("COMMIT");
    if (committed)
        m_db = nullptr;
    return committed;
}

std::string text_of(const SqlValue& value, std::string fallback)
{
    // Numbers are not converted: a cell holding the integer 5 gives the fallback.
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    return fallback;
}

int64_t int_of(const SqlValue& value, int64_t fallback)
{
    if (const auto* number = std::get_if<int64_t>(&value))
        return *number;
    if (const auto* real = std::get_if<double>(&value))
        return static_cast<int64_t>(*real);
    return fallback;
}

std::optional<std::string> optional_text(const SqlValue& value)
{
    // Unlike text_of with its default fallback, this keeps an empty string apart from NULL.
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    return std::nullopt;
}

} // namespace devservice
