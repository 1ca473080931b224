#pragma once

// The history database: appending events and asking what happened. Every call throws
// HistoryError when the database cannot be opened, read or written; HistoryRecorder turns
// that into a message for callers whose own work must go on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HistoryEvent.h"
#include "SqliteConnection.h"

namespace zak::history {

struct EventFilter {
    std::optional<std::string> unit;
    std::optional<std::string> since;  // ISO-8601 UTC, inclusive
    std::optional<std::string> until;  // inclusive
};

// A stretch of time a key was on a unit with the same floors. `until` is empty while it
// still is.
struct KeyPeriod {
    std::string unit;
    std::string floors;
    std::string from;
    std::int64_t fromEvent = 0;
    std::optional<std::string> until;
    std::optional<std::int64_t> untilEvent;
};

// A unit as it stood at a moment: the last event at or before it that holds an image.
struct UnitState {
    RecordedEvent event;
    std::string image;                    // 32 KiB
    std::optional<KeyListBytes> keyList;  // the file that event wrote, byte for byte
};

struct ChainCheck {
    std::int64_t events = 0;                  // events that were checked
    std::optional<std::int64_t> firstBroken;  // the first event that does not fit
    std::string reason;
    bool holds() const { return !firstBroken; }
};

class HistoryStore {
  public:
    // Opens the database (creating it and its folder when missing) in WAL mode, waiting up
    // to `busyTimeoutMs` for other writers, and brings its schema forward.
    explicit HistoryStore(const std::string& path, int busyTimeoutMs = 5000);

    // Records an event and returns its number. The chain's head is read and the event
    // appended in one BEGIN IMMEDIATE transaction, so that writers never interleave.
    std::int64_t Append(const NewEvent& event);

    std::vector<RecordedEvent> Events(const EventFilter& filter) const;
    std::optional<RecordedEvent> Event(std::int64_t number) const;
    // The image and the key list file of an event, when it holds them.
    std::optional<std::string> ImageOf(const RecordedEvent& event) const;
    std::optional<KeyListBytes> FileOf(const RecordedEvent& event) const;
    // Every unit a key (14 hex digits) has been on, by time.
    std::vector<KeyPeriod> KeyHistory(const std::string& keyId) const;
    std::optional<UnitState> StateAt(const std::string& unit, const std::string& time) const;
    // Walks the whole chain and every stored image and file.
    ChainCheck Check() const;

    SqliteConnection& connection() { return db_; }

  private:
    std::string storeBlob(const std::string& bytes);
    std::string blob(const std::string& sha256) const;

    SqliteConnection db_;
};

}  // namespace zak::history
