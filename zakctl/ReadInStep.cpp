#include "ReadInStep.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>

#include "StopSignals.h"

namespace zak::ctl {

namespace {

// Times a set is checked at its end before the command gives up on the line.
constexpr int MaxClosingChecks = 4;

class ApartReader {
  public:
    ApartReader(UnitSession& unit, MemoryImage& image, const std::function<void(int)>& progress)
        : unit_(unit), image_(image), progress_(progress) {}

    void Read(const std::vector<std::uint16_t>& blocks, int commentsStart,
              const std::vector<std::uint16_t>& takenBefore) {
        for (const std::uint16_t addr : blocks)
            (addr < commentsStart ? records_ : comments_).push_back(addr);
        taken_ = takenBefore;
        unit_.TakeLineEvents();  // what came before these reads concerns none of them
        // A line so noisy that blocks are read again without end is given up.
        readsAgainLeft_ = 4 * blocks.size() + 30;
        for (int checks = 1;; ++checks) {
            while (verifyAt_ || !again_.empty() || !records_.empty() || !comments_.empty())
                TakeNext();
            const bool inStep = unit_.InStep();
            const UnitSession::LineEvents events = unit_.TakeLineEvents();
            if (inStep && events.strays == 0)
                return;
            if (checks == MaxClosingChecks) {
                throw CtlError(ExitStatus::NoAnswer,
                               "the unit's replies slipped out of step at every read of it");
            }
            if (inStep)
                StartVerifying();
            else
                DoubtSince(proven_);
        }
    }

  private:
    using Queue = std::deque<std::uint16_t>;

    Queue* PickQueue() {
        if (!again_.empty())
            return &again_;
        Queue* from = comments_.empty() ? &records_ : &comments_;
        if (!last_ || seen_[*last_] < 2 || (lastFrom_ != &records_ && lastFrom_ != &comments_))
            return from;
        Queue* other = lastFrom_ == &records_ ? &comments_ : &records_;
        if (!other->empty())
            return other;
        unit_.Separate();
        return lastFrom_;
    }

    void TakeNext() {
        StopIfAsked();
        if (verifyAt_) {
            VerifyNext();
            return;
        }
        Queue* from = PickQueue();
        if (from == &again_)
            CountReadAgain();
        const std::uint16_t addr = from->front();
        from->pop_front();
        const BlockData data = unit_.ReadBlock(addr);
        taken_.push_back(addr);
        Store(addr, data);
        Judge(unit_.TakeLineEvents());
        ++seen_[data];
        last_ = data;
        lastFrom_ = from;
        if (from != &again_)
            progress_(++done_);
    }

    // The blocks taken up to the one just read, judged by what the line showed while it was
    // read (a stray may come after its reply too, while the replies to earlier tries are let
    // pass).
    void Judge(const UnitSession::LineEvents& events) {
        if (events.slips > 0)
            DoubtSince(proven_);
        else if (events.strays > 0)
            StartVerifying();
        else if (events.proofs > 0)
            proven_ = taken_.size() - 1;
    }

    // After a stray: the blocks taken up to it are read again, the last first, until three in
    // a row bring the bytes taken for them. A reply pushed aside (a forged frame taken in its
    // place, the replies one place behind since) leaves a run of blocks holding others' bytes
    // that ends where the stray came; those are mended on the way.
    void StartVerifying() {
        confirmed_ = 0;
        if (taken_.size() > proven_)
            verifyAt_ = taken_.size();
    }

    void VerifyNext() {
        CountReadAgain();
        const std::size_t at = *verifyAt_ - 1;
        const std::uint16_t addr = taken_[at];
        const BlockData data = unit_.ReadBlock(addr);
        const UnitSession::LineEvents events = unit_.TakeLineEvents();
        if (events.slips > 0) {
            DoubtSince(proven_);
            return;
        }
        if (Stored(addr) == data) {
            ++confirmed_;
        } else {
            Store(addr, data);
            confirmed_ = 0;
        }
        if (events.strays > 0) {
            StartVerifying();
            return;
        }
        verifyAt_ = at;
        if (confirmed_ == BlocksInDoubtAfterAStray || at <= proven_)
            verifyAt_.reset();
    }

    // The blocks taken from the `from`th on are read again.
    void DoubtSince(std::size_t from) {
        verifyAt_.reset();
        while (taken_.size() > from) {
            const std::uint16_t addr = taken_.back();
            taken_.pop_back();
            unit_.ForgetKnownBlock(addr);
            again_.push_back(addr);
        }
        proven_ = std::min(proven_, taken_.size());
    }

    void CountReadAgain() {
        if (readsAgainLeft_-- == 0) {
            throw CtlError(ExitStatus::NoAnswer,
                           "the unit's replies were out of place too often to be trusted");
        }
    }

    BlockData Stored(std::uint16_t addr) const {
        BlockData data{};
        for (int i = 0; i < BlockLength; ++i)
            data[static_cast<std::size_t>(i)] = image_[addr + i];
        return data;
    }

    void Store(std::uint16_t addr, const BlockData& data) {
        for (int i = 0; i < BlockLength; ++i)
            image_.write(addr + i, data[static_cast<std::size_t>(i)]);
    }

    UnitSession& unit_;
    MemoryImage& image_;
    const std::function<void(int)>& progress_;
    Queue records_;
    Queue comments_;
    Queue again_;  // blocks read again outright
    std::vector<std::uint16_t> taken_;
    // How many of the blocks taken first a separator has proven: every reply before it came.
    std::size_t proven_ = 0;
    // Verifying after a stray: the blocks taken before the `*verifyAt_`th are read again, and
    // how many in a row brought the bytes taken for them.
    std::optional<std::size_t> verifyAt_;
    int confirmed_ = 0;
    std::map<BlockData, int> seen_;
    std::optional<BlockData> last_;
    Queue* lastFrom_ = nullptr;
    int done_ = 0;
    std::size_t readsAgainLeft_ = 0;
};

}  // namespace

void ReadInStep(UnitSession& unit, const std::vector<std::uint16_t>& blocks, int commentsStart,
                MemoryImage& image, const std::function<void(int)>& progress,
                const std::vector<std::uint16_t>& takenBefore) {
    ApartReader(unit, image, progress).Read(blocks, commentsStart, takenBefore);
}

}  // namespace zak::ctl
