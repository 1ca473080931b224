/*
 * Sets a key table's comment flag and comment length from --comments and --comment-length, then
 * refuses the table, with a usage error that names the file, when the unit's memory cannot hold
 * that many keys at that comment length.
 */
#include "CommentOptions.h"

#include "CtlError.h"

namespace zak::ctl {

// Changes `keys` in place and throws CtlError(Usage); `file` is used only in the message.
void ApplyCommentOptions(const Context& c, KeyTable& keys, const std::string& file) {
    keys.UkladatKomentare = c.args.has("comments");
    if (c.args.has("comment-length") && !keys.UkladatKomentare)
        throw CtlError(ExitStatus::Usage, "--comment-length needs --comments");
    // Set even without --comments: NumberOption checks the range 1..50 and falls back to
    // DefaultCommentLength when the option is absent.
    keys.DelkaKomentare = static_cast<std::uint16_t>(
        NumberOption(c.args, "comment-length", 1, 50, DefaultCommentLength));
    // Must come after both fields are set, because the capacity depends on the comment flag and
    // length just chosen.
    const int capacity = TableCapacity(keys);
    if (keys.PocetKlicu > capacity) {
        throw CtlError(ExitStatus::Usage,
                       file + " holds " + std::to_string(keys.PocetKlicu) +
                           " keys, but with comments of " + std::to_string(keys.DelkaKomentare) +
                           " bytes the unit's memory holds at most " + std::to_string(capacity) +
                           "; give a shorter --comment-length or leave out --comments");
    }
}

}  // namespace zak::ctl
