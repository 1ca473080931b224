#pragma once

#include <string>

#include "CommandTable.h"

namespace zak::ctl {

// The text of zakctl --help.
std::string UsageText();

// The text of zakctl COMMAND --help.
std::string CommandHelp(const CommandSpec& command);

// The text of zakctl --version.
std::string VersionText();

}  // namespace zak::ctl
