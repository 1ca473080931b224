// Where a key has been: its recorded changes across all units, joined into stretches of time.
#include <map>

#include "HistoryStore.h"

namespace zak::history {

std::vector<KeyPeriod> HistoryStore::KeyHistory(const std::string& keyId) const {
    Statement rows(db_,
                   "SELECT e.id, e.at, e.unit, c.change, c.floors FROM key_changes c JOIN events "
                   "e ON e.id = c.event_id WHERE c.key_id = ? ORDER BY c.event_id, c.position");
    rows.Bind(1, keyId);
    std::vector<KeyPeriod> periods;
    std::map<std::string, std::size_t> open;  // unit -> its period still running
    // Ends the period still running on that unit at this event. It does nothing when the key has
    // no open period there.
    const auto close = [&](const std::string& unit, const std::string& at, std::int64_t event) {
        const auto it = open.find(unit);
        if (it == open.end())
            return;
        periods[it->second].until = at;
        periods[it->second].untilEvent = event;
        open.erase(it);
    };
    while (rows.Step()) {
        const std::int64_t event = rows.Integer(0);
        const std::string at = rows.Text(1);
        const std::string unit = rows.Text(2);
        const auto kind = KeyChangeFromName(rows.Text(3));
        // A comment edit neither moves a key nor changes its floors, so it neither ends nor starts
        // a period.
        if (kind == KeyChange::Kind::Comment)
            continue;
        // Added and Floors rows end the running period before opening a new one. For example, a
        // floor change at event 12 sets untilEvent 12 on the old period and starts the next from
        // event 12. Removed only ends it.
        close(unit, at, event);
        if (kind == KeyChange::Kind::Removed)
            continue;
        open[unit] = periods.size();
        periods.push_back({unit, rows.Text(4), at, event, std::nullopt, std::nullopt});
    }
    return periods;
}

}  // namespace zak::history
