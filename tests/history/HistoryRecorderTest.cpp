// Recording alongside a unit operation: several writers at once, and a history that cannot
// take the event, which must leave the operation alone and say so once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HistoryRecorder.h"
#include "HistorySupport.h"
#include "TempFolder.h"

using namespace zak;
using namespace zak::history;
using namespace zak::test;

namespace {

NewEvent Event(const std::string& unit, int n) {
    NewEvent e;
    e.unit = unit;
    e.operation = Operation::Read;
    // A unit's image changes by a key between events, as in daily use.
    e.image = UnitImage(
        {{"01000000000001", {1}, ""}, {"0200000000" + std::to_string(1000 + n), {n % 24 + 1}, ""}});
    // A list that does not compress, so that storing it needs new pages.
    std::string bytes(16384, '\0');
    unsigned state = 2463534242u + static_cast<unsigned>(n);
    for (char& c : bytes) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        c = static_cast<char>(state);
    }
    e.file = KeyListBytes{"list.ZAK", bytes};
    return e;
}

// Records `count` events for `unit` in a child process of its own; its exit status is the
// number of messages it got.
pid_t RecordInChild(const std::string& path, const std::string& unit, int count) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int messages = 0;
        HistoryRecorder recorder(path, [&](const std::string&) { ++messages; });
        for (int n = 0; n < count; ++n) {
            if (!recorder.Record(Event(unit, n)))
                ::_exit(100);
        }
        ::_exit(messages);
    }
    return pid;
}

int ExitStatusOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HistoryRecorder, TwoWritersAtOnceLoseNothing) {
    TempFolder folder;
    const std::string path = folder.file("history.sqlite");
    const pid_t a = RecordInChild(path, "lift-a", 200);
    const pid_t b = RecordInChild(path, "lift-b", 200);
    EXPECT_EQ(ExitStatusOf(a), 0);
    EXPECT_EQ(ExitStatusOf(b), 0);

    HistoryStore store(path);
    const ChainCheck check = store.Check();
    EXPECT_TRUE(check.holds()) << check.reason;
    EXPECT_EQ(check.events, 400);
    EXPECT_EQ(store.Events({"lift-a", std::nullopt, std::nullopt}).size(), 200u);
    EXPECT_EQ(store.Events({"lift-b", std::nullopt, std::nullopt}).size(), 200u);
}

// One case of a history that cannot take events: how to make it so, and the recorder.
struct Unwritable {
    const char* what;
    std::function<HistoryRecorder::Opener(const std::string& path)> prepare;
};

TEST(HistoryRecorder, AnUnwritableHistoryGivesOneMessageAndNoThrow) {
    std::vector<Unwritable> cases = {
        {"full disk",
         [](const std::string& path) -> HistoryRecorder::Opener {
             return [path] {
                 auto store = std::make_unique<HistoryStore>(path);
                 // No page beyond those there: the next image cannot be stored (SQLITE_FULL).
                 Statement pages(store->connection(), "PRAGMA page_count");
                 pages.Step();
                 store->connection().Execute("PRAGMA max_page_count = " +
                                             std::to_string(pages.Integer(0)));
                 return store;
             };
         }},
        {"corrupt file",
         [](const std::string& path) -> HistoryRecorder::Opener {
             writeBytes(path, std::string(8192, 'x'));
             return [path] { return std::make_unique<HistoryStore>(path); };
         }},
        {"locked beyond the timeout",
         [](const std::string& path) -> HistoryRecorder::Opener {
             // Another writer holds the write lock for the whole test.
             static std::unique_ptr<HistoryStore> holder;
             holder = std::make_unique<HistoryStore>(path);
             holder->connection().Execute("BEGIN IMMEDIATE");
             return [path] { return std::make_unique<HistoryStore>(path, 100); };
         }},
        {"newer schema",
         [](const std::string& path) -> HistoryRecorder::Opener {
             HistoryStore(path).connection().Execute("PRAGMA user_version = 99");
             return [path] { return std::make_unique<HistoryStore>(path); };
         }},
    };
    for (const Unwritable& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.file("history.sqlite");
        { HistoryStore(path).Append(Event("lift-1", 0)); }
        std::vector<std::string> messages;
        HistoryRecorder recorder(c.prepare(path),
                                 [&](const std::string& m) { messages.push_back(m); });
        EXPECT_FALSE(recorder.Record(Event("lift-1", 1)));
        EXPECT_FALSE(recorder.Record(Event("lift-1", 2)));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind("the history was not recorded: ", 0), 0u) << messages[0];
    }
}

TEST(HistoryRecorder, AReadOnlyHistoryGivesOneMessage) {
    TempFolder folder;
    const std::string path = folder.file("history.sqlite");
    HistoryStore(path).Append(Event("lift-1", 0));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    // Root writes wherever it likes: the child records as another user.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(101);
        int messages = 0;
        HistoryRecorder recorder(path, [&](const std::string&) { ++messages; });
        const bool recorded = recorder.Record(Event("lift-1", 1)).has_value() ||
                              recorder.Record(Event("lift-1", 2)).has_value();
        ::_exit(recorded ? 100 : messages);
    }
    EXPECT_EQ(ExitStatusOf(pid), 1);
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(HistoryStore(path).Check().events, 1);
}

}  // namespace
