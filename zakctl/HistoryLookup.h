#pragma once

// The history as zakctl's queries and `write --from-history` read it.

#include <memory>
#include <string>

#include "Commands.h"
#include "HistoryStore.h"

namespace zak::ctl {

// Opens the run's history for reading; throws CtlError (file) when there is none yet or it
// cannot be opened, rather than making an empty one.
std::unique_ptr<history::HistoryStore> OpenHistoryForQuery(const Context& c);

// The memory image an event recorded, for `write --from-history EVENT`. Returns a name for
// the messages ("history event 12"). Throws CtlError (usage) when EVENT is no event number
// or holds no image.
std::string LoadImageFromHistory(const Context& c, const std::string& event, MemoryImage& image);

// A date given on the command line as ISO-8601 UTC text: "YYYY-MM-DD[ HH:MM[:SS]]" in local
// time, or with a trailing Z in UTC ('T' may stand for the space). Throws CtlError (usage).
std::string UtcFromDate(const std::string& option, const std::string& text);

}  // namespace zak::ctl
