// What the pause screen reads of the past: the last pause's breath length and an unlock of the
// same target that has just run out.
#include "PauseFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace vossa::appcore::pausehistorytest {
namespace {
namespace VOSSA_FILE {

using domain::ActivityEvent;
using domain::AppID;
using domain::AppRef;
using domain::BreathEntry;
using domain::BreathLength;
using domain::UnlockGrant;
using domain::UnlockTarget;
using domain::UnlockWindow;
using pausetest::PauseModel;

// Just the start, the length and the entry vary between the tests; style, seconds and the rest are
// fixed.
ActivityEvent breathAt(Date startedAt, BreathLength length, BreathEntry entry) {
  return ActivityEvent::breath(domain::BreathRecord(UUID(), domain::SessionKey{domain::BreathStyle::reset, length},
                                                    entry, startedAt, 10, true, std::nullopt));
}

TEST(AppModelPauseHistory, TheLastPauseLengthIsTheLatestPauseBreaths) {
  PauseModel pm;
  AppModel& model = pm.start();
  Date t = pm.kit.wall();
  EXPECT_EQ(model.lastPauseLength(), BreathLength::one) << "no breath at all";

  // These start 100 s later than the pause breaths recorded below. If the entry were ignored, one
  // of them would be the latest and the answer would be five.
  for (BreathEntry entry : {BreathEntry::breathe, BreathEntry::firstRun, BreathEntry::widget})
    model.record(breathAt(t + 100, BreathLength::five, entry));
  EXPECT_EQ(model.lastPauseLength(), BreathLength::one) << "only breaths begun from a pause count";

  // The starts are t - 50, t, t and t - 10, so the two at t are the latest, and of these the
  // three-minute one was recorded first. The breath recorded last is not the latest, so log order
  // decides nothing but the tie.
  model.record(breathAt(t - 50, BreathLength::five, BreathEntry::pause));
  model.record(breathAt(t, BreathLength::three, BreathEntry::pause));
  model.record(breathAt(t, BreathLength::five, BreathEntry::pause));
  model.record(breathAt(t - 10, BreathLength::one, BreathEntry::pause));
  EXPECT_EQ(model.lastPauseLength(), BreathLength::three) << "the latest start; on a tie the earlier event";
}

// A ten-minute unlock of the app that ended `endedAgo` seconds before now, then the events made
// from its end date.
struct JustEndedCase {
  const char* what;
  // A negative number puts the end ahead of now: -1 is an unlock with one second left.
  double endedAgo;
  // Functions rather than events, because the end date is known only once the case's own model has
  // its clock.
  std::vector<std::function<ActivityEvent(Date end)>> after;
  bool found;
};

// The limit of 300 s is inclusive. Within it, a second reach of the same target, a stay-off or a
// pause breath after the end closes the matter, while one reach alone does not, since the reach
// that now asks may already be in the log.
TEST(AppModelPauseHistory, AnUnlockHasJustEndedForFiveMinutesUntilTheUserMovesOn) {
  const UnlockTarget chat = UnlockTarget::app(AppID("com.example.chat"));
  const UnlockTarget other = UnlockTarget::app(AppID("com.example.other"));
  auto reachOf = [](UnlockTarget target, double later) {
    // Captures by value, because the returned function is kept in the table and called long after
    // reachOf has returned.
    return [target, later](Date end) { return ActivityEvent::reachedFor(target, end + later); };
  };
  const std::vector<JustEndedCase> cases{
      {"ended 300 s ago", 300, {}, true},
      {"ended 301 s ago", 301, {}, false},
      {"still running", -1, {}, false},
      {"ends exactly now", 0, {}, true},
      {"one reach of the target", 200, {reachOf(chat, 10)}, true},
      {"two reaches of the target", 200, {reachOf(chat, 10), reachOf(chat, 20)}, false},
      {"reaches of another target", 200, {reachOf(other, 10), reachOf(other, 20), reachOf(chat, 30)}, true},
      {"a reach without target", 200,
       {reachOf(chat, 10), [](Date end) { return ActivityEvent::reachedFor(std::nullopt, end + 20); }}, true},
      {"a stay-off for another app", 200,
       {[](Date end) { return ActivityEvent::stayedOff(domain::StayedOffSource::picker, end + 5); }}, false},
      {"a stay-off before the end", 200,
       {[](Date end) { return ActivityEvent::stayedOff(domain::StayedOffSource::picker, end - 5); }}, true},
      {"a pause breath", 200, {[](Date end) { return breathAt(end + 1, BreathLength::one, BreathEntry::pause); }},
       false},
      {"a breathe-window breath", 200,
       {[](Date end) { return breathAt(end + 1, BreathLength::one, BreathEntry::breathe); }}, true},
  };
  for (const JustEndedCase& c : cases) {
    // A new model for each case, so that the events of one case cannot end the unlock of the next.
    PauseModel pm;
    AppModel& model = pm.start();
    Date end = pm.kit.wall() - c.endedAgo;
    // A ten-minute window begun 600 s before the wanted end. With endedAgo 200 it ran from 800 s
    // to 200 s before now.
    UnlockGrant grant(UUID(), chat, std::nullopt, std::nullopt, end - 600, UnlockWindow::ten);
    model.record(ActivityEvent::unlock(grant));
    for (const auto& make : c.after) model.record(make(end));

    // Asked in capitals although the grant holds the lower-case identifier, so the lookup has to
    // normalise the reach first.
    EXPECT_EQ(model.unlockJustEnded(pausetest::appReach("COM.EXAMPLE.CHAT", "Chat")),
              c.found ? std::optional<UnlockGrant>(grant) : std::nullopt)
        << c.what;
  }
}

TEST(AppModelPauseHistory, TheLatestGrantOfTheTargetDecides) {
  PauseModel pm;
  AppModel& model = pm.start();
  Date now = pm.kit.wall();
  const UnlockTarget chat = UnlockTarget::app(AppID("com.example.chat"));
  UnlockGrant older(UUID(), chat, std::nullopt, std::nullopt, now - 400, UnlockWindow::five);   // ended 100 s ago
  UnlockGrant running(UUID(), chat, std::nullopt, std::nullopt, now - 100, UnlockWindow::five);  // ends later
  // The newer grant is recorded first. Taking the last one in the log would find the grant that
  // ended 100 s ago and report it, though the app is open for another 200 s.
  model.record(ActivityEvent::unlock(running));
  model.record(ActivityEvent::unlock(older));
  EXPECT_EQ(model.unlockJustEnded(pausetest::appReach("com.example.chat", "Chat")), std::nullopt)
      << "the latest grant still runs, whatever the log's order";
}

TEST(AppModelPauseHistory, AWebsiteGrantMatchesReachesForItsSubdomains) {
  PauseModel pm;
  // The Block names example.com, the domain under which the reaches of its subdomains below are to
  // be counted.
  pm.kit.store->save(
      pausetest::dayBlock("Work", domain::Mode::gentle, {AppRef{AppID("com.example.chat"), "Chat"}}, {"example.com"}));
  AppModel& model = pm.start();
  Date end = pm.kit.wall() - 60;
  UnlockGrant grant(UUID(), UnlockTarget::website("example.com"), std::nullopt, std::nullopt, end - 300,
                    UnlockWindow::five);
  model.record(ActivityEvent::unlock(grant));
  blocking::Reach reach = pausetest::siteReach("News.Example.COM.");
  // Recorded before the question is put, so this reach is itself the one that is allowed after the
  // end.
  model.didReach(reach);

  EXPECT_EQ(model.unlockJustEnded(reach), grant);
  EXPECT_EQ(model.unlockJustEnded(pausetest::siteReach("example.org")), std::nullopt);
  // Another subdomain, yet it counts for the same website target. That makes two reaches since the
  // end, and the unlock no longer counts as just ended.
  model.didReach(pausetest::siteReach("www.example.com"));
  EXPECT_EQ(model.unlockJustEnded(reach), std::nullopt) << "the second reach of the domain";
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore::pausehistorytest
