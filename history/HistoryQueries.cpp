// What the history answers: events by unit and time, one event, a unit at a moment.
#include "EventRows.h"
#include "HistoryStore.h"

namespace zak::history {

// A filter field left empty binds NULL, which makes its clause true. Numbered parameters let one
// value serve both the NULL test and the comparison. Times compare as text, which the ISO-8601 UTC
// form orders by time.
std::vector<RecordedEvent> HistoryStore::Events(const EventFilter& filter) const {
    const std::string sql = std::string("SELECT ") + EventColumns +
                            " FROM events WHERE (?1 IS NULL OR unit = ?1) AND (?2 IS NULL OR at "
                            ">= ?2) AND (?3 IS NULL OR at <= ?3) ORDER BY id";
    Statement rows(db_, sql.c_str());
    rows.Bind(1, filter.unit).Bind(2, filter.since).Bind(3, filter.until);
    std::vector<RecordedEvent> events;
    while (rows.Step())
        events.push_back(ReadEventRow(rows));
    // Changes are read in a second pass, once the events statement has finished stepping.
    for (RecordedEvent& e : events)
        e.changes = ReadChanges(db_, e.number);
    return events;
}

std::optional<RecordedEvent> HistoryStore::Event(std::int64_t number) const {
    const std::string sql = std::string("SELECT ") + EventColumns + " FROM events WHERE id = ?";
    Statement row(db_, sql.c_str());
    row.Bind(1, number);
    if (!row.Step())
        return std::nullopt;
    RecordedEvent e = ReadEventRow(row);
    e.changes = ReadChanges(db_, e.number);
    return e;
}

// No image hash gives nothing, but a hash whose blob is missing throws from blob.
std::optional<std::string> HistoryStore::ImageOf(const RecordedEvent& event) const {
    if (!event.imageSha256)
        return std::nullopt;
    return blob(*event.imageSha256);
}

// Both the name and the hash are needed; if either is missing, nothing is returned.
std::optional<KeyListBytes> HistoryStore::FileOf(const RecordedEvent& event) const {
    if (!event.fileSha256 || !event.fileName)
        return std::nullopt;
    return KeyListBytes{*event.fileName, blob(*event.fileSha256)};
}

std::optional<UnitState> HistoryStore::StateAt(const std::string& unit,
                                               const std::string& time) const {
    // Takes the unit's latest event at or before the moment that stored an image. Events in the
    // same second are ordered by id, so the one recorded later wins.
    const std::string sql = std::string("SELECT ") + EventColumns +
                            " FROM events WHERE unit = ? AND at <= ? AND image_sha256 IS NOT "
                            "NULL ORDER BY at DESC, id DESC LIMIT 1";
    Statement row(db_, sql.c_str());
    row.Bind(1, unit).Bind(2, time);
    if (!row.Step())
        return std::nullopt;
    UnitState state;
    state.event = ReadEventRow(row);
    state.event.changes = ReadChanges(db_, state.event.number);
    // The query only matches events with an image hash, so ImageOf has a value here.
    state.image = *ImageOf(state.event);
    // The key list file is given only when the operation left one holding what the unit holds;
    // otherwise keyList stays empty.
    if (FileHoldsUnit(state.event.operation))
        state.keyList = FileOf(state.event);
    return state;
}

}  // namespace zak::history
