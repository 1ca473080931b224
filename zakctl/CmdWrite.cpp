// zakctl write: a key list into the unit. The unit is read first (the backup), only the
// blocks that differ are written, the head's block with the key count last, and the written
// blocks are read back.
#include <sys/stat.h>

#include "CommentOptions.h"
#include "CtlError.h"
#include "DifferenceReport.h"
#include "KeyConversion.h"
#include "KeyListIo.h"
#include "Output.h"
#include "PortArgument.h"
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

// The command that writes `backup` back as the unit held it: its comment settings, and the
// line options given for this run.
std::string RestoreCommand(const Context& c, const std::string& port, const std::string& backup,
                           const KeyTable& held) {
    std::string command = "zakctl write --port " + ShellWord(port) + " --no-backup";
    if (held.UkladatKomentare)
        command += " --comments --comment-length " + std::to_string(held.DelkaKomentare);
    if (held.PocetKlicu == 0)
        command += " --allow-empty";
    for (const char* option : {"gap", "turnaround", "retries"}) {
        if (const auto v = c.args.value(option))
            command += std::string(" --") + option + " " + ShellWord(*v);
    }
    if (c.args.has("fast"))
        command += " --fast";
    return command + " " + ShellWord(backup);
}

// Where the backup goes: the name given, which must not exist yet, or a new timestamped one.
std::optional<std::string> BackupPath(const Context& c, const std::string& file) {
    if (c.args.has("no-backup") || c.args.has("dry-run"))
        return std::nullopt;
    const auto given = c.args.value("backup");
    const std::string path = given.value_or(TimestampedName("zak-backup-", ".ZAK"));
    // The backup would replace the list being written, and with it the only copy of it.
    if (SameFile(path, file))
        throw CtlError(ExitStatus::Usage, "the backup must not go into " + file + " itself");
    struct stat st {};
    if (given && ::lstat(path.c_str(), &st) == 0) {
        throw CtlError(ExitStatus::Usage, path +
                                              " already exists, and a backup never replaces "
                                              "another; give a new name or remove it first");
    }
    CheckCanWrite(path);
    return path;
}

// What the unit now holds, after a write that stopped after `sent` blocks of `plan`.
std::string WrittenState(const std::vector<std::uint16_t>& plan, std::size_t sent) {
    if (sent == 0)
        return "nothing was written, the unit holds what it held";
    if (sent == plan.size())
        return "every block was written, but not read back";
    return "unit written up to block " + hexAddress(plan[sent - 1]) + " (" +
           CountOf(static_cast<long>(sent), "block", "blocks") + " of " +
           std::to_string(plan.size()) + "); it holds neither list";
}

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
        Result("{\"file\": " + JsonString(file) +
               ", \"dry_run\": true, \"keys\": " + std::to_string(wanted.PocetKlicu) +
               ", \"unit_keys\": " + std::to_string(held.PocetKlicu) +
               ", \"blocks\": " + std::to_string(blocks) +
               ", \"differences\": " + DifferencesJson(differences, a, b) + "}");
        return;
    }
    for (const std::string& line : DifferenceLines(differences, a, b, {"the file", "the unit"}))
        Result(line);
    Result(blocks == 0 ? "the unit already holds " + file + "; nothing would be written"
                       : "would write " + CountOf(static_cast<long>(blocks), "block", "blocks") +
                             " of " + file + "; nothing was written");
}

}  // namespace

int RunWrite(const Context& c) {
    const std::string file = c.args.operands[0];
    const std::string port = c.Port();
    if (c.args.has("backup") && c.args.has("no-backup"))
        throw CtlError(ExitStatus::Usage, "give --backup FILE or --no-backup, not both");
    auto keys = std::make_unique<KeyTable>();
    LoadSoundKeyList(file, *keys);
    ApplyCommentOptions(c, *keys, file);
    if (keys->PocetKlicu == 0 && !c.args.has("allow-empty")) {
        throw CtlError(ExitStatus::Usage, file +
                                              " holds no key, and writing it would empty the "
                                              "unit; give --allow-empty if that is meant");
    }
    MemoryImage image;
    Keys2Mem(*keys, image);
    const int end = TransferEnd(*keys);
    const std::optional<std::string> backup = BackupPath(c, file);
    // Without a read, every block is written; otherwise the read plans the write.
    const bool readFirst = !c.args.has("all-blocks") || backup;

    UnitSession unit(c.Line(port), c.log);
    unit.Open();
    UnitContents held;
    std::optional<HeldImage> shown;
    if (readFirst) {
        try {
            DownloadUnit(unit, *held.keys, held.image, c.progress);
        } catch (const CtlError& e) {
            throw CtlError(e.status(), std::string(e.what()) + ": " + WrittenState({}, 0));
        }
        Mem2Keys(held.image, *held.keys);
        if (!c.args.has("all-blocks"))
            shown.emplace(HeldImage{held.image, ReadBlocksEnd(TransferEnd(*held.keys))});
    }
    const std::vector<std::uint16_t> plan = PlanWrite(image, end, shown);
    if (c.args.has("dry-run")) {
        DryRunReport(c, file, *keys, *held.keys, plan.size());
        return 0;
    }
    if (backup) {
        WriteKeyList(*backup, *held.keys);
        c.Note("backup of the unit (" + CountOf(held.keys->PocetKlicu, "key", "keys") + ") in " +
               *backup);
    }

    std::size_t sent = 0;
    try {
        UploadImage(unit, plan, image, c.progress, sent);
    } catch (const CtlError& e) {
        const std::string restore =
            backup && sent > 0
                ? "; restore it with: " + RestoreCommand(c, port, *backup, *held.keys)
                : "";
        throw CtlError(e.status(),
                       std::string(e.what()) + ": " + WrittenState(plan, sent) + restore);
    }

    const bool verify = !c.args.has("no-verify");
    std::vector<ByteDifference> differences;
    if (verify) {
        try {
            differences = ReadBack(unit, plan, image, c.progress);
        } catch (const CtlError& e) {
            throw CtlError(e.status(), std::string(e.what()) + ": " + WrittenState(plan, sent));
        }
    }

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
               ", \"backup\": " + (backup ? JsonString(*backup) : "null") + ", \"blocks\": " +
               std::to_string(plan.size()) + ", \"verified\": " + (verify ? "true" : "false") +
               ", \"differences\": [" + list + "]}");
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
                CountOf(static_cast<long>(differences.size()), "byte differs", "bytes differ"));
        return 1;
    }
    return 0;
}

}  // namespace zak::ctl
