// zakctl's manual against its command table: every command and option the program takes is
// in the manual, and the manual describes no command the program lacks.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "CommandTable.h"

namespace zak::ctl {
namespace {

// The manual as a reader sees its words: roff's "\-" is a plain '-'.
std::string ManualText() {
    std::ifstream in(ZAKCTL_MAN_PAGE);
    std::stringstream text;
    text << in.rdbuf();
    return std::regex_replace(text.str(), std::regex(R"(\\-)"), "-");
}

// The lines of the manual's section `name`, up to the next one.
std::vector<std::string> Section(const std::string& manual, const std::string& name) {
    std::istringstream in(manual);
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH ", 0) == 0)
            inside = line == ".SH " + name;
        else if (inside)
            lines.push_back(line);
    }
    return lines;
}

// The commands the manual names: in its synopsis ".B zakctl NAME", and the entries of its
// COMMANDS section (".TP" then ".B NAME").
struct ManualCommands {
    std::set<std::string> synopsis;
    std::set<std::string> described;
};

ManualCommands CommandsOf(const std::string& manual) {
    ManualCommands found;
    const std::regex invocation(R"(^\.B zakctl (\S+))");
    std::smatch m;
    for (const std::string& line : Section(manual, "SYNOPSIS")) {
        if (std::regex_search(line, m, invocation))
            found.synopsis.insert(m[1]);
    }
    const std::vector<std::string> commands = Section(manual, "COMMANDS");
    for (std::size_t i = 0; i + 1 < commands.size(); ++i) {
        if (commands[i] == ".TP" && commands[i + 1].rfind(".B ", 0) == 0)
            found.described.insert(commands[i + 1].substr(3));
    }
    return found;
}

TEST(ZakctlManPage, NamesEveryCommandOfTheTableAndNoOther) {
    const ManualCommands manual = CommandsOf(ManualText());
    std::set<std::string> table;
    for (const CommandSpec& command : Commands())
        table.insert(command.name);
    EXPECT_EQ(manual.synopsis, table) << "the manual's synopsis";
    EXPECT_EQ(manual.described, table) << "the manual's COMMANDS section";
}

TEST(ZakctlManPage, NamesEveryOptionOfTheTable) {
    const std::string manual = ManualText();
    const auto named = [&manual](const std::string& word) {
        return std::regex_search(manual, std::regex("(^|[^-\\w])" + word + "($|[^-\\w])"));
    };
    for (const OptionSpec* option : AllOptions()) {
        EXPECT_TRUE(named(std::string("--") + option->name)) << "--" << option->name;
        if (option->shortName != 0) {
            EXPECT_TRUE(named(std::string("-") + option->shortName)) << "-" << option->shortName;
        }
    }
}

// The parser takes the first option of a name; a second of the same name would never be seen.
TEST(ZakctlCommandTable, NamesEachOptionOnce) {
    std::set<std::string> names;
    std::set<char> shortNames;
    for (const OptionSpec* option : AllOptions()) {
        EXPECT_TRUE(names.insert(option->name).second) << "--" << option->name;
        if (option->shortName != 0) {
            EXPECT_TRUE(shortNames.insert(option->shortName).second) << "-" << option->shortName;
        }
    }
}

}  // namespace
}  // namespace zak::ctl
