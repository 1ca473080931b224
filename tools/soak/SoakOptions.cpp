/*
 * Reads a soak's command line. Shared options are parsed here into SoakOptions, and every other
 * option goes to the caller's `own` callback, which reports it as a flag, a valid or invalid
 * valued option, or unknown. A returned number is the exit status to stop with; nullopt means run.
 */
#include "SoakOptions.h"

#include <cstdlib>
#include <iostream>

namespace zak::soak {

bool ToInt(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // strtol skips leading spaces and clamps overflow to LONG_MAX or LONG_MIN, which then fails
    // the range check; "12x" fails on its trailing character.
    if (*text == '\0' || *end != '\0' || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

std::string BesideSelf(const char* argv0, const std::string& name) {
    const std::string self = argv0;
    const auto slash = self.rfind('/');
    // With argv0 "bin/soak_link" this gives "bin/zak-sim"; with a bare "soak_link" it gives
    // "./zak-sim".
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/" + name;
}

std::optional<int> ParseSoakOptions(
    int argc, char** argv, const SoakProgram& program, SoakOptions& o,
    const std::function<OwnOption(const std::string& arg, const char* value)>& own) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Past the last argument the value is "", which ToInt and the --sim check both reject.
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        bool ok = true;
        if (arg == "-h" || arg == "--help") {
            std::cout << program.usage;
            return 0;
        } else if (arg == "--version") {
            std::cout << program.version << '\n';
            return 0;
        } else if (arg == "--transfers") {
            ok = ToInt(value, 1, 100000000, o.transfers);
        } else if (arg == "--seconds") {
            ok = ToInt(value, 1, 100000000, o.seconds);
        } else if (arg == "--faults") {
            ok = ToInt(value, 0, 100, o.faults);
        } else if (arg == "--seed") {
            ok = ToInt(value, 0, 1 << 30, o.seed);
        } else if (arg == "--gap") {
            ok = ToInt(value, 5, 1000, o.gapMs);
        } else if (arg == "--sim") {
            o.sim = value;
            ok = !o.sim.empty();
        } else {
            const OwnOption kind = own ? own(arg, value) : OwnOption::Unknown;
            // A flag takes no value, so this skips the ++i that would step over the next argument.
            if (kind == OwnOption::Flag)
                continue;
            if (kind == OwnOption::Unknown) {
                std::cerr << program.name << ": unknown option " << arg << " (see --help)\n";
                return 2;
            }
            ok = kind == OwnOption::Valid;
        }
        if (!ok) {
            std::cerr << program.name << ": " << arg << " needs a valid value (see --help)\n";
            return 2;
        }
        ++i;
    }
    if (o.sim.empty())
        o.sim = BesideSelf(argv[0], "zak-sim");
    return std::nullopt;
}

}  // namespace zak::soak
