/*
 * Turns rows of the events and key_changes tables back into RecordedEvent values, reading columns
 * by position in EventColumns' order and rejecting any stored name the enum lookups do not know.
 */
#include "EventRows.h"

namespace zak::history {

namespace {

// Unwraps a name lookup, throwing HistoryError with the stored text when it found nothing.
template <typename T>
T known(const std::optional<T>& value, const std::string& text) {
    if (!value)
        throw HistoryError("the history holds an unknown name \"" + text + "\"");
    return *value;
}

}  // namespace

RecordedEvent ReadEventRow(const Statement& row) {
    RecordedEvent e;
    e.number = row.Integer(0);
    e.time = row.Text(1);
    e.user = row.Text(2);
    e.host = row.Text(3);
    e.unit = row.Text(4);
    e.operation = known(OperationFromName(row.Text(5)), row.Text(5));
    e.outcome.kind = known(OutcomeFromName(row.Text(6)), row.Text(6));
    e.outcome.exitStatus = static_cast<int>(row.Integer(7));
    // A NULL written_up_to leaves writtenUpTo empty; a value is narrowed to int.
    if (const auto upTo = row.OptionalInteger(8))
        e.outcome.writtenUpTo = static_cast<int>(*upTo);
    e.imageSha256 = row.OptionalText(9);
    e.fileName = row.OptionalText(10);
    e.fileSha256 = row.OptionalText(11);
    e.previousSha256 = row.Text(12);
    e.sha256 = row.Text(13);
    return e;
}

std::vector<KeyChange> ReadChanges(const SqliteConnection& db, std::int64_t event) {
    Statement rows(db,
                   "SELECT key_id, change, floors, comment FROM key_changes "
                   "WHERE event_id = ? ORDER BY position");
    rows.Bind(1, event);
    std::vector<KeyChange> changes;
    while (rows.Step()) {
        changes.push_back({rows.Text(0), known(KeyChangeFromName(rows.Text(1)), rows.Text(1)),
                           rows.Text(2), rows.Text(3)});
    }
    return changes;
}

}  // namespace zak::history
