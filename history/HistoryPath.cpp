/*
 * Picks the history file's path from the caller's value, then ZAK_HISTORY, then the XDG data
 * folder. It falls back to the home folder in the password entry when HOME is unset or empty.
 */
#include "HistoryPath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace zak::history {

namespace {

// An unset variable and an empty one both come back empty, so either falls through to the next
// choice.
std::string nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeFolder() {
    std::string home = nonEmptyVariable("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()))
            home = entry->pw_dir;
    }
    return home;
}

}  // namespace

std::string HistoryPath(const std::optional<std::string>& given) {
    if (given && !given->empty())
        return *given;
    if (const std::string path = nonEmptyVariable("ZAK_HISTORY"); !path.empty())
        return path;
    std::string data = nonEmptyVariable("XDG_DATA_HOME");
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (data.empty() || data[0] != '/')
        data = homeFolder() + "/.local/share";
    return data + "/zak-manager/history.sqlite";
}

}  // namespace zak::history
