// The first Block's page, what its lists cover on this computer, and how a set of apps is named.
#include <VossaFeatures/FirstRun/FirstRunSteps.h>

#include <VossaFeatures/AppIcons.h>
#include <VossaFeatures/EditorControls/FlowLayout.h>
#include <VossaFeatures/Phrasing.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/AppModelState.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <DomainModel/BlockTemplate.h>
#include <DomainModel/RawValue.h>
#include <Foundation/ListFormat.h>

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Palette = design::Palette;
namespace FirstRun = copy::Copy::FirstRun;
namespace Blocks = copy::Copy::Blocks;
using design::MacTypeRole;
using design::RoleText;

QString qt(const std::string& text) { return QString::fromStdString(text); }
// Rounds up so that a fractional measure never cuts off text: 60.3 becomes 61.
int points(double v) { return static_cast<int>(std::ceil(v)); }

RoleText* text(MacTypeRole role, const design::VossaColor& color, const QString& words,
               std::optional<design::FontWeight> weight = std::nullopt) {
  auto* label = new RoleText(role, weight, color, RoleText::Wrap::lines);
  label->setText(words);
  return label;
}

// A list of the draft: its name in `callout` semibold, padded 10 pt beside, at least 24 pt tall, on
// a `selectionFill` capsule. Pressing it removes the list; it is read as "Remove <name>".
class ListNameChip final : public QPushButton {
 public:
  explicit ListNameChip(const QString& name) : name_(name) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Holds the chip to its hint, so the flow layout wraps whole chips and never stretches one.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    design::PlainText::setAccessibleName(
        this, qt(Blocks::removeList(name.toStdString())));
  }

  QSize sizeHint() const override {
    const design::TypeMetrics metrics = design::metrics(MacTypeRole::callout, this);
    const QFontMetricsF fm(metrics.font(design::FontWeight::semibold));
    // With 10 pt of padding, a name 40.3 pt wide asks for 60.3 and gets 61. The height is the
    // larger of the minimum and the line height, so large text grows the capsule.
    const double width = fm.horizontalAdvance(name_) + 2 * FirstRunBlockStep::chipPadding;
    const double height = std::max(FirstRunBlockStep::chipMinHeight, metrics.leading());
    return QSize(points(width), points(height));
  }
  // Equal to the hint, so a layout has no smaller size to squeeze the name into.
  QSize minimumSizeHint() const override { return sizeHint(); }
  const QString& name() const { return name_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const design::EnvironmentValues environment = design::environment(this);
    const design::TypeMetrics metrics = design::metrics(MacTypeRole::callout, this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF frame(rect());
    // Half the height as the corner radius makes the ends round at any text size: a chip 24 pt
    // tall gets 12.
    painter.fillPath(design::continuousRoundedRect(frame, frame.height() / 2),
                     Palette::selectionFill.resolve(environment));
    painter.setPen(Palette::textPrimary.resolve(environment));
    const double line = metrics.leading();
    // The line is centred by hand: a 16 pt line in a 24 pt chip starts 4 pt down.
    design::drawText(painter, QRectF(0, (frame.height() - line) / 2, frame.width(), line), name_,
                     metrics.font(design::FontWeight::semibold), line, Qt::AlignHCenter);
  }
  bool event(QEvent* event) override {
    if (event->type() == design::EnvironmentChangeEvent::eventType()) {
      // A change of text size alters the hint, so the layout has to ask for it again; the repaint
      // alone would draw the new font in the old frame.
      updateGeometry();
      update();
    }
    return QPushButton::event(event);
  }

 private:
  QString name_;
};

// A row of the card: the label in a 96 pt column, the value taking the rest, at least 46 pt tall.
// Centred rows centre both; the others stand at the top with room above and below, the label
// lowered to the middle of the value's first line (where its first baseline lies for text of the
// same role).
class CardRow final : public QWidget {
 public:
  // firstLine is a widget inside value that the label is levelled with. It is only measured, and
  // must live as long as the row. Centred rows pass none, which turns placeLabel() off.
  CardRow(const std::string& label, QWidget* value, bool centred, QWidget* firstLine = nullptr)
      : label_(text(MacTypeRole::callout, Palette::textSecondary, qt(label))), firstLine_(firstLine) {
    setMinimumHeight(points(FirstRunBlockStep::rowMinHeight));
    auto* line = new QHBoxLayout(this);
    const int around = centred ? 0 : points(FirstRunBlockStep::spaceAround);
    line->setContentsMargins(0, around, 0, around);
    line->setSpacing(0);
    labelColumn_ = new QWidget;
    labelColumn_->setFixedWidth(points(FirstRunBlockStep::labelWidth));
    auto* labelStack = new QVBoxLayout(labelColumn_);
    labelStack->setContentsMargins(0, 0, 0, 0);
    labelStack->addWidget(label_);
    // Takes up the spare height below, so the label stays at the top of its column.
    if (!centred) labelStack->addStretch(1);
    value->setSizePolicy(QSizePolicy::Expanding, value->sizePolicy().verticalPolicy());
    const Qt::Alignment alignment = centred ? Qt::AlignVCenter : Qt::AlignTop;
    line->addWidget(labelColumn_, 0, alignment);
    line->addWidget(value, 1, alignment);
    placeLabel();
  }

 protected:
  bool event(QEvent* event) override {
    // Either event can mean that the label or the first line now has another height, which would
    // leave the old offset wrong.
    if (event->type() == QEvent::LayoutRequest || event->type() == design::EnvironmentChangeEvent::eventType())
      placeLabel();
    return QWidget::event(event);
  }

 private:
  void placeLabel() {
    if (!firstLine_) return;
    // A 28 pt control beside a 16 pt label lowers the label by 6 pt. If the label is the taller
    // one the difference is negative and the margin stays 0.
    const int top = std::max(0, (firstLine_->sizeHint().height() - label_->sizeHint().height()) / 2);
    labelColumn_->layout()->setContentsMargins(0, top, 0, 0);
  }

  RoleText* label_;
  QWidget* labelColumn_;
  QWidget* firstLine_;
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- Naming, coverage

std::string firstRunAppNames(const std::vector<std::string>& names, const Locale& locale) {
  // Up to four names are listed in full. From five on, three are named and the rest counted, so
  // five names give three "and 2 more" and the count is never 1.
  if (names.size() < 5) return joinedList(names, locale);
  const std::string& separator = copy::Copy::listSeparator();
  const std::string first = names[0] + separator + names[1] + separator + names[2];
  return copy::Copy::FirstRun::andMore(first, static_cast<std::int64_t>(names.size() - 3));
}

// Merges what several lists cover, keeping the order of the lists and, within each, the order in
// which the apps come. Empty lists give empty results and a count of 0.
ReadyMadeCoverage coverage(const std::vector<domain::AppList>& lists, appcore::AppCatalog& catalog) {
  ReadyMadeCoverage out;
  std::unordered_set<domain::AppID> seen;
  for (const domain::AppList& list : lists)
    for (appcore::InstalledApp& app : catalog.installed(list))
      if (seen.insert(app.id).second) out.installed.push_back(std::move(app));
  // The set counts a site shared by lists once: {a, b} and {b, c} make 3.
  std::set<std::string> websites;
  for (const domain::AppList& list : lists) websites.insert(list.websites.begin(), list.websites.end());
  out.websiteCount = static_cast<std::int64_t>(websites.size());
  // Missing apps are told apart by name, not ID, because only the name is shown: two absent apps
  // with the same name appear as one.
  std::set<std::string> named;
  for (const domain::AppList& list : lists)
    for (const domain::AppRef& app : list.apps())
      if (!catalog.isInstalled(app.id) && named.insert(app.name).second) out.missing.push_back(app.name);
  return out;
}

ReadyMadeCoverage readyMadeCoverage(const std::vector<domain::ReadyMadeListID>& lists, appcore::AppModel& model) {
  model.executor().assertMainThread();
  // These lists are built only to be measured and are dropped on return; nothing here stores them.
  std::vector<domain::AppList> made;
  made.reserve(lists.size());
  for (domain::ReadyMadeListID id : lists)
    made.push_back(domain::AppList::makeReadyMade(id, appcore::displayName(id), model.now->wall, UUID()));
  return coverage(made, *model.env().catalog);
}

// ---- The page

FirstRunBlockStep::Look FirstRunBlockStep::look(FirstRunModel& firstRun) {
  using namespace VOSSA_FILE;
  // Works out everything that can change on the page from the draft and the catalog, without
  // touching a widget, so refresh() can compare and then apply it.
  appcore::AppModel& model = firstRun.model();
  const FirstBlockDraft& draft = firstRun.draft();
  Look look;
  look.chips = draft.lists();
  // The menu offers exactly the lists that have no chip, so a list is in one place or the other,
  // never both.
  for (domain::ReadyMadeListID id : domain::allCases<domain::ReadyMadeListID>())
    if (std::find(look.chips.begin(), look.chips.end(), id) == look.chips.end()) look.menu.push_back(id);
  look.mode = draft.mode;
  look.modeDetail = qt(draft.mode == domain::Mode::firm ? FirstRun::firmDetail() : FirstRun::gentleDetail());
  // With no list chosen there is nothing to measure. Coverage, missing and icons stay unset, and
  // refresh() then hides their lines and shows the notice instead.
  if (draft.lists().empty()) {
    look.picksAList = true;
    return look;
  }
  const ReadyMadeCoverage covered = readyMadeCoverage(draft.lists(), model);
  const Locale locale = Phrasing(model).locale();
  // When none of the apps is installed, the sentence speaks of websites alone and no icon is
  // added.
  if (covered.installed.empty()) {
    look.coverage = qt(FirstRun::websitesOnly(covered.websiteCount));
  } else {
    std::vector<std::string> names;
    for (const appcore::InstalledApp& app : covered.installed) {
      names.push_back(app.name);
      // Each installed app adds an icon, even when the sentence names only three and counts the
      // rest.
      look.icons.push_back(appIcon(app.id, *model.env().catalog));
    }
    look.coverage = qt(FirstRun::found(firstRunAppNames(names, locale), covered.websiteCount));
  }
  if (!covered.missing.empty()) look.missing = qt(FirstRun::notInstalled(firstRunAppNames(covered.missing, locale)));
  return look;
}

// Builds the widgets once, with the changing ones left empty, and lets the closing refresh() fill
// them. Later changes go through refresh() too, so first display and update share one path.
FirstRunBlockStep::FirstRunBlockStep(FirstRunModel& firstRun, QWidget* parent) : QWidget(parent), firstRun_(firstRun) {
  using namespace VOSSA_FILE;
  appcore::AppModel& model = firstRun_.model();
  model.executor().assertMainThread();

  // Name: the template's mark and the name the saved Block will bear.
  const domain::Look mark = domain::look(firstRun_.draft().blockTemplate());
  auto* name = new QWidget;
  auto* nameLine = new QHBoxLayout(name);
  nameLine->setContentsMargins(0, 0, 0, 0);
  nameLine->setSpacing(points(nameSpacing));
  nameLine->addWidget(
      new design::BlockSymbolChip(std::string(domain::rawValue(mark.symbol)), design::tone(mark.color), markSize), 0,
      Qt::AlignVCenter);
  nameLine->addWidget(text(MacTypeRole::body, Palette::textPrimary, qt(Blocks::deepWork()), design::FontWeight::semibold),
                      1, Qt::AlignVCenter);

  // When: the template's days and hours.
  const domain::Schedule schedule = domain::schedule(firstRun_.draft().blockTemplate());
  const Phrasing phrasing(model);
  RoleText* when =
      text(MacTypeRole::body, Palette::textPrimary, qt(Blocks::schedule(phrasing.days(schedule.days),
                                                                        phrasing.hours(schedule.window))));

  // Keep quiet: the chips and the add menu, the coverage and missing lines, or the notice.
  auto* lists = new QWidget;
  auto* listsColumn = new QVBoxLayout(lists);
  listsColumn->setContentsMargins(0, 0, 0, 0);
  listsColumn->setSpacing(points(listsSpacing));
  auto* chipsArea = new QWidget;
  flow_ = new FlowLayout(chipSpacing, chipSpacing, chipsArea);
  // Starts without items; remakeLists() fills it on the first refresh.
  addMenu_ = new VossaMenuButton(MenuButtonValue{qt(Blocks::addList()), {}});
  flow_->addWidget(addMenu_);
  coverageRow_ = new QWidget;
  auto* coverageLine = new QHBoxLayout(coverageRow_);
  coverageLine->setContentsMargins(0, 0, 0, 0);
  coverageLine->setSpacing(points(coverageSpacing));
  icons_ = new design::AppIconStack({{}, std::nullopt});
  coverage_ = text(MacTypeRole::callout, Palette::textPrimary, {});
  coverageLine->addWidget(icons_, 0, Qt::AlignVCenter);
  coverageLine->addWidget(coverage_, 1, Qt::AlignVCenter);
  missing_ = text(MacTypeRole::callout, Palette::textSecondary, {});
  pick_ = text(MacTypeRole::callout, Palette::noticeText, qt(FirstRun::pickAList()));
  listsColumn->addWidget(chipsArea);
  listsColumn->addWidget(coverageRow_);
  listsColumn->addWidget(missing_);
  listsColumn->addWidget(pick_);

  // Mode: the segmented control writes the whole draft; the model tells only a real change.
  auto* modes = new QWidget;
  auto* modeColumn = new QVBoxLayout(modes);
  modeColumn->setContentsMargins(0, 0, 0, 0);
  modeColumn->setSpacing(points(modeSpacing));
  mode_ = new VossaSegmented<domain::Mode>(SegmentedValue<domain::Mode>{
      qt(FirstRun::mode()),
      design::Binding<domain::Mode>([this] { return firstRun_.draft().mode; },
                                    [this](const domain::Mode& mode) {
                                      // Edits a copy, so the model still holds the old draft when
                                      // the new one arrives and can tell whether they differ.
                                      FirstBlockDraft draft = firstRun_.draft();
                                      draft.mode = mode;
                                      firstRun_.setDraft(std::move(draft));
                                    }),
      {{domain::Mode::gentle, qt(Blocks::gentle())}, {domain::Mode::firm, qt(Blocks::firm())}},
      ControlSize::regular});
  modeDetail_ = text(MacTypeRole::callout, Palette::textSecondary, {});
  modeColumn->addWidget(mode_, 0, Qt::AlignLeft);
  modeColumn->addWidget(modeDetail_);

  // The closure refers to the local row widgets by reference, so it has to run before this
  // constructor returns. The last two rows name the control on their first line, which their label
  // is levelled with.
  card_ = new FirstRunCard(
      [&] {
        return std::vector<QWidget*>{new CardRow(FirstRun::name(), name, true),
                                     new CardRow(FirstRun::when(), when, true),
                                     new CardRow(FirstRun::keepQuiet(), lists, false, addMenu_),
                                     new CardRow(FirstRun::mode(), modes, false, mode_)};
      },
      nullptr, cardInset);

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, points(topPadding), 0, 0);
  stack->setSpacing(points(spacing));
  stack->addWidget(new FirstRunHeader({qt(FirstRun::blockTitle()), qt(FirstRun::blockDetail())}));
  stack->addWidget(card_);
  stack->addStretch(1);

  // Takes any arguments, because the two signals may carry different ones and refresh() reads the
  // model afresh anyway.
  const auto again = [this](const auto&...) { refresh(); };
  connections_.push_back(firstRun_.draftChanged().connect(guarded(alive_, again)));
  connections_.push_back(model.now.changed().connect(guarded(alive_, again)));
  // Has to come last: it writes to every changing widget made above.
  refresh();
}

FirstRunBlockStep::~FirstRunBlockStep() = default;

void FirstRunBlockStep::refresh() {
  using namespace VOSSA_FILE;
  firstRun_.model().executor().assertMainThread();
  // Compared before look_ is replaced, or the old chips would be lost and no change ever seen.
  // built_ forces the first pass, when an empty draft would equal the empty starting look and
  // leave the menu without items.
  const bool listsChanged = !built_ || look_.chips != firstRun_.draft().lists();
  look_ = look(firstRun_);
  built_ = true;
  // Chips and menu are remade only when the lists differ, so a clock change or a new mode leaves
  // the existing buttons in place.
  if (listsChanged) remakeLists();

  // Text is cleared as well as hidden, so a line that no longer applies doesn't keep old words.
  coverageRow_->setVisible(look_.coverage.has_value());
  coverage_->setText(look_.coverage.value_or(QString()));
  icons_->set({look_.icons, std::nullopt});
  icons_->setVisible(!look_.icons.empty());
  missing_->setText(look_.missing.value_or(QString()));
  missing_->setVisible(look_.missing.has_value());
  pick_->setVisible(look_.picksAList);

  // The value holds a binding and not a mode, so handing back the same one is enough: the mode is
  // read from the draft through it.
  mode_->set(mode_->value());
  modeDetail_->setText(look_.modeDetail);
}

void FirstRunBlockStep::remakeLists() {
  using namespace VOSSA_FILE;
  // The chips again, in draft order, before the add menu. A chip may be running its own press.
  for (QPushButton* chip : chips_) {
    // A press can lead through editDraft() and the draft's signal back to here while the chip is
    // still emitting clicked, so deleting it outright would destroy the sender. Until the event
    // loop frees it, the chip is out of the layout, hidden and without a parent.
    flow_->removeWidget(chip);
    chip->hide();
    chip->setParent(nullptr);
    chip->deleteLater();
  }
  chips_.clear();
  QWidget* area = flow_->parentWidget();
  // The flow lays out widgets in the order they were added, so the menu is taken out and put back
  // after the new chips to stay last.
  flow_->removeWidget(addMenu_);
  for (domain::ReadyMadeListID id : look_.chips) {
    auto* chip = new ListNameChip(qt(appcore::displayName(id)));
    chip->setParent(area);
    // The ID is captured by value, since look_.chips is replaced on each refresh. A chip exists
    // only for a list in the draft, so the toggle here takes it out.
    connect(chip, &QPushButton::clicked, this, [this, id] {
      firstRun_.editDraft([id](FirstBlockDraft& draft) { draft.toggle(id); });
    });
    flow_->addWidget(chip);
    // A child added to a parent that is already visible stays hidden until it is shown.
    chip->show();
    chips_.push_back(chip);
  }
  flow_->addWidget(addMenu_);

  std::vector<MenuButtonItem> items;
  // The same toggle as on the chips, but these lists are not in the draft, so choosing one adds
  // it.
  for (domain::ReadyMadeListID id : look_.menu)
    items.push_back(MenuButtonItem::command(qt(appcore::displayName(id)), [this, id] {
      firstRun_.editDraft([id](FirstBlockDraft& draft) { draft.toggle(id); });
    }));
  // Once every list has a chip, a line of text says so in place of an empty menu.
  if (items.empty()) items.push_back(MenuButtonItem::text(qt(Blocks::noListsLeft())));
  addMenu_->set(MenuButtonValue{qt(Blocks::addList()), std::move(items)});
}

}  // namespace vossa::features
