/*
 * Maps the operation, outcome and key change enums to the names stored in the history and back,
 * through one table each, so that both directions read the same pairs. Also formats moments as the
 * stored UTC text.
 */
#include "HistoryEvent.h"

#include <ctime>

namespace zak::history {

namespace {

// A linear search of the table. An unknown name gives nullopt, which known() in the row reader
// turns into an error.
template <typename Enum, std::size_t N>
std::optional<Enum> findName(const std::pair<Enum, const char*> (&names)[N],
                             const std::string& name) {
    for (const auto& [value, text] : names) {
        if (name == text)
            return value;
    }
    return std::nullopt;
}

// An enum value missing from its table comes out as "?", which findName never maps back to a
// value.
template <typename Enum, std::size_t N>
std::string nameOf(const std::pair<Enum, const char*> (&names)[N], Enum value) {
    for (const auto& [v, text] : names) {
        if (v == value)
            return text;
    }
    return "?";
}

const std::pair<Operation, const char*> OperationNames[] = {
    {Operation::Read, "read"},
    {Operation::Write, "write"},
    {Operation::BackupRead, "backup-read"},
    {Operation::Verify, "verify"},
    {Operation::LastKeyAdd, "last-key-add"},
    {Operation::WindowDownload, "window-download"},
    {Operation::WindowUpload, "window-upload"},
};

const std::pair<Outcome::Kind, const char*> OutcomeNames[] = {
    {Outcome::Kind::Done, "done"},
    {Outcome::Kind::Failed, "failed"},
    {Outcome::Kind::PartlyWritten, "partly-written"},
};

const std::pair<KeyChange::Kind, const char*> ChangeNames[] = {
    {KeyChange::Kind::Added, "added"},
    {KeyChange::Kind::Removed, "removed"},
    {KeyChange::Kind::Floors, "floors"},
    {KeyChange::Kind::Comment, "comment"},
};

}  // namespace

std::string OperationName(Operation operation) {
    return nameOf(OperationNames, operation);
}
std::optional<Operation> OperationFromName(const std::string& name) {
    return findName(OperationNames, name);
}

// Of the seven operations, Verify and LastKeyAdd are the two left out.
bool FileHoldsUnit(Operation operation) {
    return operation == Operation::Read || operation == Operation::Write ||
           operation == Operation::BackupRead || operation == Operation::WindowDownload ||
           operation == Operation::WindowUpload;
}

std::string OutcomeName(Outcome::Kind kind) {
    return nameOf(OutcomeNames, kind);
}
std::optional<Outcome::Kind> OutcomeFromName(const std::string& name) {
    return findName(OutcomeNames, name);
}

std::string KeyChangeName(KeyChange::Kind kind) {
    return nameOf(ChangeNames, kind);
}
std::optional<KeyChange::Kind> KeyChangeFromName(const std::string& name) {
    return findName(ChangeNames, name);
}

// The current second, in the stored format.
std::string UtcNow() {
    return UtcText(std::time(nullptr));
}

// gmtime_r gives the calendar fields in UTC. The 20-character result fits the 32-byte buffer; time
// 0, for example, becomes 1970-01-01T00:00:00Z.
std::string UtcText(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace zak::history
