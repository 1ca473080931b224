/*
 * Keeps the history as a hash chain in SQLite. Opening creates the folder, turns on WAL and
 * foreign keys and migrates the schema. Append writes one event within a single write transaction.
 * Images and key list files are compressed and stored once each, keyed by their SHA-256. Each
 * event carries its key changes against the unit's previous image, its own hash, and the hash of
 * the event before it.
 */
#include "HistoryStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "BlobCompression.h"
#include "EventDigest.h"
#include "EventRows.h"
#include "HistorySchema.h"
#include "KeyChanges.h"
#include "Sha256.h"

namespace zak::history {

namespace {

// Returns the path unchanged so it can be used in the member initialiser. A bare file name has no
// folder, so nothing is created for it.
std::string createFolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    if (error)
        throw HistoryError("cannot create " + folder.string() + ": " + error.message());
    return path;
}

// The account's name from the password database, else $USER, else the numeric user id.
std::string userName() {
    if (const passwd* entry = ::getpwuid(::getuid()))
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : std::to_string(::getuid());
}

std::string hostName() {
    char name[256] = {};
    // One byte is held back, so the zeroed buffer stays terminated even if gethostname truncates
    // the name.
    if (::gethostname(name, sizeof name - 1) != 0)
        return "?";
    return name;
}

}  // namespace

HistoryStore::HistoryStore(const std::string& path, int busyTimeoutMs)
    : db_(createFolderOf(path), busyTimeoutMs) {
    // WAL lets the window and several zakctl runs record while others read.
    Statement(db_, "PRAGMA journal_mode = WAL").Run();
    // SQLite enforces REFERENCES only on connections that set this, so without it an event could
    // name a blob that is not there.
    db_.Execute("PRAGMA foreign_keys = ON");
    MigrateSchema(db_);
}

// The hash is of the uncompressed bytes. A blob already present is left as it is, so storing the
// same image twice keeps one row.
std::string HistoryStore::storeBlob(const std::string& bytes) {
    const std::string sha256 = Sha256Hex(bytes);
    Statement insert(db_,
                     "INSERT INTO blobs (sha256, size, compression, data) VALUES (?, ?, 'zlib', ?) "
                     "ON CONFLICT (sha256) DO NOTHING");
    insert.Bind(1, sha256).Bind(2, static_cast<std::int64_t>(bytes.size()));
    insert.BindBlob(3, Compress(bytes));
    insert.Run();
    return sha256;
}

std::string HistoryStore::blob(const std::string& sha256) const {
    Statement row(db_, "SELECT size, compression, data FROM blobs WHERE sha256 = ?");
    row.Bind(1, sha256);
    if (!row.Step())
        throw HistoryError("the history lacks the stored file " + sha256);
    if (row.Text(1) != "zlib")
        throw HistoryError("the stored file " + sha256 + " has an unknown compression");
    return Uncompress(row.Blob(2), static_cast<std::size_t>(row.Integer(0)));
}

std::int64_t HistoryStore::Append(const NewEvent& in) {
    // The head is read inside the same write transaction that inserts, so the number and the
    // previous hash come from the state the event is added to.
    WriteTransaction transaction(db_);
    RecordedEvent e;
    {
        Statement head(db_, "SELECT id, sha256 FROM events ORDER BY id DESC LIMIT 1");
        // An empty table starts at 1, with ChainStart as the previous hash; a head with id 7 gives
        // number 8, chained to event 7's hash.
        e.number = head.Step() ? head.Integer(0) + 1 : 1;
        e.previousSha256 = e.number > 1 ? head.Text(1) : ChainStart;
    }
    e.time = in.time.empty() ? UtcNow() : in.time;
    e.user = in.user.empty() ? userName() : in.user;
    e.host = in.host.empty() ? hostName() : in.host;
    e.unit = in.unit;
    e.operation = in.operation;
    e.outcome = in.outcome;
    if (in.image) {
        // The unit's last stored image, whichever event stored it, is what the changes are
        // measured against; a first image has nothing before it.
        Statement previous(db_,
                           "SELECT image_sha256 FROM events WHERE unit = ? AND image_sha256 IS "
                           "NOT NULL ORDER BY id DESC LIMIT 1");
        previous.Bind(1, in.unit);
        std::optional<std::string> before;
        if (previous.Step())
            before = blob(previous.Text(0));
        e.changes = KeyChangesBetween(before, *in.image);
        e.imageSha256 = storeBlob(*in.image);
    }
    if (in.file) {
        e.fileName = in.file->name;
        e.fileSha256 = storeBlob(in.file->bytes);
    }
    // Taken once every field and the changes are set, over the same values bound below, so that
    // Check can reproduce it.
    e.sha256 = EventSha256(e);

    Statement insert(db_,
                     "INSERT INTO events (id, at, user_name, host, unit, operation, outcome, "
                     "exit_status, written_up_to, image_sha256, file_name, file_sha256, "
                     "previous_sha256, sha256) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, e.number).Bind(2, e.time).Bind(3, e.user).Bind(4, e.host).Bind(5, e.unit);
    insert.Bind(6, OperationName(e.operation)).Bind(7, OutcomeName(e.outcome.kind));
    insert.Bind(8, static_cast<std::int64_t>(e.outcome.exitStatus));
    insert.Bind(9, e.outcome.writtenUpTo ? std::optional<std::int64_t>(*e.outcome.writtenUpTo)
                                         : std::nullopt);
    insert.Bind(10, e.imageSha256).Bind(11, e.fileName).Bind(12, e.fileSha256);
    insert.Bind(13, e.previousSha256).Bind(14, e.sha256);
    insert.Run();

    Statement change(db_,
                     "INSERT INTO key_changes (event_id, position, key_id, change, floors, "
                     "comment) VALUES (?, ?, ?, ?, ?, ?)");
    std::int64_t position = 0;
    for (const KeyChange& c : e.changes) {
        change.Bind(1, e.number).Bind(2, position++).Bind(3, c.keyId);
        change.Bind(4, KeyChangeName(c.kind)).Bind(5, c.floors).Bind(6, c.comment);
        change.Run();
        // Reset lets the one prepared statement be used again for the next change.
        change.Reset();
    }
    transaction.Commit();
    return e.number;
}

}  // namespace zak::history
