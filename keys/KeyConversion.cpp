/*
 * Moves a key table to and from the unit's memory image. The layout is a header with the comment
 * flag, the comment length and a two-byte key count; then fixed-length key records from
 * FirstKeyAddr; then, when comments are stored, one fixed-width comment per key right after the
 * last record. Both directions take their count from KeysInImage, so they cover the same records.
 */
#include "KeyConversion.h"

#include <algorithm>

namespace zak {

namespace {

int recordAddr(int n) {
    // Keys count from 1, so key 3 starts at FirstKeyAddr + 2 × RecordLength.
    return FirstKeyAddr + RecordLength * (n - 1);
}

// The unit keeps ID byte 0 first and bytes 1..6 in reverse order after it.
int idBytePosition(int j) {
    // For example, ID byte 1 sits at offset 6 and ID byte 6 at offset 1.
    return j == 0 ? 0 : 7 - j;
}

// Bit i of the byte is floor firstFloor + i, so the calls at offsets 7, 8 and 9 hold floors 0 to
// 23.
std::uint8_t floorBits(const TKlic& k, int firstFloor) {
    std::uint8_t b = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (k.Patra[static_cast<std::size_t>(firstFloor + bit)] != 0)
            b |= 1u << bit;
    return b;
}

}  // namespace

int KeysInImage(const KeyTable& t) {
    return std::min<int>(t.PocetKlicu, TableCapacity(t));
}

void Keys2Mem(const KeyTable& t, MemoryImage& image) {
    const int count = KeysInImage(t);
    image.write(CommentMarkAddr, t.UkladatKomentare ? CommentMark : 0x00);
    image.write(CommentLengthAddr,
                t.UkladatKomentare ? static_cast<std::uint8_t>(t.DelkaKomentare) : 0x00);
    // The count is stored high byte first, so 300 keys give a high byte of 1 and a low byte of 44.
    image.write(KeyCountHiAddr, static_cast<std::uint8_t>(count / 256));
    image.write(KeyCountLoAddr, static_cast<std::uint8_t>(count % 256));

    for (int n = 1; n <= count; ++n) {
        const TKlic& k = t.key(n);
        const int p = recordAddr(n);
        for (int j = 0; j < CodeLength; ++j)
            image.write(p + idBytePosition(j), k.Kod[j]);
        image.write(p + 7, floorBits(k, 0));
        image.write(p + 8, floorBits(k, 8));
        image.write(p + 9, floorBits(k, 16));
    }

    if (!t.UkladatKomentare)
        return;
    const int length = t.DelkaKomentare;
    // Comments start right where the last stored record ends, so the count fixes their address.
    const int start = FirstKeyAddr + RecordLength * count;
    for (int n = 1; n <= count; ++n) {
        const std::string& comment = t.key(n).Komentar;
        const int p = start + length * (n - 1);
        for (int i = 0; i < length; ++i) {
            // A shorter comment is padded with spaces, and a longer one is cut at the comment
            // length.
            const auto ch = static_cast<std::size_t>(i) < comment.size()
                                ? static_cast<std::uint8_t>(comment[static_cast<std::size_t>(i)])
                                : std::uint8_t{' '};
            image.write(p + i, ch);
        }
    }
}

void Mem2Keys(const MemoryImage& image, KeyTable& t) {
    const int count = KeysInImage(t);
    const int length = t.DelkaKomentare;
    const int commentStart = FirstKeyAddr + RecordLength * count;
    for (int n = 1; n <= count; ++n) {
        TKlic& k = t.key(n);
        const int p = recordAddr(n);
        for (int j = 0; j < CodeLength; ++j)
            k.Kod[j] = image[p + idBytePosition(j)];
        k.ID = Kod2ID(k.Kod);
        for (int f = 0; f < FloorCount; ++f)
            k.Patra[static_cast<std::size_t>(f)] = (image[p + 7 + f / 8] >> (f % 8)) & 1u;
        if (t.UkladatKomentare) {
            const int q = commentStart + length * (n - 1);
            k.Komentar.assign(reinterpret_cast<const char*>(image.data() + q),
                              static_cast<std::size_t>(length));
        } else {
            // Without stored comments, each key gets a numbered placeholder instead.
            k.Komentar = "Klic c. " + std::to_string(n);
        }
    }
}

}  // namespace zak
