#pragma once

// One recorded event: what was done to which unit, by whom, with what result, and what it
// changed in the unit's key table.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace zak::history {

enum class Operation { Read, Write, BackupRead, Verify, LastKeyAdd, WindowDownload, WindowUpload };

// "read", "write", "backup-read", "verify", "last-key-add", "window-download", "window-upload".
std::string OperationName(Operation operation);
std::optional<Operation> OperationFromName(const std::string& name);

// Operations that leave a key list file holding what the unit holds; `--at` gives that file
// back in place of one made from the image.
bool FileHoldsUnit(Operation operation);

struct Outcome {
    enum class Kind { Done, Failed, PartlyWritten };
    Kind kind = Kind::Done;
    int exitStatus = 0;
    std::optional<int> writtenUpTo;  // the last block address written, for PartlyWritten

    static Outcome Done() { return {}; }
    static Outcome Failed(int status) { return {Kind::Failed, status, std::nullopt}; }
    static Outcome PartlyWritten(int status, int lastBlock) {
        return {Kind::PartlyWritten, status, lastBlock};
    }
};

// "done", "failed", "partly-written".
std::string OutcomeName(Outcome::Kind kind);
std::optional<Outcome::Kind> OutcomeFromName(const std::string& name);

// A key list file as it was read or written, byte for byte.
struct KeyListBytes {
    std::string name;
    std::string bytes;
};

// What a caller hands over to be recorded. Time, user and host are taken from the system
// when left empty.
struct NewEvent {
    std::string unit;
    Operation operation = Operation::Read;
    Outcome outcome;
    std::optional<std::string> image;  // the unit's 32 KiB memory, read or written
    std::optional<KeyListBytes> file;
    std::string time;  // ISO-8601 UTC, "2026-10-01T12:00:00Z"
    std::string user;
    std::string host;
};

// A change in the unit's key table against its image before. Floors are "1,5,24"; for a
// removed key, the floors it had. The comment is UTF-8.
struct KeyChange {
    enum class Kind { Added, Removed, Floors, Comment };
    std::string keyId;  // 14 upper-case hex digits
    Kind kind = Kind::Added;
    std::string floors;
    std::string comment;

    bool operator==(const KeyChange& o) const {
        return keyId == o.keyId && kind == o.kind && floors == o.floors && comment == o.comment;
    }
};

// "added", "removed", "floors", "comment".
std::string KeyChangeName(KeyChange::Kind kind);
std::optional<KeyChange::Kind> KeyChangeFromName(const std::string& name);

struct RecordedEvent {
    std::int64_t number = 0;
    std::string time;
    std::string user;
    std::string host;
    std::string unit;
    Operation operation = Operation::Read;
    Outcome outcome;
    std::optional<std::string> imageSha256;
    std::optional<std::string> fileName;
    std::optional<std::string> fileSha256;
    std::vector<KeyChange> changes;  // in key ID order
    std::string previousSha256;
    std::string sha256;
};

// The time now as stored: ISO-8601 UTC to the second.
std::string UtcNow();
// A moment as stored.
std::string UtcText(std::time_t when);

}  // namespace zak::history
