// zakctl write against zak-sim: what it sends, and how it ends when it cannot finish.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <wordexp.h>
#include <algorithm>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "TransferRange.h"
#include "WritePlan.h"
#include "ZakctlFixture.h"

namespace zak::test {
namespace {

// The words of a command line as a shell splits them.
std::vector<std::string> ShellWords(const std::string& line) {
    wordexp_t w{};
    EXPECT_EQ(::wordexp(line.c_str(), &w, WRDE_NOCMD), 0) << line;
    std::vector<std::string> words(w.we_wordv, w.we_wordv + w.we_wordc);
    ::wordfree(&w);
    return words;
}

// The restore command that zakctl printed in `err`, without its program name; empty when
// there is none.
std::vector<std::string> RestoreCommandIn(const std::string& err) {
    const std::string marker = "restore it with: ";
    const auto at = err.find(marker);
    if (at == std::string::npos)
        return {};
    std::vector<std::string> words =
        ShellWords(err.substr(at + marker.size(), err.find('\n', at) - at - marker.size()));
    if (words.empty() || words[0] != "zakctl")
        return {};
    words.erase(words.begin());
    return words;
}

// The log's line for a block written at `addr`.
std::string WriteRequestAt(int addr) {
    char text[16];
    std::snprintf(text, sizeof text, "-> 02 %02X %02X", addr >> 8, addr & 0xFF);
    return text;
}

// The sample list with other floors for every key, so that every block differs.
std::string ChangedSample(const TempFolder& dir) {
    auto keys = std::make_unique<KeyTable>();
    LoadKeyListFile(Sample, *keys);
    for (int n = 1; n <= keys->PocetKlicu; ++n)
        keys->key(n).Patra.fill(1);
    const std::string path = dir.file("changed.ZAK");
    EXPECT_FALSE(SaveKeyListFile(path, *keys));
    return path;
}

TEST_F(ZakctlTest, WriteSendsOnlyTheBlocksThatDifferWithTheKeyCountLast) {
    StartUnit({"--keys", Sample});
    auto keys = std::make_unique<KeyTable>();
    LoadKeyListFile(Sample, *keys);
    keys->key(3).Patra[7] = !keys->key(3).Patra[7];  // a floor byte at 60, in the block at 56
    const int added = PridejKlic(*keys);             // the key count in the head's block
    keys->key(added) = keys->key(1);
    keys->key(added).Kod[6] = 0x55;
    keys->key(added).ID = Kod2ID(keys->key(added).Kod);
    ASSERT_FALSE(SaveKeyListFile(dir.file("new.ZAK"), *keys));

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
    // Only the written blocks are read back, after the write; one block the backup read
    // showed, left as it was, closes the read-back as a separator.
    const std::string readBack = log.substr(at28);
    for (const char* written : {"-> 01 00 1C", "-> 01 00 38", "-> 01 00 46", "-> 01 00 54"})
        EXPECT_TRUE(Contains(readBack, written)) << written << " in\n" << log;
    EXPECT_EQ(readBack.find("-> 01 00 2A"), readBack.rfind("-> 01 00 2A")) << log;

    // Written again, the list is already there.
    const Outcome again = Ctl({"write", "--port", port, dir.file("new.ZAK"), "--no-backup", "--log",
                               dir.file("again.log")});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Contains(again.out, "already holds the 6 keys")) << again.out;
    EXPECT_FALSE(Contains(readBytes(dir.file("again.log")), "-> 02 ")) << "nothing written";

    // One key is one key.
    keys->PocetKlicu = 1;
    ASSERT_FALSE(SaveKeyListFile(dir.file("one.ZAK"), *keys));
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
        ASSERT_TRUE(WaitUntil([&] { return Contains(readBytes(log), "-> 02 "); }));
        write.Signal(signal);
        EXPECT_EQ(write.Wait(), 128 + signal);
        const std::string err = readBytes(dir.file("err"));
        EXPECT_TRUE(Contains(err, "unit written up to block 0x")) << err;
        EXPECT_TRUE(Contains(err, "; it holds neither list")) << err;
        EXPECT_NE(UnitMemory(), before);
        EXPECT_FALSE(std::filesystem::exists(LockFileOf(port)));

        // The printed command, pasted, gives the unit back byte for byte.
        const std::vector<std::string> restore = RestoreCommandIn(err);
        ASSERT_FALSE(restore.empty()) << err;
        const Outcome r = Plain(restore);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(UnitMemory(), before);
    }
}

TEST_F(ZakctlTest, AGrownListCutShortOrWrittenWronglyIsRestoredByteForByte) {
    // The unit holds the sample with comments of 4 bytes, and past its end the bytes an
    // earlier, longer list left there.
    StartUnit({"--keys", Sample, "--comments", "--comment-length", "4"});
    std::string memory = UnitMemory();
    auto held = Load(Sample);
    held->UkladatKomentare = true;
    held->DelkaKomentare = 4;
    const int heldEnd = ReadBlocksEnd(TransferEnd(*held));
    for (int a = heldEnd; a < heldEnd + 400; ++a)
        memory[static_cast<std::size_t>(a)] = static_cast<char>(0x5A + a % 7);
    writeBytes(dir.file("unit.bin"), memory);

    // The list grows by 15 keys, which reach well past the old end.
    auto grown = Load(Sample);
    for (int n = 0; n < 15; ++n) {
        const int k = PridejKlic(*grown);
        grown->key(k).Kod = {0x10, 0x20, 0x30, 0x40, 0x50, static_cast<std::uint8_t>(n), 0x01};
        grown->key(k).ID = Kod2ID(grown->key(k).Kod);
    }
    const std::string list = dir.file("grown.ZAK");
    ASSERT_FALSE(SaveKeyListFile(list, *grown));
    // The write on the unit started last, with a backup into `backup`.
    const auto write = [&](const std::string& backup) {
        return std::vector<std::string>{"write", "--port",     port,
                                        list,    "--comments", "--comment-length",
                                        "4",     "--backup",   backup};
    };

    // Stopped once the first block past the old end has gone out.
    {
        StartUnit({"--image", dir.file("unit.bin")});
        const std::string before = UnitMemory();
        const std::string log = dir.file("cut.log");
        std::vector<std::string> args = write(dir.file("cut.ZAK"));
        args.insert(args.begin(), Zakctl);
        args.insert(args.end(), {"--log", log, "--gap", TestGap, "--turnaround", TestTurnaround});
        Background run(args, dir.file("out"), dir.file("err"));
        ASSERT_TRUE(WaitUntil([&] { return Contains(readBytes(log), WriteRequestAt(heldEnd)); }));
        run.Signal(SIGINT);
        ASSERT_EQ(run.Wait(), 130);
        const std::string err = readBytes(dir.file("err"));
        ASSERT_NE(UnitMemory(), before);
        const std::vector<std::string> restore = RestoreCommandIn(err);
        ASSERT_FALSE(restore.empty()) << err;
        const Outcome r = Plain(restore);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(UnitMemory(), before) << "restored by: " << err;
    }
    // Written whole, but the unit keeps one byte past the old end wrongly.
    {
        StartUnit({"--image", dir.file("unit.bin")});
        const std::string before = UnitMemory();
        ASSERT_EQ(unit->command("wrong-byte " + std::to_string(heldEnd + 20)), "ok");
        const Outcome r = Ctl(write(dir.file("wrong.ZAK")));
        EXPECT_EQ(r.status, 1) << r.err;
        const std::vector<std::string> restore = RestoreCommandIn(r.err);
        ASSERT_FALSE(restore.empty()) << r.err;
        const Outcome back = Plain(restore);
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(UnitMemory(), before);
    }
}

TEST_F(ZakctlTest, WhatCannotBeSavedSoundlyIsRefusedBeforeThePortOpens) {
    writeBytes(dir.file("old.ZAK"), "an earlier backup");
    writeBytes(dir.file("kept.img"), "an earlier backup's image");
    writeBytes(dir.file("empty.ZAK"), "[Obecne]\nPocetKlicu=0\n");
    writeBytes(dir.file("short.img"), std::string(50, '\0'));
    // A head naming 5 keys of 10 bytes (32..81) in an image that ends at 70.
    std::string cut(70, '\0');
    cut[31] = 5;
    writeBytes(dir.file("cut.img"), cut);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"an existing backup",
         {"write", "--port", "COM1", Sample, "--backup", dir.file("old.ZAK")},
         2,
         "already exists"},
        {"an existing backup's image",
         {"write", "--port", "COM1", Sample, "--backup", dir.file("kept.ZAK")},
         2,
         "kept.img already exists"},
        {"a backup on standard output",
         {"write", "--port", "COM1", Sample, "--backup", "-"},
         2,
         "--backup - (standard output) cannot hold them"},
        {"a key added to a stream",
         {"last-key", "--port", "COM1", "--add-to", "-"},
         2,
         "--add-to needs a key list file"},
        {"an empty list", {"write", "--port", "COM1", dir.file("empty.ZAK")}, 2, "--allow-empty"},
        {"an image with comment options",
         {"write", "--port", "COM1", "--image", dir.file("cut.img"), "--comments"},
         2,
         "--image takes no --comments"},
        {"an image and a list",
         {"write", "--port", "COM1", "--image", dir.file("cut.img"), Sample},
         2,
         "not both"},
        {"an image of no block's end",
         {"write", "--port", "COM1", "--image", dir.file("short.img")},
         5,
         "is not a memory image: 50 bytes"},
        {"an image cut short of its keys",
         {"write", "--port", "COM1", "--image", dir.file("cut.img")},
         5,
         "its head names 5 keys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), Zakctl);
        // COM1 is a device that is not there: the port is never reached.
        const Outcome r = RunProgram(args, {"ZAK_COM1=" + dir.file("no-such-port")});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    }
    EXPECT_EQ(readBytes(dir.file("old.ZAK")), "an earlier backup");
    EXPECT_EQ(readBytes(dir.file("kept.img")), "an earlier backup's image");
    EXPECT_FALSE(std::filesystem::exists(dir.file("kept.ZAK")));
}

TEST_F(ZakctlTest, LastKeyOnAFullDiskStillGivesThePresentedId) {
    // Two ways a save runs out of room: a small filesystem made full (needs the right to
    // mount one), and a file size limit on zakctl (EFBIG, with SIGXFSZ ignored as a shell
    // under ulimit -f leaves it), which needs no rights.
    for (const bool tmpfs : {true, false}) {
        SCOPED_TRACE(tmpfs ? "a full tmpfs" : "a file size limit");
        const std::string folder = dir.file(tmpfs ? "full" : "limited");
        std::filesystem::create_directory(folder);
        if (tmpfs && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0)
            continue;
        const std::string list = folder + "/list.ZAK";
        ASSERT_FALSE(SaveKeyListFile(list, *Load(Sample)));
        const std::string before = readBytes(list);
        if (tmpfs) {
            const int filler = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
            const std::string block(4096, 'x');
            while (::write(filler, block.data(), block.size()) > 0) {
            }
            while (::write(filler, block.data(), 1) > 0) {
            }
            ::close(filler);
        }
        // The list with one more key no longer fits under the limit.
        const rlim_t limit = before.size();
        StartUnit({"--keys", Sample, "-c", "present 99887766554433"});
        const Outcome r = RunProgram({Zakctl, "last-key", "--port", port, "--add-to", list, "--gap",
                                      TestGap, "--turnaround", TestTurnaround},
                                     {}, 0, [&] {
                                         if (!tmpfs) {
                                             ::signal(SIGXFSZ, SIG_IGN);
                                             const rlimit fsize{limit, limit};
                                             ::setrlimit(RLIMIT_FSIZE, &fsize);
                                         }
                                     });
        if (tmpfs)
            ::umount(folder.c_str());
        EXPECT_EQ(r.status, 5) << r.err;
        EXPECT_EQ(r.out, "99887766554433\n");
        EXPECT_TRUE(Contains(r.err, "add it to " + list + " by hand")) << r.err;
        if (!tmpfs) {
            EXPECT_EQ(readBytes(list), before) << "a failed save leaves the list as it was";
        }
    }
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
        {"a key list on standard output",
         {"read", "--port", "COM1", "-o", "-", "--json"},
         2,
         "--json prints its object on standard output"},
        {"an image on standard output",
         {"read", "--port", "COM1", "-o", dir.file("r.ZAK"), "--image", "-", "--json"},
         2,
         "--json prints its object on standard output"},
        {"an import on standard output",
         {"import", badRows, "-o", "-", "--json"},
         2,
         "--json prints its object on standard output"},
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

    // A dry run names the unit's side and the kinds as verify does.
    auto six = Load(Sample);
    const int added = PridejKlic(*six);
    six->key(added).Kod = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
    six->key(added).ID = Kod2ID(six->key(added).Kod);
    ASSERT_FALSE(SaveKeyListFile(dir.file("six.ZAK"), *six));
    const Outcome dry = Ctl({"write", "--port", port, dir.file("six.ZAK"), "--comments",
                             "--comment-length", "10", "--dry-run", "--json"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    for (const char* field : {"\"dry_run\": true",
                              "\"unit\": {\"keys\": 5, \"comments\": true, \"comment_length\": 10}",
                              "\"kind\": \"only-in-file\""}) {
        EXPECT_TRUE(Contains(dry.out, field)) << field << " in " << dry.out;
    }
}

// The field names every command's --json gives, each described in the manual's JSON section.
TEST_F(ZakctlTest, EveryJsonFieldIsInTheManual) {
    StartUnit({"--keys", Sample, "--comments", "--comment-length", "10", "-c",
               "present 99887766554433", "-c", "wrong-byte 100"});
    writeBytes(dir.file("keys.csv"), "number,ID,comment,floors\n1,0A1B2C3D4E5F61,x,1\n");
    auto six = Load(Sample);
    six->key(1).Patra.fill(1);
    ASSERT_FALSE(SaveKeyListFile(dir.file("six.ZAK"), *six));
    const std::vector<std::vector<std::string>> commands = {
        {"ports"},
        {"info", "--port", port},
        {"read", "--port", port, "-o", dir.file("r.ZAK"), "--image", dir.file("r.bin")},
        {"verify", "--port", port, Sample},
        {"diff", "unit:" + port, Sample},
        {"last-key", "--port", port, "--add-to", dir.file("r.ZAK")},
        {"import", dir.file("keys.csv"), "-o", dir.file("i.ZAK")},
        {"write", "--port", port, dir.file("six.ZAK"), "--dry-run"},
        {"write", "--port", port, dir.file("six.ZAK"), "--backup", dir.file("b.ZAK")},
        {"import", "no-such.csv", "-o", dir.file("j.ZAK")},
    };
    std::string manual = readBytes(ZAKCTL_MAN_PAGE);
    manual = manual.substr(manual.find(".SH JSON"));
    manual = manual.substr(0, manual.find(".SH EXIT STATUS"));
    const std::regex field("\"([a-z_]+)\": ");
    for (const auto& command : commands) {
        std::vector<std::string> args = command;
        args.push_back("--json");
        const Outcome r = Ctl(args);
        SCOPED_TRACE(r.out);
        EXPECT_EQ(r.out.rfind("{\"exit\": ", 0), 0u) << command[0] << ": " << r.err;
        for (auto m = std::sregex_iterator(r.out.begin(), r.out.end(), field);
             m != std::sregex_iterator(); ++m) {
            const std::string name = (*m)[1];
            EXPECT_TRUE(std::regex_search(manual, std::regex("\\b" + name + "\\b")))
                << command[0] << " gives \"" << name << "\", which the manual's JSON section lacks";
        }
    }
}

TEST_F(ZakctlTest, ASecondCtrlCEndsAtOnceAndStillRemovesEveryLockFile) {
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a link" : "the device");
        // The unit keeps the first write's reply back long past the reply wait (the reads of
        // the four blocks and the closing separator come first).
        StartUnit({"--keys", Sample, "-c", "at 6 delay 5000", "-c", "at 7 delay 5000"});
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
        ASSERT_TRUE(WaitUntil([&] { return Contains(readBytes(log), "-> 02 "); }));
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
    ASSERT_TRUE(WaitUntil([&] { return Contains(readBytes(log), "-> 02 "); }));
    write.Signal(SIGTERM);
    ASSERT_TRUE(WaitUntil([&] {
        return Contains(readBytes(dir.file("err")), "stopping after the block in flight");
    }));
    write.Signal(SIGTERM);
    EXPECT_EQ(write.Wait(), 143);
    const std::string err = readBytes(dir.file("err"));
    EXPECT_TRUE(Contains(err, "zakctl: interrupted: ")) << err;
    const Outcome next = Ctl({"info", "--port", port});
    EXPECT_EQ(next.status, 0) << next.err;
}

}  // namespace
}  // namespace zak::test
