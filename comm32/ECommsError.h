#pragma once

#include <stdexcept>
#include <string>

namespace zak {

// Raised by TComm32::StartComm when the port cannot be started. The message is one of
// "Already have a comm file open", "Error opening com port",
// "File handle is not a comm handle. ", "Unable to create Read thread",
// "Unable to create Write thread". Detail() adds the cause where one is known, for callers
// that show more than the message (for example the lock file that keeps the port).
class ECommsError : public std::runtime_error {
  public:
    explicit ECommsError(const std::string& message, std::string detail = {})
        : std::runtime_error(message), detail_(std::move(detail)) {}

    const std::string& Detail() const { return detail_; }

  private:
    std::string detail_;
};

}  // namespace zak
