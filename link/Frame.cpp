/*
 * Builds and checks the frames exchanged with the unit. Each builder lays out a code byte and its
 * fields, and WithChecksum appends the XOR checksum. ParseRequest first checks the frame's whole
 * length against the code's length and then the checksum. Only after that does it read the length
 * byte, the address and the data. The log-line helpers render frames as hex text.
 */
#include "Frame.h"

namespace zak {

namespace {

constexpr std::uint8_t code(FrameCode c) {
    return static_cast<std::uint8_t>(c);
}

Bytes blockRequest(FrameCode c, std::uint16_t addr) {
    // A read of address 28 gives 01 00 1C 0E; Checksum then adds FF^01^00^1C^0E = EC.
    return {code(c), static_cast<std::uint8_t>(addr >> 8), static_cast<std::uint8_t>(addr & 0xFF),
            BlockLength};
}

void appendHex(std::string& line, const std::uint8_t* bytes, std::size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    // Three characters per byte, plus room for the verdict text appended after the bytes.
    line.reserve(line.size() + 3 * n + 16);
    for (std::size_t i = 0; i < n; ++i) {
        line += digits[bytes[i] >> 4];
        line += digits[bytes[i] & 0x0F];
        line += ' ';
    }
}

}  // namespace

std::uint8_t Checksum(const std::uint8_t* bytes, std::size_t n) {
    std::uint8_t sum = 0xFF;
    for (std::size_t i = 0; i < n; ++i)
        sum ^= bytes[i];
    return sum;
}

bool ChecksumOk(const std::uint8_t* bytes, std::size_t n) {
    // XOR over a frame that ends in its own checksum gives 0xFF^body^(0xFF^body) = 0, so zero
    // means the frame passes.
    return n > 0 && Checksum(bytes, n) == 0;
}

std::size_t ReplyLength(std::uint8_t c) {
    switch (static_cast<FrameCode>(c)) {
        case FrameCode::RplWriteAck:
        case FrameCode::RplNoNewKey:
            return 2;
        case FrameCode::RplBlockData:
            // Code, 14 data bytes and the checksum: 16. The last-key reply is code, 7 ID bytes and
            // the checksum: 9.
            return 2 + BlockLength;
        case FrameCode::RplLastKey:
            return 2 + CodeLength;
        default:
            return 0;
    }
}

std::size_t RequestLength(std::uint8_t c) {
    switch (static_cast<FrameCode>(c)) {
        case FrameCode::CmdReadBlock:
            // Code, address high, address low, length byte and checksum: 5. A write adds 14 data
            // bytes, giving 19.
            return 5;
        case FrameCode::CmdWriteBlock:
            return 5 + BlockLength;
        case FrameCode::CmdLastKey:
            return 2;
        default:
            return 0;
    }
}

Bytes WithChecksum(Bytes body) {
    body.push_back(Checksum(body.data(), body.size()));
    return body;
}

Bytes ReadBlockRequest(std::uint16_t addr) {
    return WithChecksum(blockRequest(FrameCode::CmdReadBlock, addr));
}

Bytes WriteBlockRequest(std::uint16_t addr, const BlockData& data) {
    Bytes frame = blockRequest(FrameCode::CmdWriteBlock, addr);
    frame.insert(frame.end(), data.begin(), data.end());
    return WithChecksum(std::move(frame));
}

Bytes LastKeyRequest() {
    return WithChecksum({code(FrameCode::CmdLastKey)});
}

Bytes WriteAckReply() {
    return WithChecksum({code(FrameCode::RplWriteAck)});
}

Bytes BlockDataReply(const BlockData& data) {
    Bytes frame{code(FrameCode::RplBlockData)};
    frame.insert(frame.end(), data.begin(), data.end());
    return WithChecksum(std::move(frame));
}

Bytes LastKeyReply(const KeyCode& keyCode) {
    Bytes frame{code(FrameCode::RplLastKey), keyCode[0]};
    // ID bytes 6 down to 1 follow byte 0, in the order of the unit's key record.
    for (int j = CodeLength - 1; j >= 1; --j)
        frame.push_back(keyCode[static_cast<std::size_t>(j)]);
    return WithChecksum(std::move(frame));
}

Bytes NoNewKeyReply() {
    return WithChecksum({code(FrameCode::RplNoNewKey)});
}

KeyCode KodFromLastKeyReply(const std::uint8_t* reply) {
    KeyCode keyCode{};
    keyCode[0] = reply[1];
    for (int j = 1; j < CodeLength; ++j)
        keyCode[static_cast<std::size_t>(j)] = reply[8 - j];
    return keyCode;
}

std::optional<Request> ParseRequest(const std::uint8_t* frame, std::size_t n) {
    // Testing n first keeps frame[0] from being read in an empty buffer. The length must equal the
    // code's length exactly, so a burst holding more than one frame is refused.
    if (n == 0 || RequestLength(frame[0]) != n || !ChecksumOk(frame, n))
        return std::nullopt;
    Request r{static_cast<FrameCode>(frame[0])};
    if (r.code == FrameCode::CmdLastKey)
        return r;
    // A block request that names any length other than 14 is refused, even though its checksum is
    // good.
    if (frame[3] != BlockLength)
        return std::nullopt;
    r.addr = static_cast<std::uint16_t>(frame[1] << 8 | frame[2]);
    if (r.code == FrameCode::CmdWriteBlock) {
        for (int i = 0; i < BlockLength; ++i)
            r.data[static_cast<std::size_t>(i)] = frame[4 + i];
    }
    return r;
}

std::string SentLogLine(const std::uint8_t* frame, std::size_t n) {
    std::string line = "-> ";
    appendHex(line, frame, n);
    return line;
}

std::string ReceivedLogLine(const std::uint8_t* burst, std::size_t n, bool checksumOk) {
    std::string line = "<- ";
    appendHex(line, burst, n);
    line += checksumOk ? ": CRC OK" : ": CRC ERROR!";
    return line;
}

}  // namespace zak
