#pragma once

#include <array>
#include <bitset>
#include <cstdint>

namespace zak {

constexpr int MemorySize = 32768;
constexpr int LastAddress = MemorySize - 1;

// Header of the unit's key memory.
constexpr int CommentMarkAddr = 28;  // 0xAA when comments are stored
constexpr int CommentLengthAddr = 29;
constexpr int KeyCountHiAddr = 30;
constexpr int KeyCountLoAddr = 31;
constexpr int FirstKeyAddr = 32;
constexpr int RecordLength = 10;
constexpr std::uint8_t CommentMark = 0xAA;

// The tool's copy of the unit's memory, `Pamet`, together with what the memory map
// shows: a map cell shows its byte from the moment the byte is written until the map
// is initialised again. Writes also widen a changed range, so that the map view
// repaints only what changed.
class MemoryImage {
  public:
    std::uint8_t operator[](int address) const { return Pamet[static_cast<std::size_t>(address)]; }

    // Stores a byte and shows it in its map cell. Addresses outside the image are ignored.
    void write(int address, std::uint8_t b);

    // Sets every byte to 0; the map cells keep what they show.
    void zero();

    // Empties every map cell (the memory map is initialised).
    void clearMap();

    bool shown(int address) const { return shownCells.test(static_cast<std::size_t>(address)); }

    // Addresses whose map cells changed since the last call, as [first, last];
    // first > last when nothing changed.
    struct Range {
        int first;
        int last;
        bool empty() const { return first > last; }
    };
    Range takeChanges();

    const std::uint8_t* data() const { return Pamet.data(); }

  private:
    void markChanged(int first, int last);

    std::array<std::uint8_t, MemorySize> Pamet{};
    std::bitset<MemorySize> shownCells;
    Range pendingChanges{MemorySize, -1};
};

}  // namespace zak
