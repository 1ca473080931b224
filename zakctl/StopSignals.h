#pragma once

// SIGINT, SIGTERM and SIGHUP end a transfer between two blocks, never inside one, so that the
// port is released as at a normal end and the unit's state can be told. The handler only
// notes the signal; the transfers ask StopRequested between blocks. A second signal while
// zakctl winds down ends it at once, after letting go of the port (its lock files and its
// exclusive mark). One signal delivered twice at once, as timeout(1) does (to the program
// and to its process group), is one request to stop.

#include <string>
#include <vector>

namespace zak::ctl {

void CatchStopSignals();

// The signal that asked zakctl to stop, 0 when none did.
int StopSignal();

// Throws CtlError (interrupted) when a stop signal has come.
void StopIfAsked();

// What a second signal lets go of before ending: the open port's descriptor (its exclusive
// mark is taken off) and its lock files; -1 and none when no port is open.
void SetPortToRelease(int handle, const std::vector<std::string>& lockFiles);

}  // namespace zak::ctl
