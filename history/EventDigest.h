#pragma once

#include <string>

#include "HistoryEvent.h"

namespace zak::history {

// The chain's start: the "event before" of the first event.
inline const std::string ChainStart(64, '0');

// The SHA-256 of an event: over its number, every field, its image and file hashes, its
// changes and the hash of the event before it, each written with its length so that no two
// events serialise alike.
std::string EventSha256(const RecordedEvent& event);

}  // namespace zak::history
