#include "DemoScreenshots.h"

#include <DomainModel/RawValue.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/MenuBarOrbGlyph.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/SheetPresentation.h>

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace vossa::demo {

namespace {
namespace VOSSA_FILE {

using Router = appcore::Router;

// How long the start-up is given to settle once launching finished (the widget feed's settle, the
// veils fading in), how long a window is given to lay out and draw once opened, how long breathing
// runs before its picture, and how long closed windows take to leave the screen.
constexpr int settleMs = 1500;
constexpr int windowMs = 500;
constexpr int breatheMs = 1500;
constexpr int closedMs = 600;
// How often launching is looked for.
constexpr int launchPollMs = 50;

constexpr int glyphFrames = 24;
constexpr int glyphScale = 2;

// The main window's root view; null while there is no main window.
features::MainWindowView* mainView(app::WindowCoordinator* windows) {
  QWidget* main = windows ? windows->mainWindow() : nullptr;
  if (!main) return nullptr;
  for (QWidget* child : main->findChildren<QWidget*>())
    if (auto* view = dynamic_cast<features::MainWindowView*>(child)) return view;
  return nullptr;
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace VOSSA_FILE
}  // namespace

DemoScreenshots::DemoScreenshots(app::AppDelegate& delegate, std::string folder, std::string seedName)
    : delegate_(delegate),
      folder_(std::move(folder)),
      seed_(std::move(seedName)),
      timers_(std::make_unique<QObject>()) {}

DemoScreenshots::~DemoScreenshots() = default;

void DemoScreenshots::start() {
  using namespace VOSSA_FILE;
  app::AppDelegate& d = delegate_;
  auto windows = [&d]() -> app::WindowCoordinator* { return d.windows.get(); };

  steps_.push_back({[] {}, settleMs});
  addWindowSteps(
      "main", [&d] { d.router.show(Router::Window::main()); },
      [windows] { return windows() ? windows()->mainWindow() : nullptr; }, windowMs);
  // The main window on the Insights section, over each range; then back to Today and the week.
  for (const auto& shown : {std::pair{domain::InsightsRange::week, "main-insights-week"},
                            std::pair{domain::InsightsRange::thirtyDays, "main-insights-month"}}) {
    const domain::InsightsRange range = shown.first;
    addWindowSteps(
        shown.second,
        [&d, windows, range] {
          d.router.show(Router::Section::insights);
          if (features::MainWindowView* view = mainView(windows())) view->state().insightsRange.set(range);
        },
        [windows] { return windows() ? windows()->mainWindow() : nullptr; }, windowMs);
  }
  steps_.push_back({[&d, windows] {
                      if (features::MainWindowView* view = mainView(windows()))
                        view->state().insightsRange.set(domain::InsightsRange::week);
                      d.router.section.set(Router::Section::today);
                    },
                    0});
  for (Router::SettingsPane pane : domain::allCases<Router::SettingsPane>()) {
    addWindowSteps(
        "settings-" + std::string(domain::rawValue(pane)),
        [&d, pane] { d.router.show(Router::Window::settings(pane)); },
        [windows] { return windows() ? windows()->settingsWindow() : nullptr; }, windowMs);
  }
  addWindowSteps(
      "breathe",
      [&d] {
        std::optional<domain::SessionKey> session;
        if (d.model) session = d.model->settings->session();
        d.router.show(Router::Window::breathe(session));
      },
      [windows] { return windows() ? windows()->breatheWindow() : nullptr; }, breatheMs);
  addWindowSteps(
      "keyboard-shortcuts", [&d] { d.router.show(Router::Window::keyboardShortcuts()); },
      [windows] { return windows() ? windows()->keyboardShortcutsWindow() : nullptr; }, windowMs);
  // The first-run window exists only when the start-up showed it; it stays on the screen.
  steps_.push_back({[this, windows] {
                      QWidget* firstRun = windows() ? windows()->firstRunWindow() : nullptr;
                      if (firstRun) save("first-run", firstRun->grab().toImage());
                    },
                    closedMs});
  steps_.push_back({[this] {
                      QScreen* screen = QGuiApplication::primaryScreen();
                      save("screen", screen ? screen->grabWindow(0).toImage() : QImage());
                      save("menu-bar-glyph", glyphStrip());
                    },
                    0});
  // The View and Breathe menus, opened from the main window's menu bar.
  addMenuSteps("menu-view", copy::Copy::Menus::view());
  addMenuSteps("menu-breathe", copy::Copy::Menus::breathe());
  // The status item's popover, shown at the screen's top right as under a tray item.
  steps_.push_back({[&d] {
                      if (!d.statusItem) return;
                      QWidget& popover = d.statusItem->popover();
                      d.statusItem->makePopoverContent();
                      popover.adjustSize();
                      const QScreen* screen = QGuiApplication::primaryScreen();
                      const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
                      popover.move(area.right() + 1 - popover.width() - 8, area.top() + 8);
                      popover.show();
                    },
                    VOSSA_FILE::windowMs});
  steps_.push_back({[this, &d] {
                      const bool shown = d.statusItem && d.statusItem->isPopoverShown();
                      save("popover", shown ? d.statusItem->popover().grab().toImage() : QImage());
                      if (d.statusItem) d.statusItem->closePopover();
                    },
                    VOSSA_FILE::closedMs});
  // The main window on Today at 1280 by 800, wide enough for the section's two columns; then its
  // usual size again.
  addWindowSteps(
      "main-wide",
      [&d, windows] {
        d.router.show(Router::Window::main());
        if (QWidget* main = windows() ? windows()->mainWindow() : nullptr) main->resize(1280, 800);
      },
      [windows] { return windows() ? windows()->mainWindow() : nullptr; }, windowMs);
  steps_.push_back({[windows] {
                      if (QWidget* main = windows() ? windows()->mainWindow() : nullptr)
                        main->resize(app::WindowCoordinator::mainSize);
                    },
                    0});
  // Each sheet of the main window over it, one at a time through the router: the focus sheet, the
  // safety check of the first Block (of a focus when there is none), the ending sheet of what can
  // be ended now (a source held Ultra Hard: the emergency exit; else end early), at its breath 30 s
  // in and at its question, and the two new-item editors. The ending pictures are left out when
  // nothing can be ended.
  struct SheetPicture {
    std::string what;
    std::function<std::optional<Router::Sheet>()> sheet;
    std::optional<features::SheetPreview> preview;
  };
  const std::function<std::optional<Router::Sheet>()> ending = [&d]() -> std::optional<Router::Sheet> {
    const std::optional<domain::ActiveSource> source =
        d.model ? app::MainMenuController::endEarlyTarget(*d.model) : std::nullopt;
    if (!source) return std::nullopt;
    std::optional<UUID> block, focus;
    if (const auto* b = source->kind.asBlock()) block = b->id;
    if (const auto* f = source->kind.asFocus()) focus = f->id;
    return source->strictness == domain::Strictness::ultraHard ? Router::Sheet::emergencyExit(block, focus)
                                                               : Router::Sheet::endEarly(block, focus);
  };
  const std::vector<SheetPicture> sheets{
      {"sheet-focus", [] { return std::optional<Router::Sheet>(Router::Sheet::focus()); }, std::nullopt},
      {"sheet-safety-check",
       [&d] {
         std::optional<UUID> block;
         if (d.model && !d.model->blocks->empty()) block = d.model->blocks->front().id;
         return std::optional<Router::Sheet>(Router::Sheet::safetyCheck(block));
       },
       std::nullopt},
      {"breath", ending, features::SheetPreview::breathAt(30)},
      {"question", ending, features::SheetPreview::confirm()},
      {"sheet-new-block", [] { return std::optional<Router::Sheet>(Router::Sheet::newBlock()); }, std::nullopt},
      {"sheet-new-list", [] { return std::optional<Router::Sheet>(Router::Sheet::newList()); }, std::nullopt},
  };
  for (const SheetPicture& picture : sheets) {
    steps_.push_back({[&d, windows, picture] {
                        d.router.show(Router::Window::main());
                        features::MainWindowView* view = mainView(windows());
                        const std::optional<Router::Sheet> sheet = picture.sheet();
                        if (!view || !sheet) return;
                        view->state().sheetPreview.set(picture.preview);
                        d.router.sheet.set(*sheet);
                      },
                      windowMs});
    steps_.push_back({[this, &d, windows, picture] {
                        features::MainWindowView* view = mainView(windows());
                        const std::optional<Router::Sheet> sheet = picture.sheet();
                        if (!sheet) return;
                        // The ending sheet's pictures are named by its kind.
                        std::string what = picture.what;
                        if (sheet->as<Router::Sheet::EmergencyExit>()) what = "sheet-emergency-exit-" + what;
                        if (sheet->as<Router::Sheet::EndEarly>()) what = "sheet-end-early-" + what;
                        features::SheetPresentation* shown = view ? view->sheet() : nullptr;
                        save(what, shown ? shown->grab().toImage() : QImage());
                        d.router.sheet.set(std::nullopt);
                        if (view) view->state().sheetPreview.set(std::nullopt);
                      },
                      closedMs});
  }
  steps_.push_back({[this] { finish(); }, 0});
  waitUntilLaunched();
}

void DemoScreenshots::waitUntilLaunched() {
  if (delegate_.hasFinishedLaunching()) {
    runFrom(0);
    return;
  }
  QTimer::singleShot(VOSSA_FILE::launchPollMs, timers_.get(), [this] { waitUntilLaunched(); });
}

void DemoScreenshots::runFrom(std::size_t index) {
  if (index >= steps_.size()) return;
  steps_[index].run();
  QTimer::singleShot(steps_[index].pause, timers_.get(), [this, index] { runFrom(index + 1); });
}

void DemoScreenshots::addWindowSteps(const std::string& what, std::function<void()> open,
                                     std::function<QWidget*()> window, int settle) {
  steps_.push_back({std::move(open), settle});
  steps_.push_back({[this, what, window = std::move(window)] {
                      QWidget* shown = window();
                      save(what, shown ? shown->grab().toImage() : QImage());
                      if (shown) shown->close();
                    },
                    VOSSA_FILE::closedMs});
}

void DemoScreenshots::addMenuSteps(const std::string& what, const std::string& title) {
  app::AppDelegate& d = delegate_;
  // The bar on the main window, and its entry of the menu; null until the main window holds it.
  auto bar = [&d]() -> QMenuBar* {
    QMenuBar* shown = d.mainMenu ? d.mainMenu->menu() : nullptr;
    return shown && shown->isVisible() ? shown : nullptr;
  };
  auto entry = [bar, title]() -> QAction* {
    if (QMenuBar* shown = bar())
      for (QAction* action : shown->actions())
        if (action->menu() && action->text().toStdString() == title) return action;
    return nullptr;
  };
  steps_.push_back({[&d] { d.router.show(appcore::Router::Window::main()); }, VOSSA_FILE::windowMs});
  steps_.push_back({[bar, entry] {
                      if (QAction* action = entry()) bar()->setActiveAction(action);
                    },
                    VOSSA_FILE::windowMs});
  steps_.push_back({[this, what, entry] {
                      QAction* action = entry();
                      QMenu* menu = action ? action->menu() : nullptr;
                      save(what, menu && menu->isVisible() ? menu->grab().toImage() : QImage());
                      if (menu) menu->hide();
                    },
                    VOSSA_FILE::closedMs});
}

void DemoScreenshots::save(const std::string& what, const QImage& image) {
  const std::string path = folder_ + "/" + seed_ + "-" + VOSSA_FILE::twoDigits(++number_) + "-" + what + ".png";
  if (image.isNull()) {
    std::fprintf(stderr, "vossa-demo: no picture of %s for %s\n", what.c_str(), path.c_str());
    failed_ = true;
  } else if (!image.save(QString::fromStdString(path), "PNG")) {
    std::fprintf(stderr, "vossa-demo: could not write %s\n", path.c_str());
    failed_ = true;
  }
}

void DemoScreenshots::finish() { QCoreApplication::exit(failed_ ? 1 : 0); }

QImage DemoScreenshots::glyphStrip() {
  using namespace VOSSA_FILE;
  const int side = design::MenuBarOrbGlyph::imageSide * glyphScale;
  QImage strip(side * glyphFrames, side, QImage::Format_ARGB32_Premultiplied);
  strip.fill(QColor(0xF6, 0xF6, 0xF6));
  QPainter painter(&strip);
  for (int i = 0; i < glyphFrames; ++i) {
    auto frame = design::MenuBarOrbGlyph::bitmap(
        design::MenuBarOrbState::active(static_cast<double>(i) / (glyphFrames - 1)), glyphScale);
    if (!frame) return {};
    painter.drawImage(QRectF(i * side, 0, side, side), *frame, QRectF(0, 0, frame->width(), frame->height()));
  }
  return strip;
}

}  // namespace vossa::demo
