/*
 * Turns zakctl's command-line words into one command, its operands and a map from option name to
 * value, then checks them against the command's entry in the command table. Every problem is
 * thrown as a usage CtlError whose text points to --help. NumberOption later reads one of the
 * parsed values as a bounded whole number.
 */
#include "Arguments.h"

#include <algorithm>
#include <cstdlib>

#include "CommandTable.h"
#include "CtlError.h"

namespace zak::ctl {

namespace {

// Matches "--name" against an option's long name and "-c" against its short letter, where one is
// set; returns null when nothing matches.
const OptionSpec* findOption(const std::string& word) {
    for (const OptionSpec* o : AllOptions()) {
        if (word.size() > 2 && word.compare(0, 2, "--") == 0 && word.substr(2) == o->name)
            return o;
        if (word.size() == 2 && word[0] == '-' && o->shortName != 0 && word[1] == o->shortName)
            return o;
    }
    return nullptr;
}

CtlError usage(const std::string& text) {
    return CtlError(ExitStatus::Usage, text + " (see zakctl --help)");
}

}  // namespace

std::optional<std::string> Arguments::value(const std::string& option) const {
    const auto it = values.find(option);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

Arguments ParseArguments(const std::vector<std::string>& words) {
    Arguments a;
    std::vector<const OptionSpec*> given;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string word = words[i];
        // Only the first "--" ends the options; from then on every word, even one starting with
        // '-', is the command or an operand.
        if (!optionsEnd && word == "--") {
            optionsEnd = true;
            continue;
        }
        // A lone "-" is shorter than two characters, so it counts as a word, not an option.
        if (optionsEnd || word.size() < 2 || word[0] != '-') {
            if (a.command.empty())
                a.command = word;
            else
                a.operands.push_back(word);
            continue;
        }
        std::optional<std::string> inlineValue;
        const auto eq = word.find('=');
        // Only long options may carry "=value"; "-o=x" is looked up whole and fails as unknown.
        if (word.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            inlineValue = word.substr(eq + 1);
            word = word.substr(0, eq);
        }
        const OptionSpec* o = findOption(word);
        if (o == nullptr)
            throw usage("unknown option " + word);
        std::string value;
        if (o->valueName != nullptr) {
            if (inlineValue)
                value = *inlineValue;
            else if (i + 1 < words.size())
                value = words[++i];
            else
                throw usage(word + " needs a value");
        } else if (inlineValue) {
            throw usage(word + " takes no value");
        }
        // A flag is stored with an empty value. A repeated option keeps its last value, but each
        // copy is still checked below.
        a.values[o->name] = value;
        given.push_back(o);
    }

    const bool helpOrVersion = a.has("help") || a.has("version");
    if (a.command.empty()) {
        if (helpOrVersion)
            return a;
        throw usage("no command given");
    }
    const CommandSpec* command = FindCommand(a.command);
    if (command == nullptr)
        throw usage("unknown command " + a.command);
    for (const OptionSpec* o : given) {
        if (!Takes(*command, *o))
            throw usage(a.command + " does not take --" + o->name);
    }
    // Help and version skip the operand checks, but they come after the check that every given
    // option belongs to the command.
    if (helpOrVersion)
        return a;
    std::vector<const OptionSpec*> standIns;
    for (const OptionSpec* instead : command->operandsOr) {
        if (a.has(instead->name))
            standIns.push_back(instead);
    }
    if (standIns.size() == 1 && a.operands.empty())
        return a;
    if (standIns.size() == 1) {
        throw usage(a.command + " takes " + command->operands + " or " + OptionTerm(*standIns[0]) +
                    ", not both");
    }
    if (!standIns.empty()) {
        std::string choices = command->operands;
        for (const OptionSpec* instead : command->operandsOr) {
            choices +=
                (instead == command->operandsOr.back() ? " and " : ", ") + OptionTerm(*instead);
        }
        throw usage(a.command + " takes one of " + choices);
    }
    const std::size_t count = OperandCount(*command);
    if (a.operands.size() != count) {
        if (count == 0)
            throw usage(a.command + " takes no operand, but was given " + a.operands[0]);
        throw usage(a.command + " needs " + command->operands);
    }
    return a;
}

int NumberOption(const Arguments& args, const std::string& option, int low, int high,
                 int fallback) {
    const auto text = args.value(option);
    if (!text)
        return fallback;
    char* end = nullptr;
    const long v = std::strtol(text->c_str(), &end, 10);
    // Rejects empty text and any trailing character: "12x" leaves end at 'x'. Because v is checked
    // against int bounds first, the cast below keeps its value.
    if (text->empty() || *end != '\0' || v < low || v > high) {
        throw usage("--" + option + " needs a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high) + ", not \"" + *text + "\"");
    }
    return static_cast<int>(v);
}

}  // namespace zak::ctl
