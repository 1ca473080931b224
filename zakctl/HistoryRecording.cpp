/*
 * Records what zakctl does to a unit into the history database through one recorder per run, which
 * is made on first use. RecordEvent builds an event from the unit's name, the operation, its
 * outcome, an optional memory image and an optional key list file. NoteWrittenUpTo keeps a write's
 * progress in state shared by the run, so that RecordFailure, called while a command's exception
 * is in flight, can record a failure as a partial write.
 */
#include "HistoryRecording.h"

#include <memory>

#include "CtlError.h"
#include "HistoryPath.h"
#include "HistoryRecorder.h"
#include "KeyListIo.h"
#include "Output.h"
#include "PortName.h"
#include "StopSignals.h"
#include "UnitName.h"

namespace zak::ctl {

namespace {

// One run records into one history, and reports its failure once.
std::unique_ptr<history::HistoryRecorder> runRecorder;
// Empty until a write reports a written block; once set, a later failure is recorded as a partial
// write up to this address.
std::optional<int> writtenUpTo;

// The recorder is made on the first call with the history path of that call's context, and later
// calls reuse it; its messages go to standard error through Message.
history::HistoryRecorder& recorder(const Context& c) {
    if (!runRecorder) {
        runRecorder = std::make_unique<history::HistoryRecorder>(
            HistoryFile(c), [](const std::string& message) { Message(message); });
    }
    return *runRecorder;
}

}  // namespace

std::string HistoryFile(const Context& c) {
    return history::HistoryPath(c.args.value("history"));
}

std::string UnitName(const Context& c, const std::string& port) {
    // A non-empty --unit wins; an empty --unit falls through to the name found from the port.
    if (const auto unit = c.args.value("unit"); unit && !unit->empty())
        return *unit;
    return history::UnitOfPort(port, ResolveCommPort(port));
}

std::optional<history::KeyListBytes> KeyListOf(const std::string& path) {
    if (path == StandardStream)
        return std::nullopt;
    try {
        return history::KeyListBytes{path, ReadBytes(path)};
    } catch (const CtlError&) {
        return std::nullopt;
    }
}

void RecordEvent(const Context& c, const std::string& port, history::Operation operation,
                 const history::Outcome& outcome, const MemoryImage* image,
                 std::optional<history::KeyListBytes> file) {
    history::NewEvent event;
    event.unit = UnitName(c, port);
    event.operation = operation;
    event.outcome = outcome;
    // Exactly MemorySize bytes from the start of the image are copied into the event.
    if (image)
        event.image = std::string(reinterpret_cast<const char*>(image->data()), MemorySize);
    event.file = std::move(file);
    recorder(c).Record(event);
}

void NoteWrittenUpTo(int lastBlock) {
    writtenUpTo = lastBlock;
}

// Must be called from inside a catch handler, since the bare throw below rethrows the exception
// being handled to find its exit status.
void RecordFailure(const Context& c, history::Operation operation) noexcept {
    try {
        // The status used for any exception that is not a CtlError.
        int status = ExitCode(ExitStatus::FileFailed);
        try {
            throw;
        } catch (const CtlError& e) {
            // A usage error is returned without a record, as it touched no unit.
            if (e.status() == ExitStatus::Usage)
                return;
            // StopSignal is passed so that a run stopped by a signal is recorded with that
            // signal's exit status.
            status = ExitCode(e.status(), StopSignal());
        } catch (...) {
        }
        // Port() can throw when the command had no port; the outer catch then drops the record, so
        // no failure leaves this noexcept function.
        const std::string port = c.Port();
        RecordEvent(c, port, operation,
                    writtenUpTo ? history::Outcome::PartlyWritten(status, *writtenUpTo)
                                : history::Outcome::Failed(status),
                    nullptr);
    } catch (...) {
        // No port to name the unit by: the command failed before it reached one.
    }
}

}  // namespace zak::ctl
