// What only the in-memory store does.

#include "StoreTestValues.h"

#include <VossaData/InMemoryStore.h>

#include <gtest/gtest.h>

using namespace vossa;
using namespace vossa::data;
using namespace vossa::domain;
using namespace storetestvalues;

namespace {
namespace VOSSA_FILE {

const Date t0(789264000.0);

TEST(InMemoryStore, StartsFromTheGivenValuesLaterIdsWinningAndEventsSorted) {
  // Each pair shares one id, so a single Block and a single list must remain. The later entry of
  // the vector wins, and the two lists show that this does not depend on a later creation date.
  // The events go in at 20, 0 and 10 seconds after t0 and must come back as 0, 10, 20.
  InMemoryStore s({makeBlock(uuid(1), "First", t0), makeBlock(uuid(1), "Second", t0 + 5)},
                  {makeList(uuid(2), "One", t0), makeList(uuid(2), "Two", t0)},
                  {stayedOff(t0 + 20), stayedOff(t0), stayedOff(t0 + 10)});
  ASSERT_EQ(s.loadBlocks().size(), 1u);
  EXPECT_EQ(s.loadBlocks()[0].name, "Second");
  ASSERT_EQ(s.loadLists().size(), 1u);
  EXPECT_EQ(s.loadLists()[0].name, "Two");
  EXPECT_EQ(s.events(Date::distantPast()),
            (std::vector<ActivityEvent>{stayedOff(t0), stayedOff(t0 + 10), stayedOff(t0 + 20)}));
  EXPECT_FALSE(s.value(StoredKey<Date>("firstUse")));
}

TEST(InMemoryStore, UpdateBreathMatchesByIdAloneAndDoesNotMoveTheEvent) {
  InMemoryStore s;
  s.append(ActivityEvent::breath(makeBreath(uuid(1), t0)));
  s.append(stayedOff(t0 + 60));
  // The record now starts later than the next event; it is replaced where it stands.
  auto moved = makeBreath(uuid(1), t0 + 120, Mood::same);
  s.updateBreath(moved);
  // The expected order is 120, then 60 seconds after t0. Sorting again on update or on read would
  // put the breath last and fail here.
  EXPECT_EQ(s.events(Date::distantPast()),
            (std::vector<ActivityEvent>{ActivityEvent::breath(moved), stayedOff(t0 + 60)}));
}

}  // namespace VOSSA_FILE
}  // namespace
