#pragma once

// What zakctl records of its work with a unit. Recording never stops the command: a history
// that cannot be written gives one message on standard error for the whole run.

#include <optional>
#include <string>

#include "Commands.h"
#include "HistoryEvent.h"

namespace zak::ctl {

// The history database of this run: --history FILE, else $ZAK_HISTORY, else the user's.
std::string HistoryFile(const Context& c);

// The unit's name in the history: --unit NAME, else the /dev/serial/by-id name that leads
// to the port's device, else the port as given.
std::string UnitName(const Context& c, const std::string& port);

// A key list file's bytes as the event's file; none for standard input or output, or a file
// that cannot be read (the event is still recorded without it).
std::optional<history::KeyListBytes> KeyListOf(const std::string& path);

// Records an event of this run on the unit at `port`.
void RecordEvent(const Context& c, const std::string& port, history::Operation operation,
                 const history::Outcome& outcome, const MemoryImage* image,
                 std::optional<history::KeyListBytes> file = std::nullopt);

// A write's progress, for the failure record: the last block address written.
void NoteWrittenUpTo(int lastBlock);

// From a command's handler while its exception is in flight: records the operation as
// failed with the exit status that exception gives (or partly written, after
// NoteWrittenUpTo). A usage error touched no unit and is not recorded.
void RecordFailure(const Context& c, history::Operation operation) noexcept;

}  // namespace zak::ctl
