#pragma once

// Recording on behalf of a unit operation that must go on whatever happens to the record: a
// history that cannot be opened or written (read-only, full disk, locked beyond the timeout,
// corrupt) gives one message, through the caller's callback, once per recorder; nothing is
// thrown. The store is opened at the first event.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "HistoryStore.h"

namespace zak::history {

class HistoryRecorder {
  public:
    using Opener = std::function<std::unique_ptr<HistoryStore>()>;
    using Report = std::function<void(const std::string& message)>;

    // Records into the store at `path`.
    HistoryRecorder(const std::string& path, Report report);
    // Records into the store `open` gives (a test's store with a limit, say).
    HistoryRecorder(Opener open, Report report);

    // The event's number, or nothing when it was not recorded.
    std::optional<std::int64_t> Record(const NewEvent& event) noexcept;

  private:
    void fail(const std::string& reason) noexcept;

    Opener open_;
    Report report_;
    std::unique_ptr<HistoryStore> store_;
    bool failed_ = false;
};

}  // namespace zak::history
