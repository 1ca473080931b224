// The options every command shares: the line to a unit, the port, informational notes.
#include "Commands.h"
#include "CtlError.h"
#include "Output.h"
#include "PortArgument.h"

namespace zak::ctl {

// Each value goes through NumberOption with its range and default, so an absent option gives its
// default (no --gap gives 250 ms) and a value out of range is rejected there.
LineOptions Context::Line(const std::string& port) const {
    LineOptions o;
    o.port = port;
    o.retries = NumberOption(args, "retries", 0, 100, 3);
    o.fast = args.has("fast");
    o.burstGap = std::chrono::milliseconds{NumberOption(args, "gap", 1, 10000, 250)};
    // The default is UnitTurnaround in milliseconds, narrowed to int for NumberOption's signature.
    o.turnaround = std::chrono::milliseconds{
        NumberOption(args, "turnaround", 1, 60000, static_cast<int>(UnitTurnaround.count()))};
    return o;
}

// A missing --port throws a usage error that names the command; a value that is present is checked
// by CheckPortArgument before it is returned unchanged.
std::string Context::Port() const {
    const auto port = args.value("port");
    if (!port)
        throw CtlError(ExitStatus::Usage,
                       args.command + " needs --port (see zakctl " + args.command + " --help)");
    CheckPortArgument(*port);
    return *port;
}

// Under --quiet every note is dropped; errors are not sent through this path.
void Context::Note(const std::string& text) const {
    if (!quiet)
        Message(text);
}

}  // namespace zak::ctl
