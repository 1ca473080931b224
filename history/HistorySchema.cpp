#include "HistorySchema.h"

#include <iterator>
#include <string>

namespace zak::history {

namespace {

// Column types are ones PostgreSQL has too, picked for their SQLite affinity: TEXT (text),
// BIGINT and INTEGER (integer), BYTEA (numeric affinity, which keeps a bound blob as it is).
// Times are ISO-8601 UTC text, which sorts as time does.
constexpr const char* Version1 = R"sql(
CREATE TABLE blobs (
    sha256 TEXT PRIMARY KEY,
    size BIGINT NOT NULL,
    compression TEXT NOT NULL,
    data BYTEA NOT NULL
);
CREATE TABLE events (
    id INTEGER PRIMARY KEY,
    at TEXT NOT NULL,
    user_name TEXT NOT NULL,
    host TEXT NOT NULL,
    unit TEXT NOT NULL,
    operation TEXT NOT NULL,
    outcome TEXT NOT NULL,
    exit_status INTEGER NOT NULL,
    written_up_to INTEGER,
    image_sha256 TEXT REFERENCES blobs (sha256),
    file_name TEXT,
    file_sha256 TEXT REFERENCES blobs (sha256),
    previous_sha256 TEXT NOT NULL,
    sha256 TEXT NOT NULL UNIQUE
);
CREATE INDEX events_by_unit ON events (unit, at);
CREATE INDEX events_by_time ON events (at);
CREATE TABLE key_changes (
    event_id BIGINT NOT NULL REFERENCES events (id),
    position INTEGER NOT NULL,
    key_id TEXT NOT NULL,
    change TEXT NOT NULL,
    floors TEXT NOT NULL,
    comment TEXT NOT NULL,
    PRIMARY KEY (event_id, position)
);
CREATE INDEX key_changes_by_key ON key_changes (key_id, event_id);
CREATE TRIGGER blobs_no_update BEFORE UPDATE ON blobs
    BEGIN SELECT RAISE(ABORT, 'the history is append-only'); END;
CREATE TRIGGER blobs_no_delete BEFORE DELETE ON blobs
    BEGIN SELECT RAISE(ABORT, 'the history is append-only'); END;
CREATE TRIGGER events_no_update BEFORE UPDATE ON events
    BEGIN SELECT RAISE(ABORT, 'the history is append-only'); END;
CREATE TRIGGER events_no_delete BEFORE DELETE ON events
    BEGIN SELECT RAISE(ABORT, 'the history is append-only'); END;
CREATE TRIGGER key_changes_no_update BEFORE UPDATE ON key_changes
    BEGIN SELECT RAISE(ABORT, 'the history is append-only'); END;
CREATE TRIGGER key_changes_no_delete BEFORE DELETE ON key_changes
    BEGIN SELECT RAISE(ABORT, 'the history is append-only'); END;
)sql";

// Step n brings version n - 1 to version n.
constexpr const char* Steps[] = {Version1};

int storedVersion(SqliteConnection& db) {
    Statement version(db, "PRAGMA user_version");
    version.Step();
    return static_cast<int>(version.Integer(0));
}

}  // namespace

int SchemaVersion() {
    return static_cast<int>(std::size(Steps));
}

void MigrateSchema(SqliteConnection& db) {
    // A current database is only read, so that a read-only one still answers queries.
    if (storedVersion(db) == SchemaVersion())
        return;
    for (;;) {
        // Read again inside the transaction: another program may have migrated meanwhile.
        WriteTransaction transaction(db);
        const int version = storedVersion(db);
        if (version > SchemaVersion()) {
            throw HistoryError("the history was written by a newer program (schema version " +
                               std::to_string(version) + ", this one knows " +
                               std::to_string(SchemaVersion()) + ")");
        }
        if (version == SchemaVersion())
            return;
        db.Execute(Steps[version]);
        db.Execute("PRAGMA user_version = " + std::to_string(version + 1));
        transaction.Commit();
    }
}

}  // namespace zak::history
