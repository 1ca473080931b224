#include "HistoryRecorder.h"

namespace zak::history {

HistoryRecorder::HistoryRecorder(const std::string& path, Report report)
    : HistoryRecorder([path] { return std::make_unique<HistoryStore>(path); }, std::move(report)) {}

HistoryRecorder::HistoryRecorder(Opener open, Report report)
    : open_(std::move(open)), report_(std::move(report)) {}

std::optional<std::int64_t> HistoryRecorder::Record(const NewEvent& event) noexcept {
    // After one failure the rest of the run is not recorded either: a history with a gap
    // in the middle of a run would tell less than the message does.
    if (failed_)
        return std::nullopt;
    try {
        if (!store_)
            store_ = open_();
        return store_->Append(event);
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("unknown failure");
    }
    return std::nullopt;
}

void HistoryRecorder::fail(const std::string& reason) noexcept {
    failed_ = true;
    store_.reset();
    try {
        if (report_)
            report_("the history was not recorded: " + reason);
    } catch (...) {
        // A report that cannot be given must not end the caller's operation either.
    }
}

}  // namespace zak::history
