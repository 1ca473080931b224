#pragma once

#include <string>

namespace zak::ctl {

// `word` as a POSIX shell reads it back as one word: as it is when it holds only safe
// characters, else between single quotes.
std::string ShellWord(const std::string& word);

}  // namespace zak::ctl
