/*
 * Checks a notifier that keeps permission and notifications in memory. Permission answers arrive
 * through callbacks that must have run before the call returns. Scheduling feeds two lists, the
 * pending notifications and the full history, while cancelling changes the pending list and keeps
 * its own record.
 */
#include <VossaAppCore/FakeNotifier.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

TEST(FakeNotifier, AskingGrantsWhatWasNotAskedYetAndNothingElse) {
  const struct {
    NotificationPermission start;
    bool answer;
    NotificationPermission after;
  } cases[] = {
      {NotificationPermission::notAsked, true, NotificationPermission::allowed},
      {NotificationPermission::allowed, true, NotificationPermission::allowed},
      {NotificationPermission::denied, false, NotificationPermission::denied},
  };
  for (const auto& c : cases) {
    FakeNotifier notifier(c.start);
    int answers = 0;
    notifier.requestPermission([&](bool allowed) {
      ++answers;
      EXPECT_EQ(allowed, c.answer);
    });
    // Left empty until the callback runs, so a missing answer fails the comparison below instead
    // of passing by chance.
    std::optional<NotificationPermission> now;
    notifier.permission([&](NotificationPermission p) { now = p; });
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(now, c.after);
  }
}

TEST(FakeNotifier, RecordsEveryRequestAndKeepsOnePendingPerIdentifier) {
  FakeNotifier notifier(NotificationPermission::allowed);
  const VossaNotification first{"recap", "Your week", "3 breaths", std::nullopt};
  const VossaNotification second{"recap", "Your week", "4 breaths", Date(100)};  // a past date is kept too
  const VossaNotification other{"breatheBreak", "Time for a breath", "", std::nullopt};
  notifier.schedule(first);
  notifier.schedule(other);
  notifier.schedule(second);
  // The second "recap" replaces the first and goes to the end, behind the notification scheduled
  // in between, while the history keeps all three.
  EXPECT_EQ(notifier.scheduled(), (std::vector<VossaNotification>{other, second}));
  EXPECT_EQ(notifier.sent(), (std::vector<VossaNotification>{first, other, second}));

  // An unknown identifier and a repeated one are harmless to the pending list but are still
  // recorded.
  notifier.cancel({"recap", "unknown"});
  notifier.cancel({"recap"});
  EXPECT_EQ(notifier.scheduled(), (std::vector<VossaNotification>{other}));
  EXPECT_EQ(notifier.cancelled(), (std::vector<std::string>{"recap", "unknown", "recap"}));
  EXPECT_EQ(notifier.sent().size(), 3u);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
