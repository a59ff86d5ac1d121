#pragma once
// Ready starting points for a new Block: deep work, winding down at night, a weekend off, or a
// blank Block. Each fixes a schedule and a look and suggests ready-made lists; making a Block from
// one has no side effects.
//
// BlockTemplate is an enumeration with stored values (see RawValue.h): stored as its case name,
// compared exactly ("WeekendOff" gives nothing and fails to read).
//
// Names: BlockTemplate.schedule / .look / .suggestedLists are the free functions schedule(t),
// look(t), suggestedLists(t); makeBlock(name:listIDs:createdAt:id:) is makeBlock(t, name, listIDs,
// createdAt, id) (declared beside Block in Block.h); listIDs(from:) is
// listIDs(t, lists). BlockTemplate.allCases, .pickerOrder and .emptyStateOrder are the static
// members of BlockTemplates.

#include <DomainModel/AppList.h>
#include <DomainModel/Look.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/ReadyMade.h>
#include <DomainModel/Schedule.h>

#include <Foundation/Date.h>
#include <Foundation/UUID.h>

#include <array>
#include <string>
#include <vector>

namespace vossa::domain {

enum class BlockTemplate { deepWork, windDown, weekendOff, blank };

template <>
struct RawValues<BlockTemplate> {
  static constexpr std::string_view typeName = "BlockTemplate";
  static constexpr std::array<std::pair<BlockTemplate, std::string_view>, 4> table{{
      {BlockTemplate::deepWork, "deepWork"},
      {BlockTemplate::windDown, "windDown"},
      {BlockTemplate::weekendOff, "weekendOff"},
      {BlockTemplate::blank, "blank"},
  }};
};

struct BlockTemplates {
  static constexpr std::array<BlockTemplate, 4> allCases = ::vossa::domain::allCases<BlockTemplate>();
  // The order of the Block editor's template picker.
  static constexpr std::array<BlockTemplate, 4> pickerOrder{
      BlockTemplate::deepWork, BlockTemplate::windDown, BlockTemplate::weekendOff, BlockTemplate::blank};
  // The templates the empty Block list offers; a blank Block is not offered there.
  static constexpr std::array<BlockTemplate, 3> emptyStateOrder{BlockTemplate::deepWork, BlockTemplate::windDown,
                                                               BlockTemplate::weekendOff};
};

// deepWork: Monday to Friday 09:00-12:00; windDown: every day 22:00-07:00 (overnight);
// weekendOff: Saturday and Sunday all day; blank: Monday to Friday 09:00-17:00.
Schedule schedule(BlockTemplate t);
// deepWork (lavender, book); windDown (mauve, moon); weekendOff (sage, leaf); blank (periwinkle, sun).
Look look(BlockTemplate t);
// deepWork: social, chat; windDown: social, video; weekendOff: games; blank: none.
std::vector<ReadyMadeListID> suggestedLists(BlockTemplate t);

// The ids of the user's lists that stand for the template's suggested ready-made lists: for each
// suggested entry in order, the first list (in the given order) made from it; an entry the user has
// no list for is left out.
std::vector<UUID> listIDs(BlockTemplate t, const std::vector<AppList>& lists);

}  // namespace vossa::domain
