#include <VossaFeatures/MainWindowView.h>

#include "ForwardChanges.h"

#include <VossaFeatures/Blocks/BlocksView.h>
#include <VossaFeatures/Breathe/BreatheSection.h>
#include <VossaFeatures/Insights/InsightsView.h>
#include <VossaFeatures/Lists/ListsView.h>
#include <VossaFeatures/SheetHost.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SidebarView.h>
#include <VossaFeatures/Today/TodayView.h>
#include <VossaFeatures/WindowStandIn.h>

#include <DomainModel/RawValue.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Motion.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Tween.h>
#include <VossaDesign/Typography.h>

#include "PartOpacity.h"

#include <QEvent>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QSplitter>
#include <QSplitterHandle>
#include <QHBoxLayout>
#include <QMarginsF>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using Section = appcore::Router::Section;

// The section's title, centred, where a section whose view is not built yet will stand.
QWidget* placeholder(Section section) {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("section.%1.placeholder").arg(QString::fromUtf8(domain::rawValue(section))));
  auto* title = new design::RoleText(design::MacTypeRole::title2, std::nullopt, design::Palette::textSecondary,
                                     design::RoleText::Wrap::single);
  title->setText(QString::fromStdString(sectionTitle(section)));
  auto* row = new QHBoxLayout(view);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(title, 0, Qt::AlignCenter);
  return view;
}

// How far a toast's card and its shadows reach beyond the toast, in either appearance: the room
// its holder keeps around it so nothing of the card is cut off.
QMargins cardReach() {
  QMarginsF reach;
  for (const bool dark : {false, true})
    reach = reach | design::DropShadows::reach(design::CardLayers::forEdge(design::LitEdge::resting, dark, false).dropShadows);
  return QMargins(static_cast<int>(std::ceil(reach.left())), static_cast<int>(std::ceil(reach.top())),
                  static_cast<int>(std::ceil(reach.right())), static_cast<int>(std::ceil(reach.bottom())));
}

// The widget that carries one toast and its card, faded and moved as one picture. It tells the
// overlay when the toast asks for another size.
class ToastHolder : public QWidget {
 public:
  ToastHolder(std::function<void()> relayout, QWidget* parent) : QWidget(parent), relayout_(std::move(relayout)) {}

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest && relayout_) relayout_();
    return QWidget::event(event);
  }

 private:
  std::function<void()> relayout_;
};

// The split's handle: a hairline in the design's line colour, so it reads in either appearance.
class HairlineHandle final : public QSplitterHandle {
 public:
  using QSplitterHandle::QSplitterHandle;

 protected:
  void paintEvent(QPaintEvent*) override {
    // The line colour is translucent: laid over the window's ground, not over whatever is behind.
    QPainter painter(this);
    const design::EnvironmentValues environment = design::environment(this);
    const QColor ground = design::Palette::bg.resolve(environment);
    const QColor line = design::Palette::line.resolve(environment);
    if (ground.alpha() < 255) {
      painter.fillRect(rect(), ground);
      painter.fillRect(rect(), line);
      return;
    }
    // Over an opaque ground the line is one opaque colour, blended once: a tall translucent fill
    // is blended span by span (long runs of spans go to Qt's pool of threads), an opaque one is
    // a plain fill of the same pixels.
    painter.fillRect(rect(), lineOver(ground, line));
  }

 private:
  static QColor lineOver(const QColor& ground, const QColor& line) {
    static QRgb lastGround = 0, lastLine = 0;
    static QColor blended;
    if (!blended.isValid() || lastGround != ground.rgba() || lastLine != line.rgba()) {
      QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
      pixel.fill(ground);
      QPainter(&pixel).fillRect(0, 0, 1, 1, line);
      blended = QColor::fromRgba(pixel.pixel(0, 0));
      lastGround = ground.rgba();
      lastLine = line.rgba();
    }
    return blended;
  }
};

class HairlineSplitter final : public QSplitter {
 public:
  using QSplitter::QSplitter;

 protected:
  QSplitterHandle* createHandle() override { return new HairlineHandle(orientation(), this); }
};

}  // namespace VOSSA_FILE
}  // namespace

MainWindowState::MainWindowState() {
  forwardChanges(draggedList, changed, forwards_);
  forwardChanges(focusPrefill, changed, forwards_);
  forwardChanges(pendingWebsite, changed, forwards_);
  forwardChanges(deletingBlock, changed, forwards_);
  forwardChanges(turningOff, changed, forwards_);
  forwardChanges(insightsRange, changed, forwards_);
  forwardChanges(blockDropTarget, changed, forwards_);
  forwardChanges(sheetPreview, changed, forwards_);
}

// ---- Section content

std::string sectionTitle(appcore::Router::Section section) {
  namespace W = copy::Copy::Window;
  switch (section) {
    case appcore::Router::Section::today: return W::today();
    case appcore::Router::Section::blocks: return W::blocks();
    case appcore::Router::Section::lists: return W::lists();
    case appcore::Router::Section::breathe: return W::breathe();
    case appcore::Router::Section::insights: return W::insights();
  }
  return W::today();
}

SectionViews SectionViews::standard() {
  SectionViews views;
  views.today = [](appcore::AppModel& model, appcore::Router& router, MainWindowState& state) -> QWidget* {
    return new TodayView(model, router, state);
  };
  views.blocks = [](appcore::AppModel& model, appcore::Router& router, MainWindowState& state) -> QWidget* {
    return new BlocksView(model, router, state);
  };
  views.lists = [](appcore::AppModel& model, appcore::Router& router, MainWindowState& state) -> QWidget* {
    return new ListsView(model, router, state);
  };
  views.breathe = [](appcore::AppModel& model, appcore::Router& router, MainWindowState&) -> QWidget* {
    return new BreatheSectionView(model, router);
  };
  views.insights = [](appcore::AppModel& model, domain::InsightsRange range) {
    return new InsightsView(model, range);
  };
  return views;
}

SectionContent::SectionContent(appcore::AppModel& model, appcore::Router& router, MainWindowState& state,
                               SectionViews views, QWidget* parent)
    : QWidget(parent), model_(model), router_(router), state_(state), views_(std::move(views)),
      section_(router.section.get()) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  show(section_);
  connections_.push_back(router_.section.changed.connect([this](appcore::Router::Section section) { show(section); }));
  connections_.push_back(state_.insightsRange.changed.connect([this](domain::InsightsRange) {
    if (section_ == appcore::Router::Section::insights) show(section_);
  }));
}

void SectionContent::show(appcore::Router::Section section) {
  using Section = appcore::Router::Section;
  if (view_) {
    // The old view may be running the very call that changed the section (a button of its own):
    // it leaves the screen now and is deleted once that call has returned.
    layout()->removeWidget(view_);
    view_->hide();
    view_->deleteLater();
    view_ = nullptr;
  }
  section_ = section;
  const auto make = [this](const SectionViews::Make& factory) {
    return factory ? factory(model_, router_, state_) : nullptr;
  };
  QWidget* view = nullptr;
  switch (section) {
    case Section::today: view = make(views_.today); break;
    case Section::blocks: view = make(views_.blocks); break;
    case Section::lists: view = make(views_.lists); break;
    case Section::breathe: view = make(views_.breathe); break;
    case Section::insights:
      if (views_.insights) view = views_.insights(model_, state_.insightsRange.get());
      break;
  }
  if (!view) view = VOSSA_FILE::placeholder(section);
  view_ = view;
  layout()->addWidget(view);
  view->show();
}

// ---- Root view

MainWindowView::MainWindowView(appcore::AppModel& model, appcore::Router& router, SectionViews sections,
                               SheetFactory sheets, QWidget* parent)
    : QWidget(parent), model_(model), router_(router), sections_(std::move(sections)), sheets_(std::move(sheets)) {
  setObjectName(QStringLiteral("mainWindowView"));
  setMinimumSize(minimumWidth, minimumHeight);
  design::setEnvironmentEntry(this, mainWindowState, &state_);
  measure();

  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(0, 0, 0, 0);
  whole->setSpacing(0);
  followNative();

  // The title first, so the window reads the new section's name in the same call as the content.
  connections_.push_back(router_.section.changed.connect([this](appcore::Router::Section) { retitle(); }));
  connections_.push_back(router_.sheet.changed.connect(
      [this](const std::optional<appcore::Router::Sheet>& sheet) { followSheet(sheet); }));
  retitle();
}

void MainWindowView::followNative() {
  // Environment notices that reach the view while it is being made wait for its first branch.
  if (!layout()) return;
  const bool native = design::environment(this).vossaRendersNativeControls;
  if (native_ == native) return;
  native_ = native;
  // The other branch goes, with everything in it; the state stays the root's.
  if (SheetPresentation* shown = sheet()) {
    // A sheet leaves without a dismissal: the router still holds it for the new branch.
    sheet_ = nullptr;
    delete shown;
  }
  shownSheet_.reset();
  delete splitter_;
  delete standIn_;
  splitter_ = nullptr;
  standIn_ = nullptr;
  sidebar_ = nullptr;
  toolbarRow_ = nullptr;
  accessories_ = nullptr;
  toolbar_ = nullptr;
  content_ = nullptr;
  toasts_ = nullptr;
  if (native) {
    buildSplit();
    if (router_.sheet.get()) followSheet(router_.sheet.get());
  } else {
    design::setEnvironmentEntry(this, toolbarAccessories, QPointer<QWidget>());
    standIn_ = new WindowStandIn(model_, router_, state_, design::environmentEntry(this, mainWindowMetrics), sections_,
                                 sheets_);
    layout()->addWidget(standIn_);
  }
}

void MainWindowView::buildSplit() {
  sidebar_ = new SidebarView(model_, router_);
  sidebar_->setMinimumWidth(sidebarMinimum);
  sidebar_->setMaximumWidth(sidebarMaximum);

  // The detail column, on one ground from the window's top down: the toolbar row with the
  // section's controls at its trailing end, then the section with the toast layer over its top.
  // The sidebar column beside it runs the window's full height on its own ground. The ground is a
  // layer under the column (it lets the pointer through, so it holds nothing itself).
  auto* detail = new QWidget;
  detail->setObjectName(QStringLiteral("main.detail"));
  auto* ground = new design::VossaBackground(design::Palette::bg);
  auto* detailColumn = new QWidget;
  toolbarRow_ = new QWidget;
  toolbarRow_->setObjectName(QStringLiteral("main.toolbar"));
  toolbar_ = new SectionToolbar(model_, router_, state_, toolbarRow_);
  accessories_ = new QWidget(toolbarRow_);
  accessories_->setObjectName(QStringLiteral("main.toolbar.accessories"));
  auto* accessoriesRow = new QHBoxLayout(accessories_);
  accessoriesRow->setContentsMargins(0, 0, 0, 0);
  design::setEnvironmentEntry(this, toolbarAccessories, QPointer<QWidget>(accessories_));
  auto* row = new QHBoxLayout(toolbarRow_);
  row->setContentsMargins(12, 8, 16, 8);
  row->addStretch(1);
  row->addWidget(accessories_);
  row->addWidget(toolbar_);

  content_ = new SectionContent(model_, router_, state_, sections_);
  toasts_ = new ToastOverlay(model_);
  auto* stack = new QGridLayout;
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(content_, 0, 0);
  stack->addWidget(toasts_, 0, 0);
  auto* column = new QVBoxLayout(detailColumn);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(toolbarRow_);
  column->addLayout(stack, 1);
  toasts_->raise();
  auto* layers = new QGridLayout(detail);
  layers->setContentsMargins(0, 0, 0, 0);
  layers->addWidget(ground, 0, 0);
  layers->addWidget(detailColumn, 0, 0);
  detailColumn->raise();

  splitter_ = new VOSSA_FILE::HairlineSplitter(Qt::Horizontal);
  splitter_->setHandleWidth(1);
  splitter_->setObjectName(QStringLiteral("main.split"));
  splitter_->setChildrenCollapsible(false);
  splitter_->addWidget(sidebar_);
  splitter_->addWidget(detail);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({sidebarIdeal, std::max(1, std::max(width(), minimumWidth) - sidebarIdeal)});
  layout()->addWidget(splitter_);
}

MainWindowView::~MainWindowView() {
  for (Connection& c : connections_) c.disconnect();
  // A sheet still showing goes with the view, without a dismissal.
  delete sheet_.data();
}

bool MainWindowView::focusNextPrevChild(bool next) {
  if (!splitter_) return QWidget::focusNextPrevChild(next);
  QWidget* top = window();
  const auto takesTab = [top](const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isEnabled() &&
           w->isVisibleTo(top);
  };
  std::vector<QWidget*> order;
  for (const QWidget* part : std::initializer_list<const QWidget*>{sidebar_, content_, toasts_, toolbarRow_})
    for (QWidget* w = top->nextInFocusChain(); w != top; w = w->nextInFocusChain())
      if (part->isAncestorOf(w) && takesTab(w)) order.push_back(w);
  const auto at = std::find(order.begin(), order.end(), top->focusWidget());
  if (at == order.end()) return QWidget::focusNextPrevChild(next);
  const auto count = static_cast<std::ptrdiff_t>(order.size());
  const std::ptrdiff_t index = ((at - order.begin()) + (next ? 1 : count - 1)) % count;
  order[static_cast<std::size_t>(index)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

QString MainWindowView::title() const { return QString::fromStdString(sectionTitle(router_.section.get())); }

SheetPresentation* MainWindowView::sheet() const { return sheet_ && !sheet_->dismissed() ? sheet_.data() : nullptr; }

void MainWindowView::retitle() {
  setWindowTitle(title());
  if (QWidget* w = window(); w != this) w->setWindowTitle(title());
}

void MainWindowView::measure() {
  const MainWindowMetrics metrics{{static_cast<double>(width()), static_cast<double>(height())}};
  design::setEnvironmentEntry(this, mainWindowMetrics, metrics);
  if (standIn_) standIn_->setMetrics(metrics);
  if (SheetPresentation* shown = sheet())
    if (auto* host = dynamic_cast<SheetHost*>(shown->content())) host->setMetrics(metrics);
}

void MainWindowView::followSheet(const std::optional<appcore::Router::Sheet>& sheet) {
  // The drawn window shows the router's sheet itself.
  if (!native_ || !*native_) return;
  if (sheet && shownSheet_ == sheet && this->sheet()) return;
  if (SheetPresentation* shown = this->sheet()) {
    if (!sheet) {
      shown->dismiss();  // calls sheetDismissed
      return;
    }
    // Another sheet takes the place of the one shown, which leaves without a dismissal. It may be
    // running the very call that changed the sheet (its own confirm): it leaves the screen now and
    // is deleted once that call has returned.
    sheet_ = nullptr;
    shown->hide();
    shown->deleteLater();
  }
  shownSheet_ = sheet;
  if (!sheet) return;
  // Not on the screen: the sheet waits for the window to show.
  if (!isVisible()) {
    shownSheet_.reset();
    return;
  }
  const MainWindowMetrics metrics = design::environmentEntry(this, mainWindowMetrics);
  QWidget* content = sheets_ ? sheets_(*sheet, model_, router_, state_, metrics) : nullptr;
  if (!content) content = new SheetHost(*sheet, model_, router_, state_, metrics);
  const double width = std::max(content->sizeHint().width(), content->minimumSizeHint().width());
  auto* presentation = new SheetPresentation(content, this, width, std::nullopt, [this] { sheetDismissed(); });
  presentation->setObjectName(QStringLiteral("main.sheet"));
  presentation->setWindowTitle(title());
  sheet_ = presentation;
  presentation->present();
}

void MainWindowView::sheetDismissed() {
  if (sheet_) sheet_->deleteLater();
  sheet_ = nullptr;
  shownSheet_.reset();
  router_.sheet.set(std::nullopt);
  state_.focusPrefill.set(std::nullopt);
}

bool MainWindowView::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Resize: measure(); break;
    case QEvent::ParentChange:
      followNative();
      retitle();
      break;
    // The window it is put in (or shown in) takes the section's title. A sheet asked for while the
    // window was not on the screen (a link that opens the window with a sheet) is presented once
    // the window has been brought forward, so it goes up over it.
    case QEvent::Show:
      retitle();
      if (router_.sheet.get() && !sheet())
        model_.executor().post([view = QPointer<MainWindowView>(this)] {
          if (view) view->followSheet(view->router_.sheet.get());
        });
      break;
    default:
      if (event->type() == design::EnvironmentChangeEvent::eventType()) followNative();
      break;
  }
  return handled;
}

// ---- Toast overlay

struct ToastOverlay::Slot {
  UUID id;
  QPointer<QWidget> holder;
  design::Toast* toast = nullptr;
  design::Tween tween;
  // The fade curve's value: 1 in place and fully shown, 0 away and clear.
  double progress = 1;
  bool leaving = false;
  // The move of the arrival or, once leaving, of the departure.
  design::Transition transition;

  // The holder's opacity: the toast and its card fade as one picture.
  void setOpacity(double opacity) {
    if (holder) setPartOpacity(*holder, opacity);
  }

  ~Slot() { delete holder.data(); }
};

ToastOverlay::ToastOverlay(appcore::AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  if (const std::optional<appcore::Toast>& toast = model_.toast.get()) {
    arrive(*toast, false);
    time(toast->id);
  }
  toastChanged_ = model_.toast.changed.connect([this](const std::optional<appcore::Toast>& toast) { follow(toast); });
}

ToastOverlay::~ToastOverlay() {
  toastChanged_.disconnect();
  timer_.cancel();
  // Leaving the window ends the wait early: the toast it was timing goes with it.
  if (timing_) clearIfStill(*timing_);
}

std::vector<ToastOverlay::Shown> ToastOverlay::shown() const {
  std::vector<Shown> result;
  for (const auto& slot : slots_)
    result.push_back({slot->id, slot->toast->value().text, slot->progress,
                      slot->transition.offsetY * (1 - slot->progress), slot->leaving});
  return result;
}

void ToastOverlay::follow(const std::optional<appcore::Toast>& toast) {
  Slot* front = !slots_.empty() && !slots_.back()->leaving ? slots_.back().get() : nullptr;
  if (toast && front && front->id == toast->id) {
    front->toast->set({QString::fromStdString(toast->message)});
    place();
    return;
  }
  if (front) leave(*front);
  if (toast) arrive(*toast, true);
  time(toast ? std::optional<UUID>(toast->id) : std::nullopt);
}

void ToastOverlay::time(std::optional<UUID> id) {
  if (id == timing_) return;
  // The old wait ends here; the model no longer holds its toast, so it clears nothing.
  timer_.cancel();
  timing_ = id;
  if (!id) return;
  timer_ = model_.executor().oneShot(design::ToastTiming::visible, 0, [this, shown = *id] {
    timing_.reset();
    clearIfStill(shown);
  });
}

void ToastOverlay::clearIfStill(UUID id) {
  const std::optional<appcore::Toast>& toast = model_.toast.get();
  if (toast && toast->id == id) model_.toast.set(std::nullopt);
}

void ToastOverlay::arrive(const appcore::Toast& toast, bool animated) {
  auto slot = std::make_unique<Slot>();
  slot->id = toast.id;
  slot->holder = new VOSSA_FILE::ToastHolder([this] { place(); }, this);
  slot->toast = new design::Toast({QString::fromStdString(toast.message)}, slot->holder);
  slot->transition = design::Transition::vossaToast(design::environment(this).vossaAccessibility.reduceMotion);
  slot->progress = animated ? 0 : 1;
  slot->setOpacity(slot->progress);
  Slot& added = *slot;
  slots_.push_back(std::move(slot));
  place();
  added.holder->show();
  if (!animated) return;
  added.tween.run(0, 1, design::Animation::easeFade(design::ToastTiming::fade),
                  [this, &added](double value) { step(added, value); });
}

void ToastOverlay::leave(Slot& slot) {
  slot.leaving = true;
  slot.transition = design::Transition::vossaToast(design::environment(this).vossaAccessibility.reduceMotion);
  slot.tween.run(slot.progress, 0, design::Animation::easeFade(design::ToastTiming::fade),
                 [this, &slot](double value) { step(slot, value); });
}

void ToastOverlay::step(Slot& slot, double progress) {
  slot.progress = progress;
  slot.setOpacity(progress);
  if (slot.leaving && progress <= 0) {
    // Gone: its tween has made its last step, so the slot can go with it.
    std::erase_if(slots_, [&slot](const std::unique_ptr<Slot>& s) { return s.get() == &slot; });
  }
  place();
}

void ToastOverlay::place() {
  const QMargins reach = VOSSA_FILE::cardReach();
  const int room = std::max(0, width() - reach.left() - reach.right());
  QRegion drawn;
  for (const auto& slot : slots_) {
    if (!slot->holder) continue;
    const int toastWidth = std::min(slot->toast->sizeHint().width(), room);
    const int toastHeight = slot->toast->heightForWidth(toastWidth);
    const double offset = slot->transition.offsetY * (1 - slot->progress);
    const int top = static_cast<int>(std::lround(topPadding + offset));
    const QRect toastRect((width() - toastWidth) / 2, top, toastWidth, toastHeight);
    const QRect holderRect = toastRect.marginsAdded(reach);
    slot->holder->setGeometry(holderRect);
    slot->toast->setGeometry(QRect(QPoint(reach.left(), reach.top()), toastRect.size()));
    drawn += holderRect;
  }
  // Only where a toast is drawn does the layer take the pointer; elsewhere it passes through to
  // the section below.
  setAttribute(Qt::WA_TransparentForMouseEvents, drawn.isEmpty());
  if (drawn.isEmpty())
    clearMask();
  else
    setMask(drawn);
}

bool ToastOverlay::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::Resize || event->type() == design::EnvironmentChangeEvent::eventType()) place();
  return handled;
}

}  // namespace vossa::features
