/*
 * Pins the fixed facts of each block template: its text and JSON form, its place in the three
 * orders, and the schedule, look and suggested lists it stands for. Later tests follow those facts
 * into makeBlock, which turns a template plus a name, list ids, a date and an id into a full
 * Block, and into listIDs, which turns the suggestions into ids of lists the user has. The tests
 * share no state, so they can run in any order.
 */
#include <DomainModel/Block.h>
#include <DomainModel/BlockTemplate.h>

#include <Foundation/Calendar.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

#include <vector>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

// Name and date are the same for every list, so only the entry and the id tell two lists apart.
// The parse result is dereferenced unchecked, so uuid must be well formed.
AppList readyMadeList(ReadyMadeListID entry, const char* uuid) {
  return AppList::makeReadyMade(entry, "List", Date(0), *UUID::parse(uuid));
}


TEST(BlockTemplate, TextFormIsTheExactCaseName) {
  EXPECT_EQ(fromRawValue<BlockTemplate>("weekendOff"), BlockTemplate::weekendOff);
  EXPECT_EQ(fromRawValue<BlockTemplate>("WeekendOff"), std::nullopt);
  EXPECT_EQ(rawValue(BlockTemplate::deepWork), "deepWork");
  EXPECT_EQ(json::decode<BlockTemplate>(R"("windDown")", DateStrategy::secondsSince2001).value(),
            BlockTemplate::windDown);
  // Wrong case, a shortened name, a number and null each have to give an error, not a fallback
  // template.
  for (const char* bad : {R"("WeekendOff")", R"("weekend")", R"(2)", R"(null)"})
    EXPECT_FALSE(json::decode<BlockTemplate>(bad, DateStrategy::secondsSince2001).has_value()) << bad;
  EXPECT_EQ(json::encode(BlockTemplate::blank, DateStrategy::secondsSince2001).value(), R"("blank")");
}

TEST(BlockTemplate, OrdersOfTemplates) {
  using T = BlockTemplate;
  EXPECT_EQ(std::vector<T>(BlockTemplates::allCases.begin(), BlockTemplates::allCases.end()),
            (std::vector<T>{T::deepWork, T::windDown, T::weekendOff, T::blank}));
  EXPECT_EQ(std::vector<T>(BlockTemplates::pickerOrder.begin(), BlockTemplates::pickerOrder.end()),
            (std::vector<T>{T::deepWork, T::windDown, T::weekendOff, T::blank}));
  // The empty state leaves out blank, while the picker offers it last.
  EXPECT_EQ(std::vector<T>(BlockTemplates::emptyStateOrder.begin(), BlockTemplates::emptyStateOrder.end()),
            (std::vector<T>{T::deepWork, T::windDown, T::weekendOff}));
}

TEST(BlockTemplate, EachFixesScheduleLookAndSuggestions) {
  using R = ReadyMadeListID;
  // Suggestions are compared as vectors, so their order counts as well as their members.
  struct Case {
    BlockTemplate t;
    Schedule schedule;
    Look look;
    std::vector<R> suggested;
  } cases[] = {
      {BlockTemplate::deepWork, Schedule::range(Weekdays::weekdays(), TimeOfDay(9, 0), TimeOfDay(12, 0)),
       Look{IdentityColor::lavender, IdentitySymbol::book}, {R::social, R::chat}},
      {BlockTemplate::windDown, Schedule::range(Weekdays::everyDay(), TimeOfDay(22, 0), TimeOfDay(7, 0)),
       Look{IdentityColor::mauve, IdentitySymbol::moon}, {R::social, R::video}},
      {BlockTemplate::weekendOff, Schedule::allDay(Weekdays::weekend()), Look{IdentityColor::sage, IdentitySymbol::leaf},
       {R::games}},
      {BlockTemplate::blank, Schedule::range(Weekdays::weekdays(), TimeOfDay(9, 0), TimeOfDay(17, 0)),
       Look{IdentityColor::periwinkle, IdentitySymbol::sun}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rawValue(c.t));
    EXPECT_EQ(schedule(c.t), c.schedule);
    EXPECT_EQ(look(c.t), c.look);
    EXPECT_EQ(suggestedLists(c.t), c.suggested);
  }

  // windDown runs overnight: Monday's occurrence ends on Tuesday morning.
  Calendar utc(TimeZone::utc());
  Date monday0900(789296400);  // Monday 2026-01-05 09:00 UTC
  // The moment passed in is 09:00, but it only picks the day: the occurrence starts at 22:00 that
  // Monday. Its end is 31 hours after Monday's midnight, which is 24 + 7, or 07:00 on Tuesday.
  auto occurrence = schedule(BlockTemplate::windDown).occurrenceStartingOn(monday0900, utc);
  ASSERT_TRUE(occurrence.has_value());
  EXPECT_EQ(occurrence->start(), Date(789264000 + 22 * 3600));
  EXPECT_EQ(occurrence->end(), Date(789264000 + 31 * 3600));
  // 789264000 is Monday 00:00 UTC, so the all-day weekend includes its last second and stops
  // exactly at midnight.
  EXPECT_TRUE(schedule(BlockTemplate::weekendOff).isActive(Date(789264000 - 1), utc));  // Sunday 23:59:59
  EXPECT_FALSE(schedule(BlockTemplate::weekendOff).isActive(Date(789264000), utc));
}

TEST(BlockTemplate, MakeBlockSetsEveryField) {
  UUID id = *UUID::parse("11111111-2222-4333-8444-555555555555");
  // The ids are deliberately out of sorted order, which would expose a makeBlock that sorted them.
  // The padded name likewise shows that no trimming happens here.
  std::vector<UUID> lists{*UUID::parse("00000000-0000-4000-8000-000000000002"),
                          *UUID::parse("00000000-0000-4000-8000-000000000001")};
  Block b = makeBlock(BlockTemplate::deepWork, "  Mornings  ", lists, Date(789264000), id);
  Block expected(id, "  Mornings  ", Look{IdentityColor::lavender, IdentitySymbol::book}, lists, {}, {},
                 schedule(BlockTemplate::deepWork), Mode::firm, false, std::nullopt, true, BlockTemplate::deepWork,
                 Date(789264000));
  EXPECT_EQ(b, expected);
  EXPECT_EQ(b.name, "  Mornings  ");
  // These defaults must not depend on the template, and each Block has to remember the template it
  // came from.
  for (auto t : BlockTemplates::allCases) {
    Block made = makeBlock(t, "x", {}, Date(0), id);
    EXPECT_EQ(made.mode, Mode::firm);
    EXPECT_FALSE(made.ultraHard);
    EXPECT_TRUE(made.isEnabled);
    EXPECT_EQ(made.blockTemplate, t);
  }
}

TEST(BlockTemplate, ListIDsTakesTheFirstListOfEachSuggestion) {
  using VOSSA_FILE::readyMadeList;
  AppList chat = readyMadeList(ReadyMadeListID::chat, "00000000-0000-4000-8000-000000000001");
  AppList plain(*UUID::parse("00000000-0000-4000-8000-000000000002"), "Mine", Look{}, std::nullopt, {}, {}, {},
                Date(0));
  AppList social = readyMadeList(ReadyMadeListID::social, "00000000-0000-4000-8000-000000000003");
  AppList social2 = readyMadeList(ReadyMadeListID::social, "00000000-0000-4000-8000-000000000004");
  std::vector<AppList> lists{chat, plain, social, social2};

  // The result follows the order of the suggestions, not of the stored lists: chat is stored
  // first, yet social leads. Only the first social list is taken, so social2 is left out, and the
  // list without a ready-made entry never matches.
  EXPECT_EQ(listIDs(BlockTemplate::deepWork, lists), (std::vector<UUID>{social.id, chat.id}));
  // windDown also suggests video, but no stored list has that entry, so it is skipped without
  // leaving a gap.
  EXPECT_EQ(listIDs(BlockTemplate::windDown, lists), (std::vector<UUID>{social.id}));
  // Empty for two reasons: weekendOff suggests games, which is not stored, and blank suggests
  // nothing.
  EXPECT_TRUE(listIDs(BlockTemplate::weekendOff, lists).empty());
  EXPECT_TRUE(listIDs(BlockTemplate::blank, lists).empty());
}

}  // namespace VOSSA_FILE
}  // namespace
