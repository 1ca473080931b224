#pragma once

// A thin owner of one SQLite connection and its prepared statements. Every failure throws
// HistoryError with SQLite's own message, so that a caller reports it in one line.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zak::history {

class HistoryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SqliteConnection {
  public:
    // Opens (creating when missing) the database file, with a busy timeout so that other
    // writers are waited for rather than failed.
    SqliteConnection(const std::string& path, int busyTimeoutMs);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs statements that return no rows.
    void Execute(const std::string& sql);
    sqlite3* handle() const { return db_; }
    [[noreturn]] void Fail(const std::string& what) const;

  private:
    sqlite3* db_ = nullptr;
};

class Statement {
  public:
    Statement(const SqliteConnection& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, as in SQLite.
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, const std::string& text);
    Statement& Bind(int index, const std::optional<std::string>& text);
    Statement& Bind(int index, const std::optional<std::int64_t>& value);
    Statement& BindBlob(int index, std::string_view bytes);

    // Steps once: true when a row came, false when the statement is done.
    bool Step();
    // Steps a statement that returns no rows.
    void Run();
    void Reset();

    std::int64_t Integer(int column) const;
    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;
    std::optional<std::int64_t> OptionalInteger(int column) const;
    std::string Blob(int column) const;

  private:
    const SqliteConnection& db_;
    sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception; a savepoint when the
// connection is inside a transaction already.
class WriteTransaction {
  public:
    explicit WriteTransaction(SqliteConnection& db);
    ~WriteTransaction();
    void Commit();

  private:
    SqliteConnection& db_;
    bool nested_;
    bool done_ = false;
};

}  // namespace zak::history
