// Widget reloads as the widget host hears them: signals on the test's private session bus.

#include "../WidgetFixtures.h"

#include <VossaAppCore/WidgetPublishing.h>

#include <Platform/BusConnection.h>
#include <Platform/WidgetCenter.h>

#include <Foundation/ManualExecutor.h>
#include <support/RunUntil.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using testsupport::runUntil;
using testsupport::TempFolder;

// A second client of the bus that records every signal of the widget centre's interface.
struct ReloadListener {
  // Comparable as a whole, so a single expectation checks sender, path, member, signature and the
  // order of the signals.
  struct Heard {
    std::string sender, path, member, signature;
    bool operator==(const Heard&) const = default;
  };

  // A step that fails returns early and leaves ready false, which the test asserts on before it
  // relies on the listener. The null sender and path in the match accept signals from anyone, so
  // the sender can be checked afterwards.
  explicit ReloadListener(ManualExecutor& executor) {
    if (sd_bus_open_user(&bus) < 0) return;
    // The match is in place once the bus answered.
    if (sd_bus_match_signal(bus, &match, nullptr, nullptr, platform::widget_center::interfaceName, nullptr, &onSignal,
                            this) < 0)
      return;
    watch = executor.watchReadable(sd_bus_get_fd(bus), [this] {
      // One read can bring in several messages, and those already queued would not make the
      // descriptor readable again, so each wake-up handles messages until none is left.
      while (sd_bus_process(bus, nullptr) > 0) {
      }
    });
    ready = true;
  }
  ~ReloadListener() {
    // The watch goes first because its callback uses the bus, and the match slot is released
    // before the connection it belongs to. The sd-bus calls accept null, which covers a
    // constructor that stopped early.
    watch.cancel();
    sd_bus_slot_unref(match);
    sd_bus_flush_close_unref(bus);
  }

  static int onSignal(sd_bus_message* m, void* data, sd_bus_error*) {
    const char* signature = sd_bus_message_get_signature(m, 1);
    // The strings belong to the message and are gone once it is released, so they are copied into
    // the record.
    static_cast<ReloadListener*>(data)->heard.push_back(
        {sd_bus_message_get_sender(m) ? sd_bus_message_get_sender(m) : "", sd_bus_message_get_path(m),
         sd_bus_message_get_member(m), signature ? signature : ""});
    // Zero lets sd-bus carry on with the message; a negative value would be reported as an error.
    return 0;
  }

  sd_bus* bus = nullptr;
  sd_bus_slot* match = nullptr;
  WatchHandle watch;
  bool ready = false;
  std::vector<Heard> heard;
};

TEST(WidgetReloadBusTests, APublicationIntoAnUnwritableContainerStillReachesTheWidgetHost) {
  ManualExecutor executor;
  ReloadListener listener(executor);
  ASSERT_TRUE(listener.ready);

  TempFolder folder;
  std::ofstream(folder / "container") << "not a folder";
  shared::SharedFile<shared::WidgetSnapshot> file(shared::WidgetSnapshot::fileName, folder / "container");
  platform::BusWidgetCenter center(executor);
  // The manual scheduler is never advanced, so the signals heard come from the immediate reload of
  // the first publication, not from one that waited out the gap.
  AppGroupWidgetPublisher publisher(file, 5, std::make_shared<ManualWidgetScheduler>(),
                                    [&center] { AppGroupWidgetPublisher::reloadSystem(center); });
  publisher.publish(widget_fixtures::sampleSnapshot(2));
  // Confirms that the write really failed, so the signals below are not owed to a stored snapshot.
  EXPECT_FALSE(file.read());

  ASSERT_TRUE(runUntil(executor, [&] { return listener.heard.size() >= 2; }));
  auto connection = platform::BusConnection::shared(platform::BusConnection::Bus::session, executor);
  ASSERT_TRUE(connection);
  const char* ours = nullptr;
  // The unique name of the process's shared session connection must match the sender heard, which
  // shows that the reload went out over that connection.
  ASSERT_GE(sd_bus_get_unique_name((*connection)->bus(), &ours), 0);
  const std::string path = platform::widget_center::objectPath;
  EXPECT_EQ(listener.heard, (std::vector<ReloadListener::Heard>{{ours, path, "ReloadAllTimelines", ""},
                                                                {ours, path, "ReloadAllControls", ""}}));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
