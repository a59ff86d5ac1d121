/*
 * Follows a block plan to the choices offered when someone reaches for a target. The plan tests
 * start from input(), add blocks, a focus session or a focus filter where needed, and have
 * BlockPlanner::plan build the plan for 10:00. PauseContext::make then finds the source for the
 * target and gives its name, end and strictness. CheckInOptions::make turns that context and the
 * state of the breath into the unlock lengths offered and a footnote. One table test skips the
 * plan and fills contexts by hand.
 */
#include <DomainModel/BlockPlanner.h>
#include <DomainModel/PauseContext.h>

#include <VossaDomainTestKit/Blocks.h>

#include <Foundation/Calendar.h>
#include <Foundation/TimeZone.h>

#include <gtest/gtest.h>

using namespace vossa;
using namespace vossa::domain;

namespace {
namespace VOSSA_FILE {

// The star reads the optional without a check, so the text must be a well-formed UUID; an empty
// optional here would be undefined behaviour.
const UUID kGentleBlock = *UUID::parse("00000000-0000-4000-8000-000000000A01");
const UUID kFirmBlock = *UUID::parse("00000000-0000-4000-8000-000000000A02");
const UUID kFocusID = *UUID::parse("00000000-0000-4000-8000-000000000A0F");
const UUID kChatList = *UUID::parse("00000000-0000-4000-8000-000000000A11");
const UUID kVideoList = *UUID::parse("00000000-0000-4000-8000-000000000A12");

const AppID kChat("com.example.Chat");
const AppID kVideo("com.example.Video");

const Calendar& utc() {
  static const Calendar c(TimeZone::fromIdentifier("UTC").value());
  return c;
}
// Monday 5 January 2026 in UTC, at hh:mm.
Date at(int hour, int minute = 0) {
  // Plain seconds are enough because UTC has no daylight saving; at(10, 40) is midnight plus
  // 36,000 s and 2,400 s.
  return json::parseISO8601("2026-01-05T00:00:00Z").value() + hour * 3600.0 + minute * 60.0;
}
const Moment kTen{at(10), TrustedInstant{50000}};

// from and to are whole hours, the same on each day of the week. With 9 and 12 the block is
// running at kTen, and 12:00 becomes the expected until.
Block block(UUID id, const char* name, Mode mode, UUID list, int from, int to) {
  return vossa::domain::domaintest::testBlock(
      {.id = id,
       .name = name,
       .lists = {list},
       .schedule = Schedule::range(Weekdays::everyDay(), TimeOfDay(from, 0), TimeOfDay(to, 0)),
       .mode = mode});
}

// Two lists: chat (an app and chat.com) and video (an app and video.com).
BlockInput input() {
  // As returned, the input has lists but nothing that blocks, so a context made from its plan is
  // notBlocked until a test adds a source.
  BlockInput in;
  in.lists = {AppList(kChatList, "Chat", Look{}, std::nullopt, {AppRef{kChat, "Chat"}}, {}, {"chat.com"}, Date(0)),
              AppList(kVideoList, "Video", Look{}, std::nullopt, {AppRef{kVideo, "Video"}}, {}, {"video.com"}, Date(0))};
  in.lastLook = kTen.trusted - 60;
  in.clockSteady = true;
  in.focusName = "Focus";
  in.focusFilterName = "Focus filter";
  return in;
}

BlockPlan plan(const BlockInput& in) { return BlockPlanner::plan(in, kTen, utc()); }

const std::vector<UnlockWindow> kAllWindows{UnlockWindow::five, UnlockWindow::ten, UnlockWindow::fifteen};


TEST(PauseContext, GentleBlockUnderAFirmFocusGivesAFirmVeilNamedAfterTheBlock) {
  using namespace VOSSA_FILE;
  BlockInput in = input();
  in.blocks = {block(kGentleBlock, "Reading", Mode::gentle, kChatList, 9, 12)};
  // The session starts at 9:50 and is expected to end at 10:40, so medium lasts 50 minutes. It
  // covers only the video list, yet its firm mode raises the chat app's context to firm, while
  // name, id and end still come from the Reading block.
  in.focus = FocusSession(kFocusID, at(9, 50), FocusSession::Duration::medium, {kVideoList}, Mode::firm, false,
                          std::nullopt);
  const BlockPlan p = plan(in);
  ASSERT_EQ(p.sources().size(), 2u);

  const PauseContext c = PauseContext::make(p, UnlockTarget::app(kChat), std::nullopt);
  EXPECT_EQ(c.variant, PauseContext::Variant::firm);
  EXPECT_EQ(c.strictness, Strictness::firm);
  EXPECT_EQ(c.sourceName, "Reading");
  EXPECT_EQ(c.blockID, kGentleBlock);
  EXPECT_EQ(c.focusID, std::nullopt);
  EXPECT_EQ(c.until, at(12));
  EXPECT_FALSE(c.isOpenEnded);
  EXPECT_EQ(c.target, UnlockTarget::app(kChat));

  // A completed breath makes no difference under firm: no lengths, only the note that Reading ends
  // at 12:00.
  for (bool completed : {true, false}) {
    const CheckInOptions o = CheckInOptions::make(c, completed, UnlockWindow::ten);
    EXPECT_EQ(o, CheckInOptions({}, std::nullopt, CheckInOptions::Footnote::endsAt("Reading", at(12))));
    EXPECT_FALSE(o.canOpen());
  }

  // The focus session blocks the video app: its id, not a Block's.
  const PauseContext f = PauseContext::make(p, UnlockTarget::app(kVideo), std::nullopt);
  EXPECT_EQ(f.focusID, kFocusID);
  EXPECT_EQ(f.blockID, std::nullopt);
  EXPECT_EQ(f.sourceName, "Focus");
  EXPECT_EQ(f.until, at(10, 40));
}

TEST(PauseContext, EmptyPlanIsNotBlockedWhateverTheTarget) {
  using namespace VOSSA_FILE;
  const std::optional<UnlockTarget> targets[] = {std::nullopt, UnlockTarget::app(kChat),
                                                 UnlockTarget::website("chat.com")};
  const BlockPlan planned = plan(input());
  // Nothing is blocked in either plan: one is the ready-made empty plan, the other is planned from
  // lists without a source. Pointers let the loop visit both without copying them.
  for (const BlockPlan* p : {&BlockPlan::empty(), &planned}) {
    for (const auto& target : targets) {
      const PauseContext c = PauseContext::make(*p, target, AppCategory::games());
      // Fields not set here keep their defaults, and the whole value is compared, so a stray name,
      // id or end would fail. The category passed in must leave no trace either.
      PauseContext expected;
      expected.variant = PauseContext::Variant::notBlocked;
      expected.target = target;
      expected.strictness = Strictness::gentle;
      EXPECT_EQ(c, expected);
      for (bool completed : {true, false}) {
        const CheckInOptions o = CheckInOptions::make(c, completed, UnlockWindow::fifteen);
        EXPECT_EQ(o, CheckInOptions::stayOffOnly());
        EXPECT_FALSE(o.canOpen());
      }
    }
  }
}

TEST(PauseContext, UncoveredTargetFallsBackToThePlansFirstSource) {
  using namespace VOSSA_FILE;
  BlockInput in = input();
  in.blocks = {block(kFirmBlock, "Work", Mode::firm, kChatList, 9, 17)};
  const BlockPlan p = plan(in);
  for (const UnlockTarget& target : {UnlockTarget::app(kVideo), UnlockTarget::website("video.com")}) {
    // Neither video target is on the blocked list. The context still reports it as the target but
    // takes variant, name and end from Work.
    const PauseContext c = PauseContext::make(p, target, std::nullopt);
    EXPECT_EQ(c.variant, PauseContext::Variant::firm);
    EXPECT_EQ(c.sourceName, "Work");
    EXPECT_EQ(c.blockID, kFirmBlock);
    EXPECT_EQ(c.until, at(17));
    EXPECT_EQ(c.target, target);
  }
}

TEST(PauseContext, GentleBlockOffersLengthsOnlyAfterACompletedBreath) {
  using namespace VOSSA_FILE;
  BlockInput in = input();
  in.blocks = {block(kGentleBlock, "Reading", Mode::gentle, kChatList, 9, 12)};
  const BlockPlan p = plan(in);

  // A subdomain reached in the browser becomes the blocking domain's target.
  const UnlockTarget site = p.unlockTarget("www.chat.com");
  EXPECT_EQ(site, UnlockTarget::website("chat.com"));
  for (const UnlockTarget& target : {UnlockTarget::app(kChat), site}) {
    const PauseContext c = PauseContext::make(p, target, std::nullopt);
    EXPECT_EQ(c.variant, PauseContext::Variant::gentle);
    EXPECT_EQ(c.blockID, kGentleBlock);

    const CheckInOptions done = CheckInOptions::make(c, true, UnlockWindow::ten);
    EXPECT_EQ(done, CheckInOptions(kAllWindows, UnlockWindow::ten, CheckInOptions::Footnote::none()));
    EXPECT_TRUE(done.canOpen());
    // The remembered window only chooses the highlight.
    EXPECT_EQ(CheckInOptions::make(c, true, UnlockWindow::five).lengths, kAllWindows);
    EXPECT_EQ(CheckInOptions::make(c, true, UnlockWindow::five).highlighted, UnlockWindow::five);

    // An unfinished breath takes away the lengths and the highlight, and the footnote gives the
    // reason.
    const CheckInOptions cut = CheckInOptions::make(c, false, UnlockWindow::ten);
    EXPECT_EQ(cut, CheckInOptions({}, std::nullopt, CheckInOptions::Footnote::needsFullBreath()));
    EXPECT_FALSE(cut.canOpen());
  }

  // Without a target the context describes the first source, and nothing can be opened.
  const PauseContext none = PauseContext::make(p, std::nullopt, std::nullopt);
  EXPECT_EQ(none.variant, PauseContext::Variant::gentle);
  EXPECT_EQ(none.sourceName, "Reading");
  EXPECT_EQ(none.target, std::nullopt);
  // The breath is complete and the block gentle, so it is the missing target that leaves nothing
  // to open.
  EXPECT_EQ(CheckInOptions::make(none, true, UnlockWindow::ten), CheckInOptions::stayOffOnly());
}

TEST(PauseContext, FocusFilterIsOpenEnded) {
  using namespace VOSSA_FILE;
  for (Mode mode : {Mode::firm, Mode::gentle}) {
    BlockInput in = input();
    // The filter has a start but no end, so until stays empty. Under firm there is then no end to
    // put in a footnote, and the options are stayOffOnly; gentle still offers all lengths.
    in.focusFilter = FocusFilter{{kChatList}, mode, at(8)};
    const PauseContext c = PauseContext::make(plan(in), UnlockTarget::app(kChat), std::nullopt);
    EXPECT_TRUE(c.isOpenEnded);
    EXPECT_EQ(c.sourceName, "Focus filter");
    EXPECT_EQ(c.until, std::nullopt);
    EXPECT_EQ(c.blockID, std::nullopt);
    EXPECT_EQ(c.focusID, std::nullopt);
    const CheckInOptions o = CheckInOptions::make(c, true, UnlockWindow::ten);
    if (mode == Mode::firm) {
      EXPECT_EQ(c.variant, PauseContext::Variant::firm);
      EXPECT_EQ(o, CheckInOptions::stayOffOnly());
    } else {
      EXPECT_EQ(c.variant, PauseContext::Variant::gentle);
      EXPECT_EQ(o.lengths, kAllWindows);
    }
  }
}

TEST(CheckInOptions, TableOfVariants) {
  using namespace VOSSA_FILE;
  // The target is set here and the breath is passed as complete below, so neither can cause a
  // stayOffOnly result; variant, name and end decide.
  auto context = [](PauseContext::Variant v, std::optional<std::string> name, std::optional<Date> until) {
    PauseContext c;
    c.variant = v;
    c.target = UnlockTarget::app(kChat);
    c.sourceName = std::move(name);
    c.until = until;
    return c;
  };
  using V = PauseContext::Variant;
  // The footnote needs both a name and an end. Losing either gives stayOffOnly, and notBlocked
  // gives it even with both.
  const auto ends = CheckInOptions({}, std::nullopt, CheckInOptions::Footnote::endsAt("Work", at(17)));
  struct Case {
    const char* label;
    PauseContext context;
    CheckInOptions expected;
  } cases[] = {
      {"ultraHard with name and end", context(V::ultraHard, "Work", at(17)), ends},
      {"firm with name and end", context(V::firm, "Work", at(17)), ends},
      {"firm without end", context(V::firm, "Work", std::nullopt), CheckInOptions::stayOffOnly()},
      {"firm without name", context(V::firm, std::nullopt, at(17)), CheckInOptions::stayOffOnly()},
      {"notBlocked with a name", context(V::notBlocked, "Work", at(17)), CheckInOptions::stayOffOnly()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckInOptions::make(c.context, true, UnlockWindow::ten), c.expected) << c.label;
  }
  // Footnotes compare names as exact text: a decomposed "é" is another footnote.
  EXPECT_NE(CheckInOptions::Footnote::endsAt("Caf\xC3\xA9", at(1)),
            CheckInOptions::Footnote::endsAt("Cafe\xCC\x81", at(1)));
  EXPECT_NE(CheckInOptions::Footnote::endsAt("Work", at(1)), CheckInOptions::Footnote::endsAt("Work", at(2)));
}

TEST(PauseContext, BreathLengthsAreTheSameForEveryContext) {
  using namespace VOSSA_FILE;
  // lengths() takes no context, so the choice cannot vary with the source or its strictness.
  EXPECT_EQ(PauseContext::lengths(), (std::array<BreathLength, 3>{BreathLength::one, BreathLength::three,
                                                                  BreathLength::five}));
}

}  // namespace VOSSA_FILE
}  // namespace
