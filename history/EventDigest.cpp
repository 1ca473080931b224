/*
 * Builds the text an event's SHA-256 is taken over: a version tag, then each field in a fixed
 * order, each one length-prefixed, and the change count and the changes last, in their stored
 * order.
 */
#include "EventDigest.h"

#include "Sha256.h"

namespace zak::history {

namespace {

void field(std::string& out, const std::string& value) {
    // Length, colon, value, comma: "ab" becomes "2:ab,", so a value holding commas cannot pass for
    // two fields.
    out += std::to_string(value.size()) + ':' + value + ',';
}

// An absent value writes "~,", which no present value gives, since those start with a digit; an
// empty string gives "0:,".
void field(std::string& out, const std::optional<std::string>& value) {
    if (value)
        field(out, *value);
    else
        out += "~,";
}

}  // namespace

std::string EventSha256(const RecordedEvent& e) {
    std::string text = "zak-history-event-1,";
    field(text, std::to_string(e.number));
    field(text, e.previousSha256);
    field(text, e.time);
    field(text, e.user);
    field(text, e.host);
    field(text, e.unit);
    field(text, OperationName(e.operation));
    field(text, OutcomeName(e.outcome.kind));
    field(text, std::to_string(e.outcome.exitStatus));
    field(text, e.outcome.writtenUpTo ? std::optional(std::to_string(*e.outcome.writtenUpTo))
                                      : std::nullopt);
    field(text, e.imageSha256);
    field(text, e.fileName);
    field(text, e.fileSha256);
    field(text, std::to_string(e.changes.size()));
    for (const KeyChange& c : e.changes) {
        field(text, c.keyId);
        field(text, KeyChangeName(c.kind));
        field(text, c.floors);
        field(text, c.comment);
    }
    return Sha256Hex(text);
}

}  // namespace zak::history
