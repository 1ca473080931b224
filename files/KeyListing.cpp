/*
 * Writes the printed key list through a TextOutput. WriteKeyListing opens the document, sets the
 * listing font and writes a title block whose fill-in lines are runs of full stops, then three
 * lines per key. The column helpers pad or cut each piece to a fixed width. For the floors line
 * the font is switched to the small size and back, so each key's first line is always in the large
 * font.
 */
#include "KeyListing.h"

#include <algorithm>
#include <cstdio>

namespace zak {

namespace {

// Texts of the listing in Windows-1250.
const std::string Title =
    "ZAK1 - seznam p\xF8\xEDstupov\xFD"
    "ch kl\xED\xE8\xF9:";
const std::string SiteLabel = "Objekt: ";
const std::string NoteLabel = "Pozn\xE1mka: ";
const std::string DateLabel = "(V\xFDpis ze dne ";
const std::string FloorsLabel = "Zp\xF8\xEDstupn\xECna patra \xE8.: ";

// 12 + 16 + 40 places make the 68 of a key's first line.
constexpr int Indent = 16;
constexpr int NumberWidth = 12;
constexpr int IdWidth = 16;
constexpr int CommentWidth = 40;

std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

std::string dots(int n) {
    return std::string(static_cast<std::size_t>(n), '.');
}

void line(TextOutput& out, const std::string& text) {
    out.write(text);
    out.endLine();
}

void blankLines(TextOutput& out, int n) {
    for (int i = 0; i < n; ++i)
        out.endLine();
}

}  // namespace

std::string KeyNumberColumn(int k) {
    char number[32];
    // For k up to 9999 "%4d.   " gives 8 characters, which %*s pads on the left to 12: key 7
    // becomes four blanks, "   7." and three blanks.
    std::snprintf(number, sizeof number, "%4d.   ", k);
    char field[48];
    std::snprintf(field, sizeof field, "%*s", NumberWidth, number);
    return field;
}

std::string IdColumn(const std::string& id) {
    // A 14-character ID gets two blanks; a longer text is cut to 16.
    return (id + blanks(IdWidth)).substr(0, IdWidth);
}

std::string CommentColumn(const std::string& comment) {
    // A blank and 46 full stops are added before the cut, so an empty comment gives a blank and 39
    // full stops, and one of 40 bytes or more is cut with no full stops.
    return (comment + " " + dots(46)).substr(0, CommentWidth);
}

std::string AllowedFloors(const TKlic& key) {
    std::string r;
    for (int p = 1; p <= FloorCount; ++p) {
        if (key.Patra[p - 1])
            r += std::to_string(p) + ",";
    }
    return r;
}

void WriteKeyListing(const KeyTable& t, const std::string& date, TextOutput& out) {
    out.beginDocument();
    out.setFont(ListingFont, ListingFontSize);
    blankLines(out, 2);
    line(out, blanks(21) + Title);
    blankLines(out, 1);
    line(out, blanks(Indent) + SiteLabel + dots(42));
    blankLines(out, 1);
    line(out, blanks(Indent) + NoteLabel + dots(40));
    line(out, blanks(Indent) + DateLabel + date + ")");
    blankLines(out, 4);

    // The loop goes no further than MaxKeys whatever the count says.
    const int n = std::min<int>(t.PocetKlicu, MaxKeys);
    for (int k = 1; k <= n; ++k) {
        const TKlic& key = t.key(k);
        out.write(KeyNumberColumn(k));
        out.write(IdColumn(key.ID));
        out.write(CommentColumn(key.Komentar));
        out.endLine();

        // The blanks that indent the floors line are written in the large font, before the switch.
        out.write(blanks(NumberWidth));
        out.setFont(ListingFont, FloorFontSize);
        out.write(FloorsLabel + AllowedFloors(key));
        out.endLine();
        out.setFont(ListingFont, ListingFontSize);

        out.endLine();
    }
    out.endDocument();
}

}  // namespace zak
