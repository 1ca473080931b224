#pragma once

// SIGINT, SIGTERM and SIGHUP end a transfer between two blocks, never inside one, so that the
// port is released as at a normal end and the unit's state can be told. The handler only
// notes the signal; the transfers ask StopRequested between blocks. A second signal while
// zakctl winds down ends it at once, after removing the port's lock file.

#include <string>
#include <vector>

namespace zak::ctl {

void CatchStopSignals();

// The signal that asked zakctl to stop, 0 when none did.
int StopSignal();

// Throws CtlError (interrupted) when a stop signal has come.
void StopIfAsked();

// The lock files a second signal removes before ending: those of the port now open, or none
// (empty).
void SetLockFilesToRemove(const std::vector<std::string>& paths);

}  // namespace zak::ctl
