/*
 * Asks for a deliberate tick before Ultra Hard mode is turned on for a block or a focus, and shows
 * what the mode means and what it will block. content() works all of that out from the model as a
 * plain value; rebuild turns the value kept in shown_ into widgets. Changes to the lists or the
 * helper go through refresh, which rebuilds only when the new value differs. The check box and
 * buttons are made once and stay, so the tick survives a rebuild. While the model does not guard
 * itself, a card offers a guard setup sheet on top of this one.
 */
#include <VossaFeatures/SafetyCheckSheet.h>

#include <VossaFeatures/AppIcons.h>
#include <VossaFeatures/GuardSetupSheet.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>
#include <set>
#include <utility>

namespace vossa::features {

namespace Copy = copy::Copy;
namespace Sheets = copy::Copy::Sheets;
namespace Palette = design::Palette;
using design::MacTypeRole;
using design::RoleText;

namespace {
namespace VOSSA_FILE {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Two missing icons are equal, and a missing one never equals an image; settling that first means
// as<Image>() is read only when both hold one. Images are compared by cache key, which is cheap
// but treats separately made images with the same pixels as different. The cost of that is one
// needless rebuild.
bool sameIcon(const design::AppIcon& a, const design::AppIcon& b) {
  if (a.isNotInstalled() || b.isNotInstalled()) return a.isNotInstalled() == b.isNotInstalled();
  return a.as<design::AppIcon::Image>()->image.cacheKey() == b.as<design::AppIcon::Image>()->image.cacheKey();
}

// The rounded `surface2` plate under the check box.
class CheckPlate final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The colour is resolved at each paint against this widget, so it is not fixed when the plate
    // is made.
    painter.fillPath(design::continuousRoundedRect(QRectF(rect()), SafetyCheckSheet::checkRadius),
                     Palette::surface2.resolve(this));
  }
};

// A list's row: its icons (when it has any) beside its name over its summary, read as one element.
QWidget* listRow(const SafetyCheckSheet::ListRow& list) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("safetyCheck.list.") + QString::fromStdString(list.id.uuidString()));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(static_cast<int>(SafetyCheckSheet::listRowSpacing));
  if (!list.icons.empty()) {
    auto* icons = new design::AppIconStack(design::AppIconStack::Value{list.icons, std::nullopt});
    // The summary already names the apps, so reading out the icons would repeat them.
    design::setAccessibilityHidden(icons);
    line->addWidget(icons, 0, Qt::AlignVCenter);
  }
  auto* texts = new QWidget;
  auto* textColumn = sheetColumn(texts, 0);
  textColumn->addWidget(sheetText(MacTypeRole::headline, Palette::textPrimary, qs(list.name)));
  textColumn->addWidget(sheetText(MacTypeRole::callout, Palette::textSecondary, qs(list.summary)));
  line->addWidget(texts, 1, Qt::AlignVCenter);
  design::AccessibleElement combined = design::AccessibleElement::combining();
  combined.traits.isStaticText = true;
  design::setAccessibleElement(row, combined);
  return row;
}

}  // namespace VOSSA_FILE
}  // namespace

// Decides whether a model change is worth a rebuild, so each field that listRow shows has to be
// compared here; one left out would leave an old row on screen.
bool operator==(const SafetyCheckSheet::ListRow& a, const SafetyCheckSheet::ListRow& b) {
  if (a.id != b.id || a.name != b.name || a.apps != b.apps || a.summary != b.summary) return false;
  // Equal sizes are settled first, which keeps the index in the loop within both vectors.
  if (a.icons.size() != b.icons.size()) return false;
  for (std::size_t i = 0; i < a.icons.size(); ++i)
    if (!VOSSA_FILE::sameIcon(a.icons[i], b.icons[i])) return false;
  return true;
}

// ---- The content ----

SafetyCheckSheet::Content SafetyCheckSheet::content(appcore::AppModel& model, const Subject& subject) {
  Content content;
  const domain::Block* block = subject.asBlock();
  content.name = block ? block->name : Copy::focusName();
  // Drives two things: the card shows only while unguarded, and the line about deleting is worded
  // by it together with the administrator flag.
  const bool guarded = model.guardsItself();
  content.admin = model.isAdministrator();
  content.showsGuardCard = !guarded;
  content.rows = {{"lock", Sheets::safetyNoEnd(content.name)},
                  {"power", Sheets::safetyQuit()},
                  {"arrow.clockwise", Sheets::safetyRelaunch()},
                  {"trash.slash", Sheets::safetyDelete(guarded, content.admin)},
                  {"shield", Sheets::safetyNeverBlocked()}};

  // Only the lists count; an identifier named twice is shown once.
  const std::vector<UUID>& ids = block ? block->listIDs : std::get<domain::FocusSetup>(subject.value).listIDs;
  std::set<UUID> seen;
  appcore::AppCatalog& catalog = *model.env().catalog;
  bool anyCategory = false;
  for (const UUID& id : ids) {
    // Rows keep the order in which ids first appear: A, B, A gives A, B.
    if (!seen.insert(id).second) continue;
    // An id the model no longer has a list for is passed over without a row.
    const std::optional<domain::AppList> list = model.list(id);
    if (!list) continue;
    anyCategory = anyCategory || !list->categories.empty();
    ListRow row{list->id, list->name, {}, {}, {}};
    std::string summary;
    // Puts the separator between pieces and not at the ends: two apps and a website count are
    // joined by two separators, a single app by none.
    const auto part = [&summary](const std::string& piece) {
      if (!summary.empty()) summary += Copy::listSeparator();
      summary += piece;
    };
    // Ids and icons grow together, one of each per app, in the catalog's order.
    for (const appcore::InstalledApp& app : catalog.installed(*list)) {
      row.apps.push_back(app.id);
      row.icons.push_back(appIcon(app.id, catalog));
      part(app.name);
    }
    // Websites are given as one count after the app names, not listed one by one.
    if (!list->websites.empty()) part(Copy::Blocks::websites(static_cast<std::int64_t>(list->websites.size())));
    row.summary = summary.empty() ? Copy::Lists::nothingYet() : summary;
    content.lists.push_back(std::move(row));
  }
  if (anyCategory) content.wholeCategories = Sheets::wholeCategories(Sheets::games());
  // Set only when no list was found at all. A list that exists but is empty still gets its row,
  // with its own text for that.
  if (content.lists.empty()) content.nothingBlocked = Sheets::nothingBlockedYet();
  return content;
}

// ---- The sheet ----

SafetyCheckSheet::SafetyCheckSheet(appcore::AppModel& model, Subject subject, std::function<void()> cancel,
                                   std::function<void()> confirm, bool checked, QWidget* parent)
    : QWidget(parent),
      model_(model),
      subject_(std::move(subject)),
      cancel_(std::move(cancel)),
      confirm_(std::move(confirm)),
      checked_(checked) {
  model_.executor().assertMainThread();
  setObjectName(QStringLiteral("safetyCheck"));
  // Needed before the scaffold is made, because the introduction uses the name, and before
  // rebuild, which reads the rest.
  shown_ = content(model_, subject_);

  auto body = std::make_unique<QWidget>();
  auto* stack = sheetColumn(body.get(), contentSpacing);
  // Placeholders that hold the first two places in the column. rebuild swaps them for filled
  // widgets before the constructor ends.
  rows_ = new QWidget;
  blocked_ = new QWidget;
  stack->addWidget(rows_);
  stack->addWidget(blocked_);

  checkPlate_ = new VOSSA_FILE::CheckPlate;
  checkPlate_->setObjectName(QStringLiteral("safetyCheck.plate"));
  checkPlate_->setMinimumHeight(static_cast<int>(checkMinHeight));
  auto* plateLine = new QHBoxLayout(checkPlate_);
  const int inset = static_cast<int>(checkPadding);
  plateLine->setContentsMargins(inset, 0, inset, 0);
  // The box reads and writes checked_ through this binding, so there is one stored answer, and a
  // change by hand also updates the confirm button.
  checkbox_ = new VossaCheckbox(CheckboxValue{Binding<bool>([this] { return checked_; },
                                                            [this](const bool& on) { setChecked(on); }),
                                              VOSSA_FILE::qs(Sheets::checked())});
  checkbox_->setObjectName(QStringLiteral("safetyCheck.checked"));
  plateLine->addWidget(checkbox_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  plateLine->addStretch(1);
  stack->addWidget(checkPlate_);

  auto* cancelButton = new SheetCancelButton(VOSSA_FILE::qs(Sheets::cancel()), [this] {
    // Called through a copy because the callback may close and destroy this sheet, and cancel_
    // with it, while it is still running. The confirm button does the same.
    if (auto action = cancel_) action();
  });
  cancelButton->setObjectName(QStringLiteral("safetyCheck.cancel"));
  auto* confirmButton = new SheetDefaultButton(VOSSA_FILE::qs(Sheets::turnOnUltraHard()), [this] {
    // The button's key and click do nothing while it is disabled; this guards any other way in.
    if (!checked_) return;
    if (auto action = confirm_) action();
  });
  confirmButton->setObjectName(QStringLiteral("safetyCheck.confirm"));
  scaffold_ = new SheetScaffold(VOSSA_FILE::qs(Sheets::safetyTitle()), VOSSA_FILE::qs(Sheets::safetyIntro(shown_.name)),
                                false, false, std::move(body), {new SheetFlexibleSpace, cancelButton, confirmButton});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(scaffold_);

  // Both calls reach their widgets through scaffold_, so they come after it. The model is
  // connected last, so a change cannot call refresh on a half-built sheet.
  rebuild();
  updateConfirm();
  const auto changed = [this](const auto&) { refresh(); };
  connections_.push_back(model_.lists.changed().connect(changed));
  connections_.push_back(model_.helper.changed().connect(changed));
}

SafetyCheckSheet::~SafetyCheckSheet() {
  // The handlers hold this, so they are cut off before anything else is torn down.
  for (Connection& connection : connections_) connection.disconnect();
  // A guard sheet still showing goes with this one, without a dismissal.
  delete guardSheet_.data();
}

// A sheet that has been dismissed but not yet deleted counts as none, so callers do not dismiss it
// twice.
SheetPresentation* SafetyCheckSheet::guardSheet() const {
  return guardSheet_ && !guardSheet_->dismissed() ? guardSheet_.data() : nullptr;
}

void SafetyCheckSheet::setChecked(bool on) {
  if (checked_ == on) return;
  checked_ = on;
  updateConfirm();
}

// The tooltip tells why the button is disabled and goes away once the box is ticked.
void SafetyCheckSheet::updateConfirm() {
  SheetDefaultButton* confirm = scaffold_->defaultButton();
  confirm->setEnabled(checked_);
  confirm->setToolTip(checked_ ? QString() : VOSSA_FILE::qs(Sheets::tickFirst()));
}

// The comparison spares the widgets when a model change does not touch what is shown here, such as
// an edit to a list this subject does not use.
void SafetyCheckSheet::refresh() {
  Content next = content(model_, subject_);
  if (next == shown_) return;
  shown_ = std::move(next);
  rebuild();
}

// Renews just the parts that depend on shown_: the explanation rows, the blocked lists and the
// guard card. The check plate between them and the card is left alone.
void SafetyCheckSheet::rebuild() {
  auto* stack = static_cast<QVBoxLayout*>(scaffold_->content()->layout());
  // The old parts may be running the very call that changed the model: they leave now and are
  // deleted once it has returned.
  for (QWidget** part : {&rows_, &blocked_}) {
    auto* fresh = new QWidget;
    // replaceWidget hands back the old layout item, which the caller owns. Deleting it frees the
    // item and not the widget, which is dealt with next.
    delete stack->replaceWidget(*part, fresh);
    (*part)->hide();
    (*part)->deleteLater();
    *part = fresh;
  }
  // The card is taken out instead of swapped, since the new content may not call for one. If it
  // does, a new card is added at the end, below the check plate.
  if (guardCard_) {
    stack->removeWidget(guardCard_);
    guardCard_->hide();
    guardCard_->deleteLater();
    guardCard_ = nullptr;
  }

  // Block 1: what Ultra Hard mode means here.
  auto* rowColumn = sheetColumn(rows_, rowSpacing);
  for (const Row& row : shown_.rows) rowColumn->addWidget(new GuardRow(row.symbol, VOSSA_FILE::qs(row.text)));

  // Block 2: what will be blocked.
  auto* blocked = sheetColumn(blocked_, blockedSpacing);
  blocked->addWidget(new SheetSectionTitle(VOSSA_FILE::qs(Sheets::willBeBlocked())));
  blocked->addWidget(sheetText(MacTypeRole::callout, Palette::textSecondary, VOSSA_FILE::qs(Sheets::checkYourList())));
  if (shown_.wholeCategories)
    blocked->addWidget(sheetText(MacTypeRole::callout, Palette::textPrimary, VOSSA_FILE::qs(*shown_.wholeCategories),
                                 design::FontWeight::semibold));
  if (shown_.nothingBlocked)
    blocked->addWidget(sheetText(MacTypeRole::callout, Palette::textSecondary, VOSSA_FILE::qs(*shown_.nothingBlocked)));
  for (const ListRow& list : shown_.lists) blocked->addWidget(VOSSA_FILE::listRow(list));

  // Block 4: the offer to set the guard up.
  if (shown_.showsGuardCard) {
    guardCard_ = new GuardCard(shown_.admin, [this] { showGuardSheet(); });
    stack->addWidget(guardCard_);
  }
  // The size hints come from the scaffold, whose content has just changed, so the layout around
  // this sheet is told to ask again.
  updateGeometry();
}

void SafetyCheckSheet::showGuardSheet() {
  // Allows one guard sheet at a time. The flag is cleared by the closed callback, so a second
  // click before then does nothing.
  if (settingUpGuard_) return;
  settingUpGuard_ = true;
  // A sheet from an earlier round may still exist, and it is released before the pointer to it is
  // overwritten.
  if (guardSheet_) guardSheet_->deleteLater();
  const auto closed = [this] { settingUpGuard_ = false; };
  auto* sheet = new GuardSetupSheet(GuardSetupModel::make(model_, std::nullopt, GuardSetupModel::livePollInterval),
                                    [this] {
                                      // Looks the sheet up when called, because guardSheet_ is not
                                      // yet set to the new presentation when this function is
                                      // made.
                                      if (SheetPresentation* shown = guardSheet()) shown->dismiss();
                                    },
                                    true);
  guardSheet_ = new SheetPresentation(sheet, this, sheetWidth, std::nullopt, closed);
  guardSheet_->present();
}

// The scaffold fills the sheet without margins, so its height for a width and its size hint serve
// unchanged.
int SafetyCheckSheet::heightForWidth(int width) const { return scaffold_->heightForWidth(width); }

QSize SafetyCheckSheet::sizeHint() const { return scaffold_->sizeHint(); }

}  // namespace vossa::features
