#pragma once
// The line's timing and how long a unit may take to answer: from these follow the reply wait
// and the quiet time that decide when a request may go out. Plain functions; any thread.
#include <chrono>
#include <cstddef>

#include "Frame.h"

namespace zak {

// The line's timing as both ends see it.
struct LineTiming {
    int baud = 2400;
    // The silence that ends a burst on the tool's side.
    std::chrono::milliseconds burstGap{250};
};

// What the tool assumes of a unit: it starts its reply within this time after the request's
// last byte has reached it, and sends the reply without a pause of burstGap inside it.
// Generous on purpose: a reply later than this lands on whatever request went out after the
// wait, and nothing can tell it apart there.
constexpr std::chrono::milliseconds UnitTurnaround{1000};

// The time n bytes take on the line: 10 bits a byte (start, 8 data, stop).
std::chrono::milliseconds LineTime(const LineTiming& line, std::size_t bytes);

// The longest from the moment a request is queued until its reply has been delivered as a
// burst: the request and the longest reply on the line, the unit's turnaround, the gap that
// ends the burst, all with a margin of half as much again. A reply that has not come by then
// will not come; only then may a request go out whose reply could be confused with it.
// `turnaround` is shorter only for a unit known to answer sooner (a simulated one).
std::chrono::milliseconds LongestReplyTime(const LineTiming& line, FrameCode request,
                                           std::chrono::milliseconds turnaround = UnitTurnaround);

// How long the line must have carried no burst before it counts as quiet: the time the
// longest reply takes from its first byte until it is delivered as a burst, with the same
// margin. A burst that was not the reply may have the reply right behind it (noise in front of
// it, the first part of a reply cut off by a pause); such a reply has come by then.
std::chrono::milliseconds QuietTime(const LineTiming& line);

}  // namespace zak
