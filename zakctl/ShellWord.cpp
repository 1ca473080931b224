/*
 * Returns a non-empty word unchanged when it holds only listed shell-inert characters; otherwise
 * it wraps the word in single quotes and writes each inner quote as '\'' (close, escaped quote,
 * reopen), so an empty word becomes ''.
 */
#include "ShellWord.h"

namespace zak::ctl {

std::string ShellWord(const std::string& word) {
    const bool safe = !word.empty() && word.find_first_not_of(
                                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789_-./:=+,@%") == std::string::npos;
    if (safe)
        return word;
    std::string quoted = "'";
    for (const char ch : word)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

}  // namespace zak::ctl
