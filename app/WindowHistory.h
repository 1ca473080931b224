#pragma once

#include <functional>
#include <string>

#include "HistoryRecorder.h"
#include "MemoryImage.h"

namespace zak {

// What the window records of its work with a unit: every download and every upload that
// reached it, under the unit's name for the port (its /dev/serial/by-id name, else the port
// as chosen). A history that cannot be written is said once, through `log`; the transfer is
// never held up by it.
class WindowHistory {
  public:
    explicit WindowHistory(std::function<void(const std::string&)> log);

    void Downloaded(const std::string& port, const MemoryImage& image);
    // An upload that ended: written whole, or up to `lastBlock` when the operator stopped it
    // (recorded with exit status 0, which no failure has).
    void Uploaded(const std::string& port, const MemoryImage& image, int lastBlock, bool whole);

  private:
    void record(const std::string& port, history::Operation operation,
                const history::Outcome& outcome, const MemoryImage* image);

    history::HistoryRecorder recorder_;
};

}  // namespace zak
