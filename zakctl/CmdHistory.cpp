// zakctl history: what was done to which unit, where a key has been, a unit's list at a
// moment, and the check of the record's chain.
#include <cctype>
#include <memory>

#include "CtlError.h"
#include "HistoryLookup.h"
#include "KeyConversion.h"
#include "KeyListFile.h"
#include "KeyListIo.h"
#include "Output.h"
#include "TransferRange.h"

namespace zak::ctl {

namespace {

using history::HistoryStore;
using history::KeyChange;
using history::RecordedEvent;

// Used for the optional fields of the JSON output: a present value becomes a JSON string, and an
// absent one becomes the bare literal null.
std::string jsonOrNull(const std::optional<std::string>& text) {
    return text ? JsonString(*text) : "null";
}

// This is the numeric twin of the overload above: a present number is written unquoted, and an
// absent one becomes null.
std::string jsonOrNull(const std::optional<std::int64_t>& n) {
    return n ? std::to_string(*n) : "null";
}

// Only Done reads as "done". Any other outcome reads as stopped or failed, followed by the last
// block written when one was recorded.
std::string outcomeText(const history::Outcome& o) {
    if (o.kind == history::Outcome::Kind::Done)
        return "done";
    // The window's upload has no exit status: status 0 there is the operator's stop.
    std::string text =
        o.exitStatus == 0 ? "stopped" : "failed with exit status " + std::to_string(o.exitStatus);
    if (o.writtenUpTo) {
        // "0x%04X" pads to four hex digits: 416 gives "0x01A0", seven characters and the
        // terminator. A value needing more digits is cut short by snprintf rather than
        // overflowing.
        char address[8];
        std::snprintf(address, sizeof address, "0x%04X", *o.writtenUpTo);
        text += ", written up to block " + std::string(address);
    }
    return text;
}

// One indented text line per key change: "+" marks an added key, "-" a removed one, and "~" a
// changed floor set or comment. The comment goes through JsonString, so it shows quoted and
// escaped.
std::string changeLine(const KeyChange& k) {
    switch (k.kind) {
        case KeyChange::Kind::Added:
            return "  + " + k.keyId + " floors " + k.floors;
        case KeyChange::Kind::Removed:
            return "  - " + k.keyId + " (had floors " + k.floors + ")";
        case KeyChange::Kind::Floors:
            return "  ~ " + k.keyId + " floors now " + k.floors;
        case KeyChange::Kind::Comment:
            return "  ~ " + k.keyId + " comment now " + JsonString(k.comment);
    }
    // This is reached only for a kind outside the four cases above, and gives an empty line.
    return {};
}

// Builds one event as a JSON object by string joining. written_up_to is widened to an optional
// int64 so that it goes through the numeric jsonOrNull and prints unquoted.
std::string eventJson(const RecordedEvent& e) {
    std::string changes;
    for (const KeyChange& k : e.changes) {
        changes += std::string(changes.empty() ? "" : ", ") + "{\"key\": " + JsonString(k.keyId) +
                   ", \"change\": " + JsonString(history::KeyChangeName(k.kind)) +
                   ", \"floors\": " + JsonString(k.floors) +
                   ", \"comment\": " + JsonString(k.comment) + "}";
    }
    return "{\"event\": " + std::to_string(e.number) + ", \"time\": " + JsonString(e.time) +
           ", \"user\": " + JsonString(e.user) + ", \"host\": " + JsonString(e.host) +
           ", \"unit\": " + JsonString(e.unit) +
           ", \"operation\": " + JsonString(history::OperationName(e.operation)) +
           ", \"outcome\": " + JsonString(history::OutcomeName(e.outcome.kind)) +
           ", \"status\": " + std::to_string(e.outcome.exitStatus) + ", \"written_up_to\": " +
           jsonOrNull(e.outcome.writtenUpTo ? std::optional<std::int64_t>(*e.outcome.writtenUpTo)
                                            : std::nullopt) +
           ", \"image_sha256\": " + jsonOrNull(e.imageSha256) +
           ", \"file\": " + jsonOrNull(e.fileName) +
           ", \"file_sha256\": " + jsonOrNull(e.fileSha256) + ", \"changes\": [" + changes +
           "], \"sha256\": " + JsonString(e.sha256) + "}";
}

// The filter takes --unit as given, while --since and --until go through UtcFromDate first. The
// store then returns the matching events.
int listEvents(const Context& c, const HistoryStore& store) {
    history::EventFilter filter;
    filter.unit = c.args.value("unit");
    if (const auto since = c.args.value("since"))
        filter.since = UtcFromDate("since", *since);
    if (const auto until = c.args.value("until"))
        filter.until = UtcFromDate("until", *until);
    const auto events = store.Events(filter);
    std::string json;
    // In JSON mode the events are only gathered, comma-separated, and printed once after the loop.
    // In text mode each event prints a line, followed by one line per key change.
    for (const RecordedEvent& e : events) {
        if (c.json) {
            json += (json.empty() ? "" : ", ") + eventJson(e);
            continue;
        }
        Result("#" + std::to_string(e.number) + " " + e.time + " " + e.unit + " " +
               history::OperationName(e.operation) + " " + outcomeText(e.outcome) + " by " +
               e.user + "@" + e.host + (e.fileName ? " file " + *e.fileName : ""));
        for (const KeyChange& k : e.changes)
            Result(changeLine(k));
    }
    // The JSON object is printed even when no event matched, as {"events": []}.
    if (c.json)
        Result("{\"events\": [" + json + "]}");
    return 0;
}

int keyHistory(const Context& c, const HistoryStore& store, const std::string& given) {
    std::string id = given;
    for (char& ch : id) {
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            id.clear();
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    // Lower-case hex digits are upper-cased before the lookup, so "04a1b2c3d4e5f6" is looked up as
    // "04A1B2C3D4E5F6". Anything that does not end up as 14 characters is a usage error.
    if (id.size() != 14)
        throw CtlError(ExitStatus::Usage,
                       "--key needs a key ID of 14 hex digits, not \"" + given + "\"");
    const auto periods = store.KeyHistory(id);
    std::string json;
    for (const history::KeyPeriod& p : periods) {
        if (c.json) {
            json += std::string(json.empty() ? "" : ", ") + "{\"unit\": " + JsonString(p.unit) +
                    ", \"floors\": " + JsonString(p.floors) + ", \"from\": " + JsonString(p.from) +
                    ", \"from_event\": " + std::to_string(p.fromEvent) +
                    ", \"until\": " + jsonOrNull(p.until) +
                    ", \"until_event\": " + jsonOrNull(p.untilEvent) + "}";
            continue;
        }
        Result(p.unit + " floors " + p.floors + " from " + p.from + " (#" +
               std::to_string(p.fromEvent) + ") " +
               (p.until ? "until " + *p.until + " (#" + std::to_string(*p.untilEvent) + ")"
                        : "until now"));
    }
    // Only text mode says that nothing was found. JSON reports the same case as an empty periods
    // array.
    if (c.json)
        Result("{\"key\": " + JsonString(id) + ", \"periods\": [" + json + "]}");
    else if (periods.empty())
        Result(id + " is on no unit the history knows");
    return 0;
}

// Writes a unit's key list as it stood at the given time into -o, or into StandardStream without
// it. A note then says which event it came from.
int stateAt(const Context& c, const HistoryStore& store, const std::string& at) {
    const auto unit = c.args.value("unit");
    if (!unit)
        throw CtlError(ExitStatus::Usage, "--at needs --unit NAME");
    const std::string output = c.args.value("output").value_or(StandardStream);
    // This check is made before the history is searched, so a clash between --json and the output
    // fails before any lookup.
    CheckJsonLeavesStandardOutput(c.json, output);
    const std::string time = UtcFromDate("at", at);
    const auto state = store.StateAt(*unit, time);
    // With no recorded state at or before the time, the command ends with the Difference status
    // rather than FileFailed.
    if (!state)
        throw CtlError(ExitStatus::Difference,
                       "the history knows no image of " + *unit + " at or before " + time);
    std::string bytes;
    // When the event recorded a key list file, its bytes are written exactly as recorded.
    // Otherwise the key list is rebuilt from the recorded memory image.
    if (state->keyList) {
        bytes = state->keyList->bytes;
    } else {
        MemoryImage image;
        // The recorded image is copied byte by byte over every address below MemorySize. The head
        // is then taken before Mem2Keys, in the same order LoadSource in write uses.
        for (int a = 0; a < MemorySize; ++a)
            image.write(a, static_cast<std::uint8_t>(state->image[static_cast<std::size_t>(a)]));
        auto keys = std::make_unique<KeyTable>();
        TakeHead(image, *keys);
        Mem2Keys(image, *keys);
        bytes = NewKeyListFile(*keys);
    }
    SaveBytes(output, bytes);
    const std::string from =
        state->keyList ? "the file " + state->keyList->name + " it recorded" : "its memory image";
    if (c.json) {
        Result("{\"unit\": " + JsonString(*unit) + ", \"at\": " + JsonString(time) +
               ", \"event\": " + std::to_string(state->event.number) + ", \"time\": " +
               JsonString(state->event.time) + ", \"output\": " + JsonString(output) +
               ", \"from_file\": " + (state->keyList ? "true" : "false") + "}");
    } else {
        const std::string summary = *unit + " at " + time + ": event #" +
                                    std::to_string(state->event.number) + " of " +
                                    state->event.time + ", from " + from;
        // When the list itself goes to StandardStream, the summary goes through Message, so it is
        // not mixed into the file's bytes.
        if (output == StandardStream)
            Message(summary);
        else
            Result(summary + ", into " + output);
    }
    return 0;
}

// The JSON report is printed whether or not the chain holds; the text report prints a line only
// when it holds. A broken chain is always reported through Message and exits with the Difference
// status.
int checkChain(const Context& c, const HistoryStore& store) {
    const history::ChainCheck check = store.Check();
    if (c.json) {
        Result(std::string("{\"holds\": ") + (check.holds() ? "true" : "false") +
               ", \"events\": " + std::to_string(check.events) + ", \"first_broken\": " +
               jsonOrNull(check.firstBroken ? std::optional<std::int64_t>(*check.firstBroken)
                                            : std::nullopt) +
               ", \"reason\": " + (check.holds() ? "null" : JsonString(check.reason)) + "}");
    } else if (check.holds()) {
        Result("the history holds: " + CountOf(check.events, "event", "events") + " checked");
    }
    if (check.holds())
        return 0;
    // This dereferences firstBroken, so it relies on the check setting that field whenever holds()
    // is false.
    Message("the history does not hold from event #" + std::to_string(*check.firstBroken) + ": " +
            check.reason);
    return ExitCode(ExitStatus::Difference);
}

}  // namespace

// At most one of --check, --key and --at may be given. With none of them, the matching events are
// listed.
int RunHistory(const Context& c) {
    int modes = 0;
    for (const char* mode : {"check", "key", "at"})
        modes += c.args.has(mode) ? 1 : 0;
    if (modes > 1)
        throw CtlError(ExitStatus::Usage, "give one of --check, --key and --at");
    // -o is refused without --at, because only stateAt writes a file.
    if (c.args.has("output") && !c.args.has("at"))
        throw CtlError(ExitStatus::Usage, "-o goes with --at");
    const auto store = OpenHistoryForQuery(c);
    // The modes are tried in the order check, key, at, then list. A HistoryError from any of them
    // becomes a FileFailed CtlError.
    try {
        if (c.args.has("check"))
            return checkChain(c, *store);
        if (const auto key = c.args.value("key"))
            return keyHistory(c, *store, *key);
        if (const auto at = c.args.value("at"))
            return stateAt(c, *store, *at);
        return listEvents(c, *store);
    } catch (const history::HistoryError& e) {
        throw CtlError(ExitStatus::FileFailed, std::string("cannot read the history: ") + e.what());
    }
}

}  // namespace zak::ctl
