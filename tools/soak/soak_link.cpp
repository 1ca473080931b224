// soak_link: downloads, uploads and last-key queries of the real device link through the real
// serial component against zak-sim with random faults, checking every byte (see --help).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "Comm32.h"
#include "KeyConversion.h"
#include "KeyEditor.h"
#include "SimProcess.h"
#include "SoakLoop.h"
#include "SoakOptions.h"
#include "TransferRange.h"
#include "ZakLink.h"

namespace zak::soak {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* Version = "soak_link 1.0";

const char* const Usage =
    "Usage: soak_link [options]\n"
    "Runs downloads, uploads and last-key queries of ZAK Manager's device link through its\n"
    "serial component against zak-sim on a pseudo-terminal, whose replies get random faults.\n"
    "A transfer that stands still is given again, as an operator would. After every transfer\n"
    "the unit's memory and the image are compared byte for byte. Prints one line:\n"
    "  transfers, faults injected, stalls recovered, wrong bytes.\n"
    "\n"
    "Options:\n"
    "  --transfers N   stop after N transfers (default 1000)\n"
    "  --seconds S     ... or after S seconds, whichever comes first\n"
    "  --faults P      the chance of a fault for each reply, in % (default 3)\n"
    "  --seed N        the seed of the unit's faults and of the soak's choices (default 1)\n"
    "  --gap MS        the silence that ends a burst, on both ends (default 20)\n"
    "  --sim PATH      the zak-sim to run (default: next to this program)\n"
    "  -h, --help      show this text\n"
    "  --version       show the version\n"
    "\n"
    "Exit status: 0 no wrong byte; 1 a wrong byte, or a transfer that never ended; 2 wrong\n"
    "options or no simulated unit.\n";

// The shared options; faults 3 % by default.
using Options = SoakOptions;

// The window's part, as far as the link asks for it.
class SoakWindow : public LinkWindow {
  public:
    SoakWindow(KeyTable& t, MemoryImage& m) : keys(t), image(m) {}

    KeyTable& keys;
    MemoryImage& image;
    int framesSent = 0;
    bool ended = false;       // a transfer ended: progress back to 0
    bool downloaded = false;  // ... and it was a download
    bool answered = false;    // a last-key query was answered
    Clock::time_point lastProgress = Clock::now();
    std::string message;

    // The traffic of the transfer running, shown when it leaves wrong bytes.
    std::string transcript;

    void AppendLog(const std::string& line) override {
        if (line.rfind("-> ", 0) == 0)
            ++framesSent;
        transcript += line + '\n';
    }
    void ShowProgress(int, int position) override {
        lastProgress = Clock::now();
        if (position == 0)
            ended = true;
    }
    void ImageChanged() override { image.takeChanges(); }
    void DownloadFinished() override {
        downloaded = true;
        Mem2Keys(image, keys);
    }
    void KeysToImage() override {
        answered = true;
        Keys2Mem(keys, image);
    }
    void ShowKey(int) override {}
    void ShowKeyRow(int) override {}
    void ShowPresentedId(const std::string&) override {}
    void Inform(const std::string& text) override {
        answered = true;
        message = text;
    }
};

class SoakPort : public LinkPort {
  public:
    explicit SoakPort(TComm32& comm) : comm_(comm) {}
    bool EnsureOpen() override { return comm_.IsOpen() || comm_.StartComm(); }
    void QueueByte(std::uint8_t byte) override { comm_.WriteCommData(&byte, 1); }

  private:
    TComm32& comm_;
};

class SoakClock : public LinkClock {
  public:
    SoakClock(SoakLoop& loop, ZakLink*& link) : loop_(loop), link_(link) {}
    TimePoint Now() override { return Clock::now(); }
    void CallTickAfter(std::chrono::milliseconds delay) override {
        loop_.after(delay, [this] { link_->Tick(); });
    }

  private:
    SoakLoop& loop_;
    ZakLink*& link_;
};

// How soon zak-sim answers on a pseudo-terminal, with room for a busy machine.
constexpr std::chrono::milliseconds SimTurnaround{200};

// A pseudo-terminal moves bytes at once: the line's own time is next to nothing.
LineTiming SoakLine(const Options& o) {
    return {115200, std::chrono::milliseconds{o.gapMs}};
}

// The longest the link waits for any reply.
std::chrono::milliseconds SoakReplyWait(const Options& o) {
    return std::max(LongestReplyTime(SoakLine(o), FrameCode::CmdReadBlock, SimTurnaround),
                    LongestReplyTime(SoakLine(o), FrameCode::CmdWriteBlock, SimTurnaround));
}

// The unit's delayed replies come this late: past the reply wait, so that the request stalls,
// but before the operator's patience (twice the wait at least) gives the command again. A
// reply later than any command given after it would land on that command's request: no rule
// can tell it apart, which is why the link's wait is the unit's longest reply time.
std::chrono::milliseconds DelayFault(const Options& o) {
    return SoakReplyWait(o) + SoakReplyWait(o) / 4;
}

class Soak {
  public:
    Soak(const Options& o, test::SimProcess& sim, const std::string& path)
        : options_(o), sim_(sim), random_(static_cast<std::uint32_t>(o.seed)) {
        comm_.SetCommPort(path);
        comm_.SetBaudRate(2400);
        comm_.SetBurstGap(std::chrono::milliseconds{o.gapMs});
        comm_.SetOnReceiveData(
            [this](const std::uint8_t* b, std::uint16_t n) { link_.Comm321ReceiveData(b, n); });
        link_.SetLineTiming(SoakLine(o), SimTurnaround);
        replyWait_ = SoakReplyWait(o);
    }

    ~Soak() { comm_.StopComm(); }

    // Runs until the transfers or the time are done; the exit status.
    int run() {
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds{options_.seconds};
        const bool bar = ::isatty(2) != 0;
        while (transfers_ < options_.transfers && (options_.seconds == 0 || Clock::now() < end)) {
            const int pick = std::uniform_int_distribution<int>(0, 9)(random_);
            const long wrongBefore = wrongBytes_;
            const bool ok = pick < 4 ? upload() : pick < 8 ? download() : lastKey();
            if (wrongBytes_ > wrongBefore) {
                std::cerr << (bar ? "\n" : "") << "soak_link: transfer " << transfers_ + 1 << " ("
                          << (pick < 4   ? "upload"
                              : pick < 8 ? "download"
                                         : "last-key query")
                          << ", seed " << options_.seed << "): " << wrongBytes_ - wrongBefore
                          << " wrong bytes; its traffic:\n"
                          << window_.transcript << std::endl;
            }
            if (!ok) {
                std::cerr << "soak_link: a transfer never ended" << std::endl;
                stuck_ = true;
                break;
            }
            ++transfers_;
            if (bar)
                std::cerr << "\r" << transfers_ << " transfers, " << wrongBytes_ << " wrong bytes"
                          << std::flush;
        }
        if (bar)
            std::cerr << std::endl;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf(
            "transfers %d (downloads %d, uploads %d, last-key queries %d), faults injected %d, "
            "stalls recovered %d, wrong bytes %ld, %.0f s\n",
            transfers_, downloads_, uploads_, queries_, faultsInjected(), stalls_, wrongBytes_,
            seconds);
        return wrongBytes_ == 0 && !stuck_ ? 0 : 1;
    }

  private:
    // A new key table for an upload: up to 12 keys with random IDs, floors and comments, at
    // most 26 blocks, so that a transfer often gets through between two faults.
    void newTable() {
        keys_ = KeyTable{};
        const int n = std::uniform_int_distribution<int>(0, 12)(random_);
        keys_.UkladatKomentare = std::uniform_int_distribution<int>(0, 1)(random_) == 1;
        keys_.DelkaKomentare =
            static_cast<std::uint16_t>(std::uniform_int_distribution<int>(1, 20)(random_));
        std::uniform_int_distribution<int> byte(0, 255);
        for (int k = 1; k <= n; ++k) {
            PridejKlic(keys_);
            TKlic& key = keys_.key(k);
            for (auto& b : key.Kod)
                b = static_cast<std::uint8_t>(byte(random_));
            key.ID = Kod2ID(key.Kod);
            for (auto& p : key.Patra)
                p = static_cast<std::uint8_t>(byte(random_) & 1);
            key.Komentar = "Key " + std::to_string(byte(random_) * k);
        }
        Keys2Mem(keys_, image_);
    }

    // The bytes a transfer moves for the table's settings: 28 up to the end of its last block.
    int transferredEnd() const { return TransferBlocks(TransferEnd(keys_)).back() + BlockLength; }

    bool upload() {
        newTable();
        ++uploads_;
        if (!transfer([this] { link_.UploadButtClick(); }, [this] { return window_.ended; }))
            return false;
        const int end = transferredEnd();
        for (int a = FirstBlockAddr; a < end; ++a)
            unit_[static_cast<std::size_t>(a)] = image_[a];
        checkUnit();
        return true;
    }

    bool download() {
        // What the image held before must not survive where the unit's blocks belong.
        std::uniform_int_distribution<int> byte(0, 255);
        for (int a = FirstBlockAddr; a < MemorySize; ++a)
            image_.write(a, static_cast<std::uint8_t>(byte(random_)));
        image_.takeChanges();
        keys_ = KeyTable{};
        ++downloads_;
        if (!transfer([this] { link_.DownloadButtClick(); },
                      [this] { return window_.ended && window_.downloaded; }))
            return false;
        const int end = transferredEnd();
        for (int a = FirstBlockAddr; a < end; ++a)
            wrongBytes_ += image_[a] != unit_[static_cast<std::size_t>(a)];
        checkUnit();
        return true;
    }

    bool lastKey() {
        KeyCode kod{};
        std::uniform_int_distribution<int> byte(0, 255);
        for (auto& b : kod)
            b = static_cast<std::uint8_t>(byte(random_));
        const std::string id = Kod2ID(kod);
        if (sim_.command("present " + id) != "ok")
            return false;
        ++queries_;
        const int before = keys_.PocetKlicu;
        const int stallsBefore = stalls_;
        if (!transfer([this] { link_.btnSendCRClick(); }, [this] { return window_.answered; }))
            return false;
        if (keys_.PocetKlicu == before + 1) {
            wrongBytes_ += CountWrong(keys_.key(keys_.PocetKlicu).Kod, kod);
        } else if (window_.message == "Klíč nalezen v databázi.") {
            wrongBytes_ += CountWrong(keys_.key(keys_.AktKlic).Kod, kod);
        } else if (stalls_ == stallsBefore) {
            // "No new key" although a key was presented and its reply was not lost.
            wrongBytes_ += CodeLength;
        }
        settle();
        return true;
    }

    static int CountWrong(const KeyCode& got, const KeyCode& want) {
        int wrong = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            wrong += got[i] != want[i];
        return wrong;
    }

    // Gives the command, and gives it again whenever the link has stood still longer than the
    // operator's patience, until `done`.
    bool transfer(const std::function<void()>& command, const std::function<bool()>& done) {
        window_.ended = window_.downloaded = window_.answered = false;
        window_.message.clear();
        window_.transcript.clear();
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (attempt > 0)
                ++stalls_;
            window_.lastProgress = Clock::now();
            command();
            std::uniform_int_distribution<int> patience(2 * static_cast<int>(replyWait_.count()),
                                                        3 * static_cast<int>(replyWait_.count()));
            const auto wait = std::chrono::milliseconds{patience(random_)};
            const bool finished = loop_.runUntil(
                [&] { return done() || Clock::now() - window_.lastProgress > wait; }, 600s);
            if (done())
                return true;
            if (!finished)
                return false;
        }
        return false;
    }

    // Waits until the unit has taken every request sent: the memory it answers with is then
    // final.
    void settle() {
        const std::string want = "requests " + std::to_string(window_.framesSent) + " ";
        for (int i = 0; i < 200; ++i) {
            lastStats_ = sim_.command("stats");
            if (lastStats_.rfind(want, 0) == 0)
                return;
            loop_.runUntil([] { return false; }, 10ms);
        }
    }

    // The unit's whole memory must be what the uploads put there.
    void checkUnit() {
        settle();
        char path[] = "/tmp/soak-link-XXXXXX";
        const int fd = ::mkstemp(path);
        if (fd < 0)
            return;
        ::close(fd);
        if (sim_.command(std::string("dump ") + path) == "ok") {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            for (std::size_t a = 0; a < unit_.size(); ++a) {
                const auto b = a < bytes.size() ? static_cast<std::uint8_t>(bytes[a]) : 0;
                if (b != unit_[a]) {
                    ++wrongBytes_;
                    unit_[a] = b;  // counted once
                }
            }
        }
        std::remove(path);
    }

    int faultsInjected() {
        settle();
        const auto at = lastStats_.find("faults ");
        return at == std::string::npos ? -1 : std::atoi(lastStats_.c_str() + at + 7);
    }

    Options options_;
    test::SimProcess& sim_;
    std::mt19937 random_;
    SoakLoop loop_;
    TComm32 comm_{loop_};
    KeyTable keys_;
    MemoryImage image_;
    SoakPort port_{comm_};
    SoakWindow window_{keys_, image_};
    ZakLink* linkForClock_ = &link_;
    SoakClock clock_{loop_, linkForClock_};
    ZakLink link_{keys_, image_, port_, window_, clock_};
    std::chrono::milliseconds replyWait_{};
    // What the unit's memory must hold.
    std::array<std::uint8_t, 32768> unit_{};
    std::string lastStats_;

    int transfers_ = 0, downloads_ = 0, uploads_ = 0, queries_ = 0, stalls_ = 0;
    long wrongBytes_ = 0;
    bool stuck_ = false;
};

int Main(int argc, char** argv) {
    Options o(3);
    if (const auto exit = ParseSoakOptions(argc, argv, {"soak_link", Version, Usage}, o))
        return *exit;
    if (::access(o.sim.c_str(), X_OK) != 0) {
        std::cerr << "soak_link: no zak-sim at " << o.sim << " (see --sim)\n";
        return 2;
    }
    // The unit's turnaround keeps its replies apart as bursts, also a reply sent twice from
    // the reply behind it. Its late repeats are drawn around the link's reply wait. A forged
    // reply's real one comes within the wait: a download sends no request after its last
    // block, so a forgery there whose real reply comes later than any reply may come is
    // beyond what the window can see (zakctl's closing separator sees it).
    test::SimProcess sim({o.sim, "--gap", std::to_string(o.gapMs), "--turnaround",
                          std::to_string(2 * o.gapMs), "--random-faults", std::to_string(o.faults),
                          "--seed", std::to_string(o.seed), "--random-delay",
                          std::to_string(DelayFault(o).count()), "--reply-wait",
                          std::to_string(SoakReplyWait(o).count()), "--no-late-forgery"});
    const std::string first = sim.firstLine();
    const auto eq = first.find('=');
    if (eq == std::string::npos) {
        std::cerr << "soak_link: zak-sim did not start\n";
        return 2;
    }
    Soak soak(o, sim, first.substr(eq + 1));
    return soak.run();
}

}  // namespace
}  // namespace zak::soak

int main(int argc, char** argv) {
    return zak::soak::Main(argc, argv);
}
