// The status item in real trays: none under openbox alone; embedded in trayer's XEMBED tray; and
// registered with a StatusNotifierWatcher (a double of ours on the private session bus), whose
// reading of the item's tooltip follows the label and the countdown.

#include "StatusItemController.h"
#include "XTree.h"

#include <VossaAppCore/Seed.h>
#include <VossaAppCore/SeededEnvironment.h>

#include <Platform/QtExecutor.h>
#include <Platform/StatusBarHost.h>

#include <QCoreApplication>
#include <QWidget>

#include <support/QtRunUntil.h>

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Seed;

// Runs the event loop until `done` holds, waiting generously (the machine may be busy).
bool spinUntil(const std::function<bool()>& done, int seconds = 30) {
  return testsupport::runEventsUntil(done, seconds);
}

// A seed's model on the Qt event loop, and the controller on the live tray host.
struct LiveItem {
  explicit LiveItem(Seed seed) {
    model = std::make_shared<appcore::AppModel>(appcore::AppEnvironment::seeded(seed, std::nullopt, 1.0), executor);
    model->start(false);
    controller = std::make_unique<StatusItemController>(*model, router, executor, host, nullptr, nullptr);
    controller->refresh();
  }
  ~LiveItem() { controller.reset(); }

  platform::QtExecutor executor;
  platform::QtStatusBarHost host;
  appcore::Router router;
  std::shared_ptr<appcore::AppModel> model;
  std::unique_ptr<StatusItemController> controller;
};

// A program on the private display, ended with the test.
class Program {
 public:
  explicit Program(std::vector<std::string> argv) {
    const pid_t self = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != self) ::_exit(1);
      std::vector<char*> args;
      for (auto& arg : argv) args.push_back(arg.data());
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
  }
  ~Program() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// ---- A StatusNotifierWatcher on the session bus, on a thread of its own ----

class WatcherDouble {
 public:
  WatcherDouble() {
    EXPECT_GE(sd_bus_open_user(&bus_), 0);
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", &WatcherDouble::registerItem, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", &WatcherDouble::ignore, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", &WatcherDouble::hostRegistered, 0, 0),
        SD_BUS_PROPERTY("ProtocolVersion", "i", &WatcherDouble::protocolVersion, 0, 0),
        SD_BUS_VTABLE_END,
    };
    EXPECT_GE(sd_bus_add_object_vtable(bus_, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                       vtable, this),
              0);
    EXPECT_GE(sd_bus_request_name(bus_, "org.kde.StatusNotifierWatcher", 0), 0);
    thread_ = std::thread([this] {
      while (!stop_) {
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        sd_bus_wait(bus_, 50'000);
      }
    });
  }
  ~WatcherDouble() {
    stop_ = true;
    thread_.join();
    sd_bus_flush_close_unref(bus_);
  }
  // The first registration: the item's service (as given, else the sender) and path.
  std::optional<std::pair<std::string, std::string>> registered() const {
    std::lock_guard guard(mutex_);
    return registered_;
  }

 private:
  static int registerItem(sd_bus_message* m, void* self, sd_bus_error*) {
    const char* service = nullptr;
    if (sd_bus_message_read(m, "s", &service) < 0) return -EINVAL;
    std::string name = service ? service : "";
    std::string path = "/StatusNotifierItem";
    // A path alone means the sender's own service.
    if (!name.empty() && name.front() == '/') {
      path = name;
      name = sd_bus_message_get_sender(m);
    }
    {
      auto* watcher = static_cast<WatcherDouble*>(self);
      std::lock_guard guard(watcher->mutex_);
      if (!watcher->registered_) watcher->registered_ = std::make_pair(name, path);
    }
    return sd_bus_reply_method_return(m, "");
  }
  static int ignore(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, ""); }
  static int hostRegistered(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                            sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 1);
  }
  static int protocolVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                             sd_bus_error*) {
    return sd_bus_message_append(reply, "i", 0);
  }

  sd_bus* bus_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::optional<std::pair<std::string, std::string>> registered_;
};

// The item's ToolTip property as a tray reads it ((sa(iiay)ss): icon name, icons, title, text),
// asked without blocking the event loop, which answers it: title and text on two lines.
std::optional<std::string> readToolTip(const std::string& service, const std::string& path) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return std::nullopt;
  std::optional<std::string> result;
  bool answered = false;
  struct Context {
    std::optional<std::string>* result;
    bool* answered;
  } context{&result, &answered};
  auto handler = [](sd_bus_message* reply, void* data, sd_bus_error*) -> int {
    auto* ctx = static_cast<Context*>(data);
    *ctx->answered = true;
    const char* title = nullptr;
    const char* text = nullptr;
    if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_enter_container(reply, 'v', "(sa(iiay)ss)") > 0 &&
        sd_bus_message_enter_container(reply, 'r', "sa(iiay)ss") > 0 && sd_bus_message_skip(reply, "sa(iiay)") >= 0 &&
        sd_bus_message_read(reply, "ss", &title, &text) >= 0)
      *ctx->result = std::string(title ? title : "") + "|" + (text ? text : "");
    return 0;
  };
  sd_bus_slot* slot = nullptr;
  if (sd_bus_call_method_async(bus, &slot, service.c_str(), path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                               handler, &context, "ss", "org.kde.StatusNotifierItem", "ToolTip") >= 0) {
    spinUntil([&] {
      while (sd_bus_process(bus, nullptr) > 0) {
      }
      return answered;
    });
  }
  sd_bus_slot_unref(slot);
  sd_bus_flush_close_unref(bus);
  return result;
}

TEST(StatusItemTray, OpenboxAloneHasNoTraySoThereIsNoItemAndNoTimer) {
  LiveItem live(Seed::firm);
  EXPECT_FALSE(live.host.isAvailable());
  EXPECT_EQ(live.controller->item(), nullptr);
  EXPECT_FALSE(live.controller->isAnimating());
  EXPECT_FALSE(live.controller->isCountingDown());
}

TEST(StatusItemTray, TrayerEmbedsTheItemWithTheLabelAsTooltip) {
  apptest::XTree x;
  Program trayer({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
  ASSERT_TRUE(spinUntil([&] { return x.selectionOwner("_NET_SYSTEM_TRAY_S0") != XCB_WINDOW_NONE; }))
      << "trayer never took the tray";
  LiveItem live(Seed::unlock);
  ASSERT_TRUE(live.host.isAvailable());
  ASSERT_NE(live.controller->item(), nullptr);
  EXPECT_TRUE(spinUntil([&] { return x.embeds(trayer.pid(), ::getpid()); }))
      << "no window of this process below trayer's";
  const std::string tip = live.controller->item()->toolTip();
  EXPECT_EQ(tip.rfind("Vossa, open for ", 0), 0u) << tip;
  EXPECT_TRUE(live.controller->isCountingDown());

  // The popover opens right under the icon, which the XEMBED tray places.
  const auto icon = live.controller->item()->geometry();
  ASSERT_TRUE(icon);
  live.controller->togglePopover();
  ASSERT_TRUE(spinUntil([&] { return live.controller->popover().isVisible(); }));
  EXPECT_EQ(live.controller->popover().geometry().top(), icon->bottom() + 1);
  live.controller->togglePopover();
  EXPECT_FALSE(live.controller->popover().isVisible());
}

TEST(StatusItemTray, AWatcherOnTheSessionBusGetsTheItemAndItsTooltipFollowsTheCountdown) {
  WatcherDouble watcher;
  LiveItem live(Seed::unlock);
  ASSERT_TRUE(live.host.isAvailable());
  ASSERT_NE(live.controller->item(), nullptr);
  ASSERT_TRUE(spinUntil([&] { return watcher.registered().has_value(); })) << "the item never registered";
  const auto [service, path] = *watcher.registered();

  const auto first = readToolTip(service, path);
  ASSERT_TRUE(first);
  // Qt gives the whole tooltip as its title: the label, then the countdown on its own line.
  const std::regex shape("Vossa, open for [0-9]+ m\n[0-9]+:[0-9]{2}\\|");
  EXPECT_TRUE(std::regex_match(*first, shape)) << *first;
  // The countdown moves on each second, and the tray reads it.
  std::optional<std::string> later;
  EXPECT_TRUE(spinUntil([&] {
    later = readToolTip(service, path);
    return later && *later != *first;
  }));
  EXPECT_TRUE(std::regex_match(*later, shape)) << *later;
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
