/*
 * Shows the main window's sidebar, a list of sections over a footer, and the toolbar whose
 * controls follow the chosen section. Clicks and arrow keys write the section to the router, and
 * its change signals update both views, so the router holds the selection and the views mirror it.
 * The toolbar makes the controls of every section once and shows or hides them in refresh(), which
 * signals from the model, router and window state all lead to. Its icons are kept by size and
 * colour, and two of its buttons give up a shortcut that an action of the window already holds.
 */
#include <VossaFeatures/SidebarView.h>

#include <VossaFeatures/KeyText.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/MenuBuilder.h>
#include <VossaFeatures/MenuModel.h>
#include <VossaFeatures/Today/HealthIssues.h>

#include <DomainModel/RawValue.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include <QAction>
#include <QActionEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vossa::features {

using appcore::Router;
using design::EnvironmentValues;
namespace Palette = design::Palette;
namespace PlainText = design::PlainText;

namespace {
namespace VOSSA_FILE {

// The device pixel ratios the toolbar's icons are drawn for; a picture or screen picks the nearest.
constexpr double iconScales[] = {1, 2, 4};
constexpr double contentSpacing = 8;

QString text(const std::string& s) { return QString::fromStdString(s); }

// An icon drawn for each scale, in the environment's primary text colour while enabled and in its
// secondary one while disabled (the style's own greying is too faint on the dark appearance).
QIcon iconOf(const EnvironmentValues& environment, const std::function<QImage(double scale, const QColor&)>& draw) {
  QIcon icon;
  for (const auto& [mode, color] : {std::pair{QIcon::Normal, Palette::textPrimary.resolve(environment)},
                                    std::pair{QIcon::Disabled, Palette::textSecondary.resolve(environment)}}) {
    for (const double scale : iconScales) {
      QPixmap pixmap = QPixmap::fromImage(draw(scale, color));
      // With its ratio set, a 32-pixel picture drawn for scale 2 counts as 16 points, and Qt can
      // pick the one nearest to the screen.
      pixmap.setDevicePixelRatio(scale);
      icon.addPixmap(pixmap, mode);
    }
  }
  return icon;
}

// The icons drawn so far, by what their pixels depend on: the toolbar asks for them again at every
// change of its environment (each window it is made in, its size, the appearance), and drawing the
// six pictures of each is a good part of a window's first frame. Main thread only (icons hold
// pixmaps); never freed, so no pixmap outlives the application at exit.
QIcon keptIcon(const QString& name, double side, const EnvironmentValues& environment,
               const std::function<QImage(double scale, const QColor&)>& draw) {
  static auto* kept = new std::map<QString, QIcon>();
  // The drawing function is not part of the key, so two different pictures must not share a name.
  // A key reads like plus/16/#ff202020/#ff707070; the scale is left out because one icon holds all
  // scales.
  const QString key = name + QLatin1Char('/') + QString::number(side) + QLatin1Char('/') +
                      Palette::textPrimary.resolve(environment).name(QColor::HexArgb) + QLatin1Char('/') +
                      Palette::textSecondary.resolve(environment).name(QColor::HexArgb);
  if (auto it = kept->find(key); it != kept->end()) return it->second;
  // A few appearances and sizes are ever asked for; a bound keeps an odd run from growing it.
  if (kept->size() >= 32) kept->clear();
  return kept->emplace(key, iconOf(environment, draw)).first->second;
}

QToolButton* toolbarButton(QWidget* parent, Qt::ToolButtonStyle style, const QString& title) {
  auto* button = new QToolButton(parent);
  button->setToolButtonStyle(style);
  button->setAutoRaise(false);
  // Tab reaches the button, but a click leaves the focus where it was.
  button->setFocusPolicy(Qt::TabFocus);
  PlainText::setButtonText(button, title);
  return button;
}

// Enables the button with its tool tip, or disables it with the tool tip that says why.
void setAvailable(QToolButton* button, bool enabled, const std::string& help, const std::string& refusal) {
  button->setEnabled(enabled);
  PlainText::setToolTip(button, text(enabled ? help : refusal));
}

// Whether an action of `window` other than `leaving` holds `key`.
bool holds(const QWidget* window, const QKeySequence& key, const QAction* leaving) {
  // An empty key is held by nobody, so a command without a key causes no clash. An action passed
  // as `leaving` is skipped, so its key counts as free while the removal is being reported.
  if (!window || key.isEmpty()) return false;
  for (const QAction* action : window->actions())
    if (action != leaving && action->shortcuts().contains(key)) return true;
  return false;
}

QKeySequence keyOf(MenuCommand::Case command) {
  const std::optional<MenuKey> key = MenuLayout::key(command);
  return key ? MenuBuilder::shortcut(*key) : QKeySequence();
}

// A sidebar row's name and symbol.
struct RowLook {
  std::string text;
  // Points at a string literal from sectionSymbol(), so a row can keep the pointer for as long as
  // it lives.
  const char* symbol;
};

RowLook rowLook(Router::Section section) { return {sectionTitle(section), sectionSymbol(section)}; }

// The order here is the order of the rows on screen and the order the arrow keys step through.
// SidebarView fills rows_ by the same index, so the two have to agree in size.
constexpr std::array<Router::Section, 5> sections{Router::Section::today, Router::Section::blocks,
                                                  Router::Section::lists, Router::Section::breathe,
                                                  Router::Section::insights};

QFont rowFont(const QWidget* widget) { return design::metrics(design::MacTypeRole::body, widget).font(); }

// The sidebar's list: the rows and the empty space below them, one list element for assistive
// technologies. It takes keyboard focus; then the up and down arrows move the selection, and the
// selected row wears the focus ring.
class SectionList : public QWidget {
 public:
  SectionList(std::function<void(int step)> move, std::function<void(bool focused)> focus, QWidget* parent)
      : QWidget(parent), move_(std::move(move)), focus_(std::move(focus)) {
    setFocusPolicy(Qt::StrongFocus);
    design::setAccessibleElement(this, design::AccessibleElement{design::AccessibleElement::Children::separate,
                                                                 text(copy::Copy::Window::sidebar()),
                                                                 {}, {}, QAccessible::List});
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // The arrows are accepted even at the first and last row, so a press that moves nothing does
    // not wander on to the parent.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
      move_(event->key() == Qt::Key_Up ? -1 : 1);
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    // Qt has already moved the focus when it sends this event, so the receiver can read hasFocus()
    // instead of the flag, as SidebarView does; the same holds on the way out.
    focus_(true);
    QWidget::focusInEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    focus_(false);
    QWidget::focusOutEvent(event);
  }

 private:
  std::function<void(int)> move_;
  std::function<void(bool)> focus_;
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- SidebarRow

SidebarRow::SidebarRow(Router::Section section, QWidget* parent) : QAbstractButton(parent), section_(section) {
  using namespace VOSSA_FILE;
  const RowLook look = rowLook(section);
  symbol_ = look.symbol;
  const std::string_view name = domain::rawValue(section);
  setObjectName(QStringLiteral("sidebar.") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  // The list takes the focus for all its rows. A focused row would be a Tab stop of its own and
  // get the arrow keys before the list.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  PlainText::setButtonText(this, VOSSA_FILE::text(look.text));
  const std::optional<MenuKey> key = MenuLayout::key(MenuCommand::show(section));
  setAccessibleDescription(key ? VOSSA_FILE::text(KeyText::names(*key)) : QString());
  setSelected(false);
}

void SidebarRow::setSelected(bool selected) {
  // The second test lets the constructor's first call through: the state may already match, but no
  // accessible element exists yet.
  if (selected == selected_ && design::accessibleElement(this)) return;
  selected_ = selected;
  design::AccessibleElement element;
  element.label = VOSSA_FILE::text(VOSSA_FILE::rowLook(section_).text);
  element.traits.isSelected = selected;
  element.role = QAccessible::ListItem;
  design::setAccessibleElement(this, element);
  update();
}

QSize SidebarRow::sizeHint() const {
  const QFont font = VOSSA_FILE::rowFont(this);
  const double side = design::Symbols::side(font);
  const double width = padding + side + spacing + QFontMetricsF(font).horizontalAdvance(VOSSA_FILE::text(
                                                                       VOSSA_FILE::rowLook(section_).text)) + padding;
  const double lineHeight = design::metrics(design::MacTypeRole::body, this).leading();
  // Larger text makes the row grow: with a height of 28, a line of 16 keeps 28, while a line of 24
  // asks for 24 + 8 = 32.
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(std::max(height, lineHeight + 8))));
}

// Room for the symbol alone: the text may be elided away, but the height stays that of the full
// row.
QSize SidebarRow::minimumSizeHint() const {
  const QFont font = VOSSA_FILE::rowFont(this);
  return QSize(static_cast<int>(std::ceil(padding + design::Symbols::side(font) + padding)), sizeHint().height());
}

void SidebarRow::paintEvent(QPaintEvent*) {
  const EnvironmentValues e = design::environment(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  const QRectF area(rect());
  if (selected_) painter.fillPath(design::continuousRoundedRect(area, radius), Palette::accentText.resolve(e));
  const QFont font = VOSSA_FILE::rowFont(this);
  const double side = design::Symbols::side(font);
  const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
  const double symbolX = rightToLeft ? area.width() - padding - side : padding;
  design::Symbols::paint(painter, QRectF(symbolX, (area.height() - side) / 2, side, side), symbol_,
                         (selected_ ? Palette::accentOn : Palette::accentText).resolve(e));
  // Distance of the text from the leading edge. With width 200, padding 8, side 16 and spacing 6
  // it is 30 and the text gets 162: left to right it spans 30 to 192 after a symbol at 8, right to
  // left 8 to 170 before a symbol at 176.
  const double textX = padding + side + spacing;
  const double textWidth = std::max(0.0, area.width() - textX - padding);
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  painter.setPen((selected_ ? Palette::accentOn : Palette::textPrimary).resolve(e));
  const QRectF textRect(rightToLeft ? padding : textX, 0, textWidth, area.height());
  painter.drawText(textRect, Qt::AlignVCenter | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                   metrics.elidedText(VOSSA_FILE::text(VOSSA_FILE::rowLook(section_).text), Qt::ElideRight, textWidth));
}

bool SidebarRow::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType()) {
    updateGeometry();
    update();
  }
  return QAbstractButton::event(event);
}

// ---- SidebarView

SidebarView::SidebarView(appcore::AppModel& model, Router& router, QWidget* parent)
    : QWidget(parent), model_(model), router_(router) {
  using namespace VOSSA_FILE;
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);

  list_ = new SectionList(
      [this](int step) {
        const auto at = std::find(sections.begin(), sections.end(), *router_.section) - sections.begin();
        // Stops at the ends instead of wrapping: from index 4, down gives 5 and is held at 4; from
        // 0, up gives -1 and is held at 0. The signed type is what allows the -1.
        const auto next = std::clamp<std::ptrdiff_t>(at + step, 0, static_cast<std::ptrdiff_t>(sections.size()) - 1);
        setSelection(sections[static_cast<std::size_t>(next)]);
      },
      [this](bool) { showSelection(); }, this);
  auto* rowsColumn = new QVBoxLayout(list_);
  rowsColumn->setContentsMargins(static_cast<int>(listMargin), static_cast<int>(listTop), static_cast<int>(listMargin),
                                 0);
  rowsColumn->setSpacing(static_cast<int>(rowSpacing));
  for (std::size_t i = 0; i < sections.size(); ++i) {
    auto* row = new SidebarRow(sections[i], list_);
    QObject::connect(row, &QAbstractButton::clicked, this, [this, section = sections[i]] {
      // The focus goes to the list first, since a row takes none itself; the arrow keys then work
      // from the clicked row and its ring can show.
      list_->setFocus(Qt::MouseFocusReason);
      setSelection(section);
    });
    rowsColumn->addWidget(row);
    rows_[i] = row;
  }
  rowsColumn->addStretch(1);

  // Starts with no title and no action; showProblem() at the end of the constructor fills the
  // footer in or hides it.
  problem_ = new design::SidebarFooter({QString(), design::NowAction{text(copy::Copy::Window::fix()), nullptr}}, this);
  phone_ = new PhonePromo(model_, this);

  auto* footer = new QVBoxLayout;
  footer->setContentsMargins(static_cast<int>(footerPadding), 0, static_cast<int>(footerPadding),
                             static_cast<int>(footerPadding));
  footer->setSpacing(static_cast<int>(footerSpacing));
  footer->addWidget(problem_);
  footer->addWidget(phone_, 0, Qt::AlignHCenter);

  auto* column = new QVBoxLayout(this);
  // The column's height is whatever the window gives; the sidebar asks for none.
  column->setSizeConstraint(QLayout::SetNoConstraint);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(list_, 1);
  column->addLayout(footer);

  connections_.push_back(router_.section.changed.connect([this](const Router::Section&) { showSelection(); }));
  // The issue list is worked out from health and switchedOff together, so a change of either one
  // rebuilds the footer.
  connections_.push_back(model_.health.changed().connect([this](const auto&) { showProblem(); }));
  connections_.push_back(model_.switchedOff.changed().connect([this](const auto&) { showProblem(); }));
  showSelection();
  showProblem();
}

void SidebarView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Palette::bgSunken.resolve(design::environment(this)));
}

std::optional<Router::Section> SidebarView::selection() const { return *router_.section; }

void SidebarView::setSelection(std::optional<Router::Section> section) {
  // An empty selection never reaches the router: one row always stays selected.
  if (section) router_.section.set(*section);
  // Runs even when the router was not touched, so a refused or repeated choice leaves the rows
  // showing the router's section. A second run after the signal does no harm, because
  // setSelected() returns early when nothing changed.
  showSelection();
}

SidebarRow* SidebarView::row(Router::Section section) const {
  for (SidebarRow* row : rows_)
    if (row->section() == section) return row;
  return nullptr;
}

// A height of 0 means no wish: the window decides how tall the sidebar is, and the width alone
// counts.
QSize SidebarView::sizeHint() const { return QSize(layout()->sizeHint().width(), 0); }

QSize SidebarView::minimumSizeHint() const { return QSize(layout()->minimumSize().width(), 0); }

void SidebarView::showSelection() {
  const bool focused = list_->hasFocus();
  for (SidebarRow* row : rows_) {
    const bool selected = row->section() == *router_.section;
    row->setSelected(selected);
    // Called for every row, not just the selected one, so that the ring leaves the row it was on.
    design::vossaFocusRing(row, design::CardShape(SidebarRow::radius), selected && focused);
  }
}

// Replaces the footer's content before showing it, so an old problem does not flash up; with no
// issue the old content stays but is hidden.
void SidebarView::showProblem() {
  const std::optional<design::SidebarFooter::Value> footer = setupProblemFooter(model_);
  if (footer) problem_->set(*footer);
  problem_->setVisible(footer.has_value());
}

const char* sectionSymbol(Router::Section section) {
  switch (section) {
    case Router::Section::today: return "sun.horizon";
    case Router::Section::blocks: return "shield";
    case Router::Section::lists: return "list.bullet";
    case Router::Section::breathe: return "circle.circle";
    case Router::Section::insights: return "chart.bar";
  }
  // Reached by a value outside the enumerators; without a default case the compiler can warn when
  // a new section has no symbol.
  return "sun.horizon";
}

std::optional<design::SidebarFooter::Value> setupProblemFooter(appcore::AppModel& model) {
  const std::vector<HealthIssue> issues = HealthIssue::list(*model.health, *model.switchedOff);
  if (issues.empty()) return std::nullopt;
  // The first issue stands for all of them; when a fix takes it off the list, the changed model
  // brings the next one here. The button keeps its own copy of the issue, as the list dies on
  // return, but refers to the model, which has to outlive the footer.
  const HealthIssue first = issues.front();
  return design::SidebarFooter::Value{
      VOSSA_FILE::text(first.fixTitle()),
      design::NowAction{VOSSA_FILE::text(copy::Copy::Window::fix()), [&model, first] { first.fix(model); }}};
}

// ---- FocusRingIcon

FocusRingIcon::FocusRingIcon(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(sizeHint());
  design::setAccessibilityHidden(this);
}

QSize FocusRingIcon::sizeHint() const { return QSize(static_cast<int>(side), static_cast<int>(side)); }

void FocusRingIcon::paint(QPainter& painter, const QRectF& rect, const QColor& foreground, const QColor& secondary) {
  // The strokes lie inside the square: the circle's line runs half a line width in from its edge.
  const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  const QRectF circle = square.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  QColor track = secondary;
  track.setAlphaF(static_cast<float>(secondary.alphaF() * trackOpacity));
  painter.setPen(QPen(track, lineWidth, Qt::SolidLine, Qt::FlatCap));
  painter.drawEllipse(circle);
  // Over the track, from the top clockwise: an arcFraction of 0.75 gives 0.75 * 360 * 16 = 4320
  // sixteenths, negated for clockwise, which ends at 9 o'clock. The round caps reach half a line
  // width past both ends.
  painter.setPen(QPen(foreground, lineWidth, Qt::SolidLine, Qt::RoundCap));
  // Qt counts angles in sixteenths of a degree, counter-clockwise from 3 o'clock: start at
  // 12 o'clock and run clockwise.
  painter.drawArc(circle, 90 * 16, -static_cast<int>(arcFraction * 360 * 16));
  painter.restore();
}

QIcon FocusRingIcon::icon(const EnvironmentValues& environment) {
  // The track keeps the secondary colour in both modes, while the arc takes the colour of the mode
  // being drawn. Both colours are part of keptIcon()'s key, so a kept icon cannot show an outdated
  // track.
  const QColor secondary = Palette::textSecondary.resolve(environment);
  return VOSSA_FILE::keptIcon(QStringLiteral("focusRing"), side, environment, [&](double scale, const QColor& foreground) {
    QImage image(QSize(static_cast<int>(side * scale), static_cast<int>(side * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that paint() can work in points: side 16 at scale 2 is
    // drawn on 32 pixels.
    image.setDevicePixelRatio(scale);
    // A new QImage starts with undefined pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, side, side), foreground, secondary);
    return image;
  });
}

void FocusRingIcon::paintEvent(QPaintEvent*) {
  const EnvironmentValues e = design::environment(this);
  QPainter painter(this);
  paint(painter, QRectF(rect()), Palette::textPrimary.resolve(e), Palette::textSecondary.resolve(e));
}

// ---- SectionToolbar

SectionToolbar::SectionToolbar(appcore::AppModel& model, Router& router, MainWindowState& state, QWidget* parent)
    : QWidget(parent), model_(model), router_(router), state_(state) {
  using namespace VOSSA_FILE;
  namespace Window = copy::Copy::Window;
  namespace BreatheView = copy::Copy::BreatheView;

  focusButton_ = toolbarButton(this, Qt::ToolButtonTextBesideIcon, text(Window::focusNow()));
  focusButton_->setIconSize(QSize(static_cast<int>(FocusRingIcon::side), static_cast<int>(FocusRingIcon::side)));
  new ToolbarCapsuleStandIn(focusButton_);
  QObject::connect(focusButton_, &QToolButton::clicked, this, [this] { router_.sheet.set(Router::Sheet::focus()); });

  newBlockButton_ = toolbarButton(this, Qt::ToolButtonIconOnly, text(Window::newBlock()));
  new ToolbarCircleStandIn(newBlockButton_);
  QObject::connect(newBlockButton_, &QToolButton::clicked, this,
                   [this] { router_.sheet.set(Router::Sheet::newBlock(std::nullopt)); });

  search_ = new SearchStandIn(SearchStandIn::Value{text(*router_.listSearch)}, this);

  newListButton_ = toolbarButton(this, Qt::ToolButtonIconOnly, text(Window::newList()));
  new ToolbarCircleStandIn(newListButton_);
  QObject::connect(newListButton_, &QToolButton::clicked, this, [this] { router_.sheet.set(Router::Sheet::newList()); });

  using domain::BreathStyle;
  stylePicker_ = new VossaSegmented<BreathStyle>(
      SegmentedValue<BreathStyle>{
          text(Window::style()),
          Binding<BreathStyle>([this] { return model_.settings->style; },
                               [this](const BreathStyle& style) {
                                 // The choice goes to the model, not to the picker; the settings
                                 // signal leads to refresh(), which reads it back. The style is
                                 // copied into the inner function so that it does not depend on
                                 // the caller's reference.
                                 model_.update([style](appcore::MacSettings& settings) { settings.style = style; });
                               }),
          {{BreathStyle::calm, text(BreatheView::calm())},
           {BreathStyle::reset, text(BreatheView::reset())},
           {BreathStyle::ground, text(BreatheView::ground())}},
          ControlSize::regular},
      this);

  using domain::InsightsRange;
  rangePicker_ = new VossaSegmented<InsightsRange>(
      SegmentedValue<InsightsRange>{
          text(Window::range()),
          Binding<InsightsRange>([this] { return *state_.insightsRange; },
                                 [this](const InsightsRange& range) { state_.insightsRange.set(range); }),
          {{InsightsRange::week, text(Window::week())}, {InsightsRange::thirtyDays, text(Window::thirtyDays())}},
          ControlSize::regular},
      this);

  // All sections share one row: a box layout gives hidden widgets no room, so the visible ones
  // close up without being moved.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(contentSpacing));
  for (QWidget* content : std::initializer_list<QWidget*>{focusButton_, newBlockButton_, search_, newListButton_,
                                                          stylePicker_, rangePicker_})
    row->addWidget(content, 0, Qt::AlignVCenter);

  const auto refreshing = [this](const auto&) { refresh(); };
  connections_.push_back(model_.blocks.changed().connect(refreshing));
  connections_.push_back(model_.lists.changed().connect(refreshing));
  connections_.push_back(model_.focus.changed().connect(refreshing));
  connections_.push_back(model_.now.changed().connect(refreshing));
  connections_.push_back(model_.settings.changed().connect(refreshing));
  connections_.push_back(model_.changed.connect([this] { refresh(); }));
  connections_.push_back(router_.changed.connect([this] { refresh(); }));
  connections_.push_back(state_.changed.connect([this] { refresh(); }));

  applyEnvironment();
  refresh();
  watchWindow();
}

SectionToolbar::~SectionToolbar() {
  if (window_) window_->removeEventFilter(this);
}

// A stored session is not enough, it must also be active at the model's clock. Time alone can end
// it, which is why the toolbar refreshes when `now` changes too.
bool SectionToolbar::focusRuns(const appcore::AppModel& model) {
  const std::optional<domain::FocusSession>& focus = *model.focus;
  return focus && focus->isActive(model.now->wall);
}

QKeySequence SectionToolbar::newBlockKey() { return VOSSA_FILE::keyOf(MenuCommand::Case::newBlock); }
QKeySequence SectionToolbar::newListKey() { return VOSSA_FILE::keyOf(MenuCommand::Case::newList); }

void SectionToolbar::refresh() {
  using namespace VOSSA_FILE;
  namespace Window = copy::Copy::Window;
  const Router::Section section = *router_.section;
  const bool native = design::environment(this).vossaRendersNativeControls;

  focusButton_->setVisible(section == Router::Section::today);
  newBlockButton_->setVisible(section == Router::Section::blocks);
  // This field is shown where native controls are not rendered; elsewhere the lists section shows
  // the new-list button alone.
  search_->setVisible(section == Router::Section::lists && !native);
  newListButton_->setVisible(section == Router::Section::lists);
  stylePicker_->setVisible(section == Router::Section::breathe);
  rangePicker_->setVisible(section == Router::Section::insights);

  setAvailable(focusButton_, !focusRuns(model_), Window::focusNow(), Window::focusRunning());
  // Reaching the limit already disables the button: with a limit of 20, 19 blocks leave it enabled
  // and 20 do not.
  setAvailable(newBlockButton_, model_.blocks->size() < blockLimit, Window::newBlock(), Window::blockLimit());
  setAvailable(newListButton_, model_.lists->size() < listLimit, Window::newList(), Window::listLimit());

  const QString searchText = text(*router_.listSearch);
  // Refreshes come often, with each change of the clock, so the field is set again just when its
  // text differs.
  if (search_->value().text != searchText) search_->set(SearchStandIn::Value{searchText});
  // The pickers read their selection through their bindings: showing the value again shows it.
  stylePicker_->set(stylePicker_->value());
  rangePicker_->set(rangePicker_->value());
}

bool SectionToolbar::event(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Show || type == QEvent::ParentChange || type == design::EnvironmentChangeEvent::eventType()) {
    // A new parent may bring another environment as much as a change of it does.
    applyEnvironment();
    refresh();
    // A change of environment alone does not move the toolbar to another window, so the watch
    // stays as it is.
    if (type != design::EnvironmentChangeEvent::eventType()) watchWindow();
  }
  return QWidget::event(event);
}

bool SectionToolbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ActionAdded || type == QEvent::ActionChanged) {
      updateKeys();
    } else if (type == QEvent::ActionRemoved) {
      // The departing action is passed on so that its key counts as free and the button can take
      // it back.
      updateKeys(static_cast<QActionEvent*>(event)->action());
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SectionToolbar::watchWindow() {
  // A toolbar without a parent is its own window() and has no window to watch.
  QWidget* current = window() == this ? nullptr : window();
  if (current != window_) {
    if (window_) window_->removeEventFilter(this);
    window_ = current;
    if (window_) window_->installEventFilter(this);
  }
  updateKeys();
}

// When two holders in a window share a key, Qt reports it as ambiguous and neither acts. So a
// button keeps its key only while no action of the window has it, and gets it back when that
// action goes or changes. Without a window nothing holds the key and the button keeps it.
void SectionToolbar::updateKeys(const QAction* leaving) {
  using namespace VOSSA_FILE;
  for (const auto& [button, key] : {std::pair{newBlockButton_, newBlockKey()}, std::pair{newListButton_, newListKey()}}) {
    const QKeySequence own = holds(window_, key, leaving) ? QKeySequence() : key;
    if (button->shortcut() != own) button->setShortcut(own);
  }
}

void SectionToolbar::applyEnvironment() {
  using namespace VOSSA_FILE;
  const EnvironmentValues e = design::environment(this);
  // Show and parent changes come here too, often in an unchanged environment; the early return
  // saves setting palettes and icons again.
  if (applied_ && *applied_ == e) return;
  applied_ = e;
  const QPalette palette = nativeControlPalette(e);
  const double plusSide = design::Symbols::side(newBlockButton_->font());
  const QIcon plus = keptIcon(QStringLiteral("plus"), plusSide, e, [&](double scale, const QColor& foreground) {
    return design::Symbols::image("plus", plusSide, scale, foreground);
  });
  focusButton_->setIcon(FocusRingIcon::icon(e));
  for (QToolButton* button : {focusButton_, newBlockButton_, newListButton_}) button->setPalette(palette);
  for (QToolButton* button : {newBlockButton_, newListButton_}) {
    const int side = static_cast<int>(design::Symbols::side(button->font()));
    button->setIconSize(QSize(side, side));
    button->setIcon(plus);
  }
}

}  // namespace vossa::features
