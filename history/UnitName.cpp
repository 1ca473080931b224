/*
 * Resolves the device and each link in the by-id folder to canonical paths and returns the first
 * link that matches. An error on the device falls back to the port name.
 */
#include "UnitName.h"

#include <filesystem>

namespace zak::history {

std::string UnitOfPort(const std::string& port, const std::string& device,
                       const std::string& byIdFolder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target = fs::canonical(device, error);
    if (error)
        return port;
    for (const auto& link : fs::directory_iterator(byIdFolder, error)) {
        std::error_code own;
        if (fs::canonical(link.path(), own) == target && !own)
            return link.path().string();
    }
    return port;
}

}  // namespace zak::history
