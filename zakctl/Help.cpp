/*
 * Builds the help and version texts of zakctl from a few shared fragments: the line options, the
 * options every command takes and the exit statuses, plus a table that gives each command its own
 * usage text. UsageText joins the general command list with all three fragments and adds
 * --version. CommandHelp looks the command up by exact name and adds --port only to the commands
 * that open a port themselves, the line options to every command that talks to a unit, and the
 * exit statuses last. An unknown command name gets the general text instead of an empty one.
 */
#include "Help.h"

namespace zak::ctl {

namespace {

// Shared by the general usage text and by the help of each command that talks to a unit, so a
// change here shows in both places; --gap and --turnaround share the closing description line,
// which the row layout keeps apart from --log.
const char* const LineOptionsText =
    "Line options:\n"
    "  --retries N      ask a block again up to N times when its reply does not come or\n"
    "                   comes damaged (default 3)\n"
    "  --fast           take a reply as soon as it is whole and its checksum passes,\n"
    "                   instead of after 250 ms of silence\n"
    "  --log FILE       write the traffic with the unit to FILE, as the window shows it\n"
    "  --gap MS         the silence that ends a reply (default 250), and\n"
    "  --turnaround MS  how soon the unit starts its reply (default 1000): both for\n"
    "                   simulated units that need less\n";

// Appended to the general text and to every command's help; --version is added only in UsageText,
// so command help does not offer it.
const char* const CommonText =
    "  --json           results as JSON\n"
    "  -q, --quiet      no progress bar and no notes on standard error\n"
    "  -h, --help       show this text\n";

// Always the last fragment of every help screen, general or per command.
const char* const ExitText =
    "Exit status: 0 done, 1 a difference or no new key, 2 usage, 3 the port cannot be\n"
    "opened or was lost, 4 the unit did not answer, 5 a file cannot be read or written.\n";

// One row of the per-command help: the command name as typed on the command line, and its text,
// which ends with a newline so the following "\nOptions:\n" leaves one blank line.
struct CommandText {
    const char* name;
    const char* text;
};

// Looked up by CommandHelp in this order with an exact, case-sensitive comparison; the names are
// all different, so the first match is the only one, and a command missing here falls back to the
// general text.
const CommandText Commands[] = {
    {"ports",
     "Usage: zakctl ports [--json]\n"
     "Lists the serial devices of this machine: /dev/serial/by-id/* with their targets,\n"
     "/dev/ttyUSB*, /dev/ttyACM*, the /dev/ttyS* that have a UART, and COM1 to COM8 as\n"
     "ZAK Manager maps them ($ZAK_COMn, else /dev/ttyS(n-1)). A port that another program\n"
     "has locked or holds exclusively is marked busy.\n"},
    {"info",
     "Usage: zakctl info --port PORT [options]\n"
     "Reads the unit's head block (addresses 28 to 41) only and prints the key count,\n"
     "whether comments are stored and their length, the transfer end and how long a\n"
     "download takes at 2400 Bd. Does not ask for the last key (that would clear the\n"
     "unit's new-key flag).\n"},
    {"read",
     "Usage: zakctl read --port PORT [-o FILE.ZAK] [--image FILE.bin] [--limit N] [options]\n"
     "Downloads the unit as ZAK Manager does and writes its keys to a key list file.\n"
     "  -o, --output FILE  the key list file (default: zak-DATE_TIME.ZAK)\n"
     "  --image FILE       also write the 32768-byte memory image\n"
     "  --limit N          read at most N keys (default 2000)\n"
     "Nothing is written when the transfer fails.\n"},
    {"write",
     "Usage: zakctl write --port PORT {FILE.ZAK | --image FILE.img} [--comments]\n"
     "                    [--comment-length L] [--backup FILE | --no-backup] [--no-verify]\n"
     "                    [--all-blocks] [--allow-empty] [--dry-run] [options]\n"
     "Backs the unit up into a key list file and its memory into FILE.img beside it,\n"
     "writes the blocks of FILE.ZAK that differ from what it holds (the key count last),\n"
     "then reads them back and compares them byte for byte; any difference is printed and\n"
     "ends with exit status 1.\n"
     "  --comments         store the comments in the unit (default: not, as after loading\n"
     "                     a file in ZAK Manager)\n"
     "  --comment-length L comment field length 1..50 (default 30); with --comments\n"
     "  --backup FILE      the backup file (default: zak-backup-DATE_TIME.ZAK)\n"
     "  --no-backup        take no backup\n"
     "  --no-verify        do not read the written blocks back\n"
     "  --all-blocks       write every block, not only those that differ\n"
     "  --allow-empty      write a list without keys (it empties the unit)\n"
     "  --dry-run          read the unit and print what would change; write nothing\n"
     "  --image FILE.img   write a memory image (a backup's) in place of a key list\n"
     "A backup file and its image must not exist yet. Ctrl-C, SIGTERM or SIGHUP stop after\n"
     "the block in flight and print the command that writes the backup's image back (exit\n"
     "status 130, 143, 129); so does a read-back that finds a difference.\n"
     "Keys that do not fit in the unit's memory with the comment length are refused.\n"},
    {"verify",
     "Usage: zakctl verify --port PORT FILE.ZAK [--comments] [--comment-length L] [options]\n"
     "Reads the unit and compares it with FILE.ZAK as the unit would hold it (converted\n"
     "with the comment options, as for write). Prints the keys that differ, by number:\n"
     "only in the file (missing in the unit), only in the unit (extra), another ID, other\n"
     "floors, other comment. Exit status 1 when anything differs.\n"},
    {"last-key",
     "Usage: zakctl last-key --port PORT [--add-to FILE.ZAK] [options]\n"
     "Prints the ID of the key presented to the unit since it was last asked, or that no\n"
     "key was newly presented (exit status 1). The unit forgets the key once reported.\n"
     "  --add-to FILE  find the key in FILE, or append it as ZAK Manager does (comment\n"
     "                 \"Novy klic c.\" and its number, no floors) and save FILE in place\n"
     "                 (a file, not -)\n"},
    {"diff",
     "Usage: zakctl diff A B [options]\n"
     "A and B are each a key list file or unit:PORT (e.g. unit:COM1). Matches the keys by\n"
     "ID and prints those only in A, only in B, and those with other floors or another\n"
     "comment (comments of a unit that stores none are not compared). Exit status 1 when\n"
     "they differ.\n"},
    {"export",
     "Usage: zakctl export FILE.ZAK [--csv | --json] [-o FILE] [--delimiter ';']\n"
     "                    [--encoding windows-1250]\n"
     "Writes the key list as CSV (default) or JSON, in UTF-8, for spreadsheets: number,\n"
     "ID, comment and floors; to standard output unless -o is given. A cell that a\n"
     "spreadsheet would take for a formula (=, +, -, @) gets an apostrophe in front,\n"
     "which import takes off again.\n"
     "  --delimiter ';'            fields separated by ';' (spreadsheets with a decimal comma)\n"
     "  --encoding windows-1250    CSV in Windows-1250 instead of UTF-8\n"},
    {"import",
     "Usage: zakctl import FILE.csv -o FILE.ZAK\n"
     "Makes a key list file from a CSV file (as export writes it), replacing FILE.ZAK\n"
     "whole. The delimiter (',' or ';') comes from the header line; the encoding is UTF-8\n"
     "with a byte order mark or when the file is valid UTF-8, else Windows-1250. Characters\n"
     "that Windows-1250 cannot hold, IDs that are not hex, an ID used twice and malformed\n"
     "lines are refused with their line number; nothing is written then.\n"},
    {"history",
     "Usage: zakctl history [--unit NAME] [--since DATE] [--until DATE]\n"
     "       zakctl history --key ID\n"
     "       zakctl history --unit NAME --at DATE [-o FILE.ZAK]\n"
     "       zakctl history --check\n"
     "read, write (with its backup read), verify and last-key --add-to record each run,\n"
     "done or failed, in a history: who, when, which unit, the memory image and key list\n"
     "file involved, and the keys added, removed or changed. This command shows it:\n"
     "  (no option)     the events, oldest first, of one unit and a time span if given\n"
     "  --key ID        every unit the key (14 hex digits) has been on, its floors, from\n"
     "                  when until when\n"
     "  --at DATE       the unit's key list as it stood then: the key list file recorded\n"
     "                  with it, byte for byte, else one made from its memory image; into\n"
     "                  FILE.ZAK (-o) or standard output; exit status 1 when none is known\n"
     "  --check         check the record's chain of hashes; exit status 1 names the first\n"
     "                  event that does not fit\n"
     "DATE is local time as YYYY-MM-DD, \"YYYY-MM-DD HH:MM\" or \"YYYY-MM-DD HH:MM:SS\",\n"
     "or UTC with a Z at its end; times are shown in UTC. Events are numbered; write\n"
     "--from-history EVENT writes an event's memory image back into a unit.\n"
     "  --history FILE  the history (default: $ZAK_HISTORY, else\n"
     "                  $XDG_DATA_HOME/zak-manager/history.sqlite)\n"
     "  --unit NAME     the unit; where recorded, the default is the port's\n"
     "                  /dev/serial/by-id name, else the port as given\n"},
};

// True for the commands whose help gets the line options; diff counts because either operand may
// be unit:PORT, but it has no --port option, which CommandHelp handles separately.
bool talksToUnit(const std::string& command) {
    return command == "info" || command == "read" || command == "write" || command == "verify" ||
           command == "last-key" || command == "diff";
}

}  // namespace

// The first literal is wrapped in std::string so that the following + operators join strings
// instead of adding const char pointers; the order is command list, line options, "Options:",
// common options, --version, exit statuses.
std::string UsageText() {
    return std::string(
               "Usage: zakctl COMMAND [options]\n"
               "Reads, writes and checks ZAK lift access units over a serial line (2400 Bd).\n"
               "\n"
               "Commands:\n"
               "  ports                    list the serial devices\n"
               "  info --port P            the unit's key count and settings (head only)\n"
               "  read --port P            back the unit up into a key list file\n"
               "  write --port P FILE      write a key list into the unit, backed up and verified\n"
               "  verify --port P FILE     compare the unit with a key list file\n"
               "  last-key --port P        the key presented last\n"
               "  diff A B                 compare two key lists (files or unit:PORT)\n"
               "  export FILE              a key list as CSV or JSON\n"
               "  import FILE.csv -o FILE  a key list from CSV\n"
               "  history                  what was done to which unit, and by whom\n"
               "\n"
               "PORT is COM1 to COM8 (as ZAK Manager maps them: $ZAK_COMn, else\n"
               "/dev/ttyS(n-1)) or a device path such as /dev/serial/by-id/...\n"
               "zakctl COMMAND --help tells more. Results go to standard output, messages to\n"
               "standard error.\n"
               "\n") +
           LineOptionsText + "\nOptions:\n" + CommonText +
           "  -V, --version    show the version\n\n" + ExitText;
}

// For "info" the result is its usage text, a blank line, "Options:", the --port line, the common
// options, a blank line with the line options, then a blank line and the exit statuses; for
// "export" the --port and line-option parts are left out.
std::string CommandHelp(const std::string& command) {
    for (const CommandText& c : Commands) {
        if (command == c.name) {
            std::string text = c.text;
            text += "\nOptions:\n";
            // diff takes its ports inside its A and B operands (unit:PORT), so it is the one
            // unit-talking command that does not list -p.
            if (talksToUnit(command) && command != "diff")
                text += "  -p, --port PORT  COM1..COM8 or a device path\n";
            text += CommonText;
            // Every command that talks to a unit, diff included, gets the retry, timing and log
            // options.
            if (talksToUnit(command))
                text += std::string("\n") + LineOptionsText;
            return text + "\n" + ExitText;
        }
    }
    // An unknown command name gives the general usage text instead of an empty string.
    return UsageText();
}

std::string VersionText() {
    // ZAK_VERSION must expand to a string literal, since it is joined to the neighbouring literals
    // at compile time.
    return "zakctl " ZAK_VERSION "\n";
}

}  // namespace zak::ctl
