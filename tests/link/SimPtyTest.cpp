// zak-sim over its pseudo-terminal, as the tool meets it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "SimProcess.h"

namespace zak::test {
namespace {

// Paths given by the build: the simulator program and a sample key file.
const std::string Sim = ZAK_SIM_PATH;
const std::string SampleKeys = ZAK_SIM_SAMPLE;

// Takes the 14 data bytes of a 16-byte block reply, skipping its code byte and its checksum.
BlockData Block(const Bytes& reply) {
    BlockData d{};
    std::copy(reply.begin() + 1, reply.begin() + 15, d.begin());
    return d;
}

TEST(SimPty, NamesItsTerminalAndAnswersReadsWritesAndTheLastKey) {
    // The first line the process prints names its pseudo-terminal; the check only asks that it
    // starts with ZAK_COM1=/dev/.
    SimProcess sim({Sim, "--keys", SampleKeys, "--comments", "--comment-length", "10"});
    ASSERT_EQ(sim.firstLine().rfind("ZAK_COM1=/dev/", 0), 0u) << sim.firstLine();
    sim.openLine();

    // The sample's head and first key record: 0A1B2C3D4E5F60, floor 1.
    sim.send(ReadBlockRequest(28));
    // The head carries comment length 0x0A, the 10 given on the command line, and a count of 5,
    // followed by the first key's record.
    const Bytes head = sim.receive(16);
    ASSERT_EQ(head.size(), 16u);
    EXPECT_TRUE(ChecksumOk(head.data(), head.size()));
    EXPECT_EQ(Block(head), (BlockData{0xAA, 0x0A, 0x00, 0x05, 0x0A, 0x60, 0x5F, 0x4E, 0x3D, 0x2C,
                                      0x1B, 0x01, 0x00, 0x00}));

    BlockData data{};
    data.fill(0x5C);
    sim.send(WriteBlockRequest(0x1000, data));
    EXPECT_EQ(sim.receive(2), WriteAckReply());
    // The byte before 0x1000 is still zero, so the write landed exactly at its address.
    EXPECT_EQ(sim.command("peek 0x0FFF 3"), "00 5C 5C");

    // With no key presented the unit sends the 2-byte no-new-key reply. After present it sends a
    // 9-byte reply of the code and a checksum.
    sim.send(LastKeyRequest());
    EXPECT_EQ(sim.receive(2), NoNewKeyReply());
    EXPECT_EQ(sim.command("present 0A1B2C3D4E5F60"), "ok");
    sim.send(LastKeyRequest());
    EXPECT_EQ(sim.receive(9), (Bytes{0x13, 0x0A, 0x60, 0x5F, 0x4E, 0x3D, 0x2C, 0x1B, 0x9D}));
}

TEST(SimPty, IgnoresNoiseAndAppliesFaultsGivenOnTheCommandLine) {
    // Each -c fault is applied in turn: corrupt changes the read's reply, and double repeats the
    // last-key reply.
    SimProcess sim({Sim, "-c", "corrupt", "-c", "double"});
    sim.openLine();

    Bytes noisy{0x55, 0x99, 0x42};
    const Bytes read = ReadBlockRequest(28);
    noisy.insert(noisy.end(), read.begin(), read.end());
    // Three noise bytes before the read request are skipped, and the request is still answered.
    sim.send(noisy);
    const Bytes corrupt = sim.receive(16);
    ASSERT_EQ(corrupt.size(), 16u);
    EXPECT_FALSE(ChecksumOk(corrupt.data(), corrupt.size()));

    sim.send(LastKeyRequest());
    EXPECT_EQ(sim.receive(4), (Bytes{0x23, 0xDC, 0x23, 0xDC}));
}

// A reply waiting out its delay keeps the unit from nothing: commands are answered and the
// next request is taken meanwhile (and answered in turn).
TEST(SimPty, ADelayedReplyDoesNotStopTheUnitFromReading) {
    SimProcess sim({Sim, "--keys", SampleKeys, "-c", "at 1 delay 60000"});
    sim.openLine();
    sim.send(ReadBlockRequest(28));
    // The unit answers console commands while the first reply is held back for 60 s.
    EXPECT_EQ(sim.command("peek 30 2"), "00 05");
    sim.send(LastKeyRequest());
    // Two requests were taken and one was faulted. pending then shows 18 bytes: the 16 of the held
    // block reply and the 2 of the last-key reply.
    EXPECT_EQ(sim.command("stats"), "requests 2 faults 1");
    // Both replies wait: the unit sends in order, the second behind the delayed first.
    EXPECT_EQ(sim.command("pending"), "pending 18");
}

TEST(SimPty, WritesItsMemoryToAFileWhenItEnds) {
    // mkstemp creates the file and fills in the X's. The descriptor is closed, and the file is
    // written again through a stream.
    char image[] = "/tmp/zak-sim-image-XXXXXX";
    const int fd = ::mkstemp(image);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        // A 3-byte image; the dump shows it padded with zeros to the full 32768 bytes.
        std::ofstream out(image, std::ios::binary);
        out << "ZAK";
    }
    const std::string dump = std::string(image) + ".dump";
    SimProcess sim({Sim, "--image", image, "--dump-on-exit", dump});
    sim.openLine();
    BlockData data{};
    data.fill(0x77);
    // 32754 is the last block, so the write fills bytes 32754..32767.
    sim.send(WriteBlockRequest(32754, data));
    ASSERT_EQ(sim.receive(2), WriteAckReply());
    EXPECT_EQ(sim.command("quit"), "ok");
    // wait returns the process's exit status, which is 0 after quit.
    EXPECT_EQ(sim.wait(), 0);

    std::ifstream in(dump, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 32768u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("ZAK\0", 4));
    // Byte 32753 stays 0, followed by the 14 written bytes up to the end.
    EXPECT_EQ(bytes.substr(32753), std::string(1, '\0') + std::string(14, '\x77'));
    std::remove(image);
    std::remove(dump.c_str());
}

}  // namespace
}  // namespace zak::test
