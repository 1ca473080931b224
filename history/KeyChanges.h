#pragma once

#include <optional>
#include <string>
#include <vector>

#include "HistoryEvent.h"

namespace zak::history {

// The changes from the unit's image `before` (none for a unit seen the first time) to
// `after`, both 32 KiB, by key ID: keys added and removed, floors and comments changed.
// A key ID that stands twice in one table counts once, with its first record.
std::vector<KeyChange> KeyChangesBetween(const std::optional<std::string>& before,
                                         const std::string& after);

}  // namespace zak::history
