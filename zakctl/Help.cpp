#include "Help.h"

#include <algorithm>

namespace zak::ctl {

namespace {

const char* const ExitText =
    "Exit status: 0 done, 1 a difference or no new key, 2 usage, 3 the port cannot be\n"
    "opened or was lost, 4 the unit did not answer, 5 a file cannot be read or written.\n";

// "  TERM  help", the help's further lines lined up under its first.
std::string HelpLine(const std::string& term, const std::string& help, std::size_t column) {
    std::string line = "  " + term;
    line.append(column > line.size() ? column - line.size() : 1, ' ');
    for (const char c : help) {
        line += c;
        if (c == '\n')
            line.append(column, ' ');
    }
    return line + "\n";
}

// The options that every help shows line up in one column, wherever they show.
std::size_t SharedColumn() {
    std::vector<const OptionSpec*> shared = LineOptionSpecs();
    shared.insert(shared.end(), CommonOptionSpecs().begin(), CommonOptionSpecs().end());
    shared.push_back(&PortOption());
    shared.push_back(&VersionOption());
    std::size_t widest = 0;
    for (const OptionSpec* o : shared)
        widest = std::max(widest, OptionTerm(*o).size());
    return widest + 4;
}

std::string SharedOptions(const std::vector<const OptionSpec*>& options) {
    std::string text;
    for (const OptionSpec* o : options)
        text += HelpLine(OptionTerm(*o), o->help, SharedColumn());
    return text;
}

// A command's own options that its help describes: those with words for it.
std::string OwnOptions(const CommandSpec& command) {
    std::vector<std::pair<std::string, const char*>> lines;
    std::size_t widest = 0;
    for (const OptionUse& use : command.options) {
        const char* help = use.help ? use.help : use.option->help;
        if (help == nullptr)
            continue;
        lines.emplace_back(OptionTerm(*use.option, use.valueName), help);
        widest = std::max(widest, lines.back().first.size());
    }
    const std::size_t column = command.optionColumn ? command.optionColumn : widest + 4;
    std::string text;
    for (const auto& [term, help] : lines)
        text += HelpLine(term, help, column);
    return text;
}

}  // namespace

std::string UsageText() {
    std::string commands;
    std::size_t widest = 0;
    for (const CommandSpec& c : Commands())
        widest = std::max(widest, std::string(c.synopsis).size());
    for (const CommandSpec& c : Commands())
        commands += HelpLine(c.synopsis, c.summary, widest + 4);
    std::vector<const OptionSpec*> options = CommonOptionSpecs();
    options.push_back(&VersionOption());
    return "Usage: zakctl COMMAND [options]\n"
           "Reads, writes and checks ZAK lift access units over a serial line (2400 Bd).\n"
           "\n"
           "Commands:\n" +
           commands +
           "\n"
           "PORT is COM1 to COM8 (as ZAK Manager maps them: $ZAK_COMn, else\n"
           "/dev/ttyS(n-1)) or a device path such as /dev/serial/by-id/...\n"
           "zakctl COMMAND --help tells more. Results go to standard output, messages to\n"
           "standard error.\n"
           "\n"
           "Line options:\n" +
           SharedOptions(LineOptionSpecs()) + "\nOptions:\n" + SharedOptions(options) + "\n" +
           ExitText;
}

std::string CommandHelp(const CommandSpec& command) {
    std::string text = command.help + OwnOptions(command) + command.afterOptions + "\nOptions:\n";
    if (command.unit == UnitAccess::PortOption)
        text += SharedOptions({&PortOption()});
    text += SharedOptions(CommonOptionSpecs());
    if (command.unit != UnitAccess::None)
        text += "\nLine options:\n" + SharedOptions(LineOptionSpecs());
    return text + "\n" + ExitText;
}

std::string VersionText() {
    return "zakctl " ZAK_VERSION "\n";
}

}  // namespace zak::ctl
