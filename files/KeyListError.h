#pragma once

#include <string>

namespace zak {

// One refusal of a key list read from a file: the line of the file (counted from 1) where
// the fault is, and what is wrong, in English.
struct KeyListError {
    int line = 0;
    std::string message;
    std::string text() const { return "line " + std::to_string(line) + ": " + message; }
};

}  // namespace zak
