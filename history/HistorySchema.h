#pragma once

#include "SqliteConnection.h"

namespace zak::history {

// The newest schema this program writes (PRAGMA user_version).
int SchemaVersion();

// Brings the database forward from whatever version it holds, one step at a time, each in
// its own transaction. Throws HistoryError for a database newer than this program.
void MigrateSchema(SqliteConnection& db);

}  // namespace zak::history
