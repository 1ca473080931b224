// zakctl write against zak-sim: what it sends, and how it ends when it cannot finish.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <wordexp.h>
#include <algorithm>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ZakctlFixture.h"

namespace zak::test {
namespace {

// zakctl started in the background, its output into files, so that a test can signal it.
class Background {
  public:
    Background(const std::vector<std::string>& args, const std::string& out,
               const std::string& err) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    void Signal(int s) const { ::kill(pid_, s); }
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_;
};

// The words of a command line as a shell splits them.
std::vector<std::string> ShellWords(const std::string& line) {
    wordexp_t w{};
    EXPECT_EQ(::wordexp(line.c_str(), &w, WRDE_NOCMD), 0) << line;
    std::vector<std::string> words(w.we_wordv, w.we_wordv + w.we_wordc);
    ::wordfree(&w);
    return words;
}

// The lock file serial programs agree on: the device's path below /dev, with '_' for '/'.
std::string LockFileOf(const std::string& device) {
    std::string name = device.substr(std::string("/dev/").size());
    std::replace(name.begin(), name.end(), '/', '_');
    return "/run/lock/LCK.." + name;
}

// The sample list with other floors for every key, so that every block differs.
std::string ChangedSample(const TempFolder& dir) {
    auto keys = std::make_unique<KeyTable>();
    NactiSeznamKlicu(Sample, *keys);
    for (int n = 1; n <= keys->PocetKlicu; ++n)
        keys->klic(n).Patra.fill(1);
    const std::string path = dir.file("changed.ZAK");
    EXPECT_FALSE(UlozSeznamKlicu(path, *keys));
    return path;
}

TEST_F(ZakctlTest, WriteSendsOnlyTheBlocksThatDifferWithTheKeyCountLast) {
    StartUnit({"--keys", Sample});
    auto keys = std::make_unique<KeyTable>();
    NactiSeznamKlicu(Sample, *keys);
    keys->klic(3).Patra[7] = !keys->klic(3).Patra[7];  // a floor byte at 60, in the block at 56
    const int added = PridejKlic(*keys);               // the key count in the head's block
    keys->klic(added) = keys->klic(1);
    keys->klic(added).Kod[6] = 0x55;
    keys->klic(added).ID = Kod2ID(keys->klic(added).Kod);
    ASSERT_FALSE(UlozSeznamKlicu(dir.file("new.ZAK"), *keys));

    // A dry run tells what would change and writes nothing.
    const Outcome dry = Ctl(
        {"write", "--port", port, dir.file("new.ZAK"), "--dry-run", "--log", dir.file("dry.log")});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_TRUE(Contains(dry.out, "would write 4 blocks")) << dry.out;
    EXPECT_TRUE(Contains(dry.out, "key 6")) << dry.out;
    EXPECT_FALSE(Contains(readBytes(dir.file("dry.log")), "-> 02 ")) << "nothing written";

    const Outcome r = Ctl({"write", "--port", port, dir.file("new.ZAK"), "--no-backup", "--log",
                           dir.file("write.log")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "wrote 6 keys")) << r.out;
    const std::string log = readBytes(dir.file("write.log"));
    // 56 (the changed floors), 70 and 84 (the new key at 82..91), then the head at 28; the
    // block at 42 is left as it is.
    const auto at56 = log.find("-> 02 00 38"), at70 = log.find("-> 02 00 46"),
               at84 = log.find("-> 02 00 54"), at28 = log.find("-> 02 00 1C");
    ASSERT_NE(at28, std::string::npos) << log;
    EXPECT_LT(at56, at70);
    EXPECT_LT(at70, at84);
    EXPECT_LT(at84, at28);
    EXPECT_FALSE(Contains(log, "-> 02 00 2A")) << log;
    // Only the written blocks are read back, after the write.
    EXPECT_FALSE(Contains(log.substr(at28), "-> 01 00 2A")) << log;
    EXPECT_TRUE(Contains(log.substr(at28), "-> 01 00 1C")) << log;

    // Written again, the list is already there.
    const Outcome again = Ctl({"write", "--port", port, dir.file("new.ZAK"), "--no-backup", "--log",
                               dir.file("again.log")});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Contains(again.out, "already holds the 6 keys")) << again.out;
    EXPECT_FALSE(Contains(readBytes(dir.file("again.log")), "-> 02 ")) << "nothing written";

    // One key is one key.
    keys->PocetKlicu = 1;
    ASSERT_FALSE(UlozSeznamKlicu(dir.file("one.ZAK"), *keys));
    const Outcome one = Ctl({"write", "--port", port, dir.file("one.ZAK"), "--no-backup"});
    EXPECT_TRUE(Contains(one.out, "wrote 1 key from ")) << one.out;
    EXPECT_TRUE(Contains(one.out, "(1 block)")) << one.out;
    const Outcome read = Ctl({"read", "--port", port, "-o", dir.file("read.ZAK")});
    EXPECT_TRUE(Contains(read.out, "read 1 key (")) << read.out;
}

TEST_F(ZakctlTest, AStopSignalEndsBetweenBlocksReleasesThePortAndTheRestoreCommandWorks) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // The first write's reply comes late enough for the signal to meet it in flight.
        StartUnit({"--keys", Sample, "--comments", "--comment-length", "4", "-c", "at 7 delay 60"});
        const std::string before = UnitMemory();
        const std::string backup = dir.file("backup " + std::to_string(signal) + ".ZAK");
        const std::string log = dir.file("write.log");
        std::filesystem::remove(log);
        Background write({Zakctl, "write", "--port", port, ChangedSample(dir), "--backup", backup,
                          "--log", log, "--gap", TestGap, "--turnaround", TestTurnaround},
                         dir.file("out"), dir.file("err"));
        while (!Contains(readBytes(log), "-> 02 "))
            std::this_thread::yield();
        write.Signal(signal);
        EXPECT_EQ(write.Wait(), 128 + signal);
        const std::string err = readBytes(dir.file("err"));
        EXPECT_TRUE(Contains(err, "unit written up to block 0x")) << err;
        EXPECT_TRUE(Contains(err, "; it holds neither list")) << err;
        EXPECT_NE(UnitMemory(), before);
        EXPECT_FALSE(std::filesystem::exists(LockFileOf(port)));

        // The printed command, pasted, gives the unit back byte for byte.
        const std::string marker = "restore it with: ";
        const auto at = err.find(marker);
        ASSERT_NE(at, std::string::npos) << err;
        std::vector<std::string> restore =
            ShellWords(err.substr(at + marker.size(), err.find('\n', at) - at - marker.size()));
        ASSERT_EQ(restore.at(0), "zakctl");
        restore.erase(restore.begin());
        const Outcome r = Plain(restore);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(UnitMemory(), before);
    }
}

TEST_F(ZakctlTest, AnExistingBackupAndAnEmptyListAreRefusedBeforeThePortOpens) {
    writeBytes(dir.file("old.ZAK"), "an earlier backup");
    writeBytes(dir.file("empty.ZAK"), "[Obecne]\nPocetKlicu=0\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"an existing backup",
         {"write", "--port", "COM1", Sample, "--backup", dir.file("old.ZAK")},
         "already exists"},
        {"an empty list", {"write", "--port", "COM1", dir.file("empty.ZAK")}, "--allow-empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), Zakctl);
        // COM1 is a device that is not there: the port is never reached.
        const Outcome r = RunProgram(args, {"ZAK_COM1=" + dir.file("no-such-port")});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    }
    EXPECT_EQ(readBytes(dir.file("old.ZAK")), "an earlier backup");
}

TEST_F(ZakctlTest, LastKeyOnAFullDiskStillGivesThePresentedId) {
    // A small filesystem that the list fills: one made for the test, or none (not root).
    const std::string full = dir.file("full");
    std::filesystem::create_directory(full);
    if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const std::string list = full + "/list.ZAK";
    ASSERT_FALSE(UlozSeznamKlicu(list, *Load(Sample)));
    {
        const int filler = ::open((full + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'x');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        while (::write(filler, block.data(), 1) > 0) {
        }
        ::close(filler);
    }
    StartUnit({"--keys", Sample, "-c", "present 99887766554433"});
    const Outcome r = Ctl({"last-key", "--port", port, "--add-to", list});
    ::umount(full.c_str());
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_EQ(r.out, "99887766554433\n");
    EXPECT_TRUE(Contains(r.err, "add it to " + list + " by hand")) << r.err;
}

TEST_F(ZakctlTest, JsonGivesOneObjectForEveryOutcomeErrorsIncluded) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* error;
    };
    const std::string missing = dir.file("missing.ZAK");
    const std::string badRows = dir.file("bad.csv");
    writeBytes(badRows, "number,ID,comment,floors\n1,XYZ,,1\n2,0A1B2C3D4E5F61,,99\n");
    const Case cases[] = {
        {"an import's rows",
         {"import", badRows, "-o", dir.file("out.ZAK"), "--json"},
         5,
         "nothing imported: "},
        {"usage", {"info", "--json"}, 2, "info needs --port"},
        {"a file", {"write", "--port", "COM1", missing, "--json"}, 5, "cannot read"},
        {"the port", {"info", "--port", "COM1", "--json"}, 3, "cannot open the port COM1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), Zakctl);
        const Outcome r = RunProgram(args, {"ZAK_COM1=" + dir.file("no-such-port")});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.rfind("{\"exit\": " + std::to_string(c.status) + ", \"error\": \"", 0), 0u)
            << r.out;
        EXPECT_TRUE(Contains(r.out, c.error)) << r.out;
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
    }
    const Outcome rows =
        RunProgram({Zakctl, "import", badRows, "-o", dir.file("out.ZAK"), "--json"});
    EXPECT_TRUE(Contains(rows.out, "\"faults\": [{\"line\": 2, \"error\": \"")) << rows.out;
    EXPECT_TRUE(Contains(rows.out, "}, {\"line\": 3, \"error\": \"")) << rows.out;

    // A result carries its exit status, and verify names its sides as the file and the unit.
    StartUnit({"--keys", Sample, "--comments", "--comment-length", "10"});
    const Outcome verify = Ctl({"verify", "--port", port, Sample, "--json"});
    EXPECT_EQ(verify.status, 1);
    EXPECT_EQ(verify.out.rfind("{\"exit\": 1, \"same\": false", 0), 0u) << verify.out;
    for (const char* field : {"\"unit\": {\"keys\": 5, \"comments\": true, \"comment_length\": 10}",
                              "\"file\": {\"keys\": 5, \"comments\": false"}) {
        EXPECT_TRUE(Contains(verify.out, field)) << field << " in " << verify.out;
    }
}

TEST_F(ZakctlTest, ASecondCtrlCEndsAtOnceAndStillRemovesEveryLockFile) {
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "the device");
        // The unit keeps the first write's reply back long past the reply wait.
        StartUnit({"--keys", Sample, "-c", "at 5 delay 5000", "-c", "at 6 delay 5000"});
        std::vector<std::string> lockFiles = {LockFileOf(port)};
        std::string portGiven = port;
        if (throughLink) {
            // Named through a link, the port takes the link's lock file as well.
            const std::string name = "zak-link-" + std::to_string(::getpid());
            portGiven = dir.file(name);
            std::filesystem::create_symlink(port, portGiven);
            lockFiles.push_back("/run/lock/LCK.." + name);
        }
        const std::string log = dir.file(throughLink ? "link.log" : "device.log");
        Background write({Zakctl, "write", "--port", portGiven, ChangedSample(dir), "--no-backup",
                          "--log", log, "--gap", TestGap, "--turnaround", TestTurnaround},
                         dir.file("out"), dir.file("err"));
        while (!Contains(readBytes(log), "-> 02 "))
            std::this_thread::yield();
        for (const std::string& file : lockFiles)
            ASSERT_TRUE(std::filesystem::exists(file)) << file;
        const auto start = std::chrono::steady_clock::now();
        write.Signal(SIGINT);
        while (!Contains(readBytes(dir.file("err")), "stopping after the block in flight") &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
            std::this_thread::yield();
        // A person's second Ctrl-C comes a moment later than the first.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        write.Signal(SIGINT);
        EXPECT_EQ(write.Wait(), 130);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        for (const std::string& file : lockFiles)
            EXPECT_FALSE(std::filesystem::exists(file)) << file;
        // Nor is the exclusive mark left, which a pty would keep for the next command.
        const int device = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        int marked = -1;
        EXPECT_EQ(::ioctl(device, TIOCGEXCL, &marked), 0);
        EXPECT_EQ(marked, 0);
        ::close(device);
    }
}

TEST_F(ZakctlTest, OneStopSignalDeliveredTwiceAtOnceStillWindsDownInOrder) {
    // As timeout(1) does: the signal to zakctl, and at once to its process group.
    StartUnit({"--keys", Sample, "--baud", "2400"});
    const std::string log = dir.file("t.log");
    Background write({Zakctl, "write", "--port", port, ChangedSample(dir), "--no-backup", "--log",
                      log, "--gap", TestGap, "--turnaround", TestTurnaround},
                     dir.file("out"), dir.file("err"));
    while (!Contains(readBytes(log), "-> 02 "))
        std::this_thread::yield();
    write.Signal(SIGTERM);
    while (!Contains(readBytes(dir.file("err")), "stopping after the block in flight"))
        std::this_thread::yield();
    write.Signal(SIGTERM);
    EXPECT_EQ(write.Wait(), 143);
    const std::string err = readBytes(dir.file("err"));
    EXPECT_TRUE(Contains(err, "zakctl: interrupted: ")) << err;
    const Outcome next = Ctl({"info", "--port", port});
    EXPECT_EQ(next.status, 0) << next.err;
}

}  // namespace
}  // namespace zak::test
