// The simulated unit's behaviour without a line: finding requests, answering them, faults
// and commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "OutputQueue.h"
#include "ReplyRule.h"
#include "RequestDecoder.h"
#include "UnitCommands.h"
#include "ZakUnit.h"

namespace zak::sim {
namespace {

// Joins the byte sequences, in order, into one.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Each case feeds a stream to a fresh decoder, either whole or one byte per call. It checks which
// requests come out at once and which come out only when the line goes quiet; afterwards the
// decoder must hold nothing.
TEST(SimDecoder, FindsEachRequestWhateverComesAroundIt) {
    // A write request whose last byte is flipped fails its checksum and must not hide the read
    // that follows it.
    Bytes badWrite = WriteBlockRequest(42, {});
    badWrite.back() ^= 0xFF;
    const struct {
        const char* name;
        Bytes bytes;
        bool byteByByte;
        std::vector<FrameCode> found;       // by feed
        std::vector<FrameCode> afterQuiet;  // when the line then goes quiet
    } cases[] = {
        {"one request", ReadBlockRequest(28), false, {FrameCode::CmdReadBlock}, {}},
        {"byte by byte", WriteBlockRequest(28, {}), true, {FrameCode::CmdWriteBlock}, {}},
        {"noise before",
         Concat({{0xFF, 0x42, 0x10}, LastKeyRequest()}),
         false,
         {FrameCode::CmdLastKey},
         {}},
        {"a bad request before",
         Concat({badWrite, ReadBlockRequest(28)}),
         false,
         {FrameCode::CmdReadBlock},
         {}},
        // A stray 02 waits for a write request's 19 bytes; the quiet line gives it up.
        {"a stray code byte before",
         Concat({{0x02}, ReadBlockRequest(28)}),
         false,
         {},
         {FrameCode::CmdReadBlock}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RequestDecoder decoder;
        std::vector<Request> found;
        // Fed byte by byte, the found requests are gathered across calls, since each call returns
        // only the requests it completed.
        if (c.byteByByte) {
            for (const std::uint8_t b : c.bytes)
                for (const Request& r : decoder.feed(&b, 1))
                    found.push_back(r);
        } else {
            found = decoder.feed(c.bytes.data(), c.bytes.size());
        }
        std::vector<FrameCode> codes;
        for (const Request& r : found)
            codes.push_back(r.code);
        EXPECT_EQ(codes, c.found);
        codes.clear();
        // lineQuiet gives up partial input. In the stray-02 case the decoder holds 6 bytes, the 02
        // plus the read's 5, which is fewer than a write's 19, so the read is found only here.
        for (const Request& r : decoder.lineQuiet())
            codes.push_back(r.code);
        EXPECT_EQ(codes, c.afterQuiet);
        EXPECT_FALSE(decoder.waiting());
    }
}

// The unit's whole answer to one request as bytes, with its chunks joined and their pauses
// dropped.
Bytes Reply(ZakUnit& unit, const Bytes& request) {
    const auto r = ParseRequest(request.data(), request.size());
    EXPECT_TRUE(r);
    Bytes all;
    for (const LineChunk& c : unit.answer(*r))
        all.insert(all.end(), c.bytes.begin(), c.bytes.end());
    return all;
}

// Each address holds its own low byte, so a read of 28 gives the bytes 28..41.
TEST(SimUnit, AnswersAsTheUnitDoes) {
    ZakUnit unit;
    for (int a = 0; a < UnitMemorySize; ++a)
        unit.memory()[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(a);

    BlockData block{};
    for (int i = 0; i < BlockLength; ++i)
        block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(28 + i);
    EXPECT_EQ(Reply(unit, ReadBlockRequest(28)), BlockDataReply(block));

    block.fill(0xA5);
    // 32754 + 14 reaches 32768 exactly, so the block is accepted, and the byte before it keeps its
    // own value.
    EXPECT_EQ(Reply(unit, WriteBlockRequest(32754, block)), (Bytes{0x10, 0xEF}));
    EXPECT_EQ(unit.memory()[32754], 0xA5);
    EXPECT_EQ(unit.memory()[32767], 0xA5);
    EXPECT_EQ(unit.memory()[32753], static_cast<std::uint8_t>(32753));

    // A block reaching past 0x7FFF is not answered, nor written.
    EXPECT_TRUE(Reply(unit, ReadBlockRequest(32760)).empty());
    EXPECT_TRUE(Reply(unit, WriteBlockRequest(32760, {})).empty());
    EXPECT_EQ(unit.memory()[32760], 0xA5);

    EXPECT_EQ(Reply(unit, LastKeyRequest()), (Bytes{0x23, 0xDC}));
    unit.present({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60});
    EXPECT_EQ(Reply(unit, LastKeyRequest()),
              (Bytes{0x13, 0x0A, 0x60, 0x5F, 0x4E, 0x3D, 0x2C, 0x1B, 0x9D}));
    // A presented key is answered only once; the next query gets no-new-key again.
    EXPECT_EQ(Reply(unit, LastKeyRequest()), (Bytes{0x23, 0xDC}));
}

// Each fault is set on request 2 of four identical writes of block 28, and requests 1 and 4 must
// be plain acknowledgements. A case lists the chunks of request 2, the pause before its last
// chunk, and the reply and pause of request 3, where a combined fault does its second half.
TEST(SimUnit, FaultsChangeTheReplyTheyAreMeantFor) {
    using std::chrono::milliseconds;
    const Bytes ack{0x10, 0xEF};
    const struct {
        const char* command;
        std::vector<Bytes> chunks;
        int pause;                // before the last chunk
        std::vector<Bytes> next;  // the reply to the request after
        int nextPause;
    } cases[] = {
        {"drop", {}, 0, {ack}, 0},
        {"corrupt", {{0x10, 0xBA}}, 0, {ack}, 0},
        {"split 400", {{0x10}, {0xEF}}, 400, {ack}, 0},
        {"delay 600", {ack}, 600, {ack}, 0},
        {"code 23", {{0x23, 0xDC}}, 0, {ack}, 0},
        {"double", {{0x10, 0xEF, 0x10, 0xEF}}, 0, {ack}, 0},
        {"noise-before 300", {{0x5A, 0xA5, 0x3C}, ack}, 300, {ack}, 0},
        {"twice 300", {ack, ack}, 300, {ack}, 0},
        // Only a block reply is forged: an acknowledgement carries no data.
        {"forge 250", {ack, ack}, 250, {ack}, 0},
        {"twice-drop 300", {ack, ack}, 300, {}, 0},
        {"twice-delay 300 2500", {ack, ack}, 300, {ack}, 2500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ZakUnit unit;
        ASSERT_TRUE(RunCommand(unit, std::string("at 2 ") + c.command).ok);
        const Request write = *ParseRequest(WriteBlockRequest(28, {}).data(), 19);
        ASSERT_EQ(unit.answer(write).front().bytes, ack);  // request 1: untouched
        EXPECT_FALSE(unit.lastFault());
        const std::vector<LineChunk> chunks = unit.answer(write);
        ASSERT_TRUE(unit.lastFault());
        EXPECT_EQ(FaultText(*unit.lastFault()), c.command);
        const std::vector<LineChunk> next = unit.answer(write);
        const std::vector<LineChunk> after = unit.answer(write);
        const auto bytesOf = [](const std::vector<LineChunk>& line) {
            std::vector<Bytes> bytes;
            for (const LineChunk& chunk : line)
                bytes.push_back(chunk.bytes);
            return bytes;
        };
        EXPECT_EQ(bytesOf(chunks), c.chunks);
        EXPECT_EQ(bytesOf(next), c.next);
        if (!chunks.empty()) {
            EXPECT_EQ(chunks.back().pauseBefore.count(), c.pause);
        }
        if (!next.empty()) {
            EXPECT_EQ(next.back().pauseBefore.count(), c.nextPause);
        }
        ASSERT_EQ(bytesOf(after), std::vector<Bytes>{ack});  // request 4: untouched
        EXPECT_EQ(after.front().pauseBefore, milliseconds{0});
        // A combined fault that also alters request 3 counts twice: twice-delay 300 2500 gives 2,
        // while a plain drop gives 1.
        EXPECT_EQ(unit.faultCount(), 1 + (c.next != std::vector<Bytes>{ack} || c.nextPause));

        // The unit sends in order: a pause holds back the replies queued behind it.
        OutputQueue line(std::chrono::microseconds{0});
        const OutputQueue::TimePoint t0{};
        for (const auto* reply : {&chunks, &next, &after})
            for (const LineChunk& chunk : *reply)
                line.push(chunk, t0);
        Bytes sent;
        OutputQueue::TimePoint last = t0;
        // Each round takes what is due at the next due time and consumes it, so nextDue moves on.
        while (const auto due = line.nextDue()) {
            EXPECT_GE(*due, last);
            last = *due;
            const Bytes now = line.due(*due);
            sent.insert(sent.end(), now.begin(), now.end());
            line.consume(now.size());
        }
        Bytes want;
        for (const auto& reply : {c.chunks, c.next, std::vector<Bytes>{ack}})
            for (const Bytes& chunk : reply)
                want.insert(want.end(), chunk.begin(), chunk.end());
        EXPECT_EQ(sent, want);
        EXPECT_EQ(last, t0 + milliseconds{c.pause + c.nextPause});
    }
}

TEST(SimUnit, AForgedBlockReplyIsWellFormedWithOtherDataAndTheRealOneFollows) {
    ZakUnit unit;
    for (int a = 28; a < 42; ++a)
        unit.memory()[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(a);
    // forge without at applies to the next request: a well-formed block reply with other data
    // comes first, and the real one follows 700 ms later.
    ASSERT_TRUE(RunCommand(unit, "forge 700").ok);
    const Request read = *ParseRequest(ReadBlockRequest(28).data(), 5);
    const Bytes real = BlockDataReply({28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41});
    const std::vector<LineChunk> chunks = unit.answer(read);
    ASSERT_EQ(chunks.size(), 2u);
    const Bytes& forged = chunks[0].bytes;
    EXPECT_EQ(JudgeBurst(AwaitedReply::ReadBlock, forged.data(), forged.size()),
              BurstVerdict::Reply);
    EXPECT_NE(forged, real);
    EXPECT_EQ(chunks[0].pauseBefore.count(), 0);
    EXPECT_EQ(chunks[1].bytes, real);
    EXPECT_EQ(chunks[1].pauseBefore.count(), 700);

    // A last-key reply is never forged: no client could tell it from the real one.
    unit.present({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60});
    ASSERT_TRUE(RunCommand(unit, "forge 700").ok);
    const std::vector<LineChunk> key = unit.answer(*ParseRequest(LastKeyRequest().data(), 2));
    ASSERT_EQ(key.size(), 2u);
    EXPECT_EQ(key[0].bytes, LastKeyReply({0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60}));
    EXPECT_EQ(key[1].bytes, key[0].bytes);
}

TEST(SimUnit, AWrongByteIsStoredWhereAskedAndTheWriteAcknowledged) {
    const Request write = *ParseRequest(WriteBlockRequest(42, {}).data(), 19);
    // wrong-byte without an address hits the write's first address, 42. Given 47, in decimal or as
    // 0x2F, it hits 47 inside the block 42..55.
    for (const char* command : {"wrong-byte", "wrong-byte 47", "wrong-byte 0x2F"}) {
        SCOPED_TRACE(command);
        ZakUnit unit;
        ASSERT_TRUE(RunCommand(unit, command).ok);
        const std::size_t at = std::string(command) == "wrong-byte" ? 42 : 47;
        if (at != 42) {
            // A write that does not reach the address leaves the fault waiting.
            unit.answer(*ParseRequest(WriteBlockRequest(28, {}).data(), 19));
            EXPECT_EQ(unit.memory()[28], 0x00);
        }
        EXPECT_EQ(unit.answer(write).front().bytes, WriteAckReply());
        for (std::size_t a = 42; a < 56; ++a)
            EXPECT_EQ(unit.memory()[a], a == at ? 0xFF : 0x00) << a;
        unit.answer(write);  // once only
        // The second write of zeros leaves 0 at the address, so the wrong byte was stored the
        // first time only.
        EXPECT_EQ(unit.memory()[at], 0x00);
    }
}

// Random faults come from every kind, combined ones included, at about the chance asked for,
// the same for a seed; a late repeat comes before, at and after the tool's reply wait.
TEST(SimUnit, RandomFaultsAreDrawnFromEveryKindAndRepeatForASeed) {
    using std::chrono::milliseconds;
    // The reply wait passed to setRandomFaults, against which the pauses of the late repeats are
    // checked.
    static constexpr int ReplyWait = 400;
    struct Run {
        std::vector<std::string> faults;  // as the commands spell them, in order
        std::set<std::string> kinds;
        std::vector<int> latePauses;
    };
    const auto run = [](std::uint32_t seed) {
        ZakUnit unit;
        // The bounds 220..420 checked below take the 5 as a chance in 100: 5% of 6000 requests is
        // 300. The pauses given are 40 ms, 900 ms and the reply wait.
        unit.setRandomFaults({5, milliseconds{40}, milliseconds{900}, milliseconds{ReplyWait}},
                             seed);
        const Request read = *ParseRequest(ReadBlockRequest(28).data(), 5);
        // Memory is all zero, so an unfaulted reply is the block reply of zeros.
        const Bytes good = BlockDataReply({});
        Run r;
        int changed = 0;
        std::optional<Fault> before;
        for (int i = 0; i < 6000; ++i) {
            const std::vector<LineChunk> chunks = unit.answer(read);
            // A reply counts as changed when it is not a single chunk, is not the good bytes, or
            // is paused.
            changed +=
                chunks.size() != 1 || chunks[0].bytes != good || chunks[0].pauseBefore.count() != 0;
            const std::optional<Fault> f = unit.lastFault();
            // The second half of a combined fault goes to the very next reply.
            if (before && before->kind == FaultKind::TwiceDrop) {
                EXPECT_TRUE(chunks.empty());
            }
            if (before && before->kind == FaultKind::TwiceDelay) {
                EXPECT_EQ(chunks.size(), 1u);
                EXPECT_EQ(chunks.front().pauseBefore, milliseconds{900});
            }
            before = f;
            if (!f)
                continue;
            r.faults.push_back(FaultText(*f));
            r.kinds.insert(r.faults.back().substr(0, r.faults.back().find(' ')));
            // A twice fault with a pause other than 40 ms is a late repeat, and its pause is
            // collected.
            if (f->kind == FaultKind::Twice && f->value != 40)
                r.latePauses.push_back(f->value);
        }
        EXPECT_EQ(changed, unit.faultCount());
        EXPECT_EQ(static_cast<int>(r.faults.size()), unit.faultCount());
        EXPECT_EQ(RunCommand(unit, "stats").text,
                  "requests 6000 faults " + std::to_string(unit.faultCount()));
        return r;
    };
    const Run r = run(7);
    EXPECT_GT(r.faults.size(), 220u);
    EXPECT_LT(r.faults.size(), 420u);
    EXPECT_EQ(r.kinds, (std::set<std::string>{"drop", "corrupt", "split", "code", "double", "delay",
                                              "noise-before", "twice", "forge", "twice-drop",
                                              "twice-delay"}));
    ASSERT_FALSE(r.latePauses.empty());
    const auto [low, high] = std::minmax_element(r.latePauses.begin(), r.latePauses.end());
    // The late pauses must spread around the reply wait: the smallest between 200 and 300 ms, the
    // largest between 500 and 600 ms.
    EXPECT_GE(*low, ReplyWait / 2);
    EXPECT_LT(*low, ReplyWait * 3 / 4);
    EXPECT_LE(*high, ReplyWait * 3 / 2);
    EXPECT_GT(*high, ReplyWait * 5 / 4);
    // The same seed gives the same faults in the same order.
    EXPECT_EQ(run(7).faults, r.faults);
}

// A byte is due one pace after the end of what is ahead of it. A push's pause counts from when the
// bytes before it have gone, or from the push time if the line is already free, as 2000 + 5 + 1 =
// 2006 shows.
TEST(SimOutput, PausesAndThePaceCountFromTheEndOfWhatIsAhead) {
    using namespace std::chrono_literals;
    const OutputQueue::TimePoint t0{};
    OutputQueue q(1000us);  // a byte a millisecond, due once it has wholly crossed the line
    q.push({0ms, {1, 2, 3}}, t0);
    q.push({10ms, {4}}, t0);  // 10 ms after byte 3 has gone: at 3 + 10 + 1
    EXPECT_TRUE(q.due(t0).empty());
    EXPECT_EQ(q.due(t0 + 1ms), (Bytes{1}));
    // due returns every byte that is due and not yet consumed, starting from the front.
    EXPECT_EQ(q.due(t0 + 3ms), (Bytes{1, 2, 3}));
    q.consume(2);  // the line took two of them
    EXPECT_EQ(q.due(t0 + 13ms), (Bytes{3}));
    // nextDue is the due time of the first unconsumed byte: byte 3 at 3 ms, even though due
    // already returned it.
    EXPECT_EQ(q.nextDue(), t0 + 3ms);
    q.consume(1);
    EXPECT_EQ(q.nextDue(), t0 + 14ms);
    // Byte 4, due at 14 ms, is 1000 ms late at 1014 ms and is dropped as overdue.
    EXPECT_EQ(q.dropOverdue(t0 + 1014ms, 1000ms), 1u);
    EXPECT_TRUE(q.empty());
    q.push({5ms, {9}}, t0 + 2000ms);  // the line has long been free
    EXPECT_EQ(q.nextDue(), t0 + 2006ms);
}

// Good commands answer ok or give output. Every malformed one fails with text starting "error: ",
// and the refused present commands leave the presented key as it was.
TEST(SimCommands, CommandsAnswerOkOrSayWhatIsWrong) {
    ZakUnit unit;
    EXPECT_EQ(RunCommand(unit, "present 0A1B").text, "ok");
    // send queues its bytes as given, and noise 7 queues 7 bytes.
    EXPECT_EQ(RunCommand(unit, "send 11 22").output.front().bytes, (Bytes{0x11, 0x22}));
    EXPECT_EQ(RunCommand(unit, "noise 7").output.front().bytes.size(), 7u);
    // 0x7FFE 2 reads the last two bytes; peek 32767 2 would run past the end and is refused.
    EXPECT_EQ(RunCommand(unit, "peek 0x7FFE 2").text, "00 00");
    EXPECT_TRUE(RunCommand(unit, "quit").quit);
    EXPECT_TRUE(RunCommand(unit, "").ok);
    for (const char* wrong : {"present 0A1G",     "present 0A1B2C3D4E5F6071",
                              "peek 32767 2",     "split",
                              "code 123",         "drop 5",
                              "at 0 drop",        "send",
                              "frobnicate",       "twice",
                              "noise-before x",   "wrong-byte 32768",
                              "random",           "random 101",
                              "random 5 x",       "forge",
                              "twice-drop",       "twice-delay 40",
                              "twice-delay 40 x", "twice-delay 40 50 60"}) {
        const CommandResult r = RunCommand(unit, wrong);
        EXPECT_FALSE(r.ok) << wrong;
        EXPECT_EQ(r.text.rfind("error: ", 0), 0u) << wrong;
    }
    // The key presented first was kept: 0A1B completed with zeros.
    const Bytes reply = [&] {
        Bytes all;
        // Keeps only the bytes of the last chunk, which here is the whole reply.
        for (const LineChunk& c : unit.answer(*ParseRequest(LastKeyRequest().data(), 2)))
            all = c.bytes;
        return all;
    }();
    EXPECT_EQ(reply, LastKeyReply({0x0A, 0x1B, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace zak::sim
