/*
 * Answers what is in force right now, gives a status per Block and orders Blocks for a list. now
 * tries its answers in a fixed order and returns at the first that applies: the focus session,
 * running Blocks, the focus filter, then the next Block to start. What is running is read from the
 * plan's sources, while upcoming starts are worked out from the schedules by nextBlock. No state
 * is kept between calls; sorted expects a map like the one blockStatuses returns.
 */
#include <DomainModel/StatusResolver.h>

#include <Foundation/Text.h>

#include <algorithm>

namespace vossa::domain {

namespace {
namespace VOSSA_FILE {

// With both end iterators given, std::equal also compares the lengths, so a list that is just the
// beginning of the other is unequal. The order of the names counts.
bool sameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const std::string& x, const std::string& y) { return text::canonicallyEqual(x, y); });
}

// Seven days: a next Block further ahead than this is not reported.
constexpr double nextBlockHorizon = 604800;

}  // namespace VOSSA_FILE
}  // namespace

bool NowStatus::Blocks::operator==(const Blocks& o) const {
  return VOSSA_FILE::sameTexts(names, o.names) && primaryBlockID == o.primaryBlockID &&
         strictness == o.strictness && until == o.until;
}

bool NowStatus::FocusFilterCase::operator==(const FocusFilterCase& o) const {
  return text::canonicallyEqual(name, o.name) && listIDs == o.listIDs && strictness == o.strictness &&
         since == o.since;
}

bool NowStatus::Next::operator==(const Next& o) const {
  return blockID == o.blockID && text::canonicallyEqual(name, o.name) && look == o.look &&
         startsAt == o.startsAt && strictness == o.strictness;
}

// Takes the enabled Block whose next occurrence starts first. The strict comparison keeps the one
// that comes earlier in the list when two start together, so the order of blocks decides ties.
std::optional<StatusResolver::NextBlock> StatusResolver::nextBlock(const std::vector<Block>& blocks, Date date,
                                                                   const Calendar& calendar) {
  const Block* best = nullptr;
  Date bestStart;
  for (const Block& b : blocks) {
    if (!b.isEnabled) continue;
    const std::optional<DateInterval> next = b.schedule.nextOccurrenceAfter(date, calendar);
    if (!next) continue;
    if (best == nullptr || next->start() < bestStart) {
      best = &b;
      bestStart = next->start();
    }
  }
  if (best == nullptr) return std::nullopt;
  return NextBlock{*best, bestStart};
}

NowStatus StatusResolver::now(const BlockPlan& plan, const std::vector<Block>& blocks,
                              const std::optional<FocusSession>& focus, const std::optional<FocusFilter>& focusFilter,
                              const Moment& moment, const Calendar& calendar) {
  const std::vector<ActiveSource>& sources = plan.sources();

  // The session counts once the plan has a focus source with the same id; a session passed in
  // without one falls through to the Blocks.
  if (focus) {
    for (const ActiveSource& s : sources) {
      const ActiveSource::Kind::Focus* f = s.kind.asFocus();
      if (f != nullptr && f->id == focus->id) return NowStatus(NowStatus::Focus{*focus});
    }
  }

  std::vector<const ActiveSource*> blockSources;
  for (const ActiveSource& s : sources) {
    if (s.kind.asBlock() != nullptr) blockSources.push_back(&s);
  }
  if (!blockSources.empty()) {
    // This refers to the source itself, not to the slot in blockSources, so the sort below cannot
    // change it. With A from 10:00 to 12:00 ahead of B from 9:00 to 13:00 in the plan, primary
    // stays A, the names read B, A, and until is 13:00.
    const ActiveSource& primary = *blockSources.front();
    Date until = primary.interval.end();
    for (const ActiveSource* s : blockSources) {
      if (until < s->interval.end()) until = s->interval.end();
    }
    std::stable_sort(blockSources.begin(), blockSources.end(), [](const ActiveSource* a, const ActiveSource* b) {
      return a->interval.start() < b->interval.start();
    });
    std::vector<std::string> names;
    names.reserve(blockSources.size());
    for (const ActiveSource* s : blockSources) names.push_back(s->name);
    return NowStatus(NowStatus::Blocks{std::move(names), primary.kind.asBlock()->id, primary.strictness, until});
  }

  // Both halves are needed: the list ids come from the filter, the name, strictness and start from
  // its source in the plan.
  if (focusFilter) {
    for (const ActiveSource& s : sources) {
      if (!s.kind.isFocusFilter()) continue;
      return NowStatus(NowStatus::FocusFilterCase{s.name, focusFilter->listIDs, s.strictness, s.interval.start()});
    }
  }

  const std::optional<NextBlock> next = nextBlock(blocks, moment.wall, calendar);
  if (!next) return NowStatus::nothingToday();
  const double d = next->startsAt - moment.wall;
  // A start exactly 604800 seconds ahead is still reported. Written as a negation so that a NaN
  // difference also ends in nothingToday.
  if (!(d <= VOSSA_FILE::nextBlockHorizon)) return NowStatus::nothingToday();
  // Strictness is asked for at the start rather than now, so the moment is moved ahead by d first.
  const Strictness atStart = next->block.strictness(moment.adding(d));
  return NowStatus(NowStatus::Next{next->block.id, next->block.name, next->block.look, next->startsAt, atStart});
}

std::map<UUID, BlockStatus> StatusResolver::blockStatuses(const std::vector<Block>& blocks, const BlockPlan& plan,
                                                          Date date, const Calendar& calendar) {
  std::map<UUID, Date> running;
  for (const ActiveSource& s : plan.sources()) {
    const ActiveSource::Kind::BlockCase* b = s.kind.asBlock();
    if (b == nullptr) continue;
    // Two sources may share a Block id. emplace then leaves the first entry alone and the next
    // line raises it to the later end: 11:00 and 12:00 give 12:00.
    auto [it, inserted] = running.emplace(b->id, s.interval.end());
    if (!inserted && it->second < s.interval.end()) it->second = s.interval.end();
  }

  // Running Blocks are left out, as the following occurrence of one of them could otherwise come
  // first and take the nextUp mark from a Block still waiting.
  std::vector<Block> candidates;
  for (const Block& b : blocks) {
    if (b.isEnabled && !running.contains(b.id)) candidates.push_back(b);
  }
  const std::optional<NextBlock> next = nextBlock(candidates, date, calendar);

  std::map<UUID, BlockStatus> result;
  for (const Block& b : blocks) {
    BlockStatus status = BlockStatus::off();
    // Running is checked before isEnabled, so a Block present in the plan shows as active even
    // when it is disabled.
    if (auto it = running.find(b.id); it != running.end()) {
      status = BlockStatus::active(it->second);
    } else if (b.isEnabled) {
      status = next && next->block.id == b.id ? BlockStatus::nextUp(next->startsAt) : BlockStatus::scheduled();
    }
    result.insert_or_assign(b.id, status);
  }
  return result;
}

// Two passes put active Blocks first and keep the given order within both groups. A Block without
// an entry in statuses goes with the inactive ones.
std::vector<Block> StatusResolver::sorted(const std::vector<Block>& blocks,
                                          const std::map<UUID, BlockStatus>& statuses) {
  std::vector<Block> out;
  out.reserve(blocks.size());
  auto isActive = [&](const Block& b) {
    auto it = statuses.find(b.id);
    return it != statuses.end() && it->second.isActive();
  };
  for (const Block& b : blocks) {
    if (isActive(b)) out.push_back(b);
  }
  for (const Block& b : blocks) {
    if (!isActive(b)) out.push_back(b);
  }
  return out;
}

}  // namespace vossa::domain
