/*
 * Decides whether a received burst ends the wait for a reply. AwaitedFor turns the request sent
 * into the kind of reply awaited. JudgeBurst tests a burst against it in a fixed order: checksum,
 * then code, then that code's length. Its verdict is the first test that fails.
 */
#include "ReplyRule.h"

namespace zak {

namespace {

constexpr std::uint8_t code(FrameCode c) {
    return static_cast<std::uint8_t>(c);
}

bool answers(AwaitedReply awaited, std::uint8_t c) {
    switch (awaited) {
        case AwaitedReply::ReadBlock:
            return c == code(FrameCode::RplBlockData);
        case AwaitedReply::WriteBlock:
            return c == code(FrameCode::RplWriteAck);
        case AwaitedReply::LastKey:
            return c == code(FrameCode::RplLastKey) || c == code(FrameCode::RplNoNewKey);
    }
    return false;
}

}  // namespace

AwaitedReply AwaitedFor(FrameCode request) {
    switch (request) {
        case FrameCode::CmdWriteBlock:
            return AwaitedReply::WriteBlock;
        case FrameCode::CmdLastKey:
            return AwaitedReply::LastKey;
        default:
            // Every other request, CmdReadBlock among them, awaits a block's data.
            return AwaitedReply::ReadBlock;
    }
}

BurstVerdict JudgeBurst(AwaitedReply awaited, const std::uint8_t* burst, std::size_t n) {
    if (!ChecksumOk(burst, n))
        return BurstVerdict::ChecksumError;
    if (!answers(awaited, burst[0]))
        return BurstVerdict::OtherCode;
    if (ReplyLength(burst[0]) != n)
        return BurstVerdict::WrongLength;
    return BurstVerdict::Reply;
}

}  // namespace zak
