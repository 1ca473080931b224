/*
 * Sends result lines to standard output, or, after HoldResults, gathers them in one string that
 * TakeHeldResults hands over. Messages go to standard error with a prefix. Output failures are
 * sorted by errno: a broken pipe (EPIPE) marks the reader gone, and later writes are skipped,
 * while any other failure marks output lost, which the write and finish calls then report as
 * false.
 */
#include "Output.h"

#include <cerrno>
#include <cstdio>

#include "Cp1250.h"

namespace zak::ctl {

namespace {

bool holding = false;
std::string held;
bool readerGone = false;
bool outputLost = false;

void noteFailedOutput() {
    if (errno == EPIPE)
        readerGone = true;
    else
        outputLost = true;
}

}  // namespace

bool WriteStandardOutput(const std::string& bytes, bool flush) {
    // Once the reader is gone nothing more is written, and the result reflects only an earlier
    // failure of another kind.
    if (readerGone)
        return !outputLost;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        (flush && std::fflush(stdout) != 0))
        noteFailedOutput();
    return !outputLost;
}

bool FinishStandardOutput() {
    if (!readerGone && std::fflush(stdout) != 0)
        noteFailedOutput();
    return !outputLost;
}

void HoldResults() {
    holding = true;
}

std::string TakeHeldResults() {
    holding = false;
    return std::move(held);
}

void Result(const std::string& line) {
    if (holding) {
        held += line + '\n';
        return;
    }
    WriteStandardOutput(line + '\n', false);
}

std::string CountOf(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void Message(const std::string& line) {
    std::fprintf(stderr, "zakctl: %s\n", line.c_str());
}

std::string ShownText(const std::string& cp1250) {
    return Cp1250ToUtf8(cp1250, Undefined::Escape).text;
}

}  // namespace zak::ctl
