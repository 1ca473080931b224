#pragma once

// Why a port could not be opened, in words an operator can act on. Looked for after the
// serial component has refused the port, which says only that it could not open it.

#include <string>

namespace zak::ctl {

// `device`: the resolved device path; `lockDirectory`: where its lock files are. The cause,
// e.g. "no such device", "locked by PID 812 (minicom), lock file ..."; empty when none is found.
std::string PortFailureCause(const std::string& device, const std::string& lockDirectory);

}  // namespace zak::ctl
