#include "AppDelegate.h"

#include "VeilAppearance.h"
#include "WindowActivation.h"

#include <DomainModel/RawValue.h>
#include <Foundation/Fatal.h>
#include <Foundation/Logger.h>
#include <SharedState/KeepAliveState.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/WidgetFeed.h>
#include <VossaBlocking/LiveBlockingService.h>
#include <VossaBlocking/SessionEnd.h>
#include <VossaBreathing/VoiceOverAnnouncer.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/LanguageType.h>
#include <VossaFeatures/Pause/PauseView.h>
#include <VossaFeatures/PopoverView.h>

#include <VossaIdentity.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QWidget>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

const Logger& startUpLog() {
  static const Logger logger(std::string(identity::appBundleID), "StartUp");
  return logger;
}

// One line per step of the start-up, so a run (or a test) can see what was made and in which order.
void step(int number, std::string_view what) { startUpLog().debug("Step %d: %{public}s", number, what); }

// The pause's announcements, spoken through the screen reader when one runs.
class ScreenReaderPauseAnnouncer final : public features::PauseAnnouncer {
 public:
  explicit ScreenReaderPauseAnnouncer(MainExecutor& executor) : announcer_(executor) {}
  void announce(const QString& text, features::AnnouncementPriority priority, bool whileScreenReaderRuns) override {
    announcer_.say(text,
                   priority == features::AnnouncementPriority::low ? breathing::AnnouncementPriority::low
                                                                   : breathing::AnnouncementPriority::medium,
                   whileScreenReaderRuns);
  }

 private:
  breathing::ScreenReaderAnnouncer announcer_;
};

// The status item's popover: the popover view, told by the accessibility bus whether a screen
// reader runs each time it appears.
StatusItemController::PopoverContent popoverContent(MainExecutor& executor) {
  auto announcer = std::make_shared<breathing::ScreenReaderAnnouncer>(executor);
  return [announcer](appcore::AppModel& model, appcore::Router& router) -> std::unique_ptr<QWidget> {
    return std::make_unique<features::PopoverView>(
        model, router, [announcer](std::function<void(bool)> answer) { announcer->ask(std::move(answer)); });
  };
}

}  // namespace VOSSA_FILE
}  // namespace

AppDelegate::AppDelegate(MainExecutor& executor, UserDefaults& defaults)
    : makeWindows([](appcore::AppModel& model, appcore::Router& router, UpdatesControl* updates,
                     UserDefaults& defaults) {
        return std::make_unique<WindowCoordinator>(model, router, updates, defaults, WindowContents::application());
      }),
      executor_(executor),
      defaults_(defaults) {}

AppDelegate::~AppDelegate() {
  // The process's intent host is this delegate's services only while the delegate lives.
  if (intents && IntentServices::shared() == intents) IntentServices::resetShared();
}

LaunchOptions AppDelegate::readLaunchOptionsNow() const {
  return readLaunchOptions ? readLaunchOptions() : LaunchOptions::atLaunch(defaults_);
}

void AppDelegate::launchingFinished(const std::vector<std::string>& ownLinks) {
  executor_.assertMainThread();
  if (launchOptions_) return;
  launchOptions_ = readLaunchOptionsNow();
  if (startUp) {
    startUp(*this);
  } else {
    runStartUp();
  }
  openURLs(ownLinks);
  for (const auto& arguments : std::exchange(earlyHandOvers_, {})) handOver(arguments);
}

void AppDelegate::runStartUp() {
  executor_.assertMainThread();
  if (model) return;
  if (!launchOptions_) launchOptions_ = readLaunchOptionsNow();
  registerFonts();                                     // 1
  noteLaunchOptions();                                 // 2
  appcore::AppEnvironment env = makeRunEnvironment();  // 3
  matchPretendVeils(env);                              // 4
  makeModel(std::move(env));                           // 5
  makeTabPages();                                      // 6
  makeUpdates();                                       // 7
  makeShell();                                         // 8 to 13
  wireRouterAndRefresh();                              // 14
  watchPowerOff();                                     // 15
  watchBecomingActive();                               // 16
  checkKeepAlive();                                    // 17
  startModel();                                        // 18
  registerIntentServices();                            // 19
  startWidgetFeed();                                   // 20
  refresh();
  VOSSA_FILE::step(21, "refresh");
  showFirstRunOrOfferMove();                           // 22
}

// 1. The bundle's fonts for this process (and for the widgets when the language is Japanese), and
//    the system design faces.
void AppDelegate::registerFonts() {
  design::LanguageType::registerApplicationFonts();
  design::registerSystemFonts();
  VOSSA_FILE::step(1, "fonts");
}

// 2. The launch options were read when launching finished.
void AppDelegate::noteLaunchOptions() {
  VOSSA_FILE::step(2, launchOptions_->relaunchedAfterQuit ? "launch options, relaunched after quit" : "launch options");
}

// 3. The environment.
appcore::AppEnvironment AppDelegate::makeRunEnvironment() {
  if (!makeEnvironment) fatal("AppDelegate: the start-up has no environment maker");
  appcore::AppEnvironment env = makeEnvironment(*launchOptions_);
  VOSSA_FILE::step(3, env.isSeeded ? "seeded environment" : "environment");
  return env;
}

// 4. A seeded run's pretend veils look like the live ones, as the desktop is now.
void AppDelegate::matchPretendVeils(const appcore::AppEnvironment& env) {
  if (env.usePretendVeilLook) {
    env.usePretendVeilLook(VeilAppearance::fill(), VeilAppearance::blurred());
    VOSSA_FILE::step(4, "fake veils");
  } else {
    VOSSA_FILE::step(4, "fake veils skipped (live blocking)");
  }
}

// 5. The model, with the views it hands the veils: a pause for the window reached for, the resting
//    content for the others. Live and seeded runs alike; the pause speaks through the screen reader.
void AppDelegate::makeModel(appcore::AppEnvironment env) {
  model = std::make_shared<appcore::AppModel>(std::move(env), executor_);
  features::installVeilContent(*model, std::make_shared<VOSSA_FILE::ScreenReaderPauseAnnouncer>(executor_));
  VOSSA_FILE::step(5, "model, with the veils' pause and resting views");
}

// 6. The tab-page controller, only over the live blocking service (seeded runs have none), kept for
//    the run.
void AppDelegate::makeTabPages() {
  auto* live = dynamic_cast<blocking::LiveBlockingService*>(model->env().blocking.get());
  if (!live) return VOSSA_FILE::step(6, "tab pages skipped (no live blocking service)");
  tabPages = std::make_unique<features::TabPageController>(*model, *live);
  VOSSA_FILE::step(6, "tab pages");
}

// 7. Updates: offered only outside seeded runs.
void AppDelegate::makeUpdates() {
  updatesEnabled_ = !model->env().isSeeded;
  updates = std::make_unique<Updates>(*updatesEnabled_, defaults_);
  VOSSA_FILE::step(7, *updatesEnabled_ ? "updates, enabled" : "updates, disabled");
}

// 8 to 13. The shell's objects over the model, each skipped when its part of the desktop is absent.
void AppDelegate::makeShell() {
  using VOSSA_FILE::step;
  // 8. The windows.
  if (makeWindows) windows = makeWindows(*model, router, updates.get(), defaults_);
  step(8, windows ? "windows" : "windows skipped (no window coordinator)");
  // 9. Presence: the activation policy follows the windows' visibility.
  presence = std::make_unique<PresenceController>(*model, guarded(alive_, [this] { return ownWindowVisible(); }));
  if (windows) windows->onVisibilityChange = presence->updateCallback();
  step(9, "presence");
  // 10. The status item, on the desktop's status bar; it shows nothing until the first refresh.
  if (desktop.statusBar != nullptr) {
    statusItem = std::make_unique<StatusItemController>(*model, router, executor_, *desktop.statusBar,
                                                        desktop.workspace, desktop.power,
                                                        VOSSA_FILE::popoverContent(executor_));
  }
  step(10, statusItem ? "status item" : "status item skipped (no status bar)");
  // 11. The main menu: built once, shown on the main window and its keys on every window.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    alerts = std::make_unique<features::MessageBoxAlertPresenter>();
    mainMenu =
        std::make_unique<MainMenuController>(*model, router, windows.get(), updates.get(), *alerts, desktop.workspace);
    mainMenu->build();
    if (windows) mainMenu->attachTo(*windows);
  }
  step(11, mainMenu ? "main menu" : "main menu skipped (no widget application)");
  // 12. The hot keys, on the desktop's keyboard; nothing is registered until the first refresh.
  if (desktop.input != nullptr) {
    hotKeys =
        std::make_unique<HotKeyController>(*model, router, std::make_unique<blocking::GlobalHotKeys>(*desktop.input));
  }
  step(12, hotKeys ? "hot keys" : "hot keys skipped (no keyboard)");
  // 13. Notification taps.
  notificationTaps = std::make_unique<NotificationTaps>(*model, router);
  step(13, "notification taps");
}

// 14. The router's requests go to the shell's objects that exist, and the shell follows every
//     pass of the model.
void AppDelegate::wireRouterAndRefresh() {
  if (windows) {
    router.openWindow = guarded(alive_, [this](const appcore::Router::Window& window) {
      if (windows) windows->open(window);
    });
  }
  if (statusItem) {
    router.closePopover = guarded(alive_, [this] {
      if (statusItem) statusItem->closePopover();
    });
  }
  if (hotKeys) router.setShortcutsSuspended = hotKeys->suspendCallback();
  model->onRefresh = guarded(alive_, [this] { refresh(); });
  VOSSA_FILE::step(14, "router and refresh callback");
}

// 15. The power-off observer.
void AppDelegate::watchPowerOff() {
  if (desktop.workspace != nullptr && desktop.session != nullptr) {
    observePowerOff(*desktop.workspace, *desktop.session);
    VOSSA_FILE::step(15, "power off");
  } else {
    VOSSA_FILE::step(15, "power off skipped (no workspace)");
  }
}

// 16. Becoming active: the login items and the helper are looked at again.
void AppDelegate::watchBecomingActive() {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!application) {
    VOSSA_FILE::step(16, "becoming active skipped (no application object)");
    return;
  }
  observers_ = std::make_unique<QObject>();
  QObject::connect(application, &QGuiApplication::applicationStateChanged, observers_.get(),
                   [this, model = std::weak_ptr<appcore::AppModel>(model)](Qt::ApplicationState state) {
                     executor_.assertMainThread();
                     if (state != Qt::ApplicationActive) return;
                     if (auto target = model.lock()) target->lookAtLoginItems();
                   });
  VOSSA_FILE::step(16, "becoming active");
}

// 17. The keep-alive check on the previous run's state; not in seeded runs.
void AppDelegate::checkKeepAlive() {
  const bool relaunched = launchOptions_->relaunchedAfterQuit;
  if (model->env().isSeeded) {
    VOSSA_FILE::step(17, "keep-alive check skipped (seeded)");
    return;
  }
  model->noticeHowLastRunEnded(shared::KeepAliveState::file().read(), relaunched);
  VOSSA_FILE::step(17, relaunched ? "keep-alive check, relaunched by the agent" : "keep-alive check");
}

// 18. The model starts.
void AppDelegate::startModel() {
  const bool relaunched = launchOptions_->relaunchedAfterQuit;
  model->start(relaunched);
  VOSSA_FILE::step(18, relaunched ? "model start, relaunched after quit" : "model start");
}

// 19. The intent services: the process's intent host, and the session breathe links ask for. A
//     Focus that was already on when the application started then takes effect (not in seeded
//     runs).
void AppDelegate::registerIntentServices() {
  intents = std::make_shared<IntentServices>(*model, router);
  IntentServices::registerShared(intents);
  breatheSession = [services = std::weak_ptr<IntentServices>(intents)](const shared::VossaLink::Breathe& link)
      -> std::optional<domain::SessionKey> {
    if (auto target = services.lock()) return target->sessionKey(link);
    return std::nullopt;
  };
  VOSSA_FILE::step(19, "intent services");
  IntentServices::applyCurrentFocusFilter(intents, executor_);
}

// 20. The widget feed, with the model as its snapshot source.
void AppDelegate::startWidgetFeed() {
  if (!model->env().widgets) {
    VOSSA_FILE::step(20, "widget feed skipped (no widget publisher)");
    return;
  }
  widgetFeed = std::make_shared<appcore::WidgetFeed>(model, model->env().widgets, 0.5,
                                                     std::make_shared<appcore::TaskWidgetScheduler>(executor_));
  widgetFeed->start();
  if (startWidgetHost) startWidgetHost();
  VOSSA_FILE::step(20, "widget feed");
}

// 22. The first run, or the offer to move into an Applications folder.
void AppDelegate::showFirstRunOrOfferMove() {
  if (model->settings->firstRunCompleted) {
    if (moveToApplicationsIfNeeded) {
      moveToApplicationsIfNeeded();
      VOSSA_FILE::step(22, "move check");
    } else {
      VOSSA_FILE::step(22, "move check skipped (no move offer)");
    }
    return;
  }
  model->lookAtLoginItems();
  // The first-run window comes to the front, active, and the activation policy follows it.
  if (windows) {
    activateAndRaise(windows->showFirstRun());
    if (windows->onVisibilityChange) windows->onVisibilityChange();
  } else {
    router.show(appcore::Router::Window::firstRun());
  }
  VOSSA_FILE::step(22, "first run");
}

void AppDelegate::refresh() {
  executor_.assertMainThread();
  // The status item and the main menu, once their objects exist, then the hot keys and the
  // activation policy.
  if (statusItem) statusItem->refresh();
  if (mainMenu) mainMenu->refresh();
  if (hotKeys) hotKeys->sync();
  if (presence) presence->update();
}

void AppDelegate::didWake() {
  executor_.assertMainThread();
  if (fireDueTimers) fireDueTimers();
  if (model) model->refresh();
}

void AppDelegate::showSettingsPane(const std::string& pane) {
  executor_.assertMainThread();
  router.show(appcore::Router::Window::settings(domain::fromRawValue<appcore::Router::SettingsPane>(pane)));
}

void AppDelegate::openURLs(const std::vector<std::string>& urls) {
  executor_.assertMainThread();
  for (const auto& url : urls) open(shared::VossaLink(url));
}

void AppDelegate::open(const shared::VossaLink& link) {
  executor_.assertMainThread();
  using Router = appcore::Router;
  std::visit(
      [&](const auto& value) {
        using Case = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Case, shared::VossaLink::Focus>) {
          router.show(Router::Section::today, Router::Sheet::focus());
        } else if constexpr (std::is_same_v<Case, shared::VossaLink::Today>) {
          router.show(Router::Section::today);
        } else if constexpr (std::is_same_v<Case, shared::VossaLink::Settings>) {
          router.show(Router::Window::settings());
        } else if constexpr (std::is_same_v<Case, shared::VossaLink::Main>) {
          router.show(Router::Window::main());
        } else {
          std::optional<domain::SessionKey> session;
          if (breatheSession) {
            session = breatheSession(value);
          } else if (model) {
            session = model->settings->session();
          }
          router.show(Router::Window::breathe(session));
        }
      },
      link.value());
}

bool AppDelegate::ownWindowVisible() const {
  if (windows) return windows->anyVisible();
  return hasVisibleWindows && hasVisibleWindows();
}

bool AppDelegate::shouldHandleReopen(bool visibleWindows) {
  executor_.assertMainThread();
  if (!visibleWindows) router.show(appcore::Router::Window::main());
  return true;
}

void AppDelegate::handOver(const std::vector<std::string>& arguments) {
  executor_.assertMainThread();
  if (!launchOptions_) {
    earlyHandOvers_.push_back(arguments);  // taken in order once the start-up has run
    return;
  }
  auto launch = LaunchArguments::parse(arguments);
  if (!launch.links.empty()) {
    openURLs(launch.links);
  } else if (!launch.relaunchedAfterQuit) {
    shouldHandleReopen(ownWindowVisible());
  }
}

// ---- Quitting --------------------------------------------------------------------------------

AppDelegate::TerminateReply AppDelegate::handleTerminate(
    const std::function<void(const std::string& refusal)>& refused) {
  executor_.assertMainThread();
  if (!model) return TerminateReply::now;
  const bool ending = sessionEnding || (sessionEvents_ && blocking::SessionEnd::currentQuitIsSessionEnding(*sessionEvents_));
  if (ending) {
    model->sessionIsEnding();
  } else if (model->quitDecision().isRefused()) {
    if (refused) refused(model->quitRefusalText().value_or(""));
    return TerminateReply::cancel;
  }
  // No window holds the quit up: the first run's window closes as for any close.
  if (windows) windows->applicationWillEnd();
  model->prepareToQuit();
  if (widgetFeed) widgetFeed->publishQuit();
  return TerminateReply::now;
}

AppDelegate::TerminateReply AppDelegate::handleTerminate() {
  return handleTerminate([this](const std::string& refusal) { showQuitRefusal(refusal); });
}

void AppDelegate::showQuitRefusal(const std::string& text) {
  executor_.assertMainThread();
  if (!qApp) fatal("the refusal alert needs the application object");
  // One alert at a time: a second quit request while it is up is refused quietly.
  if (showingQuitRefusal_) return;
  showingQuitRefusal_ = true;
  // The application comes forward, so the alert is seen over its own windows.
  QWidget* front = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || window->isMinimized()) continue;
    window->raise();
    if (!front || window == QApplication::activeWindow()) front = window;
  }
  if (front) front->activateWindow();

  QMessageBox alert(front);
  alert.setObjectName(QStringLiteral("quitRefusal"));
  alert.setIcon(QMessageBox::NoIcon);
  alert.setWindowTitle(QString::fromStdString(copy::Copy::Menus::vossa()));
  alert.setText(QString::fromStdString(copy::Copy::Shell::quitRefusalTitle()));
  alert.setInformativeText(QString::fromStdString(text));
  QPushButton* ok = alert.addButton(QString::fromStdString(copy::Copy::Shell::ok()), QMessageBox::AcceptRole);
  alert.setDefaultButton(ok);
  alert.setEscapeButton(ok);
  alert.setWindowModality(Qt::ApplicationModal);
  alert.exec();
  showingQuitRefusal_ = false;
}

void AppDelegate::observePowerOff(platform::Workspace& workspace, platform::SessionEvents& session) {
  executor_.assertMainThread();
  sessionEvents_ = &session;
  powerOff_ = workspace.willPowerOff.connect([this] {
    executor_.assertMainThread();
    sessionEnding = true;
    if (windows) windows->setSessionEnding(true);
  });
  // Logind called the power off off: quitting is the model's decision again.
  shutdownCancelled_ = session.shutdownCancelled.connect([this] {
    executor_.assertMainThread();
    sessionEnding = false;
    if (windows) windows->setSessionEnding(false);
  });
}

}  // namespace vossa::app
