#pragma once

#include <string>

namespace zak::history {

// The name a unit goes by in the history when the operator gives none: the link in
// `byIdFolder` that leads to the device behind `port` (it stays the same when the adapter is
// plugged into another socket), else the port as the operator named it. `device` is the path
// the port stands for (COM1 is $ZAK_COM1 or /dev/ttyS0).
std::string UnitOfPort(const std::string& port, const std::string& device,
                       const std::string& byIdFolder = "/dev/serial/by-id");

}  // namespace zak::history
