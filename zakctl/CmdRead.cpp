// zakctl read: the unit's keys into a key list file, as the window's download and save.
#include "Commands.h"
#include "CtlError.h"
#include "HistoryRecording.h"
#include "KeyListFile.h"
#include "KeyListIo.h"
#include "Output.h"
#include "PortArgument.h"

namespace zak::ctl {

int RunRead(const Context& c) try {
    const std::string port = c.Port();
    // The limit must lie in 0..65535, so the cast to uint16_t cannot wrap. Without --limit it is
    // 2000.
    const auto limit = static_cast<std::uint16_t>(NumberOption(c.args, "limit", 0, 65535, 2000));
    // Without -o the list goes to a new timestamped name, so no earlier read is overwritten.
    const std::string output = c.args.value("output").value_or(TimestampedName("zak-", ".ZAK"));
    const auto image = c.args.value("image");
    // Both outputs are checked here, before the unit is touched, so a slow read never ends in a
    // usage fault.
    if (image && SameFile(*image, output))
        throw CtlError(ExitStatus::Usage, "the key list and the image must go into two files");
    CheckJsonLeavesStandardOutput(c.json, output);
    CheckCanWrite(output);
    if (image) {
        CheckJsonLeavesStandardOutput(c.json, *image);
        CheckCanWrite(*image);
    }
    // Nothing is written until the whole unit has been read.
    std::unique_ptr<UnitContents> unit;
    try {
        unit = ReadUnit(c, port, limit);
    } catch (const CtlError& e) {
        // Only an interrupted read gets "nothing was saved" added to its message. Every other
        // fault is rethrown unchanged.
        if (e.status() != ExitStatus::Interrupted)
            throw;
        throw CtlError(e.status(), std::string(e.what()) + ": nothing was saved");
    }
    WriteKeyList(output, *unit->keys);
    if (image)
        SaveImage(*image, unit->image);
    // The event is recorded after both files are written. It carries the unit's image and the list
    // bytes regenerated by NewKeyListFile, not the file read back from disk.
    RecordEvent(c, port, history::Operation::Read, history::Outcome::Done(), &unit->image,
                history::KeyListBytes{output, NewKeyListFile(*unit->keys)});

    const KeyTable& k = *unit->keys;
    if (c.json) {
        Result("{\"file\": " + JsonString(output) +
               ", \"image\": " + (image ? JsonString(*image) : "null") +
               ", \"keys\": " + std::to_string(k.PocetKlicu) +
               ", \"head_keys\": " + std::to_string(unit->headCount) +
               ", \"comments\": " + (k.UkladatKomentare ? "true" : "false") +
               ", \"comment_length\": " + std::to_string(k.DelkaKomentare) + "}");
        return 0;
    }
    std::string comments = k.UkladatKomentare
                               ? "comments of " + std::to_string(k.DelkaKomentare) + " bytes"
                               : "no comments";
    const std::string summary = "read " + CountOf(k.PocetKlicu, "key", "keys") + " (" + comments +
                                ") from " + DescribePort(port) + " into " + output;
    // Standard output carries the key list itself.
    if (output == StandardStream)
        Message(summary);
    else
        Result(summary);
    // A head naming more keys than were read means the limit or the available space cut the list
    // short, and this is noted.
    if (unit->headCount > k.PocetKlicu) {
        c.Note("the unit's head names " + std::to_string(unit->headCount) + " keys; " +
               std::to_string(k.PocetKlicu) + " were read (--limit, or what fits)");
    }
    return 0;
} catch (...) {
    // Any exception, usage faults included, is recorded as a failed read and then rethrown
    // unchanged.
    RecordFailure(c, history::Operation::Read);
    throw;
}

}  // namespace zak::ctl
