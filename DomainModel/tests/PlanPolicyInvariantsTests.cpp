// Properties that hold for every plan the planner makes, checked over seeded random inputs.

#include <DomainModel/BlockPlanner.h>
#include <DomainModel/PauseContext.h>
#include <DomainModel/QuitPolicy.h>
#include <DomainModel/StatusResolver.h>

#include <Foundation/Calendar.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>

using namespace vossa;
using namespace vossa::domain;

namespace {
namespace VOSSA_FILE {

const UUID kListA = *UUID::parse("00000000-0000-4000-8000-000000000D11");
const UUID kListB = *UUID::parse("00000000-0000-4000-8000-000000000D12");

const Calendar& berlin() {
  static const Calendar c(TimeZone::fromIdentifier("Europe/Berlin").value());
  return c;
}

// Ids drawn from the seeded generator, so a failing round can be replayed.
UUID seededID(std::mt19937& rng) {
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012llX",
                static_cast<unsigned long long>(std::uniform_int_distribution<std::uint64_t>(0, 0xFFFFFFFFFFFFull)(rng)));
  return *UUID::parse(text);
}

struct Sample {
  BlockInput input;
  Moment moment;
};

// Up to five Blocks with random days, windows (overnight ones too), modes, Ultra Hard flags, pending
// turn-offs and switches; sometimes a focus session, a Focus filter and an ended occurrence; the
// moment anywhere in a fortnight of 2026 including the spring change of Europe/Berlin.
Sample randomSample(std::mt19937& rng) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto chance = [&](int percent) { return uniform(1, 100) <= percent; };
  const Date base = json::parseISO8601("2026-03-23T00:00:00Z").value();
  const Moment moment{base + uniform(0, 14 * 24 * 60) * 60.0, TrustedInstant{1e6 + uniform(0, 100000)}};

  BlockInput in;
  in.lists = {AppList(kListA, "A", Look{}, std::nullopt, {AppRef{AppID("com.example.A"), "A"}}, {}, {"a.com"}, Date(0)),
              AppList(kListB, "B", Look{}, std::nullopt, {AppRef{AppID("com.example.B"), "B"}}, {}, {"b.com"}, Date(0))};
  in.lastLook = moment.trusted - uniform(1, 600);
  in.clockSteady = chance(80);
  in.focusName = "Focus";
  in.focusFilterName = "Focus filter";

  const int count = uniform(0, 5);
  for (int i = 0; i < count; ++i) {
    WeekdaySet days;
    for (Weekday d : Weekdays::allCases) {
      if (chance(60)) days.insert(d);
    }
    const Schedule schedule = chance(15) ? Schedule::allDay(days)
                                         : Schedule::range(days, TimeOfDay(uniform(0, 23), uniform(0, 3) * 15),
                                                           TimeOfDay(uniform(0, 23), uniform(0, 3) * 15));
    const Mode mode = chance(60) ? Mode::firm : Mode::gentle;
    std::optional<PendingTurnOff> off;
    if (chance(20)) {
      const double delay = uniform(-86400, 86400);
      off = PendingTurnOff{moment.wall + delay, moment.trusted + delay};
    }
    const UUID id = seededID(rng);
    in.blocks.push_back(Block(id, "Block " + std::to_string(i), Look{}, {chance(50) ? kListA : kListB}, {}, {},
                              schedule, mode, chance(50), off, chance(85), std::nullopt, Date(0)));
    if (chance(15)) {
      if (auto occ = schedule.occurrenceContaining(moment.wall, berlin())) {
        in.endedOccurrences.push_back(EndedOccurrence{id, occ->start(), moment.wall});
      }
    }
  }
  if (chance(40)) {
    const auto duration = allCases<FocusSession::Duration>()[static_cast<std::size_t>(uniform(0, 2))];
    in.focus = FocusSession(seededID(rng), moment.wall - uniform(0, 120) * 60.0, duration,
                            {chance(50) ? kListA : kListB}, chance(60) ? Mode::firm : Mode::gentle, chance(50),
                            std::nullopt);
  }
  if (chance(30)) {
    in.focusFilter = FocusFilter{{chance(50) ? kListA : kListB}, chance(50) ? Mode::firm : Mode::gentle,
                                 moment.wall - uniform(-3600, 86400)};
  }
  return Sample{std::move(in), moment};
}


TEST(PlanPolicyInvariants, OverSeededRandomInputs) {
  using namespace VOSSA_FILE;
  std::mt19937 rng(20260105);
  int refusals = 0;
  int withSources = 0;
  for (int round = 0; round < 3000; ++round) {
    const Sample s = randomSample(rng);
    const BlockPlan plan = BlockPlanner::plan(s.input, s.moment, berlin());
    const auto& sources = plan.sources();
    SCOPED_TRACE(round);
    if (!sources.empty()) ++withSources;

    // Sources keep the three sort keys: strictest first; among equals the Focus filter last; then
    // the later end first.
    for (std::size_t i = 1; i < sources.size(); ++i) {
      const ActiveSource& a = sources[i - 1];
      const ActiveSource& b = sources[i];
      ASSERT_GE(a.strictness, b.strictness);
      if (a.strictness != b.strictness) continue;
      ASSERT_FALSE(a.kind.isFocusFilter() && !b.kind.isFocusFilter());
      if (a.kind.isFocusFilter() == b.kind.isFocusFilter()) {
        ASSERT_GE(a.interval.end(), b.interval.end());
      }
    }

    // The relaunch rule is the quit rule, and a refusal agrees with what holds.
    const QuitDecision decision = QuitPolicy::evaluate(plan, s.moment);
    ASSERT_EQ(RelaunchPolicy::shouldRelaunch(plan, s.moment), decision.isRefused());
    bool anyHolds = false;
    bool namedUltraHard = false;
    std::optional<Date> namedUntil;
    for (const ActiveSource& src : sources) {
      if (src.strictness == Strictness::gentle || !(QuitPolicy::holdEnd(src) > s.moment.wall)) continue;
      anyHolds = true;
      if (src.kind.isFocusFilter()) continue;
      namedUltraHard = namedUltraHard || src.strictness == Strictness::ultraHard;
      if (!namedUntil || *namedUntil < QuitPolicy::holdEnd(src)) namedUntil = QuitPolicy::holdEnd(src);
    }
    ASSERT_EQ(decision.isRefused(), anyHolds);
    if (const QuitRefusal* r = decision.refusal()) {
      ++refusals;
      ASSERT_EQ(r->isOpenEnded, !namedUntil.has_value());
      ASSERT_EQ(r->isUltraHard, namedUltraHard);
      ASSERT_EQ(r->until, namedUntil.value_or(Date::distantFuture()));
    }

    // The pause context carries the plan's strictness; only a gentle moment can open.
    const PauseContext c = PauseContext::make(plan, UnlockTarget::app(AppID("com.example.A")), std::nullopt);
    ASSERT_EQ(c.variant == PauseContext::Variant::notBlocked, sources.empty());
    ASSERT_EQ(c.strictness, plan.strictness().value_or(Strictness::gentle));
    ASSERT_EQ(CheckInOptions::make(c, true, UnlockWindow::ten).canOpen(), c.variant == PauseContext::Variant::gentle);

    // Every Block gets a status; active exactly when the plan has its source; sorting keeps them all.
    const auto statuses = StatusResolver::blockStatuses(s.input.blocks, plan, s.moment.wall, berlin());
    ASSERT_EQ(statuses.size(), s.input.blocks.size());
    for (const Block& b : s.input.blocks) {
      const bool inPlan = std::any_of(sources.begin(), sources.end(), [&](const ActiveSource& src) {
        return src.blockID() == b.id;
      });
      ASSERT_EQ(statuses.at(b.id).isActive(), inPlan);
    }
    ASSERT_EQ(StatusResolver::sorted(s.input.blocks, statuses).size(), s.input.blocks.size());
  }
  // The generator reaches the interesting cases.
  EXPECT_GT(refusals, 300);
  EXPECT_GT(withSources, 800);
}

}  // namespace VOSSA_FILE
}  // namespace
