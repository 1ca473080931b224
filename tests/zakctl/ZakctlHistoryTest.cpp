// The history as an operator meets it: zakctl against zak-sim records each read and write,
// then answers what happened, where a key has been, what a unit held at a moment, and
// whether the record is whole.
#include <ctime>

#include "HistoryStore.h"
#include "ZakctlFixture.h"

using namespace zak;
using namespace zak::test;

namespace {

// An ID that the later checks expect to see added with floor 7.
constexpr const char* NewKey = "0102030405060F";

// Local time in the form --at takes, so that the moment falls after every event the test has
// recorded.
std::string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

class ZakctlHistoryTest : public ZakctlTest {
  protected:
    Outcome History(std::vector<std::string> args) {
        // Every query names the same history file through --history.
        args.insert(args.begin(), {"history", "--history", history});
        return Plain(args);
    }

    // Its records folder does not exist before the first recorded run.
    std::string history = dir.file("records/history.sqlite");
};

TEST_F(ZakctlHistoryTest, ReadWriteThenAskTheHistory) {
    StartUnit({"--keys", Sample});
    const Outcome read = Ctl({"read", "--port", port, "-o", dir.file("read.ZAK"), "--history",
                              history, "--unit", "lift-1"});
    ASSERT_EQ(read.status, 0) << read.err;

    auto changed = Load(dir.file("read.ZAK"));
    // Index 5 of Patra is floor 6 in the history's listing, as the '~' line checked below expects;
    // index 6 on the added key shows as floor 7.
    changed->key(2).Patra[5] = 1;
    // PridejKlic gives the number of the key it appended, whose ID and code are then set to match
    // each other.
    const int added = PridejKlic(*changed);
    changed->key(added).ID = NewKey;
    changed->key(added).Kod = ID2Kod(NewKey).Kod;
    changed->key(added).Patra[6] = 1;
    // A false result from SaveKeyListFile is taken as success.
    ASSERT_FALSE(SaveKeyListFile(dir.file("new.ZAK"), *changed));
    const Outcome write = Ctl({"write", "--port", port, dir.file("new.ZAK"), "--backup",
                               dir.file("backup.ZAK"), "--history", history, "--unit", "lift-1"});
    ASSERT_EQ(write.status, 0) << write.err;
    EXPECT_EQ(write.err.find("history"), std::string::npos) << write.err;

    // A read that fails is recorded with its exit status.
    const Outcome lost = Ctl({"read", "--port", dir.file("no-such-port"), "-o",
                              dir.file("lost.ZAK"), "--history", history, "--unit", "lift-1"});
    // The read against a port that cannot be opened is expected to end with status 3.
    EXPECT_EQ(lost.status, 3);

    const Outcome events = History({"--unit", "lift-1"});
    ASSERT_EQ(events.status, 0) << events.err;
    EXPECT_TRUE(Contains(events.out, "#1 ")) << events.out;
    EXPECT_TRUE(Contains(events.out, " lift-1 read done ")) << events.out;
    EXPECT_TRUE(Contains(events.out, "#2 ")) << events.out;
    // A write first reads the unit for its backup and records that as its own backup-read event
    // before the write.
    EXPECT_TRUE(Contains(events.out, " lift-1 backup-read done ")) << events.out;
    EXPECT_TRUE(Contains(events.out, " lift-1 write done ")) << events.out;
    EXPECT_TRUE(Contains(events.out, "  + 0102030405060F floors 7\n")) << events.out;
    EXPECT_TRUE(Contains(events.out, "  ~ 01A2B3C4D5E6F7 floors now 1,3,6\n")) << events.out;
    EXPECT_TRUE(Contains(events.out, " lift-1 read failed with exit status 3 ")) << events.out;
    const Outcome json = History({"--json", "--since", "2000-01-01"});
    EXPECT_EQ(json.status, 0);
    EXPECT_TRUE(Contains(json.out, "\"operation\": \"write\"")) << json.out;

    const Outcome key = History({"--key", NewKey});
    ASSERT_EQ(key.status, 0) << key.err;
    EXPECT_EQ(key.out.rfind("lift-1 floors 7 from ", 0), 0u) << key.out;
    EXPECT_TRUE(Contains(key.out, "until now")) << key.out;

    // The list written comes back byte for byte: its comments, which the unit does not
    // store, included.
    const Outcome at =
        History({"--unit", "lift-1", "--at", LocalTimeNow(), "-o", dir.file("at.ZAK")});
    ASSERT_EQ(at.status, 0) << at.err;
    EXPECT_EQ(readBytes(dir.file("at.ZAK")), readBytes(dir.file("new.ZAK")));
    // A moment before the first event gives status 1.
    EXPECT_EQ(History({"--unit", "lift-1", "--at", "2000-01-01 00:00", "-o", "-"}).status, 1);

    const Outcome holds = History({"--check"});
    EXPECT_EQ(holds.status, 0) << holds.err;
    // Four events: the read, the write's backup read, the write, and the failed read.
    EXPECT_TRUE(Contains(holds.out, "4 events checked")) << holds.out;

    // The unit back as the first read found it, from the record.
    const Outcome back = Ctl({"write", "--port", port, "--from-history", "1", "--no-backup",
                              "--history", history, "--unit", "lift-1"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(Ctl({"verify", "--port", port, dir.file("read.ZAK")}).status, 0);

    {
        // The store is closed at the end of this block, before zakctl checks the file.
        history::HistoryStore store(history);
        // The trigger that keeps events from being updated is dropped so that event #2 can be
        // altered, after which the check must report the record broken from that event on.
        store.connection().Execute("DROP TRIGGER events_no_update");
        store.connection().Execute("UPDATE events SET user_name = 'nobody' WHERE id = 2");
    }
    const Outcome broken = History({"--check"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(Contains(broken.err, "does not hold from event #2")) << broken.err;
}

TEST_F(ZakctlHistoryTest, AnUnwritableHistoryLeavesTheWriteDoneWithOneMessage) {
    StartUnit({"--keys", Sample});
    // A regular file stands where a folder is needed, so the history database beneath it cannot be
    // created.
    writeBytes(dir.file("plain-file"), "x");
    // A write records twice (its backup read, then itself), but the failure is told once.
    const Outcome write = Ctl({"write", "--port", port, Sample, "--no-backup", "--history",
                               dir.file("plain-file/history.sqlite")});
    EXPECT_EQ(write.status, 0) << write.err;
    const std::string message = "zakctl: the history was not recorded: ";
    const auto first = write.err.find(message);
    EXPECT_NE(first, std::string::npos) << write.err;
    // A second search from one past the first must find nothing.
    EXPECT_EQ(write.err.find(message, first + 1), std::string::npos) << write.err;
}

}  // namespace
