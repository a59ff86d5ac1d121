// The widget host program: the widgets and controls on the Linux desktop (see WidgetHost.h), or
// one of its test modes (HostModes.h).
//
//   VossaWidgets                    shows the placed widgets; a second start exits 0 at once
//   VossaWidgets --add KIND[:SIZE]  adds a widget to the running host (or starts one with it)
//   VossaWidgets --render ... / --timeline ...

#include <VossaWidgets/ApplicationIntentRoute.h>
#include <VossaWidgets/WidgetsLog.h>
#include <VossaWidgets/ControlConfiguration.h>
#include <VossaWidgets/HostBus.h>
#include <VossaWidgets/HostDrawing.h>
#include <VossaWidgets/HostModes.h>
#include <VossaWidgets/WidgetEntryViews.h>
#include <VossaWidgets/WidgetHost.h>

#include <SharedState/WidgetSnapshot.h>

#include <VossaDesign/LanguageType.h>
#include <VossaDesign/Tween.h>

#include <Foundation/Files.h>
#include <Foundation/InfoDictionary.h>
#include <Foundation/LiveCalendarSource.h>
#include <Foundation/Logger.h>
#include <Platform/DesktopLaunch.h>
#include <Platform/QtExecutor.h>
#include <Platform/SessionEvents.h>
#include <Platform/Workspace.h>
#include <Platform/XkbSanitizerSuppression.h>

#include <VossaIdentity.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vossa {
// The program's own information dictionary, embedded at build time.
std::string_view embeddedInfoJSON();
}  // namespace vossa

namespace vossa::widgets {

namespace {
namespace VOSSA_FILE {

// The desktop as the host needs it: it opens addresses and runs no applications of its own.
class AddressOpener final : public platform::Workspace {
 public:
  std::vector<platform::RunningApp> runningApplications() const override { return {}; }
  std::optional<platform::RunningApp> frontmostApplication() const override { return std::nullopt; }
  bool activate(std::int32_t) override { return false; }
  bool hide(std::int32_t) override { return false; }
  std::optional<std::string> installedPath(const std::string&) const override { return std::nullopt; }
  bool open(const std::string& url) override { return platform::openURL(url).has_value(); }
  bool launch(const std::string&, bool) override { return false; }
};

int usage(const std::string& why) {
  std::fprintf(stderr, "VossaWidgets: %s\n", why.c_str());
  return host_modes::usageExit;
}

// The fonts of the system designs, then the Japanese faces the application shares.
void registerFonts() {
  design::registerSystemFonts();
  design::LanguageType::registerFonts(design::LanguageType::sharedContainerFontsFolder());
}

}  // namespace VOSSA_FILE
}  // namespace

}  // namespace vossa::widgets

int main(int argc, char** argv) {
  using namespace vossa;
  using namespace vossa::widgets;
  namespace F = widgets::VOSSA_FILE;
  InfoDictionary::setMain(InfoDictionary::parse(embeddedInfoJSON()).value_or(InfoDictionary()));
  const std::vector<std::string> arguments(argv + 1, argv + argc);

  auto render = host_modes::renderRequest(arguments);
  if (!render) return F::usage(render.error());
  auto timeline = host_modes::timelineRequest(arguments);
  if (!timeline) return F::usage(timeline.error());
  std::optional<Placement> adding;
  if (!*render && !*timeline && !arguments.empty()) {
    if (arguments.size() != 2 || arguments[0] != "--add")
      return F::usage("usage: VossaWidgets [--add KIND[:SIZE]] | --render ... | --timeline ...");
    auto placement = placements::request(arguments[1]);
    if (!placement) return F::usage(placement.error());
    adding = *placement;
  }
  if (*render || *timeline) {
    // Drawn offscreen: no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }

  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  QApplication::setApplicationName("VossaWidgets");
  QGuiApplication::setDesktopFileName(QString::fromUtf8(identity::widgetsBundleID.data(),
                                                        static_cast<int>(identity::widgetsBundleID.size())));
  QApplication::setQuitOnLastWindowClosed(false);
  F::registerFonts();
  platform::QtExecutor executor;
  design::setMotionExecutor(&executor);
  const std::string snapshotPath = shared::WidgetSnapshot::file().path();
  auto calendar = std::make_shared<LiveCalendarSource>(executor);

  if (*timeline) {
    std::printf("%s\n", host_modes::timelineJSON(**timeline, calendar, snapshotPath).c_str());
    return 0;
  }
  if (*render) {
    if (auto error = host_modes::render(**render, *calendar, snapshotPath)) {
      std::fprintf(stderr, "VossaWidgets: %s\n", error->c_str());
      return host_modes::cannotWriteExit;
    }
    return 0;
  }

  F::AddressOpener desktop;
  WidgetHostOptions options;
  options.compositing = compositingManagerRuns();
  options.snapshotPath = snapshotPath;
  WidgetHost host(executor, calendar, applicationIntentRoute(executor, desktop),
                  [&desktop](const std::string& url) { return desktop.open(url); }, options);

  // One host per session: the name on the bus says which.
  std::unique_ptr<HostBus> onBus;
  if (auto connection = platform::BusConnection::shared(platform::BusConnection::Bus::session, executor)) {
    auto started = HostBus::start(*connection, {[&host](const std::string& kind, const std::string& size) {
                                                  auto added = host.add(kind, size);
                                                  if (added) widgetsLog().info("added %{public}s %{public}s", kind, size);
                                                  return added;
                                                },
                                                [&host] { host.reloadAllTimelines(); },
                                                [&host] { host.reloadAllControls(); }});
    if (!started) {
      widgetsLog().error("%{public}s", started.error());
    } else if (!*started) {
      if (!adding) return 0;
      auto added = HostBus::addToRunningHost(std::string(placements::kindName(adding->kind)), adding->size);
      if (!added) return F::usage(added.error());
      return 0;
    } else {
      onBus = std::move(*started);
    }
  } else {
    widgetsLog().error("no session bus, so the host runs alone: %{public}s", connection.error());
  }

  // On wake and on a change of zone the widgets show the entry for now at once.
  auto session = platform::openSessionEvents(executor);
  Connection woke = session->didWake.connect([&host] { host.showNow(); });
  Connection zone = calendar->zoneChanged.connect([&host] { host.showNow(); });
  const TimeInterval started = executor.now();
  Connection painted = host.firstPainted.connect([&executor, started] {
    widgetsLog().info("first widget painted %{public}.3f s after the start", executor.now() - started);
  });

  host.start();
  if (adding) host.add(*adding);
  const int status = QApplication::exec();
  design::setMotionExecutor(nullptr);
  return status;
}
