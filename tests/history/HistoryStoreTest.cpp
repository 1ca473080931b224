// What the history records and gives back: changes by key, where a key has been, a unit's
// list at a moment, and the refusal to change what was recorded.
#include <gtest/gtest.h>

#include "HistoryStore.h"
#include "HistorySupport.h"
#include "TempFolder.h"

using namespace zak;
using namespace zak::history;
using namespace zak::test;

namespace {

// Three 14-character key IDs that differ only in their last hex digit; UnitImage turns each into a
// key record through ID2Kod.
constexpr const char* KeyA = "0100000000000A";
constexpr const char* KeyB = "0100000000000B";
constexpr const char* KeyC = "0100000000000C";

}  // namespace

namespace zak::history {
// gtest finds this overload by argument-dependent lookup in zak::history. When an EXPECT_EQ on
// change lists fails, it prints each KeyChange as key, kind name, floors and comment.
void PrintTo(const KeyChange& c, std::ostream* out) {
    *out << c.keyId << ' ' << KeyChangeName(c.kind) << " [" << c.floors << "] \"" << c.comment
         << '"';
}
}  // namespace zak::history

namespace {

// Each test gets its own temporary folder and a store on a file two folders below it, so opening
// the store must create the missing folders.
class HistoryStoreTest : public ::testing::Test {
  protected:
    // Appends one event for `unit` with the given time, image and optional key list file, a read
    // unless told otherwise, and returns the number the store gives it for later Event lookups.
    std::int64_t Record(const std::string& unit, const std::string& time,
                        std::optional<std::string> image,
                        std::optional<KeyListBytes> file = std::nullopt,
                        Operation operation = Operation::Read) {
        NewEvent e;
        e.unit = unit;
        e.operation = operation;
        e.time = time;
        e.image = std::move(image);
        e.file = std::move(file);
        return store.Append(e);
    }

    // The folder is declared before the store, so its path exists when the store is built, and it
    // is destroyed after the store.
    TempFolder folder;
    HistoryStore store{folder.file("deep/er/history.sqlite")};
};

TEST_F(HistoryStoreTest, ChangesAgainstTheUnitsPreviousImage) {
    Record("lift-1", "2026-01-01T08:00:00Z", UnitImage({{KeyA, {1, 2}, ""}, {KeyB, {3}, ""}}));
    // Another unit's image in between is no part of lift-1's changes.
    Record("lift-2", "2026-01-02T08:00:00Z", UnitImage({{KeyC, {9}, ""}}));
    // A failed read holds no image, and is skipped as the one before.
    NewEvent failed;
    failed.unit = "lift-1";
    failed.outcome = Outcome::Failed(4);
    failed.time = "2026-01-02T09:00:00Z";
    store.Append(failed);
    // The comments in this image are Windows-1250 bytes, while the expected changes hold the same
    // texts in UTF-8. The changes are measured against lift-1's first image, because the lift-2
    // event and the failed read in between are passed over.
    const auto number = Record("lift-1", "2026-01-03T08:00:00Z",
                               UnitImage({{KeyB, {3, 24}, "Nov\xE1k"}, {KeyC, {5}, "\x8A\xE1rka"}}),
                               std::nullopt, Operation::Write);

    const auto e = store.Event(number);
    ASSERT_TRUE(e);
    // KeyA had floors 1,2 and is gone, so it is Removed. KeyB went from floor 3 to 3,24 and got a
    // comment, which gives one Floors and one Comment change, both carrying the key's new values.
    // KeyC is new to lift-1, so it is Added.
    const std::vector<KeyChange> expected = {
        {KeyA, KeyChange::Kind::Removed, "1,2", ""},
        {KeyB, KeyChange::Kind::Floors, "3,24", "Novák"},
        {KeyB, KeyChange::Kind::Comment, "3,24", "Novák"},
        {KeyC, KeyChange::Kind::Added, "5", "Šárka"},
    };
    EXPECT_EQ(e->changes, expected);
    // Unit lift-1 from Jan 2 00:00 matches the failed read and the write (2). The second filter
    // ends at Jan 2 08:00 and matches the first read and lift-2's read at exactly that time (2),
    // so the end bound is inclusive.
    EXPECT_EQ(store.Events({"lift-1", "2026-01-02T00:00:00Z", std::nullopt}).size(), 2u);
    EXPECT_EQ(store.Events({std::nullopt, std::nullopt, "2026-01-02T08:00:00Z"}).size(), 2u);
}

// KeyA changes unit, changes floors and then disappears, so each run of unchanged unit and floors
// must become its own period, with the periods in order of their start.
TEST_F(HistoryStoreTest, KeyHistoryFollowsTheKeyAcrossUnits) {
    Record("lift-1", "2026-01-01T08:00:00Z", UnitImage({{KeyA, {1}, ""}}));
    Record("lift-2", "2026-02-01T08:00:00Z", UnitImage({{KeyA, {7}, ""}, {KeyB, {2}, ""}}));
    Record("lift-1", "2026-03-01T08:00:00Z", UnitImage({{KeyA, {1, 2}, ""}}));
    Record("lift-1", "2026-04-01T08:00:00Z", UnitImage({{KeyB, {1}, ""}}));
    // Read again unchanged: no change, no new stretch.
    Record("lift-2", "2026-05-01T08:00:00Z", UnitImage({{KeyA, {7}, ""}, {KeyB, {2}, ""}}));

    const auto periods = store.KeyHistory(KeyA);
    ASSERT_EQ(periods.size(), 3u);
    EXPECT_EQ(periods[0].unit, "lift-1");
    EXPECT_EQ(periods[0].floors, "1");
    EXPECT_EQ(periods[0].from, "2026-01-01T08:00:00Z");
    // The floors changed on Mar 1, so the first period closes there even though the key stayed in
    // lift-1.
    EXPECT_EQ(periods[0].until, "2026-03-01T08:00:00Z");
    EXPECT_EQ(periods[1].unit, "lift-2");
    EXPECT_EQ(periods[1].floors, "7");
    // The May read repeats lift-2's image, so its period stays open with no end.
    EXPECT_EQ(periods[1].until, std::nullopt);
    EXPECT_EQ(periods[2].unit, "lift-1");
    EXPECT_EQ(periods[2].floors, "1,2");
    EXPECT_EQ(periods[2].from, "2026-03-01T08:00:00Z");
    // On Apr 1 lift-1's image no longer holds KeyA, which ends the period.
    EXPECT_EQ(periods[2].until, "2026-04-01T08:00:00Z");
    // A key never recorded gives an empty list rather than an error.
    EXPECT_TRUE(store.KeyHistory("0100000000000F").empty());
}

TEST_F(HistoryStoreTest, StateAtGivesBackTheWrittenListByteForByte) {
    // Bytes no writer of the program would make: only a stored copy gives them back.
    const std::string first = "[Obecne]\r\nPocetKlicu=1\r\n; hand-edited \xE8\x00 end";
    const std::string second = "[Obecne]\nPocetKlicu=2\n";
    const std::string image1 = UnitImage({{KeyA, {1}, ""}});
    const std::string image2 = UnitImage({{KeyA, {1}, ""}, {KeyB, {2}, ""}});
    Record("lift-1", "2026-10-01T09:00:00Z", image1, KeyListBytes{"a.ZAK", first},
           Operation::Write);
    Record("lift-1", "2026-10-01T11:00:00Z", image2, KeyListBytes{"b.ZAK", second});
    // A verify holds an image, but its file is only what was compared.
    Record("lift-1", "2026-10-01T13:00:00Z", image2, KeyListBytes{"c.ZAK", "other"},
           Operation::Verify);

    // Before the unit's first event there is no state.
    EXPECT_FALSE(store.StateAt("lift-1", "2026-10-01T08:59:59Z"));
    const auto at = [&](const char* time) { return store.StateAt("lift-1", time); };
    ASSERT_TRUE(at("2026-10-01T10:59:59Z"));
    EXPECT_EQ(at("2026-10-01T10:59:59Z")->keyList->bytes, first);
    EXPECT_EQ(at("2026-10-01T10:59:59Z")->image, image1);
    // A state starting at exactly the asked time counts, so the read at 11:00:00 is the answer at
    // 11:00:00.
    EXPECT_EQ(at("2026-10-01T11:00:00Z")->keyList->bytes, second);
    EXPECT_EQ(at("2026-10-01T11:00:00Z")->keyList->name, "b.ZAK");
    EXPECT_EQ(at("2026-10-02T00:00:00Z")->image, image2);
    // After the verify, the state carries the verify's image but no key list, because the compared
    // file is not kept as the unit's list.
    EXPECT_FALSE(at("2026-10-02T00:00:00Z")->keyList);
    // A unit with no events has no state at any time.
    EXPECT_FALSE(store.StateAt("lift-2", "2026-10-02T00:00:00Z"));
}

// Every attempted change goes through the store's own connection and must throw HistoryError.
// Check afterwards confirms the chain is intact, so none of the statements changed anything.
TEST_F(HistoryStoreTest, EveryTableRefusesUpdateAndDelete) {
    Record("lift-1", "2026-01-01T08:00:00Z", UnitImage({{KeyA, {1}, ""}}),
           KeyListBytes{"a.ZAK", "x"});
    for (const char* sql : {
             "UPDATE events SET unit = 'other'",
             "DELETE FROM events",
             "UPDATE key_changes SET floors = '1,2,3'",
             "DELETE FROM key_changes",
             "UPDATE blobs SET size = 1",
             "DELETE FROM blobs",
         }) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(store.connection().Execute(sql), HistoryError);
    }
    EXPECT_TRUE(store.Check().holds());
}

// An attacker who drops the triggers and edits the file is found by the check, which
// names the first event that does not fit.
TEST_F(HistoryStoreTest, CheckFindsTheFirstTamperedEvent) {
    // `firstBroken` is the event number Check must report after `sql` runs with the guard triggers
    // dropped.
    struct Tamper {
        const char* what;
        const char* sql;
        std::int64_t firstBroken;
    };
    const Tamper tampers[] = {
        {"a field", "UPDATE events SET user_name = 'someone' WHERE id = 3", 3},
        {"a floor", "UPDATE key_changes SET floors = '1,2,3,4' WHERE event_id = 2", 2},
        {"a change added",
         "INSERT INTO key_changes VALUES (4, 99, '0100000000000F', 'added', "
         "'24', '')",
         4},
        {"an event removed",
         "DELETE FROM key_changes WHERE event_id = 3; "
         "DELETE FROM events WHERE id = 3",
         3},
        {"the last event's hash rewritten",
         "UPDATE events SET sha256 = upper(sha256) "
         "WHERE id = 5",
         5},
        {"a stored image",
         "UPDATE blobs SET data = (SELECT data FROM blobs WHERE sha256 = (SELECT image_sha256 "
         "FROM events WHERE id = 1)) WHERE sha256 = (SELECT image_sha256 FROM events WHERE id "
         "= 2)",
         2},
    };
    // A fresh folder and store for each case keeps one case's edits out of the next.
    for (const Tamper& t : tampers) {
        SCOPED_TRACE(t.what);
        TempFolder own;
        HistoryStore s(own.file("history.sqlite"));
        // Days 1 to 5 keep "2026-01-0" plus one digit a valid date. Floors i and i + 1 differ in
        // every event, so each event has its own image and key changes.
        for (int i = 1; i <= 5; ++i) {
            NewEvent e;
            e.unit = "lift-1";
            e.time = "2026-01-0" + std::to_string(i) + "T08:00:00Z";
            e.image = UnitImage({{KeyA, {i}, ""}, {KeyB, {i + 1}, ""}});
            s.Append(e);
        }
        ASSERT_TRUE(s.Check().holds());
        // The guards are named <table>_no_update and <table>_no_delete, and dropping all six lets
        // the raw SQL below through.
        for (const char* table : {"events", "key_changes", "blobs"}) {
            s.connection().Execute(std::string("DROP TRIGGER ") + table + "_no_update");
            s.connection().Execute(std::string("DROP TRIGGER ") + table + "_no_delete");
        }
        s.connection().Execute(t.sql);
        const ChainCheck check = s.Check();
        EXPECT_EQ(check.firstBroken, t.firstBroken) << check.reason;
    }
}

}  // namespace
