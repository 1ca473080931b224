// zakctl ports: the serial devices of this machine.
#include "Commands.h"
#include "Output.h"
#include "PortList.h"

namespace zak::ctl {

// JSON mode prints all ports as one object and returns. Text mode prints a line per port, so an
// empty list prints nothing at all.
int RunPorts(const Context& c) {
    const std::vector<PortEntry> ports = ListPorts();
    if (c.json) {
        std::string text = "{\"ports\": [";
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const PortEntry& p = ports[i];
            // The ",\n " separator goes before every entry except the first. busy_because appears
            // only when the busy text is not empty.
            text += std::string(i ? ",\n " : "") + "{\"name\": " + JsonString(p.name) +
                    ", \"device\": " + JsonString(p.device) + ", \"kind\": " + JsonString(p.kind) +
                    ", \"present\": " + (p.present ? "true" : "false") +
                    ", \"busy\": " + (p.busy.empty() ? "false" : "true") +
                    (p.busy.empty() ? "" : ", \"busy_because\": " + JsonString(p.busy)) + "}";
        }
        Result(text + "]}");
        return 0;
    }
    for (const PortEntry& p : ports) {
        std::string line = p.name;
        // The device is shown only when it differs from the name. Missing and busy states are
        // appended after it.
        if (p.device != p.name)
            line += " -> " + p.device;
        if (!p.present)
            line += "  (missing)";
        if (!p.busy.empty())
            line += "  busy: " + p.busy;
        Result(line);
    }
    return 0;
}

}  // namespace zak::ctl
