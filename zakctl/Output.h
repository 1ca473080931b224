#pragma once

// How zakctl speaks: results on standard output, messages on standard error, JSON for
// scripts, and key texts (Windows-1250 in key lists) shown as UTF-8.

#include <string>

#include "KeyListExport.h"

namespace zak::ctl {

// One line of results on standard output.
void Result(const std::string& line);

// Writes `bytes` to standard output, flushed when `flush` is set. False when output has been
// lost. A reader that has gone (| head) wanted no more: that is no failure, and everything
// written from then on is dropped quietly.
bool WriteStandardOutput(const std::string& bytes, bool flush);
// Flushes standard output; false when any of it has been lost, the gone reader's part aside.
bool FinishStandardOutput();

// With --json: the result lines are held back until the command has ended, so that one
// object goes out, with the exit status in it, or an error object in its place.
void HoldResults();
// The lines held back since HoldResults, which holds none from then on.
std::string TakeHeldResults();

// "1 key", "2 keys": `n` and the word for it.
std::string CountOf(long n, const char* one, const char* many);

// One line of a message on standard error, prefixed "zakctl: ".
void Message(const std::string& line);

// A key list's text (Windows-1250 bytes) in UTF-8, for the terminal and for JSON. A byte the
// code page does not define is shown as \xNN.
std::string ShownText(const std::string& cp1250);

}  // namespace zak::ctl
