#pragma once
// A Block: the user's standing commitment, a named, scheduled set of things to stay off. It names
// app lists by id, may add applications and websites of its own, and has a look, a mode, an
// optional Ultra Hard commitment (switched off only with a delay on the trusted clock) and an
// on/off switch. Also what a source blocks (BlockContent) and what stands in the way of storing a
// Block (BlockProblem).
//
// Ultra Hard counts only together with firm mode: the maker and setMode keep `ultraHard` false
// under gentle mode, and every rule here tests the mode again, so a flag that was assigned or
// decoded under gentle mode never takes effect.
//
// JSON of Block: {"id", "name", "look", "listIDs", "extraApps", "extraWebsites", "schedule",
// "mode", "ultraHard", "ultraHardOff" (left out when none), "isEnabled", "template" (left out when
// none), "createdAt"}; every key but "ultraHardOff" and "template" is required, a missing or null
// one of those two reads as none, other keys are ignored. Decoding stores "ultraHard" as read.
// BlockContent and BlockProblem have no JSON form.
//
// Names: the field `template` is `blockTemplate` (`template` is a C++ keyword).
// Block.init(...) is the constructor; problems(lists:existingBlockCount:isNew:) is
// problems(lists, existingBlockCount, isNew); BlockContent.contains(website:) and
// contains(app:category:) are the two overloads of contains(). The BlockProblem case
// `schedule(_:)` holds its payload in BlockProblem::ScheduleCase.

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/AppSelection.h>
#include <DomainModel/BlockTemplate.h>
#include <DomainModel/Look.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/TrustedTime.h>

#include <Foundation/Date.h>
#include <Foundation/JSON.h>
#include <Foundation/UUID.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vossa::domain {

// The app lists as the rules receive them: by list id.
using AppListsByID = std::unordered_map<UUID, AppList>;

// What one source (a Block, a focus session, the Focus filter) blocks: applications and whole
// categories, and website domains, each once, in the order in which they were first met. Equal
// when both sets and the website list (in order) are equal.
struct BlockContent {
  AppSelection selection;
  std::vector<std::string> websites;

  // No application, no category and no website.
  bool isEmpty() const { return selection.isEmpty() && websites.empty(); }
  // The applications named (categories are not counted).
  std::size_t appCount() const { return selection.apps.size(); }
  std::size_t siteCount() const { return websites.size(); }

  // The first website, in order, that covers the host (equal to it, or the host ends with "."
  // followed by it; exact text), or nothing.
  std::optional<std::string> matchingSite(std::string_view host) const;
  // Whether some website covers the host.
  bool contains(std::string_view website) const { return matchingSite(website).has_value(); }
  // Whether the selection covers the application with the category it declares.
  bool contains(const AppID& app, const std::optional<AppCategory>& category) const {
    return selection.covers(app, category);
  }

  bool operator==(const BlockContent&) const = default;
};

// What stands in the way of storing a Block. Equal when the same case with equal payloads.
class BlockProblem {
 public:
  // The content has more than Websites::cap distinct websites.
  struct TooManyWebsites {
    std::size_t count = 0;
    bool operator==(const TooManyWebsites&) const = default;
  };
  // The name is blank.
  struct EmptyName {
    bool operator==(const EmptyName&) const = default;
  };
  // The content has no application, no category and no website.
  struct NothingToBlock {
    bool operator==(const NothingToBlock&) const = default;
  };
  // The schedule has a problem.
  struct ScheduleCase {
    ScheduleProblem problem = ScheduleProblem::noDays;
    bool operator==(const ScheduleCase&) const = default;
  };
  // A new Block would exceed Block::maximumCount.
  struct LimitReached {
    bool operator==(const LimitReached&) const = default;
  };
  using Value = std::variant<TooManyWebsites, EmptyName, NothingToBlock, ScheduleCase, LimitReached>;

  BlockProblem(Value value) : value_(value) {}
  static BlockProblem tooManyWebsites(std::size_t count) { return BlockProblem(TooManyWebsites{count}); }
  static BlockProblem emptyName() { return BlockProblem(EmptyName{}); }
  static BlockProblem nothingToBlock() { return BlockProblem(NothingToBlock{}); }
  static BlockProblem schedule(ScheduleProblem p) { return BlockProblem(ScheduleCase{p}); }
  static BlockProblem limitReached() { return BlockProblem(LimitReached{}); }

  const Value& value() const { return value_; }

  bool operator==(const BlockProblem&) const = default;

 private:
  Value value_;
};

struct Block {
  // The most Blocks the system keeps.
  static constexpr std::size_t maximumCount = 8;
  // Characters (grapheme clusters) of a stored name.
  static constexpr std::size_t maximumNameLength = 24;

  UUID id;
  std::string name;  // stored through clampName by the app model
  Look look;
  std::vector<UUID> listIDs;  // in the order chosen; an id without a list is skipped when resolving
  std::vector<AppRef> extraApps;
  std::vector<std::string> extraWebsites;
  Schedule schedule;
  Mode mode = Mode::firm;  // writing it directly changes nothing else; setMode keeps Ultra Hard in step
  bool ultraHard = false;  // meaningful only with mode firm
  std::optional<PendingTurnOff> ultraHardOff;
  bool isEnabled = true;
  std::optional<BlockTemplate> blockTemplate;
  Date createdAt;

  // Every field from its argument, except that ultraHard is stored true only when the argument is
  // true and the mode is firm.
  Block(UUID id, std::string name, Look look, std::vector<UUID> listIDs, std::vector<AppRef> extraApps,
        std::vector<std::string> extraWebsites, Schedule schedule, Mode mode, bool ultraHard,
        std::optional<PendingTurnOff> ultraHardOff, bool isEnabled, std::optional<BlockTemplate> blockTemplate,
        Date createdAt);

  // Sets the mode; gentle also clears ultraHard and ultraHardOff. Firm leaves both as they are.
  void setMode(Mode newMode);

  // gentle under gentle mode; firm without Ultra Hard; Ultra Hard while no turn-off is pending or
  // the pending one's trusted instant is strictly later than the moment's. The wall dates play no
  // part, so winding the wall clock forward never ends Ultra Hard early.
  Strictness strictness(const Moment& m) const;
  bool isUltraHard(const Moment& m) const { return strictness(m) == Strictness::ultraHard; }

  // The ids of extraApps, no categories.
  AppSelection extraSelection() const;
  // The extras first (apps, then websites in order), then each known list in listIDs order:
  // its apps and categories by set union and its websites appended unless already there.
  BlockContent content(const AppListsByID& lists) const;
  // In this order: emptyName, nothingToBlock, schedule(p) for each schedule problem,
  // tooManyWebsites(count) for more than Websites::cap websites in the content, limitReached for a
  // new Block when existingBlockCount is maximumCount or more. Empty when the Block may be stored.
  std::vector<BlockProblem> problems(const AppListsByID& lists, std::size_t existingBlockCount, bool isNew) const;

  // The first maximumNameLength grapheme clusters of the text; nothing trimmed, no ellipsis.
  static std::string clampName(std::string_view name);

  // Every field equal; the name as canonically equal text, websites as exact text.
  bool operator==(const Block& o) const;

  static Block fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

// A new firm, enabled Block without Ultra Hard and without extras, with the template's schedule
// and look, the given lists in order, and `blockTemplate` set to t. The name is taken unchanged.
Block makeBlock(BlockTemplate t, std::string name, std::vector<UUID> listIDs, Date createdAt, UUID id);

}  // namespace vossa::domain
