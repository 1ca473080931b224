// zakctl write: a key list into the unit. The unit is read first (the backup), only the
// blocks that differ are written, the head's block with the key count last, and the written
// blocks are read back.
#include <sys/stat.h>

#include <algorithm>

#include "CommentOptions.h"
#include "CtlError.h"
#include "DifferenceReport.h"
#include "Frame.h"
#include "HistoryLookup.h"
#include "HistoryRecording.h"
#include "KeyConversion.h"
#include "KeyListIo.h"
#include "Output.h"
#include "PortArgument.h"
#include "ReadInStep.h"
#include "ShellWord.h"
#include "StopSignals.h"
#include "TransferRange.h"
#include "WritePlan.h"

namespace zak::ctl {

namespace {

std::string hexAddress(int addr) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", addr);
    return text;
}

// The command that writes the backup's memory image back: the unit's bytes as the backup read
// them, over every block this write may touch, with the line options given for this run.
std::string RestoreCommand(const Context& c, const std::string& port, const std::string& image,
                           const KeyTable& held) {
    std::string command = "zakctl write --port " + ShellWord(port) + " --no-backup";
    if (held.PocetKlicu == 0)
        command += " --allow-empty";
    for (const char* option : {"gap", "turnaround", "retries"}) {
        if (const auto v = c.args.value(option))
            command += std::string(" --") + option + " " + ShellWord(*v);
    }
    if (c.args.has("fast"))
        command += " --fast";
    return command + " --image " + ShellWord(image);
}

// Where the backup goes: the name given, which must not exist yet, or a new timestamped one.
// Its memory image goes beside it (ImageBeside), which must not exist yet either.
std::optional<std::string> BackupPath(const Context& c, const std::string& file) {
    // No backup path is made with --no-backup or --dry-run, so a dry run creates no files.
    if (c.args.has("no-backup") || c.args.has("dry-run"))
        return std::nullopt;
    const auto given = c.args.value("backup");
    // This compares an optional with a string, which is false when --backup was not given, so only
    // an explicit "-" is refused.
    if (given == StandardStream) {
        throw CtlError(ExitStatus::Usage,
                       "a backup is a file and its memory image beside it; --backup - (standard "
                       "output) cannot hold them");
    }
    const std::string path = given.value_or(TimestampedName("zak-backup-", ".ZAK"));
    // The backup would replace the list being written, and with it the only copy of it.
    for (const std::string& part : {path, ImageBeside(path)}) {
        if (SameFile(part, file))
            throw CtlError(ExitStatus::Usage, "the backup must not go into " + file + " itself");
        struct stat st {};
        if (::lstat(part.c_str(), &st) == 0) {
            throw CtlError(ExitStatus::Usage, part +
                                                  " already exists, and a backup never replaces "
                                                  "another; give a new name or remove it first");
        }
        CheckCanWrite(part);
    }
    return path;
}

// What the unit now holds, after a write that stopped after `sent` blocks of `plan`.
std::string WrittenState(const std::vector<std::uint16_t>& plan, std::size_t sent) {
    // For example, with a plan of 5 blocks and sent == 2, the text names plan[1] as the last block
    // written and says "2 blocks of 5".
    if (sent == 0)
        return "nothing was written, the unit holds what it held";
    if (sent == plan.size())
        return "every block was written, but not read back";
    return "unit written up to block " + hexAddress(plan[sent - 1]) + " (" +
           CountOf(static_cast<long>(sent), "block", "blocks") + " of " +
           std::to_string(plan.size()) + "); it holds neither list";
}

// Runs the same image round trip as verify and compares the result with the unit's contents.
// blocks is the size of the plan, so 0 means the unit already matches.
void DryRunReport(const Context& c, const std::string& file, const KeyTable& wanted,
                  const KeyTable& held, std::size_t blocks) {
    MemoryImage image;
    Keys2Mem(wanted, image);
    auto expected = std::make_unique<KeyTable>(wanted);
    Mem2Keys(image, *expected);
    const ComparedList a{*expected, expected->UkladatKomentare,
                         expected->UkladatKomentare ? expected->DelkaKomentare : 0};
    const ComparedList b{held, held.UkladatKomentare,
                         held.UkladatKomentare ? held.DelkaKomentare : 0};
    const auto differences = DiffByNumber(a, b);
    if (c.json) {
        Result("{\"file\": " + JsonString(file) + ", \"dry_run\": true, \"keys\": " +
               std::to_string(wanted.PocetKlicu) + ", \"unit\": " + SideJson(held) +
               ", \"blocks\": " + std::to_string(blocks) + ", \"differences\": " +
               DifferencesJson(differences, a, b, {"only-in-file", "only-in-unit"}) + "}");
        return;
    }
    for (const std::string& line : DifferenceLines(differences, a, b, {"the file", "the unit"}))
        Result(line);
    Result(blocks == 0 ? "the unit already holds " + file + "; nothing would be written"
                       : "would write " + CountOf(static_cast<long>(blocks), "block", "blocks") +
                             " of " + file + "; nothing was written");
}

// What a write puts into the unit: a key list as the unit holds it, or a memory image.
struct WriteSource {
    // file names the source for messages and history. For a history event it is whatever
    // LoadImageFromHistory returns.
    std::string file;
    std::unique_ptr<KeyTable> keys = std::make_unique<KeyTable>();
    MemoryImage image;
    // This is the transfer end of the write. For an image it comes from LoadImage; for a key list
    // or history event it comes from TransferEnd of the keys.
    int end = 0;  // the write's transfer end
};

// The source is chosen in this order: --from-history, then --image, then the operand. The first
// two take both keys and head from the image; only the operand goes through the comment options
// and Keys2Mem.
void LoadSource(const Context& c, WriteSource& source) {
    if (const auto event = c.args.value("from-history")) {
        source.file = LoadImageFromHistory(c, *event, source.image);
        TakeHead(source.image, *source.keys);
        Mem2Keys(source.image, *source.keys);
        source.end = TransferEnd(*source.keys);
        return;
    }
    if (const auto image = c.args.value("image")) {
        if (c.args.has("comments") || c.args.has("comment-length")) {
            throw CtlError(ExitStatus::Usage,
                           "a memory image carries the unit's comment settings in its head; "
                           "--image takes no --comments or --comment-length");
        }
        source.file = *image;
        source.end = LoadImage(source.file, source.image);
        TakeHead(source.image, *source.keys);
        Mem2Keys(source.image, *source.keys);
        return;
    }
    source.file = c.args.operands[0];
    LoadSoundKeyList(source.file, *source.keys);
    ApplyCommentOptions(c, *source.keys, source.file);
    Keys2Mem(*source.keys, source.image);
    source.end = TransferEnd(*source.keys);
}

// Reads the blocks of the write's range that the download did not reach, so that the backup's
// image holds every byte the write may change. Returns where the image read now ends.
int ReadRestOfRange(UnitSession& unit, MemoryImage& image, int readEnd, int writeEnd) {
    std::vector<std::uint16_t> rest;
    for (const std::uint16_t addr : TransferBlocks(writeEnd)) {
        // A block is read again when it ends past readEnd, even if part of it was already
        // downloaded, so the image holds whole blocks up to writeEnd.
        if (addr + BlockLength > readEnd)
            rest.push_back(addr);
    }
    if (!rest.empty())
        ReadInStep(unit, rest, writeEnd, image, [](int) {});
    // The image never shrinks: a download that reached further than the write keeps its larger
    // end.
    return std::max(readEnd, ReadBlocksEnd(writeEnd));
}

}  // namespace

int RunWrite(const Context& c) try {
    const std::string port = c.Port();
    if (c.args.has("backup") && c.args.has("no-backup"))
        throw CtlError(ExitStatus::Usage, "give --backup FILE or --no-backup, not both");
    WriteSource source;
    LoadSource(c, source);
    const std::string& file = source.file;
    const auto& keys = source.keys;
    const MemoryImage& image = source.image;
    const int end = source.end;
    // An empty source is refused unless --allow-empty is given. This also covers images and
    // history events.
    if (keys->PocetKlicu == 0 && !c.args.has("allow-empty")) {
        throw CtlError(ExitStatus::Usage, file +
                                              " holds no key, and writing it would empty the "
                                              "unit; give --allow-empty if that is meant");
    }
    // The backup path is settled before the unit is opened, so a naming fault costs no read of the
    // unit.
    const std::optional<std::string> backup = BackupPath(c, file);
    // Without a read, every block is written; otherwise the read plans the write.
    const bool readFirst = !c.args.has("all-blocks") || backup;

    UnitSession unit(c.Line(port), c.log);
    unit.Open();
    UnitContents held;
    std::optional<HeldImage> shown;
    int heldEnd = 0;
    if (readFirst) {
        try {
            Download(unit, *held.keys, held.image, c.progress);
            heldEnd = ReadBlocksEnd(TransferEnd(*held.keys));
            if (backup)
                heldEnd = ReadRestOfRange(unit, held.image, heldEnd, end);
        } catch (const CtlError& e) {
            // A fault during the read happens before any upload, so the message adds that the unit
            // is unchanged.
            throw CtlError(e.status(), std::string(e.what()) + ": " + WrittenState({}, 0));
        }
        Mem2Keys(held.image, *held.keys);
        // Only without --all-blocks is the unit's image passed to PlanWrite. With it, shown stays
        // empty even when a backup was read.
        if (!c.args.has("all-blocks"))
            shown.emplace(HeldImage{held.image, heldEnd});
    }
    const std::vector<std::uint16_t> plan = PlanWrite(image, end, shown);
    if (c.args.has("dry-run")) {
        DryRunReport(c, file, *keys, *held.keys, plan.size());
        return 0;
    }
    std::string restore;
    if (backup) {
        const std::string backupImage = ImageBeside(*backup);
        // Both backup files are written before the upload starts. A failed save therefore throws
        // out of here with the unit still untouched.
        WriteKeyList(*backup, *held.keys);
        SaveImage(backupImage, held.image, heldEnd);
        restore = "; restore it with: " + RestoreCommand(c, port, backupImage, *held.keys);
        c.Note("backup of the unit (" + CountOf(held.keys->PocetKlicu, "key", "keys") + ") in " +
               *backup + ", its memory in " + backupImage);
    }
    // The backup read is recorded whenever the unit was read, even with --no-backup, so the
    // history keeps the state before the write.
    if (readFirst) {
        RecordEvent(c, port, history::Operation::BackupRead, history::Outcome::Done(), &held.image,
                    backup ? KeyListOf(*backup) : std::nullopt);
    }

    std::size_t sent = 0;
    try {
        // Upload advances sent by reference. On a fault it tells how many blocks of the plan went
        // out, and WrittenState and NoteWrittenUpTo build on it.
        Upload(unit, plan, image, c.progress, sent);
    } catch (const CtlError& e) {
        if (sent > 0)
            NoteWrittenUpTo(plan[sent - 1]);
        // The restore hint is added only when at least one block was written; before that the unit
        // is unchanged.
        throw CtlError(e.status(), std::string(e.what()) + ": " + WrittenState(plan, sent) +
                                       (sent > 0 ? restore : ""));
    }

    const bool verify = !c.args.has("no-verify");
    std::vector<ByteDifference> differences;
    if (verify) {
        try {
            differences = ReadBack(unit, plan, image, c.progress);
        } catch (const CtlError& e) {
            // The upload itself finished, so the whole plan counts as written, up to its last
            // block.
            if (!plan.empty())
                NoteWrittenUpTo(plan.back());
            throw CtlError(e.status(),
                           std::string(e.what()) + ": " + WrittenState(plan, sent) + restore);
        }
    }

    // A list file is recorded with the write; an image or an event is no key list.
    const auto listFile =
        c.args.has("image") || c.args.has("from-history") ? std::nullopt : KeyListOf(file);
    // On a read-back difference the write is recorded as PartlyWritten up to the plan's last
    // block, with no image, since the unit's real contents are not the intended ones.
    if (differences.empty())
        RecordEvent(c, port, history::Operation::Write, history::Outcome::Done(), &image, listFile);
    else
        RecordEvent(c, port, history::Operation::Write,
                    history::Outcome::PartlyWritten(1, plan.back()), nullptr, listFile);
    if (c.json) {
        std::string list;
        for (const ByteDifference& d : differences) {
            list += std::string(list.empty() ? "" : ", ") +
                    "{\"address\": " + std::to_string(d.addr) +
                    ", \"meaning\": " + JsonString(AddressMeaning(d.addr, *keys)) +
                    ", \"wrote\": " + std::to_string(d.expected) +
                    ", \"found\": " + std::to_string(d.found) + "}";
        }
        Result("{\"file\": " + JsonString(file) +
               ", \"keys\": " + std::to_string(keys->PocetKlicu) +
               ", \"backup\": " + (backup ? JsonString(*backup) : "null") +
               ", \"backup_image\": " + (backup ? JsonString(ImageBeside(*backup)) : "null") +
               ", \"blocks\": " + std::to_string(plan.size()) + ", \"verified\": " +
               (verify ? "true" : "false") + ", \"differences\": [" + list + "]}");
    } else {
        for (const ByteDifference& d : differences)
            Result(ByteDifferenceLine(d, *keys));
        if (plan.empty()) {
            Result(DescribePort(port) + " already holds the " +
                   CountOf(keys->PocetKlicu, "key", "keys") + " of " + file + "; nothing written");
        } else if (differences.empty()) {
            Result("wrote " + CountOf(keys->PocetKlicu, "key", "keys") + " from " + file + " to " +
                   DescribePort(port) + " (" +
                   CountOf(static_cast<long>(plan.size()), "block", "blocks") + ")" +
                   (verify ? ", read back and found equal" : ""));
        }
    }
    if (!differences.empty()) {
        Message("the unit does not hold what was written: " +
                CountOf(static_cast<long>(differences.size()), "byte differs", "bytes differ") +
                restore);
        return 1;
    }
    return 0;
} catch (...) {
    // Any exception is recorded as a failed write before it is rethrown, including faults raised
    // before the unit was opened.
    RecordFailure(c, history::Operation::Write);
    throw;
}

}  // namespace zak::ctl
