/*
 * Turns a block template into the starting values for a block: a schedule, a look and suggested
 * lists. The first three functions are plain switches over the template and keep no state; listIDs
 * builds on suggestedLists to match suggestions against the lists that exist.
 */
#include <DomainModel/Block.h>
#include <DomainModel/BlockTemplate.h>

#include <Foundation/Fatal.h>

#include <utility>

namespace vossa::domain {

Schedule schedule(BlockTemplate t) {
  switch (t) {
    case BlockTemplate::deepWork: return Schedule::range(Weekdays::weekdays(), TimeOfDay(9, 0), TimeOfDay(12, 0));
    case BlockTemplate::windDown: return Schedule::range(Weekdays::everyDay(), TimeOfDay(22, 0), TimeOfDay(7, 0));
    case BlockTemplate::weekendOff: return Schedule::allDay(Weekdays::weekend());
    case BlockTemplate::blank: return Schedule::range(Weekdays::weekdays(), TimeOfDay(9, 0), TimeOfDay(17, 0));
  }
  // With no default case, a compiler can warn when a new template is left out of the switch; only
  // a value matching no case gets here.
  fatal("BlockTemplate: a value outside its enumeration");
}

Look look(BlockTemplate t) {
  switch (t) {
    case BlockTemplate::deepWork: return Look{IdentityColor::lavender, IdentitySymbol::book};
    case BlockTemplate::windDown: return Look{IdentityColor::mauve, IdentitySymbol::moon};
    case BlockTemplate::weekendOff: return Look{IdentityColor::sage, IdentitySymbol::leaf};
    case BlockTemplate::blank: return Look{IdentityColor::periwinkle, IdentitySymbol::sun};
  }
  fatal("BlockTemplate: a value outside its enumeration");
}

std::vector<ReadyMadeListID> suggestedLists(BlockTemplate t) {
  switch (t) {
    case BlockTemplate::deepWork: return {ReadyMadeListID::social, ReadyMadeListID::chat};
    case BlockTemplate::windDown: return {ReadyMadeListID::social, ReadyMadeListID::video};
    case BlockTemplate::weekendOff: return {ReadyMadeListID::games};
    case BlockTemplate::blank: return {};
  }
  fatal("BlockTemplate: a value outside its enumeration");
}

// Results follow the order of the suggestions, not of `lists`: for deepWork, with chat stored
// before social, the social id still comes first. A suggestion without a matching list is skipped.
std::vector<UUID> listIDs(BlockTemplate t, const std::vector<AppList>& lists) {
  std::vector<UUID> out;
  for (auto entry : suggestedLists(t)) {
    for (const auto& list : lists) {
      if (list.readyMade == entry) {
        out.push_back(list.id);
        // Only the first match counts, so two lists with the same readyMade value give one id.
        break;
      }
    }
  }
  return out;
}

}  // namespace vossa::domain
