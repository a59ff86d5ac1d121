// What both stores promise through the store interface, run against each of them.

#include "StoreTestValues.h"

#include <VossaData/DatabaseStore.h>
#include <VossaData/InMemoryStore.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace vossa;
using namespace vossa::data;
using namespace vossa::domain;
using namespace storetestvalues;

namespace {
namespace VOSSA_FILE {

struct InMemoryMaker {
  std::unique_ptr<VossaStore> make() { return std::make_unique<InMemoryStore>(); }
};

// The folder is a member, so it lives as long as the maker and the database file has a place for
// the whole test.
struct DatabaseFileMaker {
  TempFolder folder;
  std::unique_ptr<VossaStore> make() {
    auto opened = DatabaseStore::open(folder.file("Vossa.store"));
    // make() runs while the fixture is being constructed, where a fatal gtest assertion cannot be
    // used. The exception makes the test fail with the store's own description instead of going on
    // without a store.
    if (!opened) throw std::runtime_error(opened.error().description);
    return std::move(*opened);
  }
};

struct DatabaseMemoryMaker {
  std::unique_ptr<VossaStore> make() {
    // Passes no path where DatabaseFileMaker passes one, so both ways of opening a DatabaseStore
    // must meet the same expectations.
    auto opened = DatabaseStore::open(std::nullopt);
    if (!opened) throw std::runtime_error(opened.error().description);
    return std::move(*opened);
  }
};

template <class Maker>
class StoreContract : public ::testing::Test {
 protected:
  // The maker must be declared before the store. Members are initialised in this order, and store
  // calls maker.make(); they are destroyed in reverse, so the store is gone before the maker's
  // folder. gtest builds a new fixture for each test, so no test sees another's data.
  Maker maker;
  std::unique_ptr<VossaStore> store = maker.make();
};

using Makers = ::testing::Types<InMemoryMaker, DatabaseFileMaker, DatabaseMemoryMaker>;
// Runs every TYPED_TEST below once for each maker. Another store joins the contract by adding its
// maker to the list.
TYPED_TEST_SUITE(StoreContract, Makers);

const Date t0(789264000.0);

std::vector<std::string> names(const std::vector<Block>& blocks) {
  std::vector<std::string> out;
  for (const auto& b : blocks) out.push_back(b.name);
  return out;
}

std::vector<double> dates(const std::vector<ActivityEvent>& events) {
  std::vector<double> out;
  // Seconds after t0 keep the expected numbers short: an event at t0 + 34200 gives 34200, which is
  // nine and a half hours.
  for (const auto& e : events) out.push_back(e.date() - t0);
  return out;
}

TYPED_TEST(StoreContract, NewStoreIsEmpty) {
  // The fixture is a template, so its members are found only through this->; a plain "store" would
  // not compile.
  auto& s = *this->store;
  EXPECT_TRUE(s.loadBlocks().empty());
  EXPECT_TRUE(s.loadLists().empty());
  EXPECT_TRUE(s.events(Date::distantPast()).empty());
  EXPECT_FALSE(s.value(StoredKey<FocusSession>::focus()));
  EXPECT_FALSE(s.value(StoredKey<ScreenTime>::screenTime()));
  EXPECT_FALSE(s.value(StoredKey<Date>("firstUse")));
}

TYPED_TEST(StoreContract, BlocksAreKeptOnePerIdAndLoadByCreationDate) {
  auto& s = *this->store;
  s.save(makeBlock(uuid(1), "Late", t0 + 100));
  s.save(makeBlock(uuid(2), "Early", t0));
  s.save(makeBlock(uuid(3), "Middle", t0 + 50));
  s.save(makeBlock(uuid(3), "Middle renamed", t0 + 50));
  // The ids come out as 2, 3, 1, which is neither the order of saving nor that of the ids. Four
  // saves leave three Blocks because the last one replaced the Block with id 3.
  EXPECT_EQ(names(s.loadBlocks()), (std::vector<std::string>{"Early", "Middle renamed", "Late"}));
  // Comparing the whole Block shows that the other fields survive storage too, which the names
  // alone would not.
  EXPECT_EQ(s.loadBlocks()[1], makeBlock(uuid(3), "Middle renamed", t0 + 50));

  s.deleteBlock(uuid(2));
  s.deleteBlock(uuid(77));  // unknown: nothing happens
  EXPECT_EQ(names(s.loadBlocks()), (std::vector<std::string>{"Middle renamed", "Late"}));
}

TYPED_TEST(StoreContract, ListsAreKeptApartFromBlocksEvenWithTheSameId) {
  auto& s = *this->store;
  s.save(makeBlock(uuid(5), "Block", t0));
  s.save(makeList(uuid(5), "List B", t0 + 10));
  s.save(makeList(uuid(6), "List A", t0));
  // Same id as "List B", so this replaces that list and must leave the Block with that id alone.
  s.save(makeList(uuid(5), "List B2", t0 + 10));
  auto lists = s.loadLists();
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].name, "List A");
  EXPECT_EQ(lists[1], makeList(uuid(5), "List B2", t0 + 10));

  s.deleteList(uuid(5));
  EXPECT_EQ(s.loadLists().size(), 1u);
  EXPECT_EQ(s.loadBlocks().size(), 1u);  // the Block of the same id stays
}

TYPED_TEST(StoreContract, EventsComeByDateAndTheBoundaryDateIsKept) {
  auto& s = *this->store;
  s.append(stayedOff(t0 + 36000));  // 10:00
  s.append(stayedOff(t0 + 32400));  // 09:00
  s.append(stayedOff(t0 + 34200));  // 09:30
  EXPECT_EQ(dates(s.events(Date::distantPast())), (std::vector<double>{32400, 34200, 36000}));

  // An event exactly at the date is included by events(since:) and kept by pruneEvents(before:).
  EXPECT_EQ(dates(s.events(t0 + 34200)), (std::vector<double>{34200, 36000}));
  // Only dates strictly before the limit go: 32400 is removed, while 34200, the limit itself,
  // stays.
  s.pruneEvents(t0 + 34200);
  EXPECT_EQ(dates(s.events(Date::distantPast())), (std::vector<double>{34200, 36000}));
}

TYPED_TEST(StoreContract, EventsOfOneDateKeepTheirAppendOrderAndAreAllKept) {
  auto& s = *this->store;
  auto a = ActivityEvent::endedEarly("A", t0);
  auto b = ActivityEvent::endedEarly("B", t0);
  s.append(a);
  s.append(b);
  s.append(a);  // duplicates are not looked for
  // Sorting by date must be stable and must not merge equal events. Since all three share t0, the
  // result also shows that the starting date is included.
  EXPECT_EQ(s.events(t0), (std::vector<ActivityEvent>{a, b, a}));
}

TYPED_TEST(StoreContract, UpdateBreathReplacesTheMatchingEventInPlace) {
  auto& s = *this->store;
  auto before = stayedOff(t0 - 10);
  // Shares its date with the breath that is updated below and differs in id, so a match by date
  // could hit the wrong event.
  auto other = ActivityEvent::breath(makeBreath(uuid(2), t0));
  auto after = stayedOff(t0 + 10);
  s.append(before);
  s.append(ActivityEvent::breath(makeBreath(uuid(1), t0)));
  s.append(other);
  s.append(after);

  s.updateBreath(makeBreath(uuid(1), t0, Mood::calmer));
  // The updated breath must still come before other. Removing it and appending it again would put
  // it behind, because events of one date keep their append order.
  EXPECT_EQ(s.events(Date::distantPast()),
            (std::vector<ActivityEvent>{before, ActivityEvent::breath(makeBreath(uuid(1), t0, Mood::calmer)), other,
                                        after}));

  // An id that no event carries changes nothing and adds nothing.
  auto log = s.events(Date::distantPast());
  s.updateBreath(makeBreath(uuid(99), t0, Mood::restless));
  EXPECT_EQ(s.events(Date::distantPast()), log);
}

TYPED_TEST(StoreContract, KeyedValuesRoundTripAndReplace) {
  auto& s = *this->store;
  const Date precise(789264000.123456789);
  s.set(StoredKey<Date>("firstUse"), precise);
  EXPECT_EQ(s.value(StoredKey<Date>("firstUse")), precise);  // sub-second, bit for bit

  FocusMemory memory{{uuid(1), uuid(2)}, FocusSession::Duration::long_, true};
  s.set(StoredKey<FocusMemory>::focusMemory(), memory);
  EXPECT_EQ(s.value(StoredKey<FocusMemory>::focusMemory()), memory);
  // Every field differs from the first value, so anything left over from it would show up in the
  // comparison.
  FocusMemory changed{{}, FocusSession::Duration::short_, false};
  s.set(StoredKey<FocusMemory>::focusMemory(), changed);
  EXPECT_EQ(s.value(StoredKey<FocusMemory>::focusMemory()), changed);

  s.set(StoredKey<UnlockWindow>::lastUnlockWindow(), UnlockWindow::fifteen);
  EXPECT_EQ(s.value(StoredKey<UnlockWindow>::lastUnlockWindow()), UnlockWindow::fifteen);

  std::vector<EndedOccurrence> ended{{uuid(1), Date(789264000.25), Date(789265000.5)}};
  s.set(StoredKey<std::vector<EndedOccurrence>>::endedOccurrences(), ended);
  EXPECT_EQ(s.value(StoredKey<std::vector<EndedOccurrence>>::endedOccurrences()), ended);
}

TYPED_TEST(StoreContract, AbsentUndecodableAndUnencodableValues) {
  auto& s = *this->store;
  // Absent for a name never written changes nothing.
  s.set(StoredKey<Date>("never"), std::nullopt);
  EXPECT_FALSE(s.value(StoredKey<Date>("never")));

  // One value per name whatever its type: read as a type it does not fit, it is absent but stays.
  s.set(StoredKey<Date>("focus"), t0);
  // The name "focus" is the one FocusSession's own key uses, so this read finds the stored date
  // and fails to decode it as a session.
  EXPECT_FALSE(s.value(StoredKey<FocusSession>::focus()));
  EXPECT_EQ(s.value(StoredKey<Date>("focus")), t0);

  // A value that cannot be encoded removes the one stored before.
  s.set(StoredKey<Date>("focus"), Date(std::numeric_limits<double>::quiet_NaN()));
  // Keeping t0 here would pass off an outdated value as the one last set.
  EXPECT_FALSE(s.value(StoredKey<Date>("focus")));

  s.set(StoredKey<Date>("firstUse"), t0);
  // Setting nullopt is how a stored value is deleted; the first case of this test did the same for
  // a name that held nothing.
  s.set(StoredKey<Date>("firstUse"), std::nullopt);
  EXPECT_FALSE(s.value(StoredKey<Date>("firstUse")));
}

TYPED_TEST(StoreContract, EraseEverythingEmptiesAllFour) {
  auto& s = *this->store;
  s.save(makeBlock(uuid(1), "Block", t0));
  s.save(makeList(uuid(2), "List", t0));
  s.append(stayedOff(t0));
  s.set(StoredKey<Date>("firstUse"), t0);
  // A second key of another type, so that erasing a single name or type would not be enough.
  s.set(StoredKey<UnlockWindow>::lastUnlockWindow(), UnlockWindow::five);
  s.eraseEverything();
  EXPECT_TRUE(s.loadBlocks().empty());
  EXPECT_TRUE(s.loadLists().empty());
  EXPECT_TRUE(s.events(Date::distantPast()).empty());
  EXPECT_FALSE(s.value(StoredKey<Date>("firstUse")));
  EXPECT_FALSE(s.value(StoredKey<UnlockWindow>::lastUnlockWindow()));
  // Still usable afterwards.
  s.append(stayedOff(t0));
  EXPECT_EQ(s.events(t0).size(), 1u);
}

}  // namespace VOSSA_FILE
}  // namespace
