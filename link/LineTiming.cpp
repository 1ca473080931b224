/*
 * Turns byte counts into line time at the baud rate. From that it derives the reply wait and the
 * quiet time, each with a margin of half as much again.
 */
#include "LineTiming.h"

namespace zak {

namespace {

constexpr std::uint8_t code(FrameCode c) {
    return static_cast<std::uint8_t>(c);
}

}  // namespace

std::chrono::milliseconds LineTime(const LineTiming& line, std::size_t bytes) {
    const long long bits = static_cast<long long>(bytes) * 10;
    // The result is rounded up: 16 bytes are 160 bits, and at 2400 baud (160000 + 2399) / 2400
    // gives 67 ms.
    return std::chrono::milliseconds{(bits * 1000 + line.baud - 1) / line.baud};
}

std::chrono::milliseconds LongestReplyTime(const LineTiming& line, FrameCode request,
                                           std::chrono::milliseconds turnaround) {
    const std::size_t longestReply = ReplyLength(code(FrameCode::RplBlockData));
    const auto total =
        LineTime(line, RequestLength(code(request)) + longestReply) + turnaround + line.burstGap;
    // A block read at 2400 baud: 21 bytes take 88 ms. Adding 1000 ms and 250 ms gives 1338 ms, and
    // 669 ms more gives 2007 ms.
    return total + total / 2;
}

std::chrono::milliseconds QuietTime(const LineTiming& line) {
    const auto total = LineTime(line, ReplyLength(code(FrameCode::RplBlockData))) + line.burstGap;
    return total + total / 2;
}

}  // namespace zak
