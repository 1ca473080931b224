// zakctl verify: does the unit hold what a key list file converts to?
#include "CommentOptions.h"
#include "DifferenceReport.h"
#include "HistoryRecording.h"
#include "KeyConversion.h"
#include "KeyListIo.h"
#include "Output.h"
#include "PortArgument.h"

namespace zak::ctl {

namespace {

// Describes a key table's comment setting for the text report: whether comments are stored and, if
// so, how many bytes each holds.
std::string commentSetting(const KeyTable& k) {
    return k.UkladatKomentare ? "comments of " + std::to_string(k.DelkaKomentare) + " bytes"
                              : "no comments";
}

}  // namespace

int RunVerify(const Context& c) try {
    const std::string file = c.args.operands[0];
    const std::string port = c.Port();
    auto keys = std::make_unique<KeyTable>();
    LoadSoundKeyList(file, *keys);
    ApplyCommentOptions(c, *keys, file);
    // The file as the unit would hold it: converted to an image and back.
    MemoryImage image;
    // The round trip through an image drops or trims whatever the unit could not hold. The
    // comparison therefore measures what a write of this file would leave, not the file's raw
    // contents.
    Keys2Mem(*keys, image);
    auto expected = std::make_unique<KeyTable>(*keys);
    Mem2Keys(image, *expected);

    const auto unit = ReadUnit(c, port);
    const KeyTable& held = *unit->keys;
    // The comment length counts only when comments are stored. Otherwise 0 is used, so an unused
    // length never shows up as a difference.
    const ComparedList a{*expected, expected->UkladatKomentare,
                         expected->UkladatKomentare ? expected->DelkaKomentare : 0};
    const ComparedList b{held, held.UkladatKomentare,
                         held.UkladatKomentare ? held.DelkaKomentare : 0};
    const std::vector<KeyDifference> differences = DiffByNumber(a, b);
    // The head matches when both sides agree on storing comments and, if they do store them, on
    // the comment length.
    const bool sameHead =
        held.UkladatKomentare == expected->UkladatKomentare &&
        (!held.UkladatKomentare || held.DelkaKomentare == expected->DelkaKomentare);
    const bool same = sameHead && differences.empty();
    // The event is recorded before any output. It holds Done only when both the head and every key
    // match, and Failed(1) otherwise.
    RecordEvent(c, port, history::Operation::Verify,
                same ? history::Outcome::Done() : history::Outcome::Failed(1), &unit->image,
                KeyListOf(file));

    if (c.json) {
        Result(std::string("{\"same\": ") + (same ? "true" : "false") + ", \"file\": " +
               SideJson(*expected) + ", \"unit\": " + SideJson(held) + ", \"differences\": " +
               DifferencesJson(differences, a, b, {"only-in-file", "only-in-unit"}) + "}");
    } else {
        // A head mismatch gets its own line, because DiffByNumber compares only the keys.
        if (!sameHead) {
            Result("the unit stores " + commentSetting(held) + "; " + file + " was checked with " +
                   commentSetting(*expected));
        }
        for (const std::string& line : DifferenceLines(differences, a, b, {"the file", "the unit"}))
            Result(line);
        if (same) {
            Result(DescribePort(port) + " holds the " + CountOf(held.PocetKlicu, "key", "keys") +
                   " of " + file);
        }
    }
    // A difference gives exit status 1, matching the Failed(1) outcome recorded above.
    return same ? 0 : 1;
} catch (...) {
    RecordFailure(c, history::Operation::Verify);
    throw;
}

}  // namespace zak::ctl
