#pragma once

// zakctl's commands and options, each written once: the parser, main and --help all read them.
//
// To add an option: define an OptionSpec in CommandTable.cpp and list it in the `options` of
// each command that takes it (or in CommonOptionSpecs/LineOptionSpecs when every command, or every
// command that talks to a unit, takes it). To add a command: declare its Run function in
// Commands.h and add a CommandSpec to the table.

#include <string>
#include <vector>

namespace zak::ctl {

struct Context;

// One option, defined once however many commands take it.
struct OptionSpec {
    const char* name;       // the long name, without dashes
    char shortName;         // 0 when it has none
    const char* valueName;  // what help calls its value; nullptr for an option that takes none
    const char* help;       // its help, a line per '\n'; nullptr when each command says its own
};

// An option as one command takes it.
struct OptionUse {
    const OptionSpec* option;
    // This command's words for it, in place of the option's own. An option with words from
    // neither shows only in the command's usage line.
    const char* help = nullptr;
    const char* valueName = nullptr;  // what this command's help calls its value
};

// How a command reaches a unit; one that does takes the line options.
enum class UnitAccess { None, PortOption, Operand };

struct CommandSpec {
    const char* name;
    const char* operands;  // their names, separated by spaces, as usage errors say them
    // Options each of which stands in for the operands (one at a time).
    std::vector<const OptionSpec*> operandsOr;
    UnitAccess unit;
    int (*run)(const Context&);
    const char* synopsis;            // the command as zakctl --help lists it, and
    const char* summary;             // what it does, in a line
    const char* help;                // the usage lines and what it does, for zakctl COMMAND --help
    std::vector<OptionUse> options;  // its own options, in the order its help lists them
    const char* afterOptions = "";   // help that follows its options
    std::size_t optionColumn = 0;    // where its options' help starts; 0: after the longest
};

// Every command, in the order zakctl --help lists them.
const std::vector<CommandSpec>& Commands();

// Options every command takes (and every help lists), and those of commands that talk to a unit.
const std::vector<const OptionSpec*>& CommonOptionSpecs();
const std::vector<const OptionSpec*>& LineOptionSpecs();
// --port, which commands that reach the unit by that option take.
const OptionSpec& PortOption();
// --version, which every command takes but only zakctl --help lists.
const OptionSpec& VersionOption();

// Every option once, however many commands take it.
std::vector<const OptionSpec*> AllOptions();

// The command so named, or nullptr.
const CommandSpec* FindCommand(const std::string& name);

// Whether `command` takes `option`.
bool Takes(const CommandSpec& command, const OptionSpec& option);

// The option as help shows it: "-o, --output FILE".
std::string OptionTerm(const OptionSpec& option, const char* valueName = nullptr);

// How many operands the command takes.
std::size_t OperandCount(const CommandSpec& command);

}  // namespace zak::ctl
