#pragma once

// The options every soak takes (how long, how many faults, which seed, the burst gap, the
// simulated unit) and the reading of a soak's command line.

#include <functional>
#include <optional>
#include <string>

namespace zak::soak {

struct SoakOptions {
    explicit SoakOptions(int faultsByDefault) : faults(faultsByDefault) {}

    int transfers = 1000;
    int seconds = 0;
    int faults;
    int seed = 1;
    int gapMs = 20;
    std::string sim;  // by default the zak-sim next to the soak
};

// What a soak makes of an option of its own.
enum class OwnOption {
    Unknown,  // not one of its options
    Flag,     // an option without a value
    Valid,    // an option that takes the next argument, and that argument fits
    Invalid,  // ... and that argument does not fit
};

// Who the soak is, for --help, --version and the messages.
struct SoakProgram {
    const char* name;
    const char* version;
    const char* usage;
};

// `text` as a whole decimal number in [low, high] into `value`; false (value untouched) when
// it is not one.
bool ToInt(const char* text, int low, int high, int& value);

// The program `name` in the folder of the running program `argv0`.
std::string BesideSelf(const char* argv0, const std::string& name);

// Reads the shared options into `o` and hands every other option to `own`; the options, or
// the exit status to end with at once (0 after --help or --version, 2 after a wrong option).
std::optional<int> ParseSoakOptions(
    int argc, char** argv, const SoakProgram& program, SoakOptions& o,
    const std::function<OwnOption(const std::string& arg, const char* value)>& own = {});

}  // namespace zak::soak
