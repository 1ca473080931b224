/*
 * Turns the window's finished transfers into history events for a recorder whose file location
 * comes from HistoryPath. Both public methods go through record, which names the unit by the port
 * together with its resolved device, and attaches the whole memory image when one is given.
 */
#include "WindowHistory.h"

#include "HistoryPath.h"
#include "PortName.h"
#include "UnitName.h"

namespace zak {

WindowHistory::WindowHistory(std::function<void(const std::string&)> log)
    : recorder_(history::HistoryPath(), std::move(log)) {}

void WindowHistory::Downloaded(const std::string& port, const MemoryImage& image) {
    record(port, history::Operation::WindowDownload, history::Outcome::Done(), &image);
}

void WindowHistory::Uploaded(const std::string& port, const MemoryImage& image, int lastBlock,
                             bool whole) {
    // A stopped upload leaves the unit holding neither list: no image stands for it.
    if (whole) {
        record(port, history::Operation::WindowUpload, history::Outcome::Done(), &image);
    } else {
        record(port, history::Operation::WindowUpload,
               history::Outcome::PartlyWritten(0, lastBlock), nullptr);
    }
}

void WindowHistory::record(const std::string& port, history::Operation operation,
                           const history::Outcome& outcome, const MemoryImage* image) {
    history::NewEvent event;
    event.unit = history::UnitOfPort(port, ResolveCommPort(port));
    event.operation = operation;
    event.outcome = outcome;
    // A null image leaves the event without one; otherwise exactly MemorySize raw bytes are copied
    // into the string.
    if (image)
        event.image = std::string(reinterpret_cast<const char*>(image->data()), MemorySize);
    recorder_.Record(event);
}

}  // namespace zak
