#pragma once

// Reading events back as the store wrote them; shared by the queries and the chain check.

#include "HistoryEvent.h"
#include "SqliteConnection.h"

namespace zak::history {

// The columns ReadEventRow expects, in its order, for "SELECT ... FROM events".
inline constexpr const char* EventColumns =
    "id, at, user_name, host, unit, operation, outcome, exit_status, written_up_to, "
    "image_sha256, file_name, file_sha256, previous_sha256, sha256";

// The event in the statement's current row, without its changes. Throws HistoryError for
// a name no version of the program writes.
RecordedEvent ReadEventRow(const Statement& row);

// The event's changes in the order they were recorded.
std::vector<KeyChange> ReadChanges(const SqliteConnection& db, std::int64_t event);

}  // namespace zak::history
