// zakctl read against a unit paced as a 2400 Bd line whose replies come repeated, late, lost
// or forged: the image it writes is the unit's memory byte for byte, or it says it failed.
#include <chrono>
#include <thread>

#include "ZakctlFixture.h"

namespace zak::test {
namespace {

struct LineFault {
    const char* name;
    std::vector<std::string> faults;  // zak-sim commands before the read
    bool fast;
};

void PrintTo(const LineFault& f, std::ostream* os) {
    *os << f.name;
}

class ZakctlLineFaultTest : public ZakctlTest, public ::testing::WithParamInterface<LineFault> {
  protected:
    // Reads the unit with zakctl's own timing and compares the image with the unit's memory.
    // `helper`, when given, ends before the unit is asked for its memory.
    void ExpectImageOrFailure(std::thread* helper = nullptr) {
        std::vector<std::string> args{
            "read", "--port",          port,    "--image",           dir.file("x.bin"),
            "-o",   dir.file("x.ZAK"), "--log", dir.file("read.log")};
        if (GetParam().fast)
            args.push_back("--fast");
        const Outcome r = Plain(args);
        if (helper)
            helper->join();
        if (r.status != 0) {
            EXPECT_EQ(r.status, 4) << r.err;  // the unit did not answer: said so
            return;
        }
        const std::string image = readBytes(dir.file("x.bin"));
        const std::string memory = UnitMemory();
        ASSERT_EQ(image.size(), memory.size());
        // The used part of the sample unit: the head and five keys with 20-byte comments.
        for (std::size_t a = 28; a < 182; ++a)
            EXPECT_EQ(static_cast<int>(image[a]), static_cast<int>(memory[a]))
                << "at 0x" << std::hex << a << "\n"
                << readBytes(dir.file("read.log"));
    }

    void StartFaultyUnit() {
        std::vector<std::string> args{"--keys", Sample,   "--comments", "--comment-length",
                                      "20",     "--baud", "2400"};
        for (const std::string& f : GetParam().faults)
            args.insert(args.end(), {"-c", f});
        StartUnit(args);
    }
};

TEST_P(ZakctlLineFaultTest, NoByteLandsAtAnotherAddress) {
    StartFaultyUnit();
    ExpectImageOrFailure();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ZakctlLineFaultTest,
    ::testing::Values(LineFault{"RepeatThenDrop", {"at 3 twice 300", "at 4 drop"}, false},
                      LineFault{"RepeatThenDropFast", {"at 3 twice 300", "at 4 drop"}, true},
                      LineFault{"RepeatInOneBurstThenDropFast", {"at 3 double", "at 4 drop"}, true},
                      LineFault{
                          "RepeatThenLateReplyFast", {"at 3 twice 300", "at 4 delay 2500"}, true},
                      LineFault{"RepeatJustAfterTheWaitFast", {"at 3 twice 1900"}, true},
                      LineFault{"RepeatPastTheWaitFast", {"at 3 twice 2500"}, true},
                      LineFault{"BothTriesLate", {"at 3 delay 2500", "at 4 delay 2500"}, false},
                      LineFault{"BothTriesLateFast", {"at 3 delay 2500", "at 4 delay 2500"}, true}),
    [](const ::testing::TestParamInfo<LineFault>& info) { return std::string(info.param.name); });

// A well-formed block reply that the unit did not send (line noise that passes the checksum)
// comes before the real reply, which is late; alone, or with noise behind it.
class ZakctlForgedFrameTest : public ZakctlLineFaultTest {};

TEST_P(ZakctlForgedFrameTest, AForgedFrameNeverShiftsTheBlocks) {
    StartFaultyUnit();
    // Sent once the unit has taken the third request, whose reply it holds back.
    std::thread forger([this] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds{10};
        while (std::chrono::steady_clock::now() < until) {
            int requests = 0, faults = 0;
            if (std::sscanf(unit->command("stats").c_str(), "requests %d faults %d", &requests,
                            &faults) == 2 &&
                requests >= 3)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds{5});
        }
        const Bytes forged = WithChecksum({0x11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
        std::string line = "send";
        char pair[4];
        for (const std::uint8_t b : forged) {
            std::snprintf(pair, sizeof pair, " %.2X", b);
            line += pair;
        }
        if (std::string(GetParam().name).find("Noise") != std::string::npos)
            line += " 55 AA 55 AA";
        unit->command(line);
    });
    ExpectImageOrFailure(&forger);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ZakctlForgedFrameTest,
    ::testing::Values(LineFault{"BeforeALateReply", {"at 3 delay 1200"}, false},
                      LineFault{"BeforeALateReplyFast", {"at 3 delay 1200"}, true},
                      LineFault{"WithNoiseFast", {"at 3 delay 1200"}, true}),
    [](const ::testing::TestParamInfo<LineFault>& info) { return std::string(info.param.name); });

// A unit that takes a moment before each reply, so that replies one place behind come no
// sooner than the line allows: a forged frame taken for the third block puts the replies one
// place behind without a sign, until a damaged reply five requests later puts them back in
// step. Every block taken in between holds its neighbour's bytes; the damaged reply is a
// stray, and they are read again.
TEST_F(ZakctlTest, ARunOfRepliesOnePlaceBehindIsMendedWhenADamagedReplyEndsIt) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "--fast" : "plain");
        StartUnit({"--keys", Sample, "--comments", "--comment-length", "20", "--baud", "2400",
                   "--turnaround", "40", "-c", "at 3 forge 150", "-c", "at 8 corrupt"});
        std::vector<std::string> args{
            "read", "--port",          port,    "--image",           dir.file("x.bin"),
            "-o",   dir.file("x.ZAK"), "--log", dir.file("read.log")};
        if (fast)
            args.push_back("--fast");
        const Outcome r = Ctl(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string image = readBytes(dir.file("x.bin"));
        const std::string memory = UnitMemory();
        for (std::size_t a = 28; a < 182; ++a)
            ASSERT_EQ(static_cast<int>(image[a]), static_cast<int>(memory[a]))
                << "at 0x" << std::hex << a << "\n"
                << readBytes(dir.file("read.log"));
    }
}

// A unit without keys is one block, the head: no other block can serve as a separator. A
// head whose first reply was lost is read all the same.
TEST_F(ZakctlTest, AUnitOfOneBlockIsReadAfterALostReply) {
    StartUnit({"-c", "at 1 drop"});
    const Outcome r = Ctl({"read", "--port", port, "--fast", "-o", dir.file("empty.ZAK")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "read 0 keys")) << r.out;
}

}  // namespace
}  // namespace zak::test
