#pragma once

// Unit images and key list bytes for the history's tests.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KeyConversion.h"
#include "KeyTable.h"

namespace zak::test {

struct TestKey {
    std::string id;
    std::vector<int> floors;
    std::string comment;
};

// A unit's 32 KiB memory holding `keys`, with comments of 30 bytes when any key has one.
inline std::string UnitImage(const std::vector<TestKey>& keys) {
    auto table = std::make_unique<KeyTable>();
    for (const TestKey& k : keys) {
        const int n = PridejKlic(*table);
        TKlic& key = table->key(n);
        const IdAndCode id = ID2Kod(k.id);
        key.ID = id.ID;
        key.Kod = id.Kod;
        for (const int floor : k.floors)
            key.Patra[static_cast<std::size_t>(floor - 1)] = 1;
        key.Komentar = k.comment;
        if (!k.comment.empty())
            table->UkladatKomentare = true;
    }
    MemoryImage image;
    Keys2Mem(*table, image);
    return std::string(reinterpret_cast<const char*>(image.data()), MemorySize);
}

}  // namespace zak::test
