#pragma once

#include <optional>
#include <string>

namespace zak::history {

// Where the history is kept: `given` (zakctl --history FILE) when there is one, else
// $ZAK_HISTORY, else $XDG_DATA_HOME/zak-manager/history.sqlite (XDG_DATA_HOME defaults to
// ~/.local/share).
std::string HistoryPath(const std::optional<std::string>& given = std::nullopt);

}  // namespace zak::history
