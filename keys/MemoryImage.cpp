/*
 * Keeps the image bytes and, beside them, which map cells show a byte. Each write widens a pending
 * changed range, which takeChanges hands over and then resets.
 */
#include "MemoryImage.h"

#include <algorithm>

namespace zak {

void MemoryImage::write(int address, std::uint8_t b) {
    if (address < 0 || address > LastAddress)
        return;
    Pamet[static_cast<std::size_t>(address)] = b;
    shownCells.set(static_cast<std::size_t>(address));
    markChanged(address, address);
}

void MemoryImage::zero() {
    Pamet.fill(0);
}

void MemoryImage::clearMap() {
    shownCells.reset();
    markChanged(0, LastAddress);
}

MemoryImage::Range MemoryImage::takeChanges() {
    const Range r = pendingChanges;
    // Setting first past the end and last below zero lets the next markChanged's min and max take
    // its own bounds.
    pendingChanges = {MemorySize, -1};
    return r;
}

void MemoryImage::markChanged(int first, int last) {
    pendingChanges.first = std::min(pendingChanges.first, first);
    pendingChanges.last = std::max(pendingChanges.last, last);
}

}  // namespace zak
