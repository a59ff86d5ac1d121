// A click on one of the application's notifications, sent by the notification server as
// ActionInvoked, reaches the router through the taps.

#include "NotificationTaps.h"

#include <VossaAppCoreTestKit/NotificationServerDouble.h>

#include <VossaAppCore/Seed.h>
#include <VossaAppCore/SeededEnvironment.h>
#include <VossaAppCore/SystemNotifier.h>

#include <Foundation/ManualExecutor.h>
#include <support/RunUntil.h>

#include <gtest/gtest.h>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;

TEST(NotificationTapsBus, AClickOnTheRecapOpensInsights) {
  ManualExecutor executor;
  appcore::testing::NotificationServerDouble server(executor);
  auto env = appcore::AppEnvironment::seeded(appcore::Seed::running, std::nullopt, 1.0);
  auto notifier = std::make_shared<appcore::SystemNotifier>(executor);
  env.notifier = notifier;
  appcore::AppModel model(env, executor);
  Router router;
  std::vector<Router::Window> opened;
  router.openWindow = [&](const Router::Window& window) { opened.push_back(window); };
  NotificationTaps taps(model, router);

  notifier->schedule({"recap", "Your week", "3 breaths", std::nullopt});
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return !server.notified().empty(); }));
  const auto& sent = server.notified()[0];
  // Sent like every other notification, in front or not: kept in the list, without a sound.
  EXPECT_EQ(sent.hints.count("suppress-sound") ? sent.hints.at("suppress-sound") : "", "true");

  server.invokeAction(sent.id, "default", sent.sender);
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return !opened.empty(); }));
  EXPECT_EQ(opened, std::vector<Router::Window>{Router::Window::main()});
  EXPECT_EQ(router.section.get(), Router::Section::insights);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
