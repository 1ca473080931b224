/*
 * Wraps the SQLite C API. SqliteConnection owns the handle, Statement prepares against it and
 * borrows it for error text, and WriteTransaction opens and ends a transaction on it. Each failing
 * call goes through Fail or Execute, so it surfaces as HistoryError carrying SQLite's message. A
 * Statement holds a reference to its connection, so it must not outlive it.
 */
#include "SqliteConnection.h"

#include <sqlite3.h>

namespace zak::history {

SqliteConnection::SqliteConnection(const std::string& path, int busyTimeoutMs) {
    const int status =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (status != SQLITE_OK) {
        // A failed open may still hand back a handle that holds the message. Without one, errstr
        // turns the status code into text.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(status);
        sqlite3_close(db_);
        db_ = nullptr;
        throw HistoryError("cannot open " + path + ": " + message);
    }
    // Extended result codes still pass the checks against SQLITE_OK, SQLITE_ROW and SQLITE_DONE,
    // which have no extended forms.
    sqlite3_extended_result_codes(db_, 1);
    // A locked database is retried for up to busyTimeoutMs before a call fails with a busy error.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close_v2(db_);
}

void SqliteConnection::Execute(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec does not always fill in its own message, so the connection's message is the
        // fallback. sqlite3_free of a null pointer does nothing.
        const std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw HistoryError(message);
    }
}

void SqliteConnection::Fail(const std::string& what) const {
    throw HistoryError(what + ": " + sqlite3_errmsg(db_));
}

Statement::Statement(const SqliteConnection& db, const char* sql) : db_(db) {
    // A length of -1 makes SQLite read the SQL up to its terminating NUL.
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &statement_, nullptr) != SQLITE_OK)
        db.Fail("cannot prepare a query");
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK)
        db_.Fail("cannot bind a value");
    return *this;
}

Statement& Statement::Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string need not outlive the call. The
    // explicit size keeps embedded NUL bytes.
    if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        db_.Fail("cannot bind a value");
    return *this;
}

Statement& Statement::Bind(int index, const std::optional<std::string>& text) {
    if (text)
        return Bind(index, *text);
    // An empty optional binds SQL NULL.
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK)
        db_.Fail("cannot bind a value");
    return *this;
}

Statement& Statement::Bind(int index, const std::optional<std::int64_t>& value) {
    if (value)
        return Bind(index, *value);
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK)
        db_.Fail("cannot bind a value");
    return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
    if (sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
        db_.Fail("cannot bind a value");
    return *this;
}

bool Statement::Step() {
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW)
        return true;
    if (status == SQLITE_DONE)
        return false;
    // Fail is [[noreturn]], so no value needs to follow it.
    db_.Fail("cannot read or write the history");
}

void Statement::Run() {
    // Any rows the statement returns are stepped over and dropped.
    while (Step()) {
    }
}

void Statement::Reset() {
    // Clearing the bindings after the reset leaves every parameter NULL for the next use, so a
    // value from the previous row cannot carry over.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::Integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::Text(int column) const {
    // A NULL column gives a null pointer here and becomes "". The byte count is taken after the
    // text, so it measures that text.
    const auto* text = sqlite3_column_text(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

std::optional<std::string> Statement::OptionalText(int column) const {
    // Text cannot tell NULL from an empty string, so the column type is checked first.
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
        return std::nullopt;
    return Text(column);
}

std::optional<std::int64_t> Statement::OptionalInteger(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
        return std::nullopt;
    return Integer(column);
}

std::string Statement::Blob(int column) const {
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    // A zero-length blob may come back as a null pointer, so it becomes an empty string.
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
}

// Inside a caller's own transaction (a bulk load) the step is a savepoint of it.
WriteTransaction::WriteTransaction(SqliteConnection& db)
    : db_(db), nested_(sqlite3_get_autocommit(db.handle()) == 0) {
    // Autocommit is off only while a transaction is open, and in that case this step becomes the
    // savepoint named record.
    db_.Execute(nested_ ? "SAVEPOINT record" : "BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    // When Commit was not reached, the work is undone. A nested transaction rolls back to the
    // savepoint and then releases it, so the savepoint does not stay on the stack. Errors are
    // ignored here, since a destructor must not throw.
    if (!done_) {
        sqlite3_exec(db_.handle(), nested_ ? "ROLLBACK TO record; RELEASE record" : "ROLLBACK",
                     nullptr, nullptr, nullptr);
    }
}

void WriteTransaction::Commit() {
    // done_ is set only after the commit succeeds. When the commit throws, the destructor still
    // rolls back.
    db_.Execute(nested_ ? "RELEASE record" : "COMMIT");
    done_ = true;
}

}  // namespace zak::history
