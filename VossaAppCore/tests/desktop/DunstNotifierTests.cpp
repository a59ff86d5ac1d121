// The live notifier against Debian's notification daemon, driven with its own control tool.

#include <VossaAppCore/SystemNotifier.h>

#include <Foundation/ManualExecutor.h>
#include <support/JSONFiles.h>
#include <support/RunUntil.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using testsupport::runUntil;

// The output of `dunstctl <arguments>` (fixed words only).
std::string dunstctl(const std::string& arguments) {
  // Stays empty when the tool cannot be started or prints nothing; the two readers below both cope
  // with that.
  std::string out;
  if (FILE* p = ::popen(("dunstctl " + arguments + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    // fread does not end the buffer with a zero, so exactly the n bytes read are appended, until a
    // read brings none.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// Text that does not begin with a number, an empty answer included, makes stoi throw. The -1
// returned then matches no count a test waits for, so runUntil simply asks again.
int displayed() {
  try {
    return std::stoi(dunstctl("count displayed"));
  } catch (...) {
    return -1;
  }
}

// Summary and body of every notification in the daemon's history, latest first.
std::vector<std::pair<std::string, std::string>> history() {
  std::vector<std::pair<std::string, std::string>> out;
  auto value = testsupport::parsedJSON(dunstctl("history"));
  // Output that is not JSON, or lacks the list, counts as an empty history instead of throwing.
  if (value.is_discarded() || !value.contains("data")) return out;
  // The daemon nests its history as a list of lists, and wraps each field in an object with the
  // value under "data".
  for (const auto& list : value["data"])
    for (const auto& n : list) out.emplace_back(n["summary"]["data"], n["body"]["data"]);
  return out;
}

TEST(DunstNotifier, ShowsReplacesClosesAndReportsClicks) {
  ManualExecutor executor;
  SystemNotifier notifier(executor);
  std::vector<std::string> taps;
  notifier.setTapHandler([&](const std::string& id) { taps.push_back(id); });

  // The first question starts the daemon.
  std::optional<NotificationPermission> permission;
  notifier.permission([&](NotificationPermission p) { permission = p; });
  ASSERT_TRUE(runUntil(executor, [&] { return permission.has_value(); }));
  ASSERT_EQ(permission, NotificationPermission::allowed);

  notifier.schedule({"recap", "Your week", "3 breaths", std::nullopt});
  ASSERT_TRUE(runUntil(executor, [&] { return displayed() == 1; }));
  notifier.schedule({"recap", "Your week", "4 breaths & more", std::nullopt});
  // Waiting for a count of 1 would succeed at once on the first notification, so the second is
  // given time to arrive before the count is checked.
  for (int i = 0; i < 10; ++i) executor.waitAndRun(0.05);
  EXPECT_EQ(displayed(), 1) << "replaced in place";

  notifier.cancel({"recap"});
  ASSERT_TRUE(runUntil(executor, [&] { return displayed() == 0; }));
  const auto closed = history();
  // A single entry, carrying the second text, shows that the replaced notification did not linger
  // as one of its own.
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].first, "Your week");
  // The "&" comes back as it was scheduled, with no escape sequence left in the text.
  EXPECT_EQ(closed[0].second, "4 breaths & more");

  const std::string focus = "focus.6B29FC40-CA47-1067-B31D-00DD010662DA";
  notifier.schedule({focus, "Focus done", "50 minutes", std::nullopt});
  ASSERT_TRUE(runUntil(executor, [&] { return displayed() == 1; }));
  // Triggers the action of the notification at position 0, which is the focus one, as "recap" has
  // been closed and nothing else is displayed.
  dunstctl("action 0");
  ASSERT_TRUE(runUntil(executor, [&] { return !taps.empty(); }));
  EXPECT_EQ(taps, (std::vector<std::string>{focus}));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
