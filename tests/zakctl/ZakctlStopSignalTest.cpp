// zakctl stopped by a signal: it ends with 128 + the signal's number, having let go of the
// port, and never loses what it has already taken from the unit.
#include <signal.h>
#include <sys/ioctl.h>

#include <filesystem>
#include <thread>

#include "ZakctlFixture.h"

namespace zak::test {
namespace {

// How many requests the traffic log in `path` shows.
std::size_t RequestsIn(const std::string& path) {
    const std::string log = readBytes(path);
    std::size_t n = 0;
    for (std::size_t at = log.find("-> "); at != std::string::npos; at = log.find("-> ", at + 1))
        ++n;
    return n;
}

// Nothing holds the port: no lock file, no exclusive mark, and the next command opens it.
void ExpectPortFree(const std::string& port, const std::function<Outcome()>& next) {
    EXPECT_FALSE(std::filesystem::exists(LockFileOf(port)));
    const int device = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    int marked = -1;
    EXPECT_EQ(::ioctl(device, TIOCGEXCL, &marked), 0);
    EXPECT_EQ(marked, 0);
    ::close(device);
    const Outcome r = next();
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(ZakctlTest, AStopSignalDuringAReadSavesNothingAndReleasesThePort) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // With comments the read takes 12 blocks; the third one's reply comes late.
        StartUnit(
            {"--keys", Sample, "--comments", "--comment-length", "20", "-c", "at 3 delay 60"});
        const std::string out = dir.file("read " + std::to_string(signal) + ".ZAK");
        const std::string log = dir.file("read " + std::to_string(signal) + ".log");
        Background read({Zakctl, "read", "--port", port, "-o", out, "--image", out + ".bin",
                         "--log", log, "--gap", TestGap, "--turnaround", TestTurnaround},
                        dir.file("out"), dir.file("err"));
        ASSERT_TRUE(WaitUntil([&] { return RequestsIn(log) >= 3; }));
        read.Signal(signal);
        EXPECT_EQ(read.Wait(), 128 + signal);
        const std::string err = readBytes(dir.file("err"));
        EXPECT_TRUE(Contains(err, "zakctl: interrupted")) << err;
        EXPECT_TRUE(Contains(err, "nothing was saved")) << err;
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(out + ".bin"));
        ExpectPortFree(port, [&] { return Ctl({"info", "--port", port}); });
    }
}

TEST_F(ZakctlTest, AStopSignalWhereNothingCanStopFinishesTheWorkAndStillEndsAsStopped) {
    // A command of one request cannot stop between blocks: it finishes, keeps what the unit
    // gave (the unit forgets a presented key once reported), and ends with 128 + N.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* out;
    };
    const std::string list = dir.file("list.ZAK");
    const Case cases[] = {
        {"info", {"info"}, "keys:            5\n"},
        {"last-key", {"last-key"}, "99887766554433\n"},
        {"last-key saving the list", {"last-key", "--add-to", list}, "99887766554433 added"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(SaveKeyListFile(list, *Load(Sample)));
        StartUnit({"--keys", Sample, "-c", "present 99887766554433", "-c", "at 1 delay 60"});
        const std::string log = dir.file("one.log");
        std::filesystem::remove(log);
        std::vector<std::string> args = {Zakctl};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--port", port, "--log", log, "--gap", TestGap, "--turnaround",
                                 TestTurnaround});
        Background run(args, dir.file("out"), dir.file("err"));
        ASSERT_TRUE(WaitUntil([&] { return RequestsIn(log) >= 1; }));
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 143);
        const std::string out = readBytes(dir.file("out"));
        EXPECT_TRUE(Contains(out, c.out)) << out;
        const std::string err = readBytes(dir.file("err"));
        EXPECT_TRUE(Contains(err, "zakctl: interrupted")) << err;
        ExpectPortFree(port, [&] { return Ctl({"info", "--port", port}); });
    }
    EXPECT_EQ(Load(list)->PocetKlicu, 6) << "the presented key was added";
}

}  // namespace
}  // namespace zak::test
