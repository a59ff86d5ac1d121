#include "AppDelegate.h"

#include "VeilAppearance.h"
#include "WindowActivation.h"

#include <DomainModel/RawValue.h>
#include <Foundation/Fatal.h>
#include <Foundation/Logger.h>
#include <SharedState/KeepAliveState.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/WidgetFeed.h>
#include <VossaBlocking/FakeBlockingService.h>
#include <VossaBlocking/SessionEnd.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/LanguageType.h>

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
  using VOSSA_FILE::step;
  executor_.assertMainThread();
  if (model) return;
  if (!launchOptions_) launchOptions_ = readLaunchOptionsNow();
  const bool relaunched = launchOptions_->relaunchedAfterQuit;

  // 1. The bundle's fonts for this process (and for the widgets when the language is Japanese),
  //    and the system design faces.
  design::LanguageType::registerApplicationFonts();
  design::registerSystemFonts();
  step(1, "fonts");
  // 2. The launch options were read when launching finished.
  step(2, relaunched ? "launch options, relaunched after quit" : "launch options");
  // 3. The environment.
  if (!makeEnvironment) fatal("AppDelegate: the start-up has no environment maker");
  appcore::AppEnvironment env = makeEnvironment(*launchOptions_);
  step(3, env.isSeeded ? "seeded environment" : "environment");
  // 4. The fake blocking service's veils look like the live ones, as the desktop is now.
  if (auto fake = std::dynamic_pointer_cast<blocking::FakeBlockingService>(env.blocking)) {
    fake->fill = VeilAppearance::fill();
    fake->blurred = VeilAppearance::blurred();
    step(4, "fake veils");
  } else {
    step(4, "fake veils skipped (live blocking)");
  }
  // 5. The model. The pause and resting views it hands the veils come with the views' module;
  //    until then the veils show the model's own default content.
  model = std::make_shared<appcore::AppModel>(std::move(env), executor_);
  step(5, "model");
  // 6. The tab-page controller, with the live blocking service, once the tab page's views exist.
  step(6, "tab pages skipped (no tab-page controller)");
  // 7. Updates: offered only outside seeded runs.
  updatesEnabled_ = !model->env().isSeeded;
  updates = std::make_unique<Updates>(*updatesEnabled_, defaults_);
  step(7, *updatesEnabled_ ? "updates, enabled" : "updates, disabled");
  // 8. The windows; the router's window requests go to them.
  if (makeWindows) windows = makeWindows(*model, router, updates.get(), defaults_);
  if (windows) {
    router.openWindow = [this, alive = alive_.weak()](const appcore::Router::Window& window) {
      if (!alive.expired() && windows) windows->open(window);
    };
    step(8, "windows");
  } else {
    step(8, "windows skipped (no window coordinator)");
  }
  // 9. Presence: the activation policy follows the windows' visibility.
  presence = std::make_unique<PresenceController>(*model, [this, alive = alive_.weak()] {
    if (alive.expired()) return false;
    if (windows) return windows->anyVisible();
    return hasVisibleWindows && hasVisibleWindows();
  });
  if (windows) windows->onVisibilityChange = presence->updateCallback();
  step(9, "presence");
  // 10. The status item, on the desktop's status bar; it shows nothing until the first refresh.
  if (desktop.statusBar != nullptr) {
    statusItem = std::make_unique<StatusItemController>(*model, router, executor_, *desktop.statusBar,
                                                        desktop.workspace, desktop.power);
    router.closePopover = [this, alive = alive_.weak()] {
      if (!alive.expired() && statusItem) statusItem->closePopover();
    };
    step(10, "status item");
  } else {
    step(10, "status item skipped (no status bar)");
  }
  // 11. The main menu: built once, shown on the main window and its keys on every window.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    mainMenu = std::make_unique<MainMenuController>(*model, router, windows.get(), updates.get(), desktop.workspace);
    mainMenu->build();
    if (windows) mainMenu->attachTo(*windows);
    step(11, "main menu");
  } else {
    step(11, "main menu skipped (no widget application)");
  }
  // 12. The hot keys, on the desktop's keyboard; nothing is registered until the first refresh.
  if (desktop.input != nullptr) {
    hotKeys = std::make_unique<HotKeyController>(*model, router, std::make_unique<blocking::GlobalHotKeys>(*desktop.input));
    router.setShortcutsSuspended = hotKeys->suspendCallback();
    step(12, "hot keys");
  } else {
    step(12, "hot keys skipped (no keyboard)");
  }
  // 13. Notification taps.
  notificationTaps = std::make_unique<NotificationTaps>(*model, router);
  step(13, "notification taps");
  // 14. The shell follows every pass of the model.
  model->onRefresh = [this, alive = alive_.weak()] {
    if (!alive.expired()) refresh();
  };
  step(14, "refresh callback");
  // 15. The power-off observer.
  if (desktop.workspace != nullptr && desktop.session != nullptr) {
    observePowerOff(*desktop.workspace, *desktop.session);
    step(15, "power off");
  } else {
    step(15, "power off skipped (no workspace)");
  }
  // 16. Becoming active: the login items and the helper are looked at again.
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    observers_ = std::make_unique<QObject>();
    QObject::connect(application, &QGuiApplication::applicationStateChanged, observers_.get(),
                     [this, model = std::weak_ptr<appcore::AppModel>(model)](Qt::ApplicationState state) {
                       executor_.assertMainThread();
                       if (state != Qt::ApplicationActive) return;
                       if (auto target = model.lock()) target->lookAtLoginItems();
                     });
    step(16, "becoming active");
  } else {
    step(16, "becoming active skipped (no application object)");
  }
  // 17. The keep-alive check on the previous run's state; not in seeded runs.
  if (!model->env().isSeeded) {
    model->noticeHowLastRunEnded(shared::KeepAliveState::file().read(), relaunched);
    step(17, relaunched ? "keep-alive check, relaunched by the agent" : "keep-alive check");
  } else {
    step(17, "keep-alive check skipped (seeded)");
  }
  // 18. The model starts.
  model->start(relaunched);
  step(18, relaunched ? "model start, relaunched after quit" : "model start");
  // 19. The intent services: the process's intent host, and the session breathe links ask for.
  intents = std::make_shared<IntentServices>(*model, router);
  IntentServices::registerShared(intents);
  breatheSession = [services = std::weak_ptr<IntentServices>(intents)](const shared::VossaLink::Breathe& link)
      -> std::optional<domain::SessionKey> {
    if (auto target = services.lock()) return target->sessionKey(link);
    return std::nullopt;
  };
  step(19, "intent services");
  // A Focus that was already on when the application started takes effect (not in seeded runs).
  IntentServices::applyCurrentFocusFilter(intents, executor_);
  // 20. The widget feed, with the model as its snapshot source.
  if (model->env().widgets) {
    widgetFeed = std::make_shared<appcore::WidgetFeed>(model, model->env().widgets, 0.5,
                                                       std::make_shared<appcore::TaskWidgetScheduler>(executor_));
    widgetFeed->start();
    step(20, "widget feed");
  } else {
    step(20, "widget feed skipped (no widget publisher)");
  }
  // 21.
  refresh();
  step(21, "refresh");
  // 22. The first run, or the offer to move into an Applications folder.
  if (model->settings->firstRunCompleted) {
    if (moveToApplicationsIfNeeded) {
      moveToApplicationsIfNeeded();
      step(22, "move check");
    } else {
      step(22, "move check skipped (no move offer)");
    }
  } else {
    model->lookAtLoginItems();
    // The first-run window comes to the front, active, and the activation policy follows it.
    if (windows) {
      activateAndRaise(windows->showFirstRun());
      if (windows->onVisibilityChange) windows->onVisibilityChange();
    } else {
      router.show(appcore::Router::Window::firstRun());
    }
    step(22, "first run");
  }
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
    shouldHandleReopen(hasVisibleWindows && hasVisibleWindows());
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
  });
  // Logind called the power off off: quitting is the model's decision again.
  shutdownCancelled_ = session.shutdownCancelled.connect([this] {
    executor_.assertMainThread();
    sessionEnding = false;
  });
}

}  // namespace vossa::app
