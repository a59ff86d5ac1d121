/*
 * Builds the page for one Block and keeps it current. BlockDetailContent::make derives plain
 * values from the Block and the model, and refresh writes them into widgets that the constructor
 * made once. Model changes, a new Block and the end of a drag all lead to refresh, which works
 * everything out again instead of patching parts. Only the list rows are deleted and remade, when
 * their content differs and no drag is using them. The buttons open sheets through the router or
 * go through BlockActions, and the resulting model changes come back as a redraw.
 */
#include <VossaFeatures/Blocks/BlockDetailView.h>

#include <VossaFeatures/AppIcons.h>
#include <VossaFeatures/Phrasing.h>

#include <DomainModel/Look.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TrustedTime.h>
#include <VossaAppCore/AppCatalog.h>
#include <VossaAppCore/AppEnvironment.h>
#include <VossaAppCore/SystemSetup.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Rows.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vossa::features {

namespace Palette = design::Palette;
using design::FontWeight;
using design::MacTypeRole;
using design::RoleText;

namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The share of a run still to come: full when it begins, empty at its end; 0 for a run of no length.
double shareLeft(Date start, Date ends, Date now) {
  const double total = ends - start;
  // Written as a negation so that a NaN total ends here too, before the division.
  if (!(total > 0)) return 0;
  // A run from 9:00 to 11:00 seen at 10:30 has 0.5 of 2 hours left, a share of 0.25. A time before
  // the start gives more than 1 and is capped below; one past the end gives a negative share and
  // returns 0.
  const double share = (ends - now) / total;
  if (!(share > 0)) return 0;
  return std::min(share, 1.0);
}

// Names only the kinds that are present: 3 apps and no websites give the apps phrase alone, and
// two zeros give the phrase for an empty list.
std::string contentsLine(std::size_t apps, std::size_t websites) {
  const auto a = static_cast<std::int64_t>(apps), w = static_cast<std::int64_t>(websites);
  if (a > 0 && w > 0) return Copy::Blocks::joined(Copy::Blocks::apps(a), Copy::Blocks::websites(w));
  if (a > 0) return Copy::Blocks::apps(a);
  if (w > 0) return Copy::Blocks::websites(w);
  return Copy::Lists::nothingYet();
}

RoleText* text(MacTypeRole role, std::optional<FontWeight> weight, const design::VossaColor& color,
               RoleText::Wrap wrap, QWidget* parent) {
  return new RoleText(role, weight, color, wrap, parent);
}

// A padded card: a column of `spacing`, `inset` points in from its edges, on the card surface.
QVBoxLayout* card(QWidget* widget, double vertical, double horizontal, double spacing) {
  // Only the layout is made here; the surface behind it is added by vossaCard near the end of the
  // page's constructor.
  auto* layout = new QVBoxLayout(widget);
  const int v = static_cast<int>(vertical), h = static_cast<int>(horizontal);
  // Qt takes left, top, right, bottom, so the horizontal inset comes first.
  layout->setContentsMargins(h, v, h, v);
  layout->setSpacing(static_cast<int>(spacing));
  return layout;
}

// One day of the schedule: the day's letter centred on a 22 pt circle, filled and in the accent
// colour when the schedule holds the day. Not a control.
class DayMark : public QWidget {
 public:
  static constexpr double side = 22;

  explicit DayMark(QWidget* parent) : QWidget(parent) {
    setFixedSize(static_cast<int>(side), static_cast<int>(side));
    design::setAccessibilityHidden(this);
  }
  void set(QString letter, bool on) {
    // refresh sets every mark again on each model change, so an unchanged mark skips its repaint.
    if (letter == letter_ && on == on_) return;
    letter_ = std::move(letter);
    on_ = on;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF frame(0, 0, side, side);
    if (on_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(Palette::selectionFill.resolve(this));
      painter.drawEllipse(frame);
    }
    const design::TypeMetrics m = design::metrics(MacTypeRole::subheadline, this);
    painter.setPen(on_ ? Palette::accentText.resolve(this) : Palette::textSecondary.resolve(this));
    // Centres the line by its leading: a leading of 16 in the side of 22 puts its top at 3.
    const double line = m.leading();
    design::drawText(painter, QRectF(0, (side - line) / 2, side, line), letter_, m.font(FontWeight::semibold), line,
                     Qt::AlignHCenter);
  }
  bool event(QEvent* e) override {
    // Colours and font metrics are looked up while painting, so a repaint is all that a changed
    // environment needs.
    if (e->type() == design::EnvironmentChangeEvent::eventType()) update();
    return QWidget::event(e);
  }

 private:
  QString letter_;
  bool on_ = false;
};

// The 1 pt hairline between two list rows.
class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    design::setAccessibilityHidden(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::line.resolve(this)); }
  bool event(QEvent* e) override {
    if (e->type() == design::EnvironmentChangeEvent::eventType()) update();
    return QWidget::event(e);
  }
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- The content -------------------------------------------------------------------------------

BlockDetailContent BlockDetailContent::make(const domain::Block& block, appcore::AppModel& model) {
  using namespace VOSSA_FILE;
  // Copied once, so that strictness, progress, time left and the next start are all worked out for
  // the same moment.
  const domain::Moment now = *model.now;
  const appcore::AppEnvironment& env = model.env();
  BlockDetailContent c;
  c.strictness = block.strictness(now);
  // Whether there is a source decides everything that follows: with one the Block is running,
  // without one it is idle or off.
  c.source = BlockActions::source(model, block.id);
  if (c.source) {
    // An ultra hard end replaces the interval's own end. For an interval from 9:00 to 17:00 held
    // until 18:00, the status names 18:00, and at 13:30 the share left is 4.5 of 9 hours, 0.5.
    const Date ends = c.source->ultraHardUntil.value_or(c.source->interval.end());
    c.ends = ends;
    c.progress = shareLeft(c.source->interval.start(), ends, now.wall);
    c.status = Copy::Blocks::runningNow(BlockActions::time(model, ends));
    c.timeLeft = Copy::Blocks::left(copy::Format::remaining(ends - now.wall));
    // Read-only is asked first, so a Block that is both read-only and guarded gets the read-only
    // line. The guarded line names the interval's end, not the ultra hard one.
    if (model.isReadOnly(block))
      c.guardLine = Copy::Blocks::readOnlyLine(block.name, BlockActions::time(model, ends));
    else if (model.isGuarded(block))
      c.guardLine = Copy::Blocks::guardedLine(block.name, BlockActions::time(model, c.source->interval.end()));
  } else {
    std::optional<DateInterval> next;
    // A disabled Block is not asked for its next occurrence. It then reads as off, and so does an
    // enabled Block whose schedule yields no next start.
    if (block.isEnabled) next = block.schedule.nextOccurrenceAfter(now.wall, env.calendar());
    c.status = next ? Copy::Blocks::nextStart(model.relativePhrase(next->start())) : Copy::Blocks::isOff();
  }

  c.modeTitle = Copy::Blocks::modeTitle(BlockActions::modeName(c.strictness));
  switch (c.strictness) {
    case domain::Strictness::gentle:
      c.modeSummary = Copy::Blocks::gentleSummary();
      break;
    case domain::Strictness::firm:
      c.modeSummary = Copy::Blocks::firmSummary();
      break;
    case domain::Strictness::ultraHard:
      // Without a setup object the user counts as no administrator; the null test has to come
      // first.
      c.modeSummary = Copy::Blocks::ultraHardSummary(model.guardsItself(), env.setup && env.setup->isAdministrator());
      break;
  }
  // Does not depend on a running source, so the line appears for an idle Block as well.
  if (block.ultraHardOff) c.ultraHardOff = Copy::Blocks::ultraHardOffFrom(model.relativePhrase(block.ultraHardOff->effectiveAt));

  for (const UUID& id : block.listIDs) {
    const auto list = model.list(id);
    // An id the model no longer knows is passed over, so there can be fewer rows than list ids.
    if (!list) continue;
    ListLine line{list->id, list->name, {}, {}};
    // Without a catalog no app is found, and the contents line then speaks of websites only.
    if (env.catalog)
      for (const appcore::InstalledApp& app : env.catalog->installed(*list)) line.installedApps.push_back(app.id);
    // Counts the installed apps found for the list, not the entries it holds: if the catalog finds
    // 3, the line says 3. The websites are counted in full.
    line.contents = contentsLine(line.installedApps.size(), list->websites.size());
    c.lists.push_back(std::move(line));
  }

  c.canDuplicate = BlockActions::canDuplicate(model);
  // Sets at most one way out, and only for a running Block. A gentle run gets none here, nor does
  // an ultra hard one with no emergency exits left.
  if (c.source) {
    if (c.strictness == domain::Strictness::ultraHard && model.emergencyExitsLeft() > 0)
      c.endAction = EndAction::emergencyExit;
    else if (c.strictness == domain::Strictness::firm)
      c.endAction = EndAction::endEarly;
  }
  return c;
}

// ---- The shared steps --------------------------------------------------------------------------

namespace BlockActions {

void startAsFocus(const appcore::AppModel& model, appcore::Router& router, MainWindowState& state,
                  const domain::Block& block) {
  const domain::FocusSetup remembered = model.focusSetup();
  // Duration and arrival come from the remembered setup, lists and mode from the Block. The
  // prefill is set before the sheet is opened, so whatever reacts to the sheet already finds it
  // there.
  state.focusPrefill.set(domain::FocusSetup(remembered.duration, block.listIDs, block.mode, false, remembered.arrive));
  router.sheet.set(appcore::Router::Sheet::focus());
}

void duplicate(appcore::AppModel& model, appcore::Router& router, const UUID& block) {
  // The model may return no copy; the selection then stays where it was.
  if (const auto copy = model.duplicate(block)) router.selectedBlock.set(copy->id);
}

// The test is strict: one Block below the limit another may be made, at the limit none.
bool canDuplicate(const appcore::AppModel& model) { return model.blocks->size() < blockLimit; }

std::optional<domain::ActiveSource> source(const appcore::AppModel& model, const UUID& block) {
  // Sources of other kinds give a null pointer from asBlock and are skipped. The first match is
  // returned as a copy, so it stays usable after the plan changes.
  for (const domain::ActiveSource& s : model.plan->sources()) {
    const auto* kind = s.kind.asBlock();
    if (kind != nullptr && kind->id == block) return s;
  }
  return std::nullopt;
}

// Uses the model's locale and its calendar's time zone, not the system's, so that the times on the
// page agree with the schedule's calendar.
std::string time(const appcore::AppModel& model, Date date) {
  return copy::Format::time(date, model.env().locale(), model.env().calendar().timeZone());
}

std::string modeName(domain::Strictness strictness) {
  namespace Blocks = copy::Copy::Blocks;
  switch (strictness) {
    case domain::Strictness::gentle:
      return Blocks::gentle();
    case domain::Strictness::firm:
      return Blocks::firm();
    case domain::Strictness::ultraHard:
      return Blocks::firmUltraHard();
  }
  // Reached only with a value outside the enumeration, which then reads as firm.
  return Blocks::firm();
}

}  // namespace BlockActions

// ---- A list row --------------------------------------------------------------------------------

// The icons of the list's installed apps (none without any), its name and its contents line; at
// least 40 pt tall, its whole rectangle taking the pointer; one element combining its texts. A
// press and a move past the platform's drag distance start a drag while native controls show.
class BlockDetailView::ListRowView : public QWidget {
 public:
  static constexpr double minimumHeight = 40;

  // The page is held by reference: rows live in a box inside the page and are deleted with it, so
  // the page must be the one that contains them.
  ListRowView(BlockDetailView& page, QWidget* parent) : QWidget(parent), page_(page) {
    setMinimumHeight(static_cast<int>(minimumHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    icons_ = new design::AppIconStack(design::AppIconStack::Value{{}, std::nullopt}, this);
    name_ = VOSSA_FILE::text(MacTypeRole::headline, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, this);
    contents_ = VOSSA_FILE::text(MacTypeRole::callout, std::nullopt, Palette::textSecondary, RoleText::Wrap::single, this);
    row->addWidget(icons_, 0, Qt::AlignVCenter);
    row->addWidget(name_, 1, Qt::AlignVCenter);
    row->addWidget(contents_, 0, Qt::AlignVCenter);
    design::setAccessibleElement(this, design::AccessibleElement::combining());
  }

  void set(const BlockDetailContent::ListLine& line, appcore::AppCatalog* catalog) {
    list_ = line.id;
    std::vector<design::AppIcon> icons;
    // A null catalog is allowed and leaves the icons empty.
    if (catalog != nullptr)
      for (const domain::AppID& app : line.installedApps) icons.push_back(appIcon(app, *catalog));
    // Visibility is decided before the next line moves the icons out of the vector; the other way
    // round it could be judged on an emptied one.
    icons_->setVisible(!icons.empty());
    icons_->set(design::AppIconStack::Value{std::move(icons), std::nullopt});
    name_->setText(VOSSA_FILE::qs(line.name));
    contents_->setText(VOSSA_FILE::qs(line.contents));
  }
  const UUID& list() const { return list_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Only a left press arms a drag, and the point is kept to measure the move from it.
    if (event->button() == Qt::LeftButton) pressedAt_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // The distance is the sum of both directions: with a threshold of 10, a move of 6 across and 4
    // down is enough.
    if (pressedAt_ && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
      // Disarmed before the drag starts, since moves delivered during it would otherwise start
      // another.
      pressedAt_.reset();
      // The drag can outlast the page and this row with it, so nothing of the row is touched once
      // the call returns.
      if (design::environment(this).vossaRendersNativeControls) page_.startDrag(list_, this);
      return;
    }
    QWidget::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release before the threshold is a plain click, and the next press starts measuring anew.
    pressedAt_.reset();
    QWidget::mouseReleaseEvent(event);
  }

 private:
  BlockDetailView& page_;
  UUID list_;
  std::optional<QPoint> pressedAt_;
  design::AppIconStack* icons_;
  RoleText* name_;
  RoleText* contents_;
};

// ---- The page ----------------------------------------------------------------------------------

BlockDetailView::BlockDetailView(appcore::AppModel& model, appcore::Router& router, domain::Block block,
                                 MainWindowState& state, QWidget* parent)
    : QWidget(parent), model_(model), router_(router), block_(std::move(block)), state_(state), offer_(offerWithQDrag) {
  using namespace VOSSA_FILE;
  namespace Blocks = Copy::Blocks;
  // The widgets made from here on are owned by their Qt parents; the members are plain pointers to
  // those that refresh has to fill. No Block text is set yet, only fixed labels.
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(static_cast<int>(spacing));

  // 1. The header.
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  chip_ = new design::BlockSymbolChip(std::string(domain::rawValue(block_.look.symbol)), design::tone(block_.look.color),
                                      design::BlockSymbolChip::detail, this);
  name_ = text(MacTypeRole::title1, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, this);
  design::AccessibleElement heading;
  heading.traits.isHeader = true;
  // Marks the name as a heading, so assistive technology can jump to it.
  design::setAccessibleElement(name_, heading);
  edit_ = new design::BorderedButton(design::BorderedButton::ControlSize::regular, MacTypeRole::body, FontWeight::regular, this);
  edit_->setLabel(qs(Blocks::edit()));
  // The id is read at the click, not captured, so after setBlock the button edits the Block now
  // shown. The other buttons follow the same rule.
  connect(edit_, &QPushButton::clicked, this, [this] { router_.sheet.set(appcore::Router::Sheet::editBlock(block_.id)); });
  header->addWidget(chip_, 0, Qt::AlignVCenter);
  header->addWidget(name_, 1, Qt::AlignVCenter);
  header->addWidget(edit_, 0, Qt::AlignVCenter);
  page->addLayout(header);

  // 2. The status card: one while the Block runs, one while it does not.
  runningCard_ = new QWidget(this);
  auto* running = card(runningCard_, 12, 14, 10);
  auto* statusLine = new QHBoxLayout;
  statusLine->setSpacing(8);
  runningText_ = text(MacTypeRole::body, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, runningCard_);
  leftText_ = text(MacTypeRole::body, std::nullopt, Palette::textSecondary, RoleText::Wrap::single, runningCard_);
  statusLine->addWidget(runningText_, 1, Qt::AlignTop);
  statusLine->addWidget(leftText_, 0, Qt::AlignTop);
  running->addLayout(statusLine);
  progress_ = new design::ProgressLine(design::ProgressLine::Value{0}, runningCard_);
  running->addWidget(progress_);
  // The status and the time left are read out as one element instead of two.
  design::setAccessibleElement(runningCard_, design::AccessibleElement::combining());
  page->addWidget(runningCard_);
  idleCard_ = new QWidget(this);
  // The label is stored in its member and added to the card in the same expression.
  card(idleCard_, 12, 14, 0)->addWidget(idleText_ = text(MacTypeRole::body, std::nullopt, Palette::textSecondary,
                                                          RoleText::Wrap::lines, idleCard_));
  page->addWidget(idleCard_);

  // 3. The guard line.
  guard_ = new design::DisabledReason(QString(), this);
  page->addWidget(guard_);

  // 4. The schedule and mode cards, side by side at one height.
  auto* pair = new QHBoxLayout;
  pair->setSpacing(static_cast<int>(spacing));
  auto* scheduleCard = new QWidget(this);
  auto* schedule = card(scheduleCard, 14, 14, 8);
  auto* scheduleTitle =
      text(MacTypeRole::callout, FontWeight::semibold, Palette::textSecondary, RoleText::Wrap::lines, scheduleCard);
  scheduleTitle->setText(qs(Blocks::scheduleTitle()));
  schedule->addWidget(scheduleTitle);
  dayRow_ = new QWidget(scheduleCard);
  auto* days = new QHBoxLayout(dayRow_);
  days->setContentsMargins(0, 0, 0, 0);
  days->setSpacing(4);
  // One mark for each weekday, still blank. refresh fills them in the order in which the phrasing
  // lists the weekdays, so no first day of the week is assumed here.
  for (int i = 0; i < 7; ++i) {
    auto* mark = new DayMark(dayRow_);
    days->addWidget(mark);
    dayMarks_.push_back(mark);
  }
  days->addStretch(1);
  schedule->addWidget(dayRow_);
  hours_ = text(MacTypeRole::title2, FontWeight::regular, Palette::textPrimary, RoleText::Wrap::lines, scheduleCard);
  schedule->addWidget(hours_);
  // The two cards share one height, so the stretch takes up the spare room below and keeps the
  // shorter card's text at its top.
  schedule->addStretch(1);
  auto* modeCard = new QWidget(this);
  auto* mode = card(modeCard, 14, 14, 8);
  modeTitle_ = text(MacTypeRole::callout, FontWeight::semibold, Palette::textSecondary, RoleText::Wrap::lines, modeCard);
  modeSummary_ = text(MacTypeRole::body, std::nullopt, Palette::textPrimary, RoleText::Wrap::lines, modeCard);
  ultraHardOff_ = text(MacTypeRole::callout, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, modeCard);
  mode->addWidget(modeTitle_);
  mode->addWidget(modeSummary_);
  mode->addWidget(ultraHardOff_);
  mode->addStretch(1);
  design::setAccessibleElement(modeCard, design::AccessibleElement::combining());
  pair->addWidget(scheduleCard, 1);
  pair->addWidget(modeCard, 1);
  page->addLayout(pair);

  // 5. What is blocked.
  auto* blockedCard = new QWidget(this);
  auto* blocked = card(blockedCard, 14, 14, 0);
  auto* blockedTitle = text(MacTypeRole::callout, FontWeight::semibold, Palette::textSecondary, RoleText::Wrap::lines,
                            blockedCard);
  blockedTitle->setText(qs(Blocks::whatsBlocked()));
  blocked->addWidget(blockedTitle);
  blocked->addSpacing(4);
  // The rows get a box of their own, so that rebuildListRows can empty its layout without touching
  // the title above or the coverage line below.
  listsBox_ = new QWidget(blockedCard);
  auto* lists = new QVBoxLayout(listsBox_);
  lists->setContentsMargins(0, 0, 0, 0);
  lists->setSpacing(0);
  blocked->addWidget(listsBox_);
  blocked->addSpacing(8);
  coverage_ = text(MacTypeRole::callout, std::nullopt, Palette::textSecondary, RoleText::Wrap::lines, blockedCard);
  blocked->addWidget(coverage_);
  page->addWidget(blockedCard);

  // 6. The actions.
  auto* actions = new QHBoxLayout;
  actions->setSpacing(16);
  actions->setContentsMargins(0, 4, 0, 0);
  // Each call appends to the row, so the order of the calls below is the order on screen.
  const auto link = [this, actions](const std::string& label) {
    auto* button = new design::LinkButton(qs(label), design::ButtonStyle::vossaLink(MacTypeRole::body), this);
    actions->addWidget(button, 0, Qt::AlignVCenter);
    return button;
  };
  focusLink_ = link(Blocks::startAsFocus());
  duplicateLink_ = link(Blocks::duplicate());
  emergencyLink_ = link(Blocks::emergencyLink());
  endEarlyLink_ = link(Blocks::endEarlyLink());
  actions->addStretch(1);
  page->addLayout(actions);
  connect(focusLink_, &QAbstractButton::clicked, this,
          [this] { BlockActions::startAsFocus(model_, router_, state_, block_); });
  connect(duplicateLink_, &QAbstractButton::clicked, this, [this] { BlockActions::duplicate(model_, router_, block_.id); });
  // This link and the next only open a sheet for the Block; the page itself ends nothing.
  connect(emergencyLink_, &QAbstractButton::clicked, this,
          [this] { router_.sheet.set(appcore::Router::Sheet::emergencyExit(block_.id, std::nullopt)); });
  connect(endEarlyLink_, &QAbstractButton::clicked, this,
          [this] { router_.sheet.set(appcore::Router::Sheet::endEarly(block_.id, std::nullopt)); });

  // The running card alone gets the active edge; the other four cards share the resting one.
  design::vossaCard(runningCard_, Palette::surface1, cardRadius, design::LitEdge::active);
  for (QWidget* resting : {idleCard_, scheduleCard, modeCard, blockedCard})
    design::vossaCard(resting, Palette::surface1, cardRadius, design::LitEdge::resting);

  // Takes any value type, so one handler serves all four observables. The value is ignored because
  // refresh reads the model afresh.
  const auto redraw = [this](const auto&) { refresh(); };
  // The handlers hold a bare pointer to the page, so the connections are kept in a member and not
  // left to outlive it.
  connections_.push_back(model_.now.changed().connect(redraw));
  connections_.push_back(model_.plan.changed().connect(redraw));
  connections_.push_back(model_.lists.changed().connect(redraw));
  connections_.push_back(model_.blocks.changed().connect(redraw));
  connections_.push_back(model_.changed.connect([this] { refresh(); }));
  // Has to come last: it writes into every group of widgets made above.
  refresh();
}

BlockDetailView::~BlockDetailView() = default;

QWidget* BlockDetailView::guardLine() const { return guard_; }

// The pointers hold until the next rebuild, which deletes the rows.
std::vector<QWidget*> BlockDetailView::listRows() const { return rows_; }

void BlockDetailView::setBlock(domain::Block block) {
  // The page shows its own copy. Model signals redraw that copy without replacing it, so an edited
  // Block reaches the page through this call.
  block_ = std::move(block);
  refresh();
}

// The drag may run an event loop of its own until the drop: the rows are kept until it returns,
// and the page shows what changed meanwhile afterwards.
void BlockDetailView::startDrag(const UUID& list, QWidget* row) {
  // Becomes null if the page is deleted while the drag runs its event loop.
  const QPointer<BlockDetailView> alive(this);
  // Keeps refresh from deleting the row that the drag started from; all other parts of the page
  // still update during the drag.
  dragging_ = true;
  startListDrag(row, state_, list, offer_);
  // If the page is gone, even resetting the flag would write to freed memory.
  if (!alive) return;
  dragging_ = false;
  // The lists last shown were not updated during the drag, so a change made meanwhile still counts
  // as a difference here and the rows are rebuilt.
  refresh();
}

void BlockDetailView::refresh() {
  using namespace VOSSA_FILE;
  // The content is kept in a member because rebuildListRows reads its lists from there.
  content_ = BlockDetailContent::make(block_, model_);
  const Phrasing phrasing(model_);
  const bool runs = content_.source.has_value();

  // Set on every refresh, since setBlock may have brought another symbol, colour or name.
  chip_->set(std::string(domain::rawValue(block_.look.symbol)), design::tone(block_.look.color), design::BlockSymbolChip::detail);
  name_->setText(qs(block_.name));

  runningCard_->setVisible(runs);
  idleCard_->setVisible(!runs);
  // Only the card on show gets new text. The hidden one keeps its old text and is filled in the
  // same refresh that shows it again.
  if (runs) {
    runningText_->setText(qs(content_.status));
    leftText_->setText(qs(content_.timeLeft.value_or(std::string())));
    progress_->set(design::ProgressLine::Value{content_.progress});
  } else {
    idleText_->setText(qs(content_.status));
  }
  guard_->setVisible(content_.guardLine.has_value());
  if (content_.guardLine) guard_->setText(qs(*content_.guardLine));

  const auto weekdays = phrasing.weekdays();
  // Stops at the shorter of the two lists, so neither is read past its end. The cast relies on the
  // constructor putting nothing but DayMark widgets into dayMarks_.
  for (std::size_t i = 0; i < weekdays.size() && i < dayMarks_.size(); ++i)
    static_cast<DayMark*>(dayMarks_[i])->set(qs(weekdays[i].letter), block_.schedule.days.contains(weekdays[i].day));
  // The marks are hidden from assistive technology, so the row speaks for them with one phrase,
  // renewed here because the days can change with the Block.
  design::setAccessibleElement(dayRow_, design::AccessibleElement::ignoringChildren(qs(phrasing.days(block_.schedule.days))));
  hours_->setText(qs(phrasing.hours(block_.schedule.window)));

  modeTitle_->setText(qs(content_.modeTitle));
  modeSummary_->setText(qs(content_.modeSummary));
  ultraHardOff_->setVisible(content_.ultraHardOff.has_value());
  ultraHardOff_->setText(qs(content_.ultraHardOff.value_or(std::string())));

  // Comparing first spares the rows on the many refreshes that change no list, such as those from
  // the clock; rebuilding each time would also lose a press in progress on a row.
  if (shownLists_ != content_.lists && !dragging_) rebuildListRows();
  coverage_->setText(qs(phrasing.blockCoverage()));

  // Duplicating is greyed out at the limit but stays in view, while the two links below are hidden
  // when they do not apply. As endAction holds one value, at most one of them shows.
  duplicateLink_->setEnabled(content_.canDuplicate);
  emergencyLink_->setVisible(content_.endAction == BlockDetailContent::EndAction::emergencyExit);
  endEarlyLink_->setVisible(content_.endAction == BlockDetailContent::EndAction::endEarly);
}

void BlockDetailView::rebuildListRows() {
  using namespace VOSSA_FILE;
  // The cast holds because the constructor gave the box a QVBoxLayout.
  auto* layout = static_cast<QVBoxLayout*>(listsBox_->layout());
  // takeAt hands over the layout item, and deleting that does not delete its widget, so both are
  // deleted. This happens at once, so it must not run while a row is still handling an event, as
  // it does throughout a drag.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // Every pointer in here has just been deleted with its widget.
  rows_.clear();
  appcore::AppCatalog* catalog = model_.env().catalog.get();
  for (std::size_t i = 0; i < content_.lists.size(); ++i) {
    // A divider goes before each row but the first: three rows get two dividers, and a single row
    // gets none.
    if (i > 0) layout->addWidget(new Divider(listsBox_));
    auto* row = new ListRowView(*this, listsBox_);
    row->set(content_.lists[i], catalog);
    layout->addWidget(row);
    rows_.push_back(row);
  }
  // An empty box is hidden, leaving the title and the coverage line.
  listsBox_->setVisible(!rows_.empty());
  // Recorded once the rows match, so the next refresh compares against what is on screen.
  shownLists_ = content_.lists;
}

}  // namespace vossa::features
