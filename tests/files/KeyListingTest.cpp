/*
 * Tests the key listing writer and the paged text output. RecordingOutput stores each line as
 * pieces tagged with their font size, so that WriteKeyListing's output can be compared piece by
 * piece. FakeSurface is a fixed-pitch page that records every draw with its page and position, so
 * that PagedTextOutput's line heights, cuts at the right edge and page breaks can be traced in
 * whole numbers. The last test joins the two by sending a long listing through PagedTextOutput.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KeyListing.h"
#include "PagedTextOutput.h"

namespace zak {
namespace {

// A text output that keeps each line as its pieces with their font sizes.
class RecordingOutput : public TextOutput {
  public:
    // One write call, with the font size in effect when it was made.
    struct Piece {
        int points;
        std::string text;
        bool operator==(const Piece& o) const { return points == o.points && text == o.text; }
    };
    using Line = std::vector<Piece>;

    void beginDocument() override { began = true; }
    // Fails the test if any other font name is asked for. The size is kept for the pieces that
    // follow and stays public so a test can read the size set last.
    void setFont(const std::string& name, int points) override {
        EXPECT_EQ(name, "Courier New");
        points_ = points;
    }
    void write(const std::string& piece) override { current_.push_back({points_, piece}); }
    // An endLine with nothing written still adds a line, which is how a key's empty third line
    // shows up as L{}.
    void endLine() override {
        lines.push_back(current_);
        current_.clear();
    }
    // Any pieces written after the last endLine would be lost here, so they count as a failure.
    void endDocument() override {
        EXPECT_TRUE(current_.empty()) << "the last line was not ended";
        ended = true;
    }

    std::vector<Line> lines;
    bool began = false;
    bool ended = false;
    int points_ = 0;

  private:
    Line current_;
};

// Joins a line's pieces and drops their sizes, for comparing text alone.
std::string text(const RecordingOutput::Line& line) {
    std::string r;
    for (const auto& p : line)
        r += p.text;
    return r;
}

const std::string kDate = "10.12.2024";

// The twelve heading lines printed before any key, with the date placed in the eighth.
std::vector<std::string> titleBlock() {
    return {
        "",
        "",
        std::string(21, ' ') + std::string("ZAK1 - seznam p\xF8"
                                           "\xED"
                                           "stupov\xFD"
                                           "ch kl\xED"
                                           "\xE8"
                                           "\xF9"
                                           ":"),
        "",
        std::string(16, ' ') + "Objekt: " + std::string(42, '.'),
        "",
        std::string(16, ' ') +
            std::string("Pozn\xE1"
                        "mka: ") +
            std::string(40, '.'),
        std::string(16, ' ') +
            std::string("(V\xFD"
                        "pis ze dne ") +
            kDate + ")",
        "",
        "",
        "",
        "",
    };
}

TEST(KeyListing, EmptyTablePrintsTheTitleBlock) {
    const auto t = std::make_unique<KeyTable>();
    RecordingOutput out;
    WriteKeyListing(*t, kDate, out);
    EXPECT_TRUE(out.began);
    EXPECT_TRUE(out.ended);
    std::vector<std::string> lines;
    for (const auto& l : out.lines) {
        lines.push_back(text(l));
        for (const auto& p : l)
            EXPECT_EQ(p.points, 12);
    }
    EXPECT_EQ(lines, titleBlock());
}

TEST(KeyListing, TwoLinesAndAnEmptyOnePerKey) {
    const auto t = std::make_unique<KeyTable>();
    t->PocetKlicu = 7;
    t->key(1).Komentar = std::string(45, 'c');
    t->key(2).ID = "0123456789ABCDEF01";
    t->key(2).Patra.fill(1);
    TKlic& k7 = t->key(7);
    k7.ID = "0A1B2C3D4E5F60";
    k7.Komentar = std::string(
        "Kancel\xE1"
        "\xF8"
        " 1");
    // Entries 2 and 23 print as "3,24,": each set entry is shown one higher, each followed by a
    // comma.
    k7.Patra[2] = k7.Patra[23] = 1;

    RecordingOutput out;
    WriteKeyListing(*t, kDate, out);
    ASSERT_EQ(out.lines.size(), titleBlock().size() + 7 * 3);
    const auto keyLine = [&](int k, int n) {
        return out.lines[titleBlock().size() + 3 * (k - 1) + n];
    };
    using P = RecordingOutput::Piece;
    using L = RecordingOutput::Line;
    const std::string label = std::string(
        "Zp\xF8"
        "\xED"
        "stupn\xEC"
        "na patra \xE8"
        ".: ");

    // The 14-character ID is padded to 16 places. The 10-byte comment plus a blank and 29 dots
    // fills 40. Together with the 12-place number that makes 68.
    EXPECT_EQ(keyLine(7, 0), (L{{12, "       7.   "},
                                {12, "0A1B2C3D4E5F60  "},
                                {12, std::string("Kancel\xE1"
                                                 "\xF8"
                                                 " 1") +
                                         " " + std::string(29, '.')}}));
    EXPECT_EQ(keyLine(7, 1), (L{{12, std::string(12, ' ')}, {8, label + "3,24,"}}));
    EXPECT_EQ(keyLine(7, 2), L{});

    // Empty ID and floors; a comment of 40 or more characters is cut and gets no dots.
    EXPECT_EQ(keyLine(1, 0),
              (L{{12, "       1.   "}, {12, std::string(16, ' ')}, {12, std::string(40, 'c')}}));
    EXPECT_EQ(keyLine(1, 1), (L{{12, std::string(12, ' ')}, {8, label}}));
    // A long ID is cut at 16 places; an empty comment leaves a blank and 39 dots.
    EXPECT_EQ(
        keyLine(2, 0),
        (L{{12, "       2.   "}, {12, "0123456789ABCDEF"}, {12, " " + std::string(39, '.')}}));
    EXPECT_EQ(keyLine(2, 1)[1],
              (P{8, label + "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,"}));
    // Every key's first line is 12 + 16 + 40 = 68 characters, whatever its ID and comment hold.
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(text(keyLine(k, 0)).size(), 68u);
    // The empty line after a key advances in the 12-point font.
    EXPECT_EQ(out.points_, 12);
}

// The number is right-aligned in eight places and followed by ".   ". For 2000 that is 4 blanks +
// "2000." + 3 blanks = 12.
TEST(KeyListing, NumbersUpTo2000FillTwelvePlaces) {
    EXPECT_EQ(KeyNumberColumn(1), "       1.   ");
    EXPECT_EQ(KeyNumberColumn(42), "      42.   ");
    EXPECT_EQ(KeyNumberColumn(2000), "    2000.   ");
}

// A page of fixed-pitch text: a character is as wide and as high as its font's points.
class FakeSurface : public PrintSurface {
  public:
    FakeSurface(int width, int height) : width_(width), height_(height) {}

    struct Draw {
        int page, x, y;
        std::string text;
        bool operator==(const Draw& o) const {
            return page == o.page && x == o.x && y == o.y && text == o.text;
        }
    };

    int printableWidth() const override { return width_; }
    int printableHeight() const override { return height_; }
    void setFont(const std::string&, int points) override { points_ = points; }
    // Each character is as wide as the font's points, so "ab" at 12 points is 24 wide.
    int textWidth(const std::string& s) const override {
        return points_ * static_cast<int>(s.size());
    }
    int textHeight(const std::string&) const override { return points_; }
    int charHeight() const override { return points_; }
    void drawText(int x, int y, const std::string& s) override {
        draws.push_back({page_, x, y, s});
    }
    // Pages count up from 0, so the first page's draws carry page 0.
    void newPage() override { ++page_; }

    std::vector<Draw> draws;

  private:
    int width_, height_;
    int points_ = 12;
    int page_ = 0;
};

using Draws = std::vector<FakeSurface::Draw>;

TEST(PagedTextOutput, LineHeightIsTheTallestPiecePlusTwo) {
    FakeSurface page(1000, 1000);
    PagedTextOutput out(page);
    out.beginDocument();
    out.setFont("Courier New", 12);
    out.write("ab");
    out.endLine();  // 14
    out.endLine();  // nothing written: the character height, 12
    out.setFont("Courier New", 8);
    out.write("c");
    out.setFont("Courier New", 12);
    out.write("d");  // 12 exceeds 8 + 2
    out.endLine();   // 14
    out.write("   ");
    out.setFont("Courier New", 8);
    out.write("e");  // 8 does not exceed 14
    out.endLine();   // 14
    out.write("f");
    out.endDocument();
    // Pieces on one line advance x by their own width. "c" at 8 points ends at x 8, where "d"
    // starts. "   " at 12 points ends at 36, where "e" starts. The y values step by 14, 12, 14,
    // 14: 0, 14, 26, 40, 54.
    EXPECT_EQ(page.draws, (Draws{{0, 0, 0, "ab"},
                                 {0, 0, 26, "c"},
                                 {0, 8, 26, "d"},
                                 {0, 0, 40, "   "},
                                 {0, 36, 40, "e"},
                                 {0, 0, 54, "f"}}));
}

TEST(PagedTextOutput, PieceCutAtTheRightEdgeGoesOnTheNextLine) {
    // Eight 12-point characters take 96 of the 100 width. "abc" leaves (100 - 36) / 12 = 5 places,
    // so "defghijk" is cut after "defgh".
    FakeSurface page(100, 1000);  // 8 characters of 12 points
    PagedTextOutput out(page);
    out.beginDocument();
    out.write("0123456789AB");
    out.endLine();
    out.write("abc");
    out.write("defghijk");
    out.endLine();
    EXPECT_EQ(page.draws, (Draws{{0, 0, 0, "01234567"},
                                 {0, 0, 14, "89AB"},
                                 {0, 0, 28, "abc"},
                                 {0, 36, 28, "defgh"},
                                 {0, 0, 42, "ijk"}}));
}

// Even when not one character fits, each line takes one, so the output never stalls.
TEST(PagedTextOutput, PageTooNarrowForOneCharacterStillPrintsEveryOne) {
    FakeSurface page(5, 1000);
    PagedTextOutput out(page);
    out.beginDocument();
    out.write("abc");
    out.endLine();
    EXPECT_EQ(page.draws, (Draws{{0, 0, 0, "a"}, {0, 0, 14, "b"}, {0, 0, 28, "c"}}));
}

TEST(PagedTextOutput, PageEndsWhenTwoMoreLinesWouldNotFit) {
    FakeSurface page(1000, 60);
    PagedTextOutput out(page);
    out.beginDocument();
    for (const char* s : {"1", "2", "3", "4"}) {
        out.write(s);
        out.endLine();
    }
    // y after a written line: 14, 28, 42 > 60 - 2 * 14, so a new page starts.
    EXPECT_EQ(page.draws,
              (Draws{{0, 0, 0, "1"}, {0, 0, 14, "2"}, {0, 0, 28, "3"}, {1, 0, 0, "4"}}));

    // Empty lines count a line height of 0: they break only past the page's end.
    for (const int emptyLines : {5, 6}) {
        // Each empty line adds the 12-point character height. Five of them reach y 60, still on
        // the page; six reach 72, past it.
        FakeSurface blank(1000, 60);
        PagedTextOutput empty(blank);
        empty.beginDocument();
        for (int i = 0; i < emptyLines; ++i)
            empty.endLine();  // y = 12 each
        empty.write("a");
        const Draws expected = emptyLines == 5 ? Draws{{0, 0, 60, "a"}} : Draws{{1, 0, 0, "a"}};
        EXPECT_EQ(blank.draws, expected) << emptyLines << " empty lines";
    }
}

TEST(PagedTextOutput, ListingBreaksPagesBetweenAnyTwoLines) {
    const auto t = std::make_unique<KeyTable>();
    t->PocetKlicu = 40;
    // 40 empty keys give 12 + 120 lines, far more than one 500-high page holds. The width is
    // exactly 68 characters of 12 points, so key lines fit uncut.
    FakeSurface page(68 * 12, 500);
    PagedTextOutput out(page);
    WriteKeyListing(*t, kDate, out);
    int lastPage = 0;
    bool breakInsideAKey = false;
    for (std::size_t i = 0; i < page.draws.size(); ++i) {
        const auto& d = page.draws[i];
        EXPECT_LE(d.y, 500);
        EXPECT_LE(d.x + 12 * static_cast<int>(d.text.size()), 68 * 12) << d.text;
        if (d.page != lastPage) {
            EXPECT_EQ(d.y, 0);
            // A page that opens with the 12-blank indent shows a break fell between a key's first
            // and second lines.
            breakInsideAKey |= d.text == std::string(12, ' ');
            lastPage = d.page;
        }
    }
    // Page index 2 or more means at least three pages were printed.
    EXPECT_GE(lastPage, 2);
    EXPECT_TRUE(breakInsideAKey);
}

}  // namespace
}  // namespace zak
