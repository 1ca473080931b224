// The commands, requests and reply handlers of ZakLink: download, upload and last key.
#include <algorithm>

#include "LinkMessages.h"
#include "TransferRange.h"
#include "ZakLink.h"

namespace zak {

void ZakLink::DownloadButtClick() {
    BeginTransfer(Transfer::Download);
}

void ZakLink::UploadButtClick() {
    BeginTransfer(Transfer::Upload);
}

void ZakLink::BeginTransfer(Transfer t) {
    blockAddr_ = FirstBlockAddr;
    stopRequest_ = false;
    Run(state_.TransferGiven(t, clock_.Now()));
}

void ZakLink::btnSendCRClick() {
    Run(state_.LastKeyGiven(clock_.Now()));
}

void ZakLink::StopCommButtClick() {
    stopRequest_ = true;
}

void ZakLink::StartTransfer(Transfer t) {
    blockAddr_ = FirstBlockAddr;
    provenFrom_ = FirstBlockAddr;
    verifyingBack_ = false;
    state_.TakeStray();
    separator_.reset();
    if (t == Transfer::Download)
        CtiBlokPameti();
    else
        ZapisBlokPameti();
}

void ZakLink::CtiBlokPameti() {
    SendReadRequest(blockAddr_);
}

void ZakLink::SendReadRequest(std::uint16_t addr) {
    txBuffer_[0] = static_cast<std::uint8_t>(FrameCode::CmdReadBlock);
    txBuffer_[1] = static_cast<std::uint8_t>(addr >> 8);
    txBuffer_[2] = static_cast<std::uint8_t>(addr & 0xFF);
    txBuffer_[3] = BlockLength;
    SendFrame(txBuffer_.data(), 4);
}

void ZakLink::SeparateFrom(const Bytes& doubtful) {
    // The blocks of this download before the one in doubt are in the image as read.
    for (int a = FirstBlockAddr; a < blockAddr_; a = BlockStart(a + BlockLength)) {
        const auto addr = static_cast<std::uint16_t>(a);
        for (int i = 0; i < BlockLength; ++i) {
            if (pamet_[addr + i] != doubtful[static_cast<std::size_t>(1 + i)]) {
                separator_ = addr;
                SendReadRequest(addr);
                return;
            }
        }
        if (a == LastBlockAddr)
            break;
    }
    separator_.reset();
    state_.Slipped(clock_.Now());
}

void ZakLink::RplSeparator(const Bytes& reply) {
    const std::uint16_t addr = *separator_;
    separator_.reset();
    for (int i = 0; i < BlockLength; ++i) {
        if (pamet_[addr + i] != reply[static_cast<std::size_t>(1 + i)]) {
            // Some reply was taken out of its place since the last proof.
            verifyingBack_ = false;
            blockAddr_ = provenFrom_;
            state_.Slipped(clock_.Now());
            return;
        }
    }
    provenFrom_ = blockAddr_;
    CtiBlokPameti();
}

void ZakLink::ZapisBlokPameti() {
    txBuffer_[0] = static_cast<std::uint8_t>(FrameCode::CmdWriteBlock);
    txBuffer_[1] = static_cast<std::uint8_t>(blockAddr_ >> 8);
    txBuffer_[2] = static_cast<std::uint8_t>(blockAddr_ & 0xFF);
    txBuffer_[3] = BlockLength;
    for (int i = 0; i < BlockLength; ++i)
        txBuffer_[static_cast<std::size_t>(4 + i)] = pamet_[blockAddr_ + i];
    SendFrame(txBuffer_.data(), 4 + BlockLength);
}

void ZakLink::SendLastKeyRequest() {
    txBuffer_[0] = static_cast<std::uint8_t>(FrameCode::CmdLastKey);
    SendFrame(txBuffer_.data(), 1);
}

void ZakLink::RplBlockData(const Bytes& reply) {
    const bool same =
        std::equal(reply.begin() + 1, reply.begin() + 1 + BlockLength, pamet_.data() + blockAddr_);
    for (int i = 0; i < BlockLength; ++i)
        pamet_.zapis(blockAddr_ + i, reply[static_cast<std::size_t>(1 + i)]);
    window_.ImageChanged();

    // The head came with the first block; reading it again after each block costs nothing.
    TakeHead(pamet_, klice_);
    const int end = TransferEnd(klice_);
    if (state_.TakeStray()) {
        // The blocks before this one may hold others' bytes: a block's reply pushed aside by
        // a frame taken in its place, the replies one place behind since.
        VerifyBefore(verifyingBack_ ? resumeAfter_ : blockAddr_);
        return;
    }
    if (verifyingBack_) {
        confirmed_ = same ? confirmed_ + 1 : 0;
        if (confirmed_ < BlocksInDoubtAfterAStray && blockAddr_ > provenFrom_) {
            blockAddr_ = BlockBefore(blockAddr_);
            CtiBlokPameti();
            return;
        }
        verifyingBack_ = false;
        blockAddr_ = resumeAfter_;
    }
    if (AdvanceBlock(end)) {
        CtiBlokPameti();
        return;
    }
    state_.Settle();
}

void ZakLink::VerifyBefore(std::uint16_t resumeAfter) {
    resumeAfter_ = resumeAfter;
    if (resumeAfter <= provenFrom_) {
        verifyingBack_ = false;
        blockAddr_ = resumeAfter;
        if (AdvanceBlock(TransferEnd(klice_)))
            CtiBlokPameti();
        else
            state_.Settle();
        return;
    }
    verifyingBack_ = true;
    confirmed_ = 0;
    blockAddr_ = BlockBefore(resumeAfter);
    window_.ShowProgress(TransferEnd(klice_), blockAddr_);
    CtiBlokPameti();
}

std::uint16_t ZakLink::BlockBefore(std::uint16_t addr) {
    // Blocks lie 14 bytes apart from 28 on; the last one is moved back to end at 0x7FFF.
    const int previous = addr == LastBlockAddr ? FirstBlockAddr + (LastBlockAddr - FirstBlockAddr) /
                                                                      BlockLength * BlockLength
                                               : addr - BlockLength;
    return static_cast<std::uint16_t>(std::max(previous, int{FirstBlockAddr}));
}

void ZakLink::RplWriteAck() {
    const int end = TransferEnd(klice_);
    if (AdvanceBlock(end)) {
        ZapisBlokPameti();
        return;
    }
    window_.ShowProgress(end, 0);
}

bool ZakLink::AdvanceBlock(int end) {
    const int next = blockAddr_ + BlockLength;
    if (next < end && !stopRequest_) {
        blockAddr_ = BlockStart(next);
        window_.ShowProgress(end, blockAddr_);
        return true;
    }
    blockAddr_ = static_cast<std::uint16_t>(next);
    stopRequest_ = false;
    return false;
}

std::optional<std::string> ZakLink::RplLastKey(const Bytes& reply) {
    const TKod kod = KodFromLastKeyReply(reply.data());
    const std::string id = Kod2ID(kod);
    lastPresentedId_ = id;
    window_.ShowPresentedId(id);

    const MistoKlice misto = UmistiKlic(klice_, kod);
    const int k = misto.Cislo;
    if (k == 0)
        return TableFullMessage(klice_);
    klice_.AktKlic = static_cast<std::uint16_t>(k);
    if (!misto.Pridan) {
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
