/*
 * Wraps the sheet the router has open in one widget: make() picks the content by the kind of
 * sheet, and the host gives it its whole area. The block and list editors get a height worked out
 * from the window's metrics, while other sheets are as tall as their content asks at the given
 * width. Closing goes through the router and the window state, not through the host. When there is
 * no content to show, the host asks the router to drop the sheet.
 */
#include <VossaFeatures/SheetHost.h>

#include <VossaFeatures/Blocks/BlockEditorDraft.h>
#include <VossaFeatures/Blocks/BlockEditorSheet.h>
#include <VossaFeatures/EndingSheet.h>
#include <VossaFeatures/FocusSheet.h>
#include <VossaFeatures/Lists/ListEditorDraft.h>
#include <VossaFeatures/Lists/ListEditorSheet.h>
#include <VossaFeatures/SafetyCheckSheet.h>

#include <DomainModel/FocusSession.h>
#include <DomainModel/Strictness.h>
#include <VossaAppCore/AppModel.h>
#include <VossaDesign/ItemListLayout.h>
#include <VossaDesign/EnvironmentEntry.h>

#include <QEvent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using Sheet = appcore::Router::Sheet;

bool isBlockEditor(const Sheet& sheet) { return sheet.as<Sheet::NewBlock>() || sheet.as<Sheet::EditBlock>(); }
bool isListEditor(const Sheet& sheet) { return sheet.as<Sheet::NewList>() || sheet.as<Sheet::EditList>(); }

// No preview at all counts as false, so callers need not test for one.
template <class C>
bool is(const std::optional<SheetPreview>& preview) {
  return preview && preview->as<C>();
}

}  // namespace VOSSA_FILE
}  // namespace

// Editors take the window height less editorInset, held between editorMinHeight and the maximum
// for their kind; in a very low window the minimum wins. An empty height tells heightForWidth() to
// ask the content.
SheetHost::Size SheetHost::size(const appcore::Router::Sheet& sheet, MainWindowMetrics metrics) {
  const double planned = metrics.size.height - editorInset;
  if (VOSSA_FILE::isBlockEditor(sheet)) return {editorWidth, std::clamp(planned, editorMinHeight, blockEditorMaxHeight)};
  if (VOSSA_FILE::isListEditor(sheet)) return {editorWidth, std::clamp(planned, editorMinHeight, listEditorMaxHeight)};
  return {sheetWidth, std::nullopt};
}

// Captures the router and the state by reference, so both must outlive the returned function. It
// does not touch the host and still works once the host is gone. The pending website is dropped so
// that it does not turn up in the next list editor.
std::function<void()> SheetHost::closeAction(appcore::Router& router, MainWindowState& state) {
  return [&router, &state] {
    router.sheet.set(std::nullopt);
    state.pendingWebsite.set(std::nullopt);
  };
}

SheetHost::SheetHost(appcore::Router::Sheet sheet, appcore::AppModel& model, appcore::Router& router,
                     MainWindowState& state, MainWindowMetrics metrics, QWidget* parent)
    : QWidget(parent), sheet_(std::move(sheet)), model_(model), router_(router), state_(state), metrics_(metrics) {
  model_.executor().assertMainThread();
  setObjectName(QStringLiteral("sheet.host"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  design::setEnvironmentEntry(this, mainWindowMetrics, metrics_);
  content_ = make();
  if (content_) {
    content_->setParent(this);
    place();
    content_->show();
    return;
  }
  // Nothing to show: the router lets the sheet go on the next turn, unless it moved on already.
  model_.executor().post(alive_, [this] {
    if (router_.sheet.get() == sheet_) router_.sheet.set(std::nullopt);
  });
}

// Ends alive_ before the members go, because the task posted by the constructor reads sheet_ and
// router_ through this.
SheetHost::~SheetHost() { alive_.end(); }

// Returns a widget without a parent, which the constructor adopts, or null when the block or list
// to edit is no longer in the model.
QWidget* SheetHost::make() {
  using namespace VOSSA_FILE;
  const std::function<void()> close = closeAction(router_, state_);
  const std::optional<SheetPreview>& preview = state_.sheetPreview.get();

  if (const auto* add = sheet_.as<Sheet::NewBlock>()) {
    return new BlockEditorSheet(model_, close, std::make_unique<BlockEditorDraft>(model_, std::nullopt, add->templ),
                                is<SheetPreview::NameFocused>(preview));
  }
  if (const auto* edit = sheet_.as<Sheet::EditBlock>()) {
    if (!model_.block(edit->block)) return nullptr;
    return new BlockEditorSheet(model_, close, std::make_unique<BlockEditorDraft>(model_, edit->block, std::nullopt),
                                false);
  }
  if (const auto* edit = sheet_.as<Sheet::EditList>()) {
    if (!model_.list(edit->list)) return nullptr;
    // A previewed text takes the place of the pending website and is committed before the editor
    // is built, so the editor opens on a draft that already went through that step.
    if (const auto* typed = preview ? preview->as<SheetPreview::WebsiteTyped>() : nullptr) {
      auto draft = std::make_unique<ListEditorDraft>(model_, edit->list, typed->text);
      draft->commitWebsites();
      return new ListEditorSheet(model_, close, std::nullopt, std::move(draft), true);
    }
    return new ListEditorSheet(model_, close, std::nullopt,
                               std::make_unique<ListEditorDraft>(model_, edit->list, state_.pendingWebsite.get()),
                               false);
  }
  if (sheet_.as<Sheet::NewList>()) {
    return new ListEditorSheet(model_, close, std::nullopt,
                               std::make_unique<ListEditorDraft>(model_, std::nullopt, std::nullopt), false);
  }
  if (const auto* check = sheet_.as<Sheet::SafetyCheck>()) {
    if (const std::optional<domain::Block> block = check->block ? model_.block(*check->block) : std::nullopt) {
      // Local names for the lambda to capture: confirm then holds the model, the id and close
      // rather than the host, which closing the sheet may remove.
      appcore::AppModel& model = model_;
      const UUID id = block->id;
      auto confirm = [&model, id, close] {
        (void)model.turnUltraHardOn(id);
        close();
      };
      return new SafetyCheckSheet(model_, SafetyCheckSheet::Subject::block(*block), close, std::move(confirm),
                                  is<SheetPreview::Checked>(preview));
    }
    // No Block (or one deleted meanwhile): the check for a focus, which goes back to the focus
    // sheet with Ultra Hard mode chosen.
    const std::optional<domain::FocusSetup>& prefill = state_.focusPrefill.get();
    // A copy, since the prefill is a reference into the state that confirm later overwrites.
    const domain::FocusSetup setup = prefill ? *prefill : model_.focusSetup();
    appcore::Router& router = router_;
    MainWindowState& state = state_;
    auto confirm = [&router, &state, setup] {
      domain::FocusSetup ultraHard = setup;
      ultraHard.mode = domain::Mode::firm;
      ultraHard.ultraHard = true;
      // Set before the router changes sheets, so the focus sheet finds the prefill when it is
      // made. The rest of the setup is carried over; mode and ultraHard alone are replaced.
      state.focusPrefill.set(ultraHard);
      router.sheet.set(Sheet::focus());
    };
    return new SafetyCheckSheet(model_, SafetyCheckSheet::Subject::focus(setup), close, std::move(confirm), false);
  }
  // Null here means the sheet is not an ending, and it passes on to the focus sheet.
  if (EndingSheet* ending = EndingSheet::make(sheet_, model_, close, preview)) return ending;
  return FocusSheet::make(sheet_, model_, close, state_);
}

// Resizes without rebuilding the content, so an open editor keeps its draft while the window
// changes size.
void SheetHost::setMetrics(MainWindowMetrics metrics) {
  if (metrics == metrics_) return;
  metrics_ = metrics;
  design::setEnvironmentEntry(this, mainWindowMetrics, metrics_);
  updateGeometry();
}

QSize SheetHost::sizeHint() const {
  const int width = static_cast<int>(std::lround(size(sheet_, metrics_).width));
  return QSize(width, heightForWidth(width));
}

// Equal to the size hint, so a layout does not squeeze the sheet below the height it asked for.
QSize SheetHost::minimumSizeHint() const { return sizeHint(); }

int SheetHost::heightForWidth(int width) const {
  if (const std::optional<double> height = size(sheet_, metrics_).height) return static_cast<int>(std::lround(*height));
  if (!content_) return 0;
  const int asked = design::heightAtWidth(*content_, width);
  // The content's minimum is a floor: asked 300 with a minimum of 320 gives 320.
  return std::max(asked, content_->minimumSizeHint().height());
}

void SheetHost::place() {
  // Skips the call when the content already fills the host.
  if (content_ && content_->geometry() != rect()) content_->setGeometry(rect());
}

bool SheetHost::event(QEvent* e) {
  // The base class handles the event first; the steps below add to it and leave its result alone.
  const bool handled = QWidget::event(e);
  switch (e->type()) {
    case QEvent::Resize: place(); break;
    // The sheet asks for another height (it moved to its next step): the presenter follows.
    case QEvent::LayoutRequest: updateGeometry(); break;
    default: break;
  }
  return handled;
}

// No parent is passed to the new host, so the caller has to take ownership of it.
SheetFactory sheetHost() {
  return [](const appcore::Router::Sheet& sheet, appcore::AppModel& model, appcore::Router& router,
            MainWindowState& state, MainWindowMetrics metrics) -> QWidget* {
    return new SheetHost(sheet, model, router, state, metrics);
  };
}

}  // namespace vossa::features
