/*
 * Defines every option once, as a file-local OptionSpec constant, and builds the command table
 * that gives each command its operands, how it reaches a unit, its run function, its help and the
 * options it takes, listed by address. The tables are function-local statics, built on first call
 * and shared after that, so pointers into them and to the option constants stay valid for the life
 * of the program. Lookups compare options by address, never by name. Takes combines the common
 * options, --version, the line options, --port and each command's own list to decide what a
 * command accepts. AllOptions and OperandCount derive the parser's full option set and each
 * command's operand count from the same data.
 */
#include "CommandTable.h"

#include <algorithm>

#include "Commands.h"

namespace zak::ctl {

namespace {

// A null valueName marks an option that takes no value, so OptionTerm prints only its names, e.g.
// "-h, --help".
const OptionSpec Help{"help", 'h', nullptr, "show this text"};
const OptionSpec Version{"version", 'V', nullptr, "show the version"};
const OptionSpec Quiet{"quiet", 'q', nullptr, "no progress bar and no notes on standard error"};
const OptionSpec Json{"json", 0, nullptr, "results as JSON"};

// Line options: Takes grants them to every command whose UnitAccess is not None, and the defaults
// their help names are the ones Context::Line passes to NumberOption (3 retries, 250 ms gap, the
// unit turnaround).
const OptionSpec Retries{"retries", 0, "N",
                         "ask a block again up to N times when its reply does not come or\n"
                         "comes damaged (default 3)"};
const OptionSpec Fast{"fast", 0, nullptr,
                      "take a reply as soon as it is whole and its checksum passes,\n"
                      "instead of after 250 ms of silence"};
const OptionSpec Log{"log", 0, "FILE",
                     "write the traffic with the unit to FILE, as the window shows it"};
// Gap's help ends in "and" and Turnaround's help finishes the sentence, so the two have to stay
// next to each other, in this order, in LineOptionSpecs.
const OptionSpec Gap{"gap", 0, "MS", "the silence that ends a reply (default 250), and"};
const OptionSpec Turnaround{"turnaround", 0, "MS",
                            "how soon the unit starts its reply (default 1000): both for\n"
                            "simulated units that need less"};
// No command lists Port in its options: Takes grants it to commands with UnitAccess::PortOption,
// and AllOptions adds it explicitly.
const OptionSpec Port{"port", 'p', "PORT", "COM1..COM8 or a device path"};

// A null help means each command that lists the option gives its own words in OptionUse; where
// neither does, as for Output under export and import, the option shows only in that command's
// usage line.
const OptionSpec Output{"output", 'o', "FILE", nullptr};
const OptionSpec Image{"image", 0, "FILE", nullptr};
const OptionSpec Limit{"limit", 0, "N", "read at most N keys (default 2000)"};
const OptionSpec Comments{"comments", 0, nullptr, nullptr};
const OptionSpec CommentLength{"comment-length", 0, "L", nullptr};
const OptionSpec Backup{"backup", 0, "FILE", "the backup file (default: zak-backup-DATE_TIME.ZAK)"};
const OptionSpec NoBackup{"no-backup", 0, nullptr, "take no backup"};
const OptionSpec NoVerify{"no-verify", 0, nullptr, "do not read the written blocks back"};
const OptionSpec AllBlocks{"all-blocks", 0, nullptr,
                           "write every block, not only those that differ"};
const OptionSpec AllowEmpty{"allow-empty", 0, nullptr,
                            "write a list without keys (it empties the unit)"};
const OptionSpec DryRun{"dry-run", 0, nullptr,
                        "read the unit and print what would change; write nothing"};
const OptionSpec AddTo{"add-to", 0, "FILE",
                       "find the key in FILE, or append it as ZAK Manager does (comment\n"
                       "\"Novy klic c.\" and its number, no floors) and save FILE in place\n"
                       "(a file, not -)"};
const OptionSpec Csv{"csv", 0, nullptr, nullptr};
const OptionSpec Delimiter{"delimiter", 0, "';'",
                           "fields separated by ';' (spreadsheets with a decimal comma)"};
const OptionSpec Encoding{"encoding", 0, "windows-1250", "CSV in Windows-1250 instead of UTF-8"};

// History and Unit are listed by read, write, verify, last-key and history, the commands whose
// help speaks of the history.
const OptionSpec History{"history", 0, "FILE",
                         "the history (default: $ZAK_HISTORY, else\n"
                         "$XDG_DATA_HOME/zak-manager/history.sqlite)"};
const OptionSpec Unit{"unit", 0, "NAME",
                      "the unit's name in the history (default: the port's\n"
                      "/dev/serial/by-id name, else the port as given)"};
const OptionSpec FromHistory{"from-history", 0, "EVENT",
                             "write the memory image that an event of the history holds"};
const OptionSpec Since{"since", 0, "DATE", "the events from DATE on"};
const OptionSpec Until{"until", 0, "DATE", "the events up to DATE"};
const OptionSpec Key{"key", 0, "ID",
                     "every unit the key (14 hex digits) has been on, its floors, from\n"
                     "when until when"};
const OptionSpec At{"at", 0, "DATE",
                    "the unit's key list as it stood then: the key list file recorded\n"
                    "with it, byte for byte, else one made from its memory image; into\n"
                    "FILE.ZAK (-o) or standard output; exit status 1 when none is known"};
const OptionSpec Check{"check", 0, nullptr,
                       "check the history's chain of hashes; exit status 1 names the first\n"
                       "event that does not fit"};

}  // namespace

// The table is built in aggregate form, field by field in CommandSpec's order; entries that end
// early keep the defaults "" for afterOptions and 0 for optionColumn. Only write (21) and export
// (29) fix their option column; the others place it after their longest option term.
const std::vector<CommandSpec>& Commands() {
    // Built once, on the first call; FindCommand hands out pointers into this vector and
    // AllOptions walks it, so it must never be rebuilt or changed. In write's entry, operandsOr
    // lets --image or --from-history stand in for FILE.ZAK, and Image appears again in its options
    // with write's own help and the value name "FILE.img", which overrides Image's own "FILE".
    static const std::vector<CommandSpec> commands = {
        {"ports",
         "",
         {},
         UnitAccess::None,
         RunPorts,
         "ports",
         "list the serial devices",
         "Usage: zakctl ports [--json]\n"
         "Lists the serial devices of this machine: /dev/serial/by-id/* with their targets,\n"
         "/dev/ttyUSB*, /dev/ttyACM*, the /dev/ttyS* that have a UART, and COM1 to COM8 as\n"
         "ZAK Manager maps them ($ZAK_COMn, else /dev/ttyS(n-1)). A port that another program\n"
         "has locked or holds exclusively is marked busy.\n",
         {}},
        {"info",
         "",
         {},
         UnitAccess::PortOption,
         RunInfo,
         "info --port P",
         "the unit's key count and settings (head only)",
         "Usage: zakctl info --port PORT [options]\n"
         "Reads the unit's head block (addresses 28 to 41) only and prints the key count,\n"
         "whether comments are stored and their length, the transfer end and how long a\n"
         "download takes at 2400 Bd. Does not ask for the last key (that would clear the\n"
         "unit's new-key flag).\n",
         {}},
        {"read",
         "",
         {},
         UnitAccess::PortOption,
         RunRead,
         "read --port P",
         "back the unit up into a key list file",
         "Usage: zakctl read --port PORT [-o FILE.ZAK] [--image FILE.bin] [--limit N] [options]\n"
         "Downloads the unit as ZAK Manager does and writes its keys to a key list file.\n",
         {{&Output, "the key list file (default: zak-DATE_TIME.ZAK)"},
          {&Image, "also write the 32768-byte memory image"},
          {&Limit},
          {&History},
          {&Unit}},
         "Nothing is written when the transfer fails.\n"},
        {"write",
         "FILE.ZAK",
         {&Image, &FromHistory},
         UnitAccess::PortOption,
         RunWrite,
         "write --port P FILE",
         "write a key list into the unit, backed up and verified",
         "Usage: zakctl write --port PORT {FILE.ZAK | --image FILE.img | --from-history EVENT}\n"
         "                    [--comments] [--comment-length L] [--backup FILE | --no-backup]\n"
         "                    [--no-verify] [--all-blocks] [--allow-empty] [--dry-run] [options]\n"
         "Backs the unit up into a key list file and its memory into FILE.img beside it,\n"
         "writes the blocks of FILE.ZAK that differ from what it holds (the key count last),\n"
         "then reads them back and compares them byte for byte; any difference is printed and\n"
         "ends with exit status 1.\n",
         {{&Comments,
           "store the comments in the unit (default: not, as after loading\n"
           "a file in ZAK Manager)"},
          {&CommentLength, "comment field length 1..50 (default 30); with --comments"},
          {&Backup},
          {&NoBackup},
          {&NoVerify},
          {&AllBlocks},
          {&AllowEmpty},
          {&DryRun},
          {&Image, "write a memory image (a backup's) in place of a key list", "FILE.img"},
          {&FromHistory},
          {&History},
          {&Unit}},
         "A backup file and its image must not exist yet. Ctrl-C, SIGTERM or SIGHUP stop after\n"
         "the block in flight and print the command that writes the backup's image back (exit\n"
         "status 130, 143, 129); so does a read-back that finds a difference.\n"
         "Keys that do not fit in the unit's memory with the comment length are refused.\n",
         21},
        {"verify",
         "FILE.ZAK",
         {},
         UnitAccess::PortOption,
         RunVerify,
         "verify --port P FILE",
         "compare the unit with a key list file",
         "Usage: zakctl verify --port PORT FILE.ZAK [--comments] [--comment-length L] [options]\n"
         "Reads the unit and compares it with FILE.ZAK as the unit would hold it (converted\n"
         "with the comment options, as for write). Prints the keys that differ, by number:\n"
         "only in the file (missing in the unit), only in the unit (extra), another ID, other\n"
         "floors, other comment. Exit status 1 when anything differs.\n",
         {{&Comments}, {&CommentLength}, {&History}, {&Unit}}},
        {"last-key",
         "",
         {},
         UnitAccess::PortOption,
         RunLastKey,
         "last-key --port P",
         "the key presented last",
         "Usage: zakctl last-key --port PORT [--add-to FILE.ZAK] [options]\n"
         "Prints the ID of the key presented to the unit since it was last asked, or that no\n"
         "key was newly presented (exit status 1). The unit forgets the key once reported.\n",
         {{&AddTo}, {&History}, {&Unit}}},
        {"diff",
         "A B",
         {},
         UnitAccess::Operand,
         RunDiff,
         "diff A B",
         "compare two key lists (files or unit:PORT)",
         "Usage: zakctl diff A B [options]\n"
         "A and B are each a key list file or unit:PORT (e.g. unit:COM1). Matches the keys by\n"
         "ID and prints those only in A, only in B, and those with other floors or another\n"
         "comment (comments of a unit that stores none are not compared). Exit status 1 when\n"
         "they differ.\n",
         {}},
        {"export",
         "FILE.ZAK",
         {},
         UnitAccess::None,
         RunExport,
         "export FILE",
         "a key list as CSV or JSON",
         "Usage: zakctl export FILE.ZAK [--csv | --json] [-o FILE] [--delimiter ';']\n"
         "                    [--encoding windows-1250]\n"
         "Writes the key list as CSV (default) or JSON, in UTF-8, for spreadsheets: number,\n"
         "ID, comment and floors; to standard output unless -o is given. A cell that a\n"
         "spreadsheet would take for a formula (=, +, -, @) gets an apostrophe in front,\n"
         "which import takes off again.\n",
         {{&Output}, {&Csv}, {&Delimiter}, {&Encoding}},
         "",
         29},
        {"import",
         "FILE.csv",
         {},
         UnitAccess::None,
         RunImport,
         "import FILE.csv -o FILE",
         "a key list from CSV",
         "Usage: zakctl import FILE.csv -o FILE.ZAK\n"
         "Makes a key list file from a CSV file (as export writes it), replacing FILE.ZAK\n"
         "whole. The delimiter (',' or ';') comes from the header line; the encoding is UTF-8\n"
         "with a byte order mark or when the file is valid UTF-8, else Windows-1250. Characters\n"
         "that Windows-1250 cannot hold, IDs that are not hex, an ID used twice and malformed\n"
         "lines are refused with their line number; nothing is written then.\n",
         {{&Output}}},
        {"history",
         "",
         {},
         UnitAccess::None,
         RunHistory,
         "history",
         "what was done to which unit, and by whom",
         "Usage: zakctl history [--unit NAME] [--since DATE] [--until DATE]\n"
         "       zakctl history --key ID\n"
         "       zakctl history --unit NAME --at DATE [-o FILE.ZAK]\n"
         "       zakctl history --check\n"
         "read, write (with its backup read), verify and last-key --add-to record each run,\n"
         "done or failed, in a history: who, when, which unit, the memory image and key list\n"
         "file involved, and the keys added, removed or changed. Without --key, --at or\n"
         "--check this command lists the events, oldest first.\n",
         {{&Unit, "only the events of this unit"},
          {&Since},
          {&Until},
          {&Key},
          {&At},
          {&Output, "the key list file for --at"},
          {&Check},
          {&History}},
         "DATE is local time as YYYY-MM-DD, \"YYYY-MM-DD HH:MM\" or \"YYYY-MM-DD HH:MM:SS\",\n"
         "or UTC with a Z at its end; times are shown in UTC. Events are numbered; write\n"
         "--from-history EVENT writes an event's memory image back into a unit.\n"},
    };
    // A reference to the static, so no caller copies the table.
    return commands;
}

// Version is kept out of this list so that a command's help does not show it, while Takes still
// accepts it for every command.
const std::vector<const OptionSpec*>& CommonOptionSpecs() {
    static const std::vector<const OptionSpec*> options = {&Json, &Quiet, &Help};
    return options;
}

// These five go only to commands that reach a unit; their order here is also the order in which
// AllOptions lists them.
const std::vector<const OptionSpec*>& LineOptionSpecs() {
    static const std::vector<const OptionSpec*> options = {&Retries, &Fast, &Log, &Gap,
                                                           &Turnaround};
    return options;
}

const OptionSpec& PortOption() {
    return Port;
}

const OptionSpec& VersionOption() {
    return Version;
}

// Built anew on each call and returned by value. The order is the common options, Version, the
// line options, Port, and then each command's own options in table order, each at its first
// appearance.
std::vector<const OptionSpec*> AllOptions() {
    std::vector<const OptionSpec*> all = CommonOptionSpecs();
    all.push_back(&Version);
    all.insert(all.end(), LineOptionSpecs().begin(), LineOptionSpecs().end());
    all.push_back(&Port);
    for (const CommandSpec& command : Commands()) {
        for (const OptionUse& use : command.options) {
            // Duplicates are found by pointer: Output is listed by read, export, import and
            // history but is added only once, at read.
            if (std::find(all.begin(), all.end(), use.option) == all.end())
                all.push_back(use.option);
        }
    }
    return all;
}

// A linear, case-sensitive exact match on the name; an unknown name, including an empty one, gives
// nullptr.
const CommandSpec* FindCommand(const std::string& name) {
    for (const CommandSpec& command : Commands()) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

// An option counts as taken when any one of five sources grants it, checked in the order of the
// expression below.
bool Takes(const CommandSpec& command, const OptionSpec& option) {
    const auto& common = CommonOptionSpecs();
    const auto& line = LineOptionSpecs();
    // Matches by address, so only the OptionSpec constants of this file can ever be found.
    const auto listed = [&option](const OptionSpec* o) { return o == &option; };
    // For example, diff (UnitAccess::Operand) takes --retries but not --port, info (PortOption)
    // takes both, and export (None) takes neither.
    return std::any_of(common.begin(), common.end(), listed) || &option == &Version ||
           (command.unit != UnitAccess::None && std::any_of(line.begin(), line.end(), listed)) ||
           (command.unit == UnitAccess::PortOption && &option == &Port) ||
           std::any_of(command.options.begin(), command.options.end(),
                       [&option](const OptionUse& use) { return use.option == &option; });
}

// A non-null valueName (a command's OptionUse wording) replaces the option's own. Output gives
// "-o, --output FILE", Image with "FILE.img" gives "--image FILE.img", and Json gives "--json".
std::string OptionTerm(const OptionSpec& option, const char* valueName) {
    std::string term;
    if (option.shortName != 0)
        term = std::string("-") + option.shortName + ", ";
    term += std::string("--") + option.name;
    // When both value names are null, the term ends at the long name.
    if (const char* value = valueName ? valueName : option.valueName)
        term += std::string(" ") + value;
    return term;
}

// Counts the names in the space-separated operands string, so names must be separated by single
// spaces, with none at either end.
std::size_t OperandCount(const CommandSpec& command) {
    const std::string names = command.operands;
    // For example, "A B" has one space and gives 2, "FILE.ZAK" gives 1, and "" gives 0 without
    // counting.
    return names.empty() ? 0 : std::count(names.begin(), names.end(), ' ') + 1;
}

}  // namespace zak::ctl
