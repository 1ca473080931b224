// The commands, requests and reply handlers of ZakLink: download, upload and last key.
#include <algorithm>

#include "LinkMessages.h"
#include "ReplyRule.h"
#include "TransferRange.h"
#include "ZakLink.h"

namespace zak {

void ZakLink::Download() {
    DoSteps(state_.TransferGiven(Operation::Download, clock_.Now()));
}

void ZakLink::Upload() {
    DoSteps(state_.TransferGiven(Operation::Upload, clock_.Now()));
}

void ZakLink::AskLastKey() {
    DoSteps(state_.LastKeyGiven(clock_.Now()));
}

void ZakLink::StartTransfer(Operation transfer) {
    provenFrom_ = FirstBlockAddr;
    verifyingBack_ = false;
    if (transfer == Operation::Download)
        ReadCurrentBlock();
    else
        WriteCurrentBlock();
}

void ZakLink::ReadBlockAt(std::uint16_t addr) {
    SendFrame(Operation::Download, ReadBlockRequest(addr), addr);
}

void ZakLink::SeparateFrom(const Bytes& doubtful) {
    // The blocks of this download before the one in doubt are in the image as read.
    const std::uint16_t inDoubt = state_.BlockAddr();
    for (std::optional<std::uint16_t> addr =
             FirstBlockAddr < inDoubt ? std::optional(FirstBlockAddr) : std::nullopt;
         addr; addr = NextBlock(*addr, inDoubt)) {
        if (!std::equal(doubtful.begin() + 1, doubtful.begin() + 1 + BlockLength,
                        image_.data() + *addr)) {
            SendFrame(Operation::Download, ReadBlockRequest(*addr), *addr, *addr);
            return;
        }
    }
    state_.Slipped(clock_.Now());
}

void ZakLink::RplSeparator(std::uint16_t separator, const Bytes& reply) {
    if (!std::equal(reply.begin() + 1, reply.begin() + 1 + BlockLength,
                    image_.data() + separator)) {
        // Some reply was taken out of its place since the last proof.
        verifyingBack_ = false;
        state_.MoveTo(provenFrom_);
        state_.Slipped(clock_.Now());
        return;
    }
    provenFrom_ = state_.BlockAddr();
    ReadCurrentBlock();
}

void ZakLink::WriteCurrentBlock() {
    const std::uint16_t addr = state_.BlockAddr();
    BlockData data{};
    std::copy_n(image_.data() + addr, BlockLength, data.begin());
    SendFrame(Operation::Upload, WriteBlockRequest(addr, data), addr);
}

void ZakLink::SendLastKeyRequest() {
    SendFrame(Operation::LastKey, LastKeyRequest());
}

void ZakLink::RplBlockData(const Bytes& reply) {
    const std::uint16_t addr = state_.BlockAddr();
    const bool same =
        std::equal(reply.begin() + 1, reply.begin() + 1 + BlockLength, image_.data() + addr);
    for (int i = 0; i < BlockLength; ++i)
        image_.write(addr + i, reply[static_cast<std::size_t>(1 + i)]);
    window_.ImageChanged();

    // The head came with the first block; reading it again after each block costs nothing.
    TakeHead(image_, keys_);
    const int end = TransferEnd(keys_);
    if (state_.TakeStray()) {
        // The blocks before this one may hold others' bytes: a block's reply pushed aside by
        // a frame taken in its place, the replies one place behind since.
        VerifyBefore(verifyingBack_ ? resumeAfter_ : addr);
        return;
    }
    if (verifyingBack_) {
        confirmed_ = same ? confirmed_ + 1 : 0;
        if (confirmed_ < BlocksInDoubtAfterAStray && addr > provenFrom_) {
            state_.MoveTo(BlockBefore(addr));
            ReadCurrentBlock();
            return;
        }
        verifyingBack_ = false;
        state_.MoveTo(resumeAfter_);
    }
    if (AdvanceBlock(end)) {
        ReadCurrentBlock();
        return;
    }
    state_.Settle();
}

void ZakLink::VerifyBefore(std::uint16_t resumeAfter) {
    resumeAfter_ = resumeAfter;
    if (resumeAfter <= provenFrom_) {
        verifyingBack_ = false;
        state_.MoveTo(resumeAfter);
        if (AdvanceBlock(TransferEnd(keys_)))
            ReadCurrentBlock();
        else
            state_.Settle();
        return;
    }
    verifyingBack_ = true;
    confirmed_ = 0;
    state_.MoveTo(BlockBefore(resumeAfter));
    window_.ShowProgress(TransferEnd(keys_), state_.BlockAddr());
    ReadCurrentBlock();
}

void ZakLink::RplWriteAck() {
    const int end = TransferEnd(keys_);
    const int written = state_.BlockAddr();
    if (AdvanceBlock(end)) {
        WriteCurrentBlock();
        return;
    }
    window_.ShowProgress(end, 0);
    window_.UploadFinished(written, written == TransferBlocks(end).back());
}

bool ZakLink::AdvanceBlock(int end) {
    if (!state_.AdvanceBlock(end))
        return false;
    window_.ShowProgress(end, state_.BlockAddr());
    return true;
}

std::optional<std::string> ZakLink::RplLastKey(const Bytes& reply) {
    const KeyCode keyCode = KodFromLastKeyReply(reply.data());
    const std::string id = Kod2ID(keyCode);
    lastPresentedId_ = id;
    window_.ShowPresentedId(id);

    const ReportedKeyPlace place = PlaceReportedKey(keys_, keyCode);
    const int k = place.number;
    if (k == 0)
        return TableFullMessage(keys_);
    keys_.AktKlic = static_cast<std::uint16_t>(k);
    if (!place.appended) {
        window_.ShowKey(k);
        return KeyFoundMessage();
    }
    window_.ShowKeyRow(k);
    window_.ShowKey(k);
    window_.KeysToImage();
    return std::nullopt;
}

std::optional<std::string> ZakLink::RplNoNewKey() {
    return NoNewKeyMessage();
}

}  // namespace zak
