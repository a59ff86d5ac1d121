// The pause flow: what a reach offers, opening for a while, staying off, breaths, moods and
// captions, in the order the blocking service and the store see them.
#include "PauseFixture.h"

#include <VossaBreathing/AudioRoute.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vossa::appcore::pauseflowtest {
namespace {
namespace VOSSA_FILE {

using blocking::PauseOutcome;
using blocking::Reach;
using data::StoredKey;
using domain::ActivityEvent;
using domain::AppID;
using domain::AppRef;
using domain::Mode;
using domain::UnlockWindow;
using pausetest::PauseModel;

AppRef chatApp() { return AppRef{AppID("com.example.chat"), "Chat"}; }

// Each call makes a new UUID, so a test that needs the same breath twice has to reuse the returned
// record. The start date is fixed and does not follow the kit's clock.
domain::BreathRecord breath(double seconds, domain::BreathLength length = domain::BreathLength::one,
                            domain::BreathEntry entry = domain::BreathEntry::pause) {
  return domain::BreathRecord(UUID(), domain::SessionKey{domain::BreathStyle::calm, length}, entry, Date(800'000'000),
                              seconds, false, std::nullopt);
}

TEST(AppModelPause, ContextAndCheckInComeFromThePlanForTheNormalisedTarget) {
  PauseModel pm;
  domain::Block work = pausetest::dayBlock("Work", Mode::gentle, {chatApp()}, {"example.com"});
  pm.kit.store->save(work);
  AppModel& model = pm.start();
  // The prefix, the capitals and the trailing dot all have to go before the plan can match this
  // host with the Block's example.com.
  Reach reach = pausetest::siteReach("WWW.Example.com.");

  EXPECT_EQ(model.target(reach), domain::UnlockTarget::website("example.com"));
  domain::PauseContext context = model.pauseContext(reach);
  EXPECT_EQ(context.variant, domain::PauseContext::Variant::gentle);
  EXPECT_EQ(context.target, domain::UnlockTarget::website("example.com"));
  EXPECT_EQ(context.blockID, work.id);
  EXPECT_EQ(context.sourceName, "Work");

  // With true the three windows are offered and ten is highlighted, the value lastUnlockWindow has
  // before any choice was made.
  EXPECT_EQ(model.checkInOptions(reach, true),
            domain::CheckInOptions({UnlockWindow::five, UnlockWindow::ten, UnlockWindow::fifteen}, UnlockWindow::ten,
                                   domain::CheckInOptions::Footnote::none()));
  // With false nothing is offered or highlighted, and the footnote gives the reason.
  EXPECT_EQ(model.checkInOptions(reach, false),
            domain::CheckInOptions({}, std::nullopt, domain::CheckInOptions::Footnote::needsFullBreath()));
  EXPECT_EQ(model.target(pausetest::appReach("COM.Example.Chat", "Chat")),
            domain::UnlockTarget::app(AppID("com.example.chat")));
}

TEST(AppModelPause, OpenGrantsStoresRecordsRunsAPassThenEndsTheReachOnce) {
  PauseModel pm;
  domain::Block work = pausetest::dayBlock("Work", Mode::gentle, {chatApp()}, {});
  pm.kit.store->save(work);
  AppModel& model = pm.start();
  Reach reach = pausetest::appReach("COM.Example.Chat", "Chat");
  // Virtual time stands still during the call, so the grant's start and the outcome's end can be
  // compared exactly.
  Date start = pm.kit.wall();

  model.open(reach, UnlockWindow::fifteen);

  ASSERT_EQ(model.grants->size(), 1u);
  // Refers into the model's own list, so it is to be used before anything changes that list.
  const domain::UnlockGrant& grant = model.grants->front();
  EXPECT_EQ(grant.target, domain::UnlockTarget::app(AppID("com.example.chat")));
  EXPECT_EQ(grant.blockID, work.id);
  EXPECT_EQ(grant.focusID, std::nullopt);
  EXPECT_EQ(grant.start, start);
  EXPECT_EQ(grant.window, UnlockWindow::fifteen);
  // The store must hold the same grants as the model, so that a later start finds the app open
  // too.
  EXPECT_EQ(pm.kit.store->value(StoredKey<std::vector<domain::UnlockGrant>>::unlockGrants()), *model.grants);
  EXPECT_EQ(pm.kit.store->value(StoredKey<UnlockWindow>::lastUnlockWindow()), UnlockWindow::fifteen);
  EXPECT_EQ(*model.lastUnlockWindow, UnlockWindow::fifteen);
  EXPECT_EQ(model.events->back(), ActivityEvent::unlock(grant));

  ASSERT_EQ(pm.service->finished.size(), 1u);
  const pausetest::Finished& done = pm.service->finished[0];
  EXPECT_EQ(done.reach, reach);
  // Fifteen minutes are 900 s, counted from the moment of opening.
  EXPECT_EQ(done.outcome, PauseOutcome::open(start + 900));
  // The service notes how many refreshes and events there were when it was told. Had the outcome
  // come first, it would act on a plan that still blocks the app.
  EXPECT_EQ(done.passesThen, 1u) << "the pass has refreshed blocking before the outcome";
  EXPECT_EQ(done.eventsThen, model.events->size()) << "the unlock is recorded before the outcome";
  EXPECT_EQ(model.decision(reach.target.asApp()->identity), std::nullopt) << "the grant opens the app";
  // The window just chosen becomes the suggestion for the next reach, in place of ten.
  EXPECT_EQ(model.checkInOptions(pausetest::appReach("com.example.chat", "Chat"), true).highlighted,
            UnlockWindow::fifteen);

  // The pause page and the veil may both report the choice, or report it late.
  std::size_t events = model.events->size();
  // This reach has already ended, so both calls must change nothing: no second grant, no event, no
  // outcome and no save.
  model.open(reach, UnlockWindow::five);
  model.stayOff(reach, domain::StayedOffSource::checkIn);
  EXPECT_EQ(model.grants->size(), 1u);
  EXPECT_EQ(model.events->size(), events);
  EXPECT_EQ(pm.service->finished.size(), 1u);
  EXPECT_EQ(pm.kit.store->saves("unlockGrants"), 1);

  // Names the same app but is a new reach, and staying off finishes it. What has ended is thus
  // remembered for each reach and not for each target.
  Reach hidden = pausetest::appReach("com.example.chat", "Chat");
  model.stayOff(hidden, domain::StayedOffSource::picker);
  ASSERT_EQ(pm.service->finished.size(), 2u);
  // The order is turned round here: after staying off, a late report of opening must not bring a
  // grant.
  model.open(hidden, UnlockWindow::ten);
  EXPECT_EQ(model.grants->size(), 1u) << "a reach ended by staying off opens nothing";
  EXPECT_EQ(pm.service->finished.size(), 2u);
}

TEST(AppModelPause, OpenDoesNothingUnlessTheWholePlanIsGentle) {
  struct Case {
    const char* what;
    std::vector<domain::Block> blocks;
  };
  // In the first case the app itself is covered by a gentle Block alone, and the firm one names
  // just a website. The mode of the whole plan decides, so opening is still refused.
  const std::vector<Case> cases{
      {"a firm Block over something else", {pausetest::dayBlock("Work", Mode::gentle, {chatApp()}, {}),
                                            pausetest::dayBlock("Strict", Mode::firm, {}, {"news.org"})}},
      {"a firm Block over the app", {pausetest::dayBlock("Strict", Mode::firm, {chatApp()}, {})}},
      {"nothing blocks", {}},
  };
  for (const Case& c : cases) {
    PauseModel pm;
    for (const domain::Block& b : c.blocks) pm.kit.store->save(b);
    AppModel& model = pm.start();
    std::size_t events = model.events->size();

    model.open(pausetest::appReach("com.example.chat", "Chat"), UnlockWindow::fifteen);

    EXPECT_TRUE(model.grants->empty()) << c.what;
    EXPECT_EQ(model.events->size(), events) << c.what;
    EXPECT_TRUE(pm.service->finished.empty()) << c.what;
    // Counts cannot be negative, so a sum of zero means that neither key was saved.
    EXPECT_EQ(pm.kit.store->saves("unlockGrants") + pm.kit.store->saves("lastUnlockWindow"), 0) << c.what;
    // Ten is the value before any choice; a refused opening must not leave its fifteen behind as
    // the next suggestion.
    EXPECT_EQ(*model.lastUnlockWindow, UnlockWindow::ten) << c.what;
  }
}

TEST(AppModelPause, StayingOffEndsTheReachOnlyWhenHiddenOrOnTheTabPage) {
  struct Case {
    Reach::Presentation presentation;
    bool hideOnStayOff;
    bool finishes;
  };
  // Veil and room stay up after staying off unless the setting hides the app. The tab page ends
  // the reach even with the setting off.
  const std::vector<Case> cases{
      {Reach::Presentation::veil(), false, false},
      {Reach::Presentation::room(blocking::RoomReason::smallWindow), false, false},
      {Reach::Presentation::tabPage(), false, true},
      {Reach::Presentation::veil(), true, true},
  };
  for (const Case& c : cases) {
    PauseModel pm;
    // Set before the model starts, so the model sees the value from its first pass on.
    pm.settings([&](MacSettings& s) { s.hideOnStayOff = c.hideOnStayOff; });
    AppModel& model = pm.start();
    // Three seconds go by without a pass. The event's date must then come from the clock and not
    // from the moment noted at the start.
    pm.kit.clocks->advance(3);
    Reach reach = pausetest::appReach("com.example.chat", "Chat", c.presentation);

    model.stayOff(reach, domain::StayedOffSource::checkIn);

    SCOPED_TRACE(::testing::Message() << "hideOnStayOff " << c.hideOnStayOff << ", tab page "
                                    << c.presentation.isTabPage());
    EXPECT_EQ(model.events->back(), ActivityEvent::stayedOff(domain::StayedOffSource::checkIn, pm.kit.wall()));
    ASSERT_EQ(pm.service->finished.size(), c.finishes ? 1u : 0u);
    if (c.finishes) {
      EXPECT_EQ(pm.service->finished[0].outcome, PauseOutcome::stayOff());
      EXPECT_EQ(pm.service->finished[0].eventsThen, model.events->size()) << "recorded first";
    }
    // Staying off changes neither grants nor plan, so the blocking service has nothing to take up.
    EXPECT_EQ(pm.service->refreshes, 0u) << "no pass";
  }
}

TEST(AppModelPause, ABreathIsKeptWithinItsSession) {
  struct Case {
    double claimed;
    domain::BreathLength length;
    double kept;
  };
  // The claim is held between 0 and the session's length: 400 s of a one-minute breath become 60,
  // and -5 becomes 0. A value that is not finite becomes 0 as well, so infinity does not turn into
  // the full five minutes. Exactly 180 of 180 passes unchanged.
  const std::vector<Case> cases{
      {400, domain::BreathLength::one, 60},
      {-5, domain::BreathLength::one, 0},
      {std::nan(""), domain::BreathLength::one, 0},
      {std::numeric_limits<double>::infinity(), domain::BreathLength::five, 0},
      {42.5, domain::BreathLength::three, 42.5},
      {180, domain::BreathLength::three, 180},
  };
  // One model serves all the cases, since each looks at nothing but the event recorded last.
  PauseModel pm;
  AppModel& model = pm.start();
  for (const Case& c : cases) {
    domain::BreathRecord claimed = breath(c.claimed, c.length);
    model.recordBreath(claimed);
    // A copy with the same identifier and dates, so the comparison also shows that nothing but the
    // seconds was altered.
    domain::BreathRecord kept = claimed;
    kept.secondsBreathed = c.kept;
    EXPECT_EQ(model.events->back(), ActivityEvent::breath(kept)) << c.claimed;
    // The store must receive the held value too, or a restart would bring the claimed one back.
    EXPECT_EQ(pm.kit.store->events(Date::distantPast()).back(), ActivityEvent::breath(kept)) << c.claimed;
  }
}

// The stored breaths with this identifier.
std::vector<domain::BreathRecord> storedCopies(data::VossaStore& store, const UUID& id) {
  std::vector<domain::BreathRecord> out;
  // Reads from the distant past on, so that no stored event is left out by its date.
  for (const ActivityEvent& e : store.events(Date::distantPast())) {
    // Null for an event of another kind, such as a stay-off, which is then passed over.
    const auto* b = e.as<ActivityEvent::Breath>();
    if (b && b->record.id == id) out.push_back(b->record);
  }
  return out;
}

TEST(AppModelPause, AMoodIsSetAndClearedOnEveryCopyOfThatBreath) {
  PauseModel pm;
  AppModel& model = pm.start();
  domain::BreathRecord mine = breath(400);
  domain::BreathRecord other = breath(30);
  model.recordBreath(mine);
  model.record(ActivityEvent::stayedOff(domain::StayedOffSource::picker, pm.kit.wall()));
  model.recordBreath(other);
  // The same breath again, so the log is mine, stay-off, other, mine. Its copies are at positions
  // 0 and 3, with unrelated events between them.
  model.recordBreath(mine);
  std::vector<ActivityEvent> before = *model.events;

  // This record still claims 400 s. The copies are found by identifier and just their mood is
  // changed; writing the record as passed would bring the 400 back in place of the held 60.
  model.setMood(domain::Mood::calmer, mine);
  std::vector<ActivityEvent> expected = before;
  domain::BreathRecord calmer = mine;
  calmer.secondsBreathed = 60;
  calmer.mood = domain::Mood::calmer;
  expected[0] = ActivityEvent::breath(calmer);
  expected[3] = ActivityEvent::breath(calmer);
  // Comparing the whole list also shows that the other breath and the stay-off kept their content
  // and their places.
  EXPECT_EQ(*model.events, expected) << "the recorded seconds stay held within the session";
  EXPECT_EQ(storedCopies(*pm.kit.store, mine.id), (std::vector<domain::BreathRecord>{calmer, calmer}));

  // An empty mood clears it again, on both copies, after which the log equals the one taken before
  // any mood was set.
  model.setMood(std::nullopt, calmer);
  EXPECT_EQ(*model.events, before);
  domain::BreathRecord cleared = calmer;
  cleared.mood = std::nullopt;
  EXPECT_EQ(storedCopies(*pm.kit.store, mine.id), (std::vector<domain::BreathRecord>{cleared, cleared}));
  EXPECT_EQ(pm.service->refreshes, 0u) << "no pass";
}

// Routes the sound server's answer for one test.
class FixedRoute final : public breathing::AudioRouteReader {
 public:
  explicit FixedRoute(bool headphones) : headphones_(headphones) {}
  std::optional<breathing::OutputDevice> defaultOutputDevice() const override {
    if (!headphones_) return breathing::OutputDevice{"pci", breathing::OutputPortKind::speaker};
    return breathing::OutputDevice{"bluetooth", breathing::OutputPortKind::headphones};
  }

 private:
  bool headphones_;
};

TEST(AppModelPause, CaptionsFollowTheSettingAndTheRoute) {
  struct Case {
    CaptionsSetting setting;
    bool seeded;
    bool headphones;
    bool on;
  };
  // The settings always and off decide alone, whatever the route or the seed. With
  // whenNoHeadphones a seeded start turns captions on even with headphones; otherwise they are on
  // exactly when the output is not headphones.
  const std::vector<Case> cases{
      {CaptionsSetting::always, false, true, true},
      {CaptionsSetting::off, true, false, false},
      {CaptionsSetting::whenNoHeadphones, true, true, true},
      {CaptionsSetting::whenNoHeadphones, false, true, false},
      {CaptionsSetting::whenNoHeadphones, false, false, true},
  };
  for (const Case& c : cases) {
    PauseModel pm;
    // The route has to be in the kit before the model is started from it.
    pm.kit.audioRoute = std::make_shared<FixedRoute>(c.headphones);
    pm.settings([&](MacSettings& s) { s.captions = c.setting; });
    AppModel& model = pm.start(c.seeded);
    EXPECT_EQ(model.captionsOn(), c.on) << static_cast<int>(c.setting) << " seeded " << c.seeded << " headphones "
                                        << c.headphones;
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore::pauseflowtest
