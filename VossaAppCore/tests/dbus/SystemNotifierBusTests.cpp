// The live notifier against a recording notification server on the test's private bus.

#include <VossaAppCoreTestKit/NotificationServerDouble.h>

#include <VossaAppCore/FakeNotifier.h>
#include <VossaAppCore/SystemNotifier.h>

#include <Foundation/ManualExecutor.h>
#include <support/RunUntil.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using testing::NotificationServerDouble;
using testsupport::runUntil;

const Date start(800000000);
const std::string focusID = "focus.6B29FC40-CA47-1067-B31D-00DD010662DA";

// Members are built in the order declared, and the order matters: the executor comes first because
// the clocks, the server and the notifier are all given it, and the server is on the bus before
// the notifier is built.
struct SystemNotifierTest : ::testing::Test {
  ManualExecutor executor;
  std::shared_ptr<PinnedClocks> clocks = std::make_shared<PinnedClocks>(start, 1, [this] { return executor.now(); });
  // Optional so that a test can take the server off the bus with reset and put one with other
  // options in its place with emplace.
  std::optional<NotificationServerDouble> server{std::in_place, executor};
  SystemNotifier notifier{executor, clocks};
  std::vector<std::string> taps;

  SystemNotifierTest() {
    notifier.setTapHandler([this](const std::string& id) { taps.push_back(id); });
  }

  // Waits for at least n notifications, then insists on exactly n, so a surplus one that has
  // already arrived fails the test. One still under way is not seen; tests that must rule that out
  // call settle first.
  bool notifiedTimes(std::size_t n) {
    return runUntil(executor, [&] { return server->notified().size() >= n; }) && server->notified().size() == n;
  }
  // Lets every message in flight arrive and be answered.
  void settle() {
    // Several short rounds instead of one, because an answer handled in one round can set off a
    // message that needs the next.
    for (int i = 0; i < 5; ++i) executor.waitAndRun(0.05);
  }
};

TEST_F(SystemNotifierTest, ANotificationWithoutADateIsSentAtOnce) {
  notifier.schedule({"breatheBreak", "Time for a breath", "You have been at it for 90 minutes", std::nullopt});
  ASSERT_TRUE(notifiedTimes(1));
  const auto& n = server->notified()[0];
  EXPECT_EQ(n.summary, "Time for a breath");
  EXPECT_EQ(n.body, "You have been at it for 90 minutes");
  // In the desktop notification protocol, 0 asks for a new notification rather than the
  // replacement of an existing one.
  EXPECT_EQ(n.replacesID, 0u);
  // Actions travel as pairs of key and label. The key "default" stands for a click on the
  // notification itself, so its label can be empty.
  EXPECT_EQ(n.actions, (std::vector<std::string>{"default", ""}));
  EXPECT_EQ(n.hints.at("suppress-sound"), "true");
  EXPECT_EQ(n.hints.at("desktop-entry"), "app.vossa.Vossa");
  EXPECT_EQ(server->shown().size(), 1u);
}

TEST_F(SystemNotifierTest, SchedulingAnIdentifierAgainReplacesItsNotification) {
  // Before the server has told what it reads, the second simply takes the first one's place.
  notifier.schedule({"recap", "Your week", "3 breaths", std::nullopt});
  notifier.schedule({"recap", "Your week", "4 breaths", std::nullopt});
  ASSERT_TRUE(notifiedTimes(1));
  EXPECT_EQ(server->notified()[0].body, "4 breaths");
  settle();

  // Once delivered, the server replaces it in place, also when the next comes before the server
  // has answered the one before.
  notifier.schedule({"recap", "Your week", "5 breaths", std::nullopt});
  notifier.schedule({"recap", "Your week", "6 breaths", std::nullopt});
  // Three in all, "4", "5" and "6 breaths", since "3 breaths" never went out. The last two both
  // name the first one's id, even though "6" was scheduled before the answer to "5" was in.
  ASSERT_TRUE(notifiedTimes(3));
  const auto first = server->notified()[0].id;
  EXPECT_EQ(server->notified()[1].replacesID, first);
  EXPECT_EQ(server->notified()[2].replacesID, first);
  EXPECT_EQ(server->shown().size(), 1u);
  EXPECT_EQ(server->notified().back().body, "6 breaths");
}

TEST_F(SystemNotifierTest, ADatedNotificationWaitsForItsTimeAndOneDueNowIsDropped) {
  // Due exactly now, and the next one 30 s ago: both count as too late and are dropped. Only the
  // one 90 s ahead is kept.
  notifier.schedule({"relaunch", "Vossa is back", "", start});
  notifier.schedule({"unlock.A", "One minute left", "", start - 30});
  notifier.schedule({"unlock.B", "One minute left", "", start + 90});
  settle();
  executor.advance(89);
  settle();
  // This looks at the calls to the server, not just at notifications shown: a waiting notification
  // causes no traffic before its time.
  EXPECT_TRUE(server->calls().empty());

  // 89 + 1.5 = 90.5 s, which is the due time of 90 s plus the half second allowed.
  executor.advance(1.5);  // the delivery may come up to half a second late
  ASSERT_TRUE(notifiedTimes(1));
  EXPECT_EQ(server->notified()[0].summary, "One minute left");
}

TEST_F(SystemNotifierTest, CancellingDropsWaitingOnesAndClosesDeliveredOnes) {
  notifier.schedule({focusID, "Focus done", "", std::nullopt});
  notifier.schedule({"unlock.A", "One minute left", "", start + 60});
  ASSERT_TRUE(notifiedTimes(1));
  // Lets the server's answer with its id reach the notifier, so that the cancel below meets a
  // delivered notification and not one in flight.
  settle();
  const auto serverID = server->notified()[0].id;

  // One call covers three states: delivered, still waiting, and never scheduled. Just the first
  // may lead to a close request, hence the single id expected below.
  notifier.cancel({focusID, "unlock.A", "never.scheduled"});
  ASSERT_TRUE(runUntil(executor, [&] { return !server->closeRequests().empty(); }));
  EXPECT_EQ(server->closeRequests(), (std::vector<std::uint32_t>{serverID}));
  EXPECT_TRUE(server->shown().empty());

  executor.advance(120);
  settle();
  EXPECT_EQ(server->notified().size(), 1u) << "the cancelled waiting one never goes out";
}

TEST_F(SystemNotifierTest, ACancelWhileTheServerHasNotAnsweredClosesItOnceItHas) {
  // This first notification gets the question about the server's abilities out of the way. The
  // next one is then sent as soon as it is scheduled, and the cancel right after it finds it
  // unanswered.
  notifier.schedule({"breatheBreak", "Time for a breath", "", std::nullopt});
  ASSERT_TRUE(notifiedTimes(1));
  settle();
  notifier.schedule({focusID, "Focus done", "", std::nullopt});
  notifier.cancel({focusID});
  // A close request has to name the server's id, which the notifier learns from the answer, so the
  // close can only follow it. The one notification still shown at the end is the breathe break.
  ASSERT_TRUE(runUntil(executor, [&] { return !server->closeRequests().empty(); }));
  ASSERT_EQ(server->notified().size(), 2u);
  EXPECT_EQ(server->closeRequests(), (std::vector<std::uint32_t>{server->notified()[1].id}));
  EXPECT_EQ(server->shown().size(), 1u);
}

TEST_F(SystemNotifierTest, OnlyTheServersClickOnOurNotificationReachesTheTapHandler) {
  notifier.schedule({focusID, "Focus done", "", std::nullopt});
  ASSERT_TRUE(notifiedTimes(1));
  settle();
  const auto serverID = server->notified()[0].id;
  // The notifier's own address on the bus, as the server saw it in the call; the signals below are
  // directed to it.
  const auto us = server->notified()[0].sender;

  // A stranger on the bus sends the same signal: nothing.
  NotificationServerDouble stranger(executor, {.ownName = false});
  stranger.invokeAction(serverID, "default", us);
  // The server, for an id it never gave us, or another action: nothing.
  server->invokeAction(serverID + 100, "default", us);
  server->invokeAction(serverID, "other", us);
  // Without this wait the list would be empty simply because the signals had not arrived yet.
  settle();
  EXPECT_TRUE(taps.empty());

  server->invokeAction(serverID, "default", us);
  ASSERT_TRUE(runUntil(executor, [&] { return !taps.empty(); }));
  EXPECT_EQ(taps, (std::vector<std::string>{focusID}));

  // A server may report the close before the click that caused it.
  server->dismiss(serverID, us);
  server->invokeAction(serverID, "default", us);
  ASSERT_TRUE(runUntil(executor, [&] { return taps.size() == 2; }));
  EXPECT_EQ(taps[1], focusID);
}

TEST_F(SystemNotifierTest, BodiesAreEscapedOnlyForServersThatReadMarkup) {
  notifier.schedule({"relaunch", "Tom & <Jerry>", "Tom & <Jerry> was blocked", std::nullopt});
  ASSERT_TRUE(notifiedTimes(1));
  EXPECT_EQ(server->notified()[0].summary, "Tom & <Jerry>") << "summaries are plain text";
  // Each character is escaped once: "<" becomes "&lt;" and not "&amp;lt;".
  EXPECT_EQ(server->notified()[0].body, "Tom &amp; &lt;Jerry&gt; was blocked");
  settle();

  // The server goes; another one without markup takes the name. The old ids mean nothing to it.
  server.reset();
  // Gives the notifier time to notice that the name lost its owner before another server takes it.
  settle();
  server.emplace(executor, NotificationServerDouble::Options{.bodyMarkup = false});
  settle();
  notifier.schedule({"relaunch", "Tom & <Jerry>", "Tom & <Jerry> was blocked", std::nullopt});
  // The count starts again at one because the new double has its own empty record.
  ASSERT_TRUE(notifiedTimes(1));
  EXPECT_EQ(server->notified()[0].body, "Tom & <Jerry> was blocked");
  // "relaunch" was delivered before, but its id came from the server that left; sending it here
  // could replace some unrelated notification.
  EXPECT_EQ(server->notified()[0].replacesID, 0u);
}

TEST_F(SystemNotifierTest, WithoutAServerPermissionIsDeniedAndSchedulesDropQuietly) {
  server.reset();
  settle();
  // With nobody to deliver to, neither this nor the cancel may hold up the answers asked for next.
  notifier.schedule({"recap", "Your week", "", std::nullopt});
  notifier.cancel({"recap"});
  std::vector<NotificationPermission> answers;
  std::vector<bool> requests;
  notifier.permission([&](NotificationPermission p) { answers.push_back(p); });
  notifier.requestPermission([&](bool allowed) { requests.push_back(allowed); });
  ASSERT_TRUE(runUntil(executor, [&] { return answers.size() == 1 && requests.size() == 1; }));
  // Both answers are in by now; the extra rounds would bring out a callback that is called twice,
  // which the comparison of whole lists then catches.
  settle();
  EXPECT_EQ(answers, (std::vector<NotificationPermission>{NotificationPermission::denied}));
  EXPECT_EQ(requests, (std::vector<bool>{false}));
}

// What every notifier promises when notifications are allowed.
TEST_F(SystemNotifierTest, EveryNotifierAnswersOnceThatItIsAllowed) {
  FakeNotifier fake(NotificationPermission::allowed);
  // Goes through the base interface, so the fake used by other tests is held to the same promise
  // as the live notifier. Waiting until the answers are there suits one that answers inside the
  // call as well as one that asks the bus first.
  for (Notifier* n : std::initializer_list<Notifier*>{&fake, &notifier}) {
    std::vector<NotificationPermission> answers;
    std::vector<bool> requests;
    n->permission([&](NotificationPermission p) { answers.push_back(p); });
    n->requestPermission([&](bool allowed) { requests.push_back(allowed); });
    ASSERT_TRUE(runUntil(executor, [&] { return answers.size() == 1 && requests.size() == 1; }));
    settle();
    EXPECT_EQ(answers, (std::vector<NotificationPermission>{NotificationPermission::allowed}));
    EXPECT_EQ(requests, (std::vector<bool>{true}));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
