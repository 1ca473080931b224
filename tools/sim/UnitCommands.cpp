/*
 * Interprets one line typed on zak-sim's standard input and applies it to a ZakUnit. RunCommand
 * reads the first word and dispatches to key presentation, fault booking, random faults, memory
 * inspection and dumping, bytes to send, or quit. A line matching none of them is parsed again
 * from its start as a bare fault, which joins the unit's queue. Each result carries success, the
 * one line of text to print, any chunks to put on the line at once, and whether to quit. The small
 * parsers reject anything that is not wholly a number in range, so a typo yields an error line and
 * changes nothing.
 */
#include "UnitCommands.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "UnitMemoryFiles.h"

namespace zak::sim {

namespace {

// Like the option parser but with a chosen base; base 0 lets strtol take "0x7F00" as hex, and it
// also reads a leading 0 as octal, so "010" means 8.
bool parseInt(const std::string& word, int base, int low, int high, int& value) {
    if (word.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, base);
    if (*end != '\0' || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parseHexByte(const std::string& word, std::uint8_t& b) {
    int v = 0;
    // At most two hex digits, so "0FF" is refused even though its value fits in a byte.
    if (word.size() > 2 || !parseInt(word, 16, 0, 255, v))
        return false;
    b = static_cast<std::uint8_t>(v);
    return true;
}

// Up to 14 hex digits, completed with zeros: the ID text of a key.
bool parseId(const std::string& word, KeyCode& kod) {
    if (word.empty() || word.size() > 2 * CodeLength)
        return false;
    // Pads on the right: "0A1B" is followed by zeros up to 2 * CodeLength digits, giving bytes 0A,
    // 1B and then zeros, so a short ID names the leading bytes.
    const std::string full = word + std::string(2 * CodeLength - word.size(), '0');
    for (int i = 0; i < CodeLength; ++i) {
        if (!parseHexByte(full.substr(static_cast<std::size_t>(2 * i), 2),
                          kod[static_cast<std::size_t>(i)]))
            return false;
    }
    return true;
}

// Reads the fault name and its first argument; faults without a number need `arg` to stay empty,
// "code" takes at most two hex digits, and twice-delay reads a second number into `then`.
bool parseFault(std::istringstream& in, Fault& f) {
    std::string name, arg, second;
    in >> name >> arg;
    int value = 0, then = 0;
    if (name == "drop" && arg.empty())
        f = {FaultKind::Drop};
    else if (name == "corrupt" && arg.empty())
        f = {FaultKind::Corrupt};
    else if (name == "double" && arg.empty())
        f = {FaultKind::Double};
    else if (name == "split" && parseInt(arg, 10, 0, 60000, value))
        f = {FaultKind::Split, value};
    else if (name == "delay" && parseInt(arg, 10, 0, 60000, value))
        f = {FaultKind::Delay, value};
    else if (name == "code" && arg.size() <= 2 && parseInt(arg, 16, 0, 255, value))
        f = {FaultKind::Code, value};
    else if (name == "noise-before" && parseInt(arg, 10, 0, 60000, value))
        f = {FaultKind::Noise, value};
    else if (name == "twice" && parseInt(arg, 10, 0, 60000, value))
        f = {FaultKind::Twice, value};
    else if (name == "forge" && parseInt(arg, 10, 0, 60000, value))
        f = {FaultKind::Forge, value};
    else if (name == "twice-drop" && parseInt(arg, 10, 0, 60000, value))
        f = {FaultKind::TwiceDrop, value};
    else if (name == "twice-delay" && parseInt(arg, 10, 0, 60000, value) && (in >> second) &&
             parseInt(second, 10, 0, 60000, then))
        f = {FaultKind::TwiceDelay, value, then};
    else
        return false;
    std::string extra;
    // Reading one more word fails only when the line is used up, which is the success case: "drop
    // 5" or "delay 10 x" is refused.
    return !(in >> extra);
}

CommandResult error(const std::string& text) {
    return {false, "error: " + text, {}, false};
}

CommandResult ok() {
    return {true, "ok", {}, false};
}

}  // namespace

CommandResult RunCommand(ZakUnit& unit, const std::string& line) {
    std::istringstream in(line);
    std::string word;
    // Blank lines and lines whose first word starts with '#' do nothing but still answer ok, so a
    // command script can hold comments; a word was read, so word[0] exists.
    if (!(in >> word) || word[0] == '#')
        return ok();

    if (word == "present") {
        std::string id;
        KeyCode kod{};
        if (!(in >> id) || !parseId(id, kod))
            return error("present needs a key ID of up to 14 hex digits");
        unit.present(kod);
        return ok();
    }
    if (word == "forget") {
        unit.forgetPresented();
        return ok();
    }
    if (word == "at") {
        int request = 0;
        std::string n;
        Fault f{};
        // Request numbers count from 1, as requestCount does; after the number comes the same
        // syntax as a bare fault.
        if (!(in >> n) || !parseInt(n, 10, 1, 1 << 30, request) || !parseFault(in, f))
            return error("usage: at <request number> <fault>");
        // A second fault for the same request replaces the first, since faultsAt_ is a map keyed
        // by request number.
        unit.addFaultAt(request, f);
        return ok();
    }
    if (word == "wrong-byte") {
        std::string a;
        int addr = 0;
        if (!(in >> a)) {
            // Without an address the next write of any block gets its first byte inverted.
            unit.storeWrongByte(std::nullopt);
            return ok();
        }
        // Base 0 accepts decimal or 0x hex addresses within 0..32767.
        if (!parseInt(a, 0, 0, UnitMemorySize - 1, addr))
            return error("usage: wrong-byte [<address>]");
        unit.storeWrongByte(addr);
        return ok();
    }
    if (word == "random") {
        std::string p, seedWord;
        int percent = 0, seed = 1;
        // The seed is optional and defaults to 1, as --seed does; a seed word that is not a number
        // is an error rather than ignored.
        if (!(in >> p) || !parseInt(p, 10, 0, 100, percent) ||
            ((in >> seedWord) && !parseInt(seedWord, 10, 0, 1 << 30, seed)))
            return error("usage: random <percent 0..100> [<seed>]");
        // Starts from the unit's current settings, so the pause, delay, reply wait and
        // late-forgery choice from the command line survive; only the percentage changes, and the
        // generator is reseeded on every call.
        RandomFaults r = unit.randomFaults();
        r.percent = percent;
        unit.setRandomFaults(r, static_cast<std::uint32_t>(seed));
        return ok();
    }
    if (word == "stats")
        return {true,
                "requests " + std::to_string(unit.requestCount()) + " faults " +
                    std::to_string(unit.faultCount()),
                {},
                false};
    if (word == "noise") {
        std::string n;
        int count = 0;
        if (!(in >> n) || !parseInt(n, 10, 1, 4096, count))
            return error("usage: noise <1..4096>");
        // Kept across calls and seeded from random_device, so noise differs between runs and
        // follows neither --seed nor the random command's seed.
        static std::mt19937 random{std::random_device{}()};
        Bytes bytes(static_cast<std::size_t>(count));
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        CommandResult r = ok();
        // A chunk with no pause: the bytes go out at once, in no frame and with no checksum.
        r.output.push_back({std::chrono::milliseconds{0}, std::move(bytes)});
        return r;
    }
    if (word == "send") {
        Bytes bytes;
        std::string hex;
        // Every word must be one or two hex digits; one bad word rejects the whole line and
        // nothing is sent.
        while (in >> hex) {
            std::uint8_t b = 0;
            if (!parseHexByte(hex, b))
                return error("send takes hex bytes: send 23 DC");
            bytes.push_back(b);
        }
        if (bytes.empty())
            return error("send takes hex bytes: send 23 DC");
        CommandResult r = ok();
        r.output.push_back({std::chrono::milliseconds{0}, std::move(bytes)});
        return r;
    }
    if (word == "peek") {
        std::string a, n;
        int addr = 0, count = 0;
        // The count's upper bound uses addr, which the || chain has already parsed: at addr 0x7FF0
        // the count may be at most 16, so the loop never reads past the memory's end.
        if (!(in >> a >> n) || !parseInt(a, 0, 0, UnitMemorySize - 1, addr) ||
            !parseInt(n, 0, 1, UnitMemorySize - addr, count))
            return error("usage: peek <address> <count>, inside 0..0x7FFF");
        std::string text;
        char pair[4];
        for (int i = 0; i < count; ++i) {
            // Two upper-case hex digits per byte; pair has room for them and the terminating null.
            std::snprintf(pair, sizeof pair, "%.2X",
                          unit.memory()[static_cast<std::size_t>(addr + i)]);
            // Single spaces between bytes and none before the first, e.g. "0A 1B 00".
            text += (i ? " " : "");
            text += pair;
        }
        return {true, text, {}, false};
    }
    if (word == "dump") {
        std::string path;
        if (!(in >> path))
            return error("usage: dump <file>");
        if (!SaveImage(path, unit.memory()))
            return error("cannot write " + path);
        return ok();
    }
    if (word == "quit") {
        CommandResult r = ok();
        // quit only flags the result; the caller decides when to stop.
        r.quit = true;
        return r;
    }
    // Re-reads the whole line, first word included, because a bare fault starts with its own name:
    // "delay 300" queues a delay for the next reply without a fault of its own.
    std::istringstream faultLine(line);
    Fault f{};
    if (parseFault(faultLine, f)) {
        unit.addFault(f);
        return ok();
    }
    return error("unknown command: " + line);
}

// A static string; UsageText appends it to the options' help.
const char* CommandHelp() {
    return "Commands on standard input, one per line (each answered by one line, \"ok\",\n"
           "\"error: ...\" or the bytes asked for):\n"
           "  present <ID>        a key is presented: up to 14 hex digits, e.g. 0A1B2C3D4E5F60\n"
           "  forget              no key counts as newly presented\n"
           "  peek <addr> <n>     print n bytes of memory from addr (decimal or 0x hex)\n"
           "  dump <file>         write the 32768 bytes of memory to a file\n"
           "  noise <n>           send n random bytes now\n"
           "  send <hex bytes>    send these bytes now, e.g. send 11 00 ... (no checksum added)\n"
           "  wrong-byte [<addr>] the next write reaching addr (without one: the next write)\n"
           "                      is acknowledged but stores that byte (its first) inverted\n"
           "  random <p> [<seed>] from now on give each reply a random fault (any kind below,\n"
           "                      pauses and delays as the options set them) with a chance\n"
           "                      of p %\n"
           "  stats               print \"requests <n> faults <m>\": requests and faulty replies\n"
           "  pending             print \"pending <n>\": bytes still to go on the line (replies\n"
           "                      on their way, pauses of faults included)\n"
           "  quit                end the simulation (once the replies on their way are out)\n"
           "Faults, each for one reply (queued: the next reply without a fault takes the\n"
           "first one), or with \"at <n> \" in front for the reply to request n (from 1):\n"
           "  drop                send no reply\n"
           "  corrupt             send the reply with a wrong checksum\n"
           "  split <ms>          pause <ms> after the first half of the reply\n"
           "  delay <ms>          pause <ms> before the reply\n"
           "  code <hex>          answer with another code (checksum made good)\n"
           "  double              send the reply twice in one burst\n"
           "  noise-before <ms>   send a few bytes of noise, pause <ms>, then the reply\n"
           "  twice <ms>          send the reply, pause <ms>, send it again\n"
           "  forge <ms>          send a well-formed block reply with other data (any other\n"
           "                      reply as it is), pause <ms>, then the real reply\n"
           "  twice-drop <ms>     as twice, and send no reply to the next request\n"
           "  twice-delay <ms> <late>  as twice, and pause <late> ms before the next reply\n"
           "A pause holds back every reply queued behind it: the unit sends in order.\n";
}

}  // namespace zak::sim
