// The check of the chain: each event's hash must be that of its fields and changes, each
// must name the one before it, and each stored file must still be what its hash says.
#include <set>

#include "BlobCompression.h"
#include "EventDigest.h"
#include "EventRows.h"
#include "HistoryStore.h"
#include "Sha256.h"

namespace zak::history {

namespace {

// Why a stored image or file does not fit its hash, or empty when it does.
std::string blobFault(const SqliteConnection& db, const std::string& sha256) {
    Statement row(db, "SELECT size, compression, data FROM blobs WHERE sha256 = ?");
    row.Bind(1, sha256);
    if (!row.Step())
        return "its stored file " + sha256 + " is missing";
    try {
        if (Sha256Hex(Uncompress(row.Blob(2), static_cast<std::size_t>(row.Integer(0)))) == sha256)
            return {};
    } catch (const std::exception&) {
    }
    return "its stored file " + sha256 + " is not what its hash says";
}

}  // namespace

ChainCheck HistoryStore::Check() const {
    ChainCheck result;
    const auto broken = [&](std::int64_t event, const std::string& reason) {
        result.firstBroken = event;
        result.reason = reason;
        return result;
    };
    const std::string sql = std::string("SELECT ") + EventColumns + " FROM events ORDER BY id";
    Statement rows(db_, sql.c_str());
    std::string previous = ChainStart;
    std::int64_t expected = 1;
    std::set<std::string> blobsChecked;
    while (rows.Step()) {
        RecordedEvent e = ReadEventRow(rows);
        if (e.number != expected)
            return broken(expected, "event " + std::to_string(expected) + " is missing");
        if (e.previousSha256 != previous)
            return broken(e.number, "it does not name the event before it");
        e.changes = ReadChanges(db_, e.number);
        if (EventSha256(e) != e.sha256)
            return broken(e.number, "its fields or changes are not those it was recorded with");
        for (const auto& sha256 : {e.imageSha256, e.fileSha256}) {
            if (!sha256 || !blobsChecked.insert(*sha256).second)
                continue;
            if (const std::string fault = blobFault(db_, *sha256); !fault.empty())
                return broken(e.number, fault);
        }
        previous = e.sha256;
        ++expected;
        ++result.events;
    }
    Statement strays(db_,
                     "SELECT MIN(event_id) FROM key_changes WHERE event_id NOT IN (SELECT id "
                     "FROM events)");
    if (strays.Step() && strays.OptionalInteger(0))
        return broken(*strays.OptionalInteger(0), "changes are recorded for an event not there");
    return result;
}

}  // namespace zak::history
