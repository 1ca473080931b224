#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zak {

// Number of floors a key can open, and of bytes in a key ID.
constexpr int FloorCount = 24;
constexpr int CodeLength = 7;

using KeyCode = std::array<std::uint8_t, CodeLength>;

// One access key. Texts are Windows-1250 bytes, kept exactly as they came.
struct TKlic {
    KeyCode Kod{};                                 // ID bytes, byte 0 = first two hex digits
    std::string ID;                                // ID as shown; empty until one is entered
    std::array<std::uint8_t, FloorCount> Patra{};  // floor 1..24 at index 0..23, each 0 or 1
    std::string Komentar;

    void clear() { *this = TKlic{}; }
    bool operator==(const TKlic& o) const {
        return Kod == o.Kod && ID == o.ID && Patra == o.Patra && Komentar == o.Komentar;
    }
};

}  // namespace zak
