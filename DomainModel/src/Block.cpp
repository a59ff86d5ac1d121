/*
 * Holds what a block covers, when it applies and how strict it is, and derives the rest on demand.
 * content() merges the block's own extras with the lists it refers to by id, and problems() checks
 * that result along with the name, schedule and block count. Strictness follows from the mode, the
 * ultra-hard flag and a pending turn-off measured against trusted time. The constructor and
 * setMode clear the flag for a gentle block, but reading JSON restores it as stored, so code that
 * uses the flag must look at the mode too.
 */
#include <DomainModel/Block.h>
#include <DomainModel/Websites.h>

#include "ContentResolution.h"

#include <Foundation/Text.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace vossa::domain {



// The flag is kept in firm mode alone; a pending turn-off is stored as given, whatever the mode.
Block::Block(UUID id, std::string name, Look look, std::vector<UUID> listIDs, std::vector<AppRef> extraApps,
             std::vector<std::string> extraWebsites, Schedule schedule, Mode mode, bool ultraHard,
             std::optional<PendingTurnOff> ultraHardOff, bool isEnabled, std::optional<BlockTemplate> blockTemplate,
             Date createdAt)
    : id(id),
      name(std::move(name)),
      look(look),
      listIDs(std::move(listIDs)),
      extraApps(std::move(extraApps)),
      extraWebsites(std::move(extraWebsites)),
      schedule(std::move(schedule)),
      mode(mode),
      ultraHard(ultraHard && mode == Mode::firm),
      ultraHardOff(ultraHardOff),
      isEnabled(isEnabled),
      blockTemplate(blockTemplate),
      createdAt(createdAt) {}

// Switching to gentle discards the flag and the pending turn-off, so switching back to firm gives
// a plain firm block.
void Block::setMode(Mode newMode) {
  mode = newMode;
  if (newMode == Mode::gentle) {
    ultraHard = false;
    ultraHardOff.reset();
  }
}

Strictness Block::strictness(const Moment& m) const {
  // The mode is tested first because a block read from JSON can be gentle and still carry the
  // flag.
  if (mode == Mode::gentle) return Strictness::gentle;
  if (!ultraHard) return Strictness::firm;
  if (!ultraHardOff) return Strictness::ultraHard;
  // The turn-off takes effect at its very instant: if it is due at 100, trusted time 99 gives
  // ultraHard and 100 gives firm. The stored flag is not changed by this.
  return ultraHardOff->trustedEffectiveAt > m.trusted ? Strictness::ultraHard : Strictness::firm;
}

AppSelection Block::extraSelection() const {
  AppSelection s;
  for (const auto& app : extraApps) s.apps.insert(app.id);
  return s;
}

BlockContent Block::content(const AppListsByID& lists) const {
  return contentresolution_detail::resolve(extraSelection(), extraWebsites, listIDs, lists);
}

// Collects the problems in a fixed order and does not stop at the first: name, content, schedule,
// websites, then the block limit. A name made of whitespace counts as empty.
std::vector<BlockProblem> Block::problems(const AppListsByID& lists, std::size_t existingBlockCount,
                                          bool isNew) const {
  std::vector<BlockProblem> out;
  if (text::trimmingWhitespaceAndNewlines(name).empty()) out.push_back(BlockProblem::emptyName());
  BlockContent c = content(lists);
  if (c.isEmpty()) out.push_back(BlockProblem::nothingToBlock());
  for (auto p : schedule.problems()) out.push_back(BlockProblem::schedule(p));
  // The count is taken after the lists are merged in, so a block can go over through its lists
  // alone. Exactly the cap is still accepted.
  if (c.siteCount() > Websites::cap) out.push_back(BlockProblem::tooManyWebsites(c.siteCount()));
  // Applies to a new block, so existing blocks can still be edited once the maximum is reached.
  if (isNew && existingBlockCount >= maximumCount) out.push_back(BlockProblem::limitReached());
  return out;
}

// Counts graphemes, so the cut does not split an accented letter or an emoji made of several code
// points.
std::string Block::clampName(std::string_view name) { return text::graphemePrefix(name, maximumNameLength); }

// Compares stored fields, not derived strictness: two gentle blocks that differ in the flag are
// unequal.
bool Block::operator==(const Block& o) const {
  return id == o.id && text::canonicallyEqual(name, o.name) && look == o.look && listIDs == o.listIDs &&
         extraApps == o.extraApps && extraWebsites == o.extraWebsites && schedule == o.schedule && mode == o.mode &&
         ultraHard == o.ultraHard && ultraHardOff == o.ultraHardOff && isEnabled == o.isEnabled &&
         blockTemplate == o.blockTemplate && createdAt == o.createdAt;
}

Block Block::fromJSON(const json::Decoder& d) {
  // Read key by key so a failure names the first bad key in field order.
  auto id = d.decode<UUID>("id");
  auto name = d.decode<std::string>("name");
  auto look = d.decode<Look>("look");
  auto listIDs = d.decode<std::vector<UUID>>("listIDs");
  auto extraApps = d.decode<std::vector<AppRef>>("extraApps");
  auto extraWebsites = d.decode<std::vector<std::string>>("extraWebsites");
  auto schedule = d.decode<Schedule>("schedule");
  auto mode = d.decode<Mode>("mode");
  auto ultraHard = d.decode<bool>("ultraHard");
  auto ultraHardOff = d.decodeIfPresent<PendingTurnOff>("ultraHardOff");
  auto isEnabled = d.decode<bool>("isEnabled");
  // The JSON key is "template", a reserved word in C++, hence the different member name.
  auto blockTemplate = d.decodeIfPresent<BlockTemplate>("template");
  auto createdAt = d.decode<Date>("createdAt");
  // The constructor would clear the flag for a gentle block, so it gets false here and the stored
  // value is assigned afterwards.
  Block b(id, std::move(name), look, std::move(listIDs), std::move(extraApps), std::move(extraWebsites),
          std::move(schedule), mode, false, ultraHardOff, isEnabled, blockTemplate, createdAt);
  b.ultraHard = ultraHard;  // stored as read; the rules test the mode again
  return b;
}

void Block::toJSON(json::Encoder& e) const {
  e.encode("id", id);
  e.encode("name", name);
  e.encode("look", look);
  e.encode("listIDs", listIDs);
  e.encode("extraApps", extraApps);
  e.encode("extraWebsites", extraWebsites);
  e.encode("schedule", schedule);
  e.encode("mode", mode);
  e.encode("ultraHard", ultraHard);
  e.encodeIfPresent("ultraHardOff", ultraHardOff);
  e.encode("isEnabled", isEnabled);
  e.encodeIfPresent("template", blockTemplate);
  e.encode("createdAt", createdAt);
}

std::optional<std::string> BlockContent::matchingSite(std::string_view host) const {
  return Websites::matchingDomain(host, websites);
}

// The template supplies look and schedule. The block starts enabled and firm without ultra-hard,
// and has no extras, so what it blocks comes entirely from the given lists.
Block makeBlock(BlockTemplate t, std::string name, std::vector<UUID> listIDs, Date createdAt, UUID id) {
  return Block(id, std::move(name), look(t), std::move(listIDs), {}, {}, schedule(t), Mode::firm, false, std::nullopt,
               true, t, createdAt);
}

}  // namespace vossa::domain
