// The gallery view: the header bar with the filter and the forced text size and adaptations, and the
// scrolled column of the palette and one section per shown group, built as it is scrolled near.

#include <VossaDesign/ComponentGallery.h>

#include <VossaDesign/ItemListLayout.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Accessibility.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/Popover.h>
#include <VossaDesign/Surfaces.h>

#include "RoleLabel.h"

#include <Foundation/Locale.h>
#include <Foundation/Text.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

namespace vossa::design {

using role_label_detail::RoleLabel;

namespace {
namespace VOSSA_FILE {

// With no parent given, the label belongs to nobody until a layout or widget takes it in.
RoleLabel* text(const QString& words, MacTypeRole role, const VossaColor& color, QWidget* parent = nullptr) {
  auto* label = new RoleLabel(role, std::nullopt, color, parent);
  label->setPlainText(words);
  return label;
}

// The palette's swatches in a grid whose columns adapt to the width: at least 132 points each,
// 12 apart, rows 12 apart; a swatch is a 40-point rounded plate over its name.
class SwatchGrid : public QWidget {
 public:
  static constexpr double columnMinimum = 132;
  static constexpr double gap = 12;
  static constexpr double plateHeight = 40;
  static constexpr double plateRadius = 12;
  static constexpr double nameGap = 4;

  explicit SwatchGrid(QWidget* parent = nullptr) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Makes a layout ask heightForWidth(), since a narrower grid has fewer columns and more rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibilityHidden(this);
  }

  // n columns need n * 132 + (n - 1) * 12 points, so adding one gap to the width allows a plain
  // division by 144. A width of 564 gives 576 / 144 = 4 columns, and 563 gives 3. A width too
  // small for one column still gives 1, which also keeps the divisions by this count valid.
  static int columns(double width) { return std::max(1, static_cast<int>(std::floor((width + gap) / (columnMinimum + gap)))); }

  // The name's line height follows the environment's text size, so the height of the grid does
  // too.
  double rowHeight() const { return plateHeight + nameGap + metrics(MacTypeRole::subheadline, this).lineHeight; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const int count = static_cast<int>(gallerySwatches().size());
    const int n = columns(width);
    // Division rounded up: 10 swatches in 4 columns give 13 / 4 = 3 rows.
    const int rows = (count + n - 1) / n;
    // Gaps lie only between rows, so there is one fewer than there are rows.
    return static_cast<int>(std::ceil(rows * rowHeight() + (rows - 1) * gap));
  }
  QSize sizeHint() const override {
    // Exactly four columns at their minimum width, 4 * 132 + 3 * 12 = 564.
    const int width = static_cast<int>(4 * columnMinimum + 3 * gap);
    return QSize(width, heightForWidth(width));
  }
  // The narrowest grid is a single column, so its minimum height is that of all swatches stacked.
  QSize minimumSizeHint() const override { return QSize(static_cast<int>(columnMinimum), heightForWidth(columnMinimum)); }

 protected:
  // Uses the same columns() and rowHeight() as heightForWidth(). If the two differed, the last
  // rows would be cut off or leave empty space.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EnvironmentValues e = environment(this);
    const int n = columns(width());
    // The space left over is shared among the columns: a width of 600 fits 4, each (600 - 36) / 4
    // = 141 wide.
    const double columnWidth = (width() - (n - 1) * gap) / n;
    const TypeMetrics name = metrics(MacTypeRole::subheadline, this);
    const QFont font = name.font();
    const QColor nameColor = Palette::textSecondary.resolve(e);
    const QColor outline = Palette::line.resolve(e);
    const auto& swatches = gallerySwatches();
    for (std::size_t i = 0; i < swatches.size(); ++i) {
      const int column = static_cast<int>(i) % n;
      const int row = static_cast<int>(i) / n;
      const QRectF plate(column * (columnWidth + gap), row * (rowHeight() + gap), columnWidth, plateHeight);
      // Mirrors the plate about the middle for right-to-left layouts: in a 600-point grid a plate
      // from 0 to 141 moves to 459 to 600. Only the drawn position changes, the row and column
      // numbers stay the same.
      const QRectF rtlPlate = layoutDirection() == Qt::RightToLeft
                                  ? QRectF(width() - plate.right(), plate.top(), plate.width(), plate.height())
                                  : plate;
      const CardShape shape(plateRadius);
      p.fillPath(shape.path(rtlPlate), swatches[i].color.resolve(e));
      p.fillPath(shape.strokeInside(rtlPlate, 1), outline);
      p.setPen(nameColor);
      drawText(p, QRectF(rtlPlate.left(), rtlPlate.bottom() + nameGap, rtlPlate.width(), name.lineHeight),
               QString::fromUtf8(swatches[i].name.data(), static_cast<int>(swatches[i].name.size())), font,
               name.lineHeight, layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    }
  }

  bool event(QEvent* event) override {
    // A different text size changes the row height, so the layout has to ask for the height again.
    if (event->type() == EnvironmentChangeEvent::eventType()) updateGeometry();
    return QWidget::event(event);
  }
};

// The ground a sample is drawn on, filling its padded area within the rounded corners.
class GalleryGround : public QWidget {
 public:
  GalleryGround(SampleGround ground, QWidget* parent = nullptr) : QWidget(parent), ground_(ground) {}

  SampleGround ground() const { return ground_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EnvironmentValues e = environment(this);
    const QRectF area = rect();
    // The clip rounds the corners, so each ground below can simply fill the whole rectangle.
    p.setClipPath(CardShape(ComponentGallery::sampleRadius).path(area));
    switch (ground_) {
      case SampleGround::content:
        VossaBackground::paint(p, area, Palette::bg, e);
        break;
      case SampleGround::popover:
        p.fillRect(area, Palette::popoverFill.resolve(e));
        break;
      case SampleGround::veil:
        p.fillRect(area, Palette::veil.resolve(e));
        break;
    }
  }

 private:
  SampleGround ground_;
};

// A sample's view at its sample's width, or at its own ideal width when the sample has none, and
// as tall as it needs at that width. A layout measures a widget that has a layout of its own by
// that layout alone, for the width the layout offers rather than the narrower width an alignment
// then gives it, so a view whose text wraps would be measured too wide and cut off: the holder has
// no layout and answers for the view's real width whatever it is asked.
class SampleWidth : public QWidget {
 public:
  // The view must not be null, as it is used at once. Ownership passes from the unique_ptr to this
  // widget as its Qt parent.
  SampleWidth(std::unique_ptr<QWidget> view, std::optional<int> width) : view_(view.release()), width_(width) {
    view_->setParent(this);
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  QWidget* view() const { return view_; }

  // heightForWidth() ignores its argument and measures at the view's real width, so the 0 has no
  // effect.
  QSize sizeHint() const override { return {viewWidth(), heightForWidth(0)}; }
  QSize minimumSizeHint() const override { return sizeHint(); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int) const override {
    const int width = viewWidth();
    const int wanted = heightAtWidth(*view_, width);
    // The view's own height limits still apply to the measured height.
    return std::clamp(wanted, view_->minimumHeight(), view_->maximumHeight());
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // The view keeps its own width even if the holder is given another, and takes the holder's
    // full height.
    view_->setGeometry(0, 0, viewWidth(), height());
    QWidget::resizeEvent(event);
  }
  bool event(QEvent* event) override {
    // What the view needs changed: the holder's own layout asks again.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(event);
  }

 private:
  int viewWidth() const {
    // A width set by the sample is used as it is. Otherwise the view's hint is kept within its own
    // minimum and maximum.
    return width_ ? *width_ : std::clamp(view_->sizeHint().width(), view_->minimumWidth(), view_->maximumWidth());
  }

  QWidget* view_;
  std::optional<int> width_;
};

// A sample under its name: the view padded 16 on its ground, laid out at the sample's width when it
// has one.
QWidget* framedSample(ComponentSample& sample) {
  auto* framed = new QWidget;
  auto* stack = new QVBoxLayout(framed);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  stack->addWidget(text(sample.id(), MacTypeRole::callout, Palette::textSecondary), 0, Qt::AlignLeft);
  auto* ground = new GalleryGround(sample.ground());
  ground->setObjectName(QStringLiteral("galleryGround"));
  auto* inside = new QVBoxLayout(ground);
  const int padding = static_cast<int>(ComponentGallery::samplePadding);
  inside->setContentsMargins(padding, padding, padding, padding);
  // The view leaves the sample here and now belongs to this function, so a sample can be framed
  // with its view only once. Without a view the ground shows as bare padding.
  std::unique_ptr<QWidget> view = sample.takeView();
  if (view) {
    std::optional<int> width;
    // Layouts work in whole points, so a width of 320.5 becomes 321.
    if (sample.width()) width = static_cast<int>(std::lround(*sample.width()));
    inside->addWidget(new SampleWidth(std::move(view), width), 0, Qt::AlignLeft | Qt::AlignTop);
  }
  stack->addWidget(ground, 0, Qt::AlignLeft);
  return framed;
}

// One group: its name over its samples, in order.
QWidget* gallerySection(SampleGroup& group) {
  auto* section = new QWidget;
  section->setObjectName(QStringLiteral("gallerySection"));
  // builtSectionTitles() reads the group's id back from this property.
  section->setProperty("groupId", group.id());
  auto* stack = new QVBoxLayout(section);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(12);
  stack->addWidget(text(group.id(), MacTypeRole::title1, Palette::textPrimary), 0, Qt::AlignLeft);
  for (ComponentSample& sample : group.samples()) stack->addWidget(framedSample(sample), 0, Qt::AlignLeft);
  return section;
}

// The palette: its title over the swatches.
QWidget* paletteSwatches() {
  auto* palette = new QWidget;
  palette->setObjectName(QStringLiteral("paletteSwatches"));
  auto* stack = new QVBoxLayout(palette);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(12);
  stack->addWidget(text(QStringLiteral("Palette"), MacTypeRole::title1, Palette::textPrimary), 0, Qt::AlignLeft);
  // Added without an alignment, unlike the title, so that the grid is stretched to the full width
  // and can choose its columns from it.
  stack->addWidget(new SwatchGrid);
  return palette;
}

void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

}  // namespace VOSSA_FILE
}  // namespace

// Built on the first call and shared after that: first the palette's colours in their own order,
// then one swatch for each identity tone. heightForWidth() and the painting both count this list,
// so it must not change between them.
const std::vector<GallerySwatch>& gallerySwatches() {
  static const std::vector<GallerySwatch> swatches = [] {
    // Static so that the strings last as long as the swatches, even where a swatch only refers to
    // its name.
    static const std::array<std::string, 8> blockNames = [] {
      std::array<std::string, 8> names;
      for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = "block-" + std::string(IdentityTones::rawValue(IdentityTones::allCases[i]));
      return names;
    }();
    std::vector<GallerySwatch> out;
    for (const auto& [name, color] : Palette::all) out.push_back({name, color});
    // Name and colour are paired by index, and both come from the same position in allCases.
    for (std::size_t i = 0; i < blockNames.size(); ++i)
      out.push_back({blockNames[i], IdentityTones::color(IdentityTones::allCases[i])});
    return out;
  }();
  return swatches;
}

// Returns the ids in the order of the groups. An empty filter keeps all of them without comparing,
// and the locale is read once so that one pass uses the same rules throughout.
std::vector<QString> filteredGroupIds(const std::vector<SampleGroup>& groups, const QString& filter) {
  std::vector<QString> out;
  const std::string part = filter.toStdString();
  const Locale locale = Locale::current();
  for (const SampleGroup& group : groups)
    if (filter.isEmpty() || text::localizedCaseInsensitiveContains(group.id().toStdString(), part, locale))
      out.push_back(group.id());
  return out;
}

// Builds the header, then the scroll area with its column, and only then applies the state. The
// three calls at the end use the stepper, the scroll area, the column and the palette, so they
// must stay after all of these are made.
ComponentGallery::ComponentGallery(QWidget* parent) : QWidget(parent) {
  using namespace VOSSA_FILE;
  setMinimumSize(smallestWidth, smallestHeight);
  auto* window = new QVBoxLayout(this);
  window->setContentsMargins(0, 0, 0, 0);
  window->setSpacing(0);

  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("galleryHeader"));
  vossaFont(header_, MacTypeRole::body);
  auto* bar = new QHBoxLayout(header_);
  bar->setContentsMargins(24, 12, 24, 12);
  bar->setSpacing(16);
  bar->addWidget(text(QStringLiteral("Vossa components"), MacTypeRole::title2, Palette::textPrimary));
  filterField_ = new QLineEdit;
  filterField_->setPlaceholderText(QStringLiteral("Filter"));
  PlainText::setAccessibleName(filterField_, QStringLiteral("Filter"));
  filterField_->setMaximumWidth(filterMaximumWidth);
  // setFilter() can write to this field in turn. Its comparison with the stored filter ends that
  // loop.
  connect(filterField_, &QLineEdit::textChanged, this, [this](const QString& text) { setFilter(text); });
  bar->addWidget(filterField_);
  bar->addStretch(1);

  auto* stepper = new QWidget;
  auto* stepperRow = new QHBoxLayout(stepper);
  stepperRow->setContentsMargins(0, 0, 0, 0);
  stepperRow->setSpacing(6);
  stepperLabel_ = text(QString(), MacTypeRole::body, Palette::textPrimary);
  stepDown_ = new QToolButton;
  stepUp_ = new QToolButton;
  stepDown_->setText(QStringLiteral("\u2212"));
  stepUp_->setText(QStringLiteral("+"));
  PlainText::setAccessibleName(stepDown_, QStringLiteral("Smaller Text"));
  PlainText::setAccessibleName(stepUp_, QStringLiteral("Bigger Text"));
  connect(stepDown_, &QToolButton::clicked, this, [this] { setBiggerSteps(bigger_.steps - 1); });
  connect(stepUp_, &QToolButton::clicked, this, [this] { setBiggerSteps(bigger_.steps + 1); });
  stepperRow->addWidget(stepperLabel_);
  stepperRow->addWidget(stepDown_);
  stepperRow->addWidget(stepUp_);
  bar->addWidget(stepper);

  // Makes a checkbox that passes its state to one of the setters. The connected function copies
  // the member pointer, because the parameter is gone by the time the box is toggled.
  const auto toggle = [&](const char* label, void (ComponentGallery::*set)(bool)) {
    auto* box = new QCheckBox;
    PlainText::setButtonText(box, QString::fromUtf8(label));
    connect(box, &QCheckBox::toggled, this, [this, set](bool on) { (this->*set)(on); });
    bar->addWidget(box);
    return box;
  };
  contrast_ = toggle("Increase Contrast", &ComponentGallery::setIncreaseContrast);
  transparency_ = toggle("Reduce Transparency", &ComponentGallery::setReduceTransparency);
  motion_ = toggle("Reduce Motion", &ComponentGallery::setReduceMotion);
  window->addWidget(header_);
  window->addWidget(new Hairline);

  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("galleryScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  // The scroll area sizes the column to the viewport's width. captureContent() turns this off for
  // a moment.
  scroll_->setWidgetResizable(true);
  // A bar that is always there does not change the viewport's width as sections are added, so the
  // width used for measuring stays steady.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->viewport()->setAutoFillBackground(false);
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("galleryContent"));
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(24, 24, 24, 24);
  column_->setSpacing(32);
  palette_ = paletteSwatches();
  column_->addWidget(palette_);
  // The stretch stays the last item and takes up spare height. Sections are inserted at count() -
  // 1, just before it.
  column_->addStretch(1);
  scroll_->setWidget(content_);
  // The scroll area fills its widget's background: the column shows the gallery's ground instead.
  content_->setAutoFillBackground(false);
  window->addWidget(scroll_, 1);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildSectionsNearView(); });
  // The range changes when the view is resized or the column grows, which can call for more
  // sections without any scrolling.
  connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { buildSectionsNearView(); });

  applyOverrides();
  updateStepper();
  rebuildSections();
}

ComponentGallery::~ComponentGallery() = default;

void ComponentGallery::setBiggerSteps(int steps) {
  const BiggerText next(steps);
  // The equality test is made on the BiggerText built from the steps, not on the raw number. If
  // nothing changed, only the label and buttons are refreshed and the samples are left alone.
  if (next == bigger_) {
    updateStepper();
    return;
  }
  bigger_ = next;
  updateStepper();
  applyOverrides();
}

void ComponentGallery::setFilter(const QString& filter) {
  if (filter == filter_) return;
  // Stored before the field is written, because setText() signals back into this method. That
  // inner call then finds the same filter and returns, where otherwise the sections would be
  // rebuilt twice.
  filter_ = filter;
  if (filterField_->text() != filter) filterField_->setText(filter);
  rebuildSections();
}

void ComponentGallery::setIncreaseContrast(bool on) { setToggle(increaseContrast_, contrast_, on); }
void ComponentGallery::setReduceTransparency(bool on) { setToggle(reduceTransparency_, transparency_, on); }
void ComponentGallery::setReduceMotion(bool on) { setToggle(reduceMotion_, motion_, on); }

// Serves both a click and a call from code. After a click the box already matches and the
// overrides are applied once. From code, setChecked() comes back here through the toggled signal,
// finds flag and box equal and applies them, and then the outer call applies the same values
// again.
void ComponentGallery::setToggle(bool& flag, QCheckBox* box, bool on) {
  flag = on;
  if (box->isChecked() != on) box->setChecked(on);
  applyOverrides();
}

VossaAccessibility ComponentGallery::samplesAccessibility() const {
  // Filled by position, so the order must match the fields of VossaAccessibility, not the order of
  // the toggles in the header. The last value has no toggle and stays false.
  return VossaAccessibility{reduceMotion_, reduceTransparency_, increaseContrast_, false};
}

void ComponentGallery::applyOverrides() {
  // Starts from the overrides already set, so the ones not named here are kept. They are set on
  // the scroll area, which leaves the header outside it with its normal look.
  EnvironmentOverrides overrides = environmentOverrides(scroll_);
  overrides.vossaBiggerText = bigger_;
  overrides.vossaAccessibility = samplesAccessibility();
  setEnvironmentOverrides(scroll_, overrides);
}

void ComponentGallery::updateStepper() {
  PlainText::setLabel(stepperLabel_, QStringLiteral("Bigger Text +%1").arg(bigger_.points()));
  // The buttons are disabled at the ends of the range, where another step has nowhere to go.
  stepDown_->setEnabled(bigger_.canShrink());
  stepUp_->setEnabled(bigger_.canGrow());
}

std::vector<QString> ComponentGallery::filteredGroups() const {
  return filteredGroupIds(ComponentSamples::groups(), filter_);
}

void ComponentGallery::rebuildSections() {
  // Deleted at once, not later, so the old sections are out of the column before the new ones are
  // measured and inserted.
  for (QWidget* section : sections_) delete section;
  sections_.clear();
  waiting_.clear();
  // Fetched anew for each rebuild, because building a section takes the views out of its group.
  std::vector<SampleGroup> all = ComponentSamples::groups();
  // Worked out before the loop below moves groups out of the list, after which their ids could no
  // longer be relied on.
  const std::vector<QString> shown = filteredGroupIds(all, filter_);
  for (SampleGroup& group : all)
    if (std::find(shown.begin(), shown.end(), group.id()) != shown.end()) waiting_.push_back(std::move(group));
  buildSectionsNearView();
}

void ComponentGallery::buildSectionsNearView() {
  if (waiting_.empty()) return;
  // Sections are built in order until the column reaches a screen's height beyond the bottom of
  // the view, so scrolling down builds the next ones before they come into view.
  const int viewHeight = std::max(scroll_->viewport()->height(), smallestHeight);
  // Scrolled to 500 with a viewHeight of 800, the view ends at 1300 and reach is 2100, one view
  // further down.
  const int reach = scroll_->verticalScrollBar()->value() + 2 * viewHeight;
  // Before the window is laid out the viewport can be very small, so the smallest size stands in
  // for it here and in the height above.
  const int width = std::max(scroll_->viewport()->width(), smallestWidth);
  const QMargins margins = column_->contentsMargins();
  const int inner = width - margins.left() - margins.right();
  // The bottom is added up from size hints, not read from the widgets' positions, since a section
  // just inserted has not been laid out yet. This lets the loop below count each new section at
  // once.
  int bottom = margins.top() + std::max(palette_->heightForWidth(inner), palette_->sizeHint().height());
  for (QWidget* section : sections_) bottom += column_->spacing() + section->sizeHint().height();
  while (!waiting_.empty() && bottom < reach) {
    QWidget* section = VOSSA_FILE::gallerySection(waiting_.front());
    // Erased only after the section is built, as gallerySection() works on the group inside this
    // list.
    waiting_.erase(waiting_.begin());
    column_->insertWidget(column_->count() - 1, section);
    sections_.push_back(section);
    bottom += column_->spacing() + section->sizeHint().height();
  }
}

// Builds the rest wherever the view is scrolled to, in the same order and at the same place in the
// column as buildSectionsNearView().
void ComponentGallery::buildAllSections() {
  while (!waiting_.empty()) {
    QWidget* section = VOSSA_FILE::gallerySection(waiting_.front());
    waiting_.erase(waiting_.begin());
    column_->insertWidget(column_->count() - 1, section);
    sections_.push_back(section);
  }
}

// Takes a picture of the whole column, including what is scrolled out of view. It builds all the
// sections, and they remain after the picture is taken. Events are processed twice, first to
// settle the new sections and then to lay the column out at its full height, so other pending
// events can run during this call.
QImage ComponentGallery::captureContent(int pixelRatio) {
  buildAllSections();
  QApplication::processEvents();
  // The column at the view's width and its whole height, out of the scroll area's sizing for the
  // moment of the picture.
  const int width = scroll_->viewport()->width();
  column_->activate();
  const int height = content_->heightForWidth(width);
  // While the scroll area manages the size, it would undo the resize below.
  scroll_->setWidgetResizable(false);
  // heightForWidth() gives -1 when the layout's height does not depend on its width, and the size
  // hint is used then.
  content_->resize(width, height > 0 ? height : content_->sizeHint().height());
  QApplication::processEvents();
  // The image is sized in pixels but painted in points: a column of 1000 by 3000 at ratio 2 gives
  // 2000 by 6000 pixels, and the ratio set below scales the drawing.
  QImage image(content_->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(pixelRatio);
  {
    // The painter lives in its own block so that it has finished before the image is returned.
    QPainter p(&image);
    // The column does not fill its own background and DrawChildren leaves it out, so the ground is
    // painted first.
    VossaBackground::paint(p, QRectF(QPointF(0, 0), content_->size()), Palette::bg, environment(content_));
    content_->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  scroll_->setWidgetResizable(true);
  return image;
}

std::vector<QWidget*> ComponentGallery::builtSections() const { return sections_; }

std::vector<QString> ComponentGallery::builtSectionTitles() const {
  std::vector<QString> out;
  // Only sections built so far are listed, so groups still waiting for a scroll are missing until
  // buildAllSections() or scrolling adds them.
  for (QWidget* section : sections_) out.push_back(section->property("groupId").toString());
  return out;
}

std::vector<QString> ComponentGallery::swatchNames() const {
  std::vector<QString> out;
  for (const GallerySwatch& swatch : gallerySwatches())
    out.push_back(QString::fromUtf8(swatch.name.data(), static_cast<int>(swatch.name.size())));
  return out;
}

QSize ComponentGallery::minimumSizeHint() const { return QSize(smallestWidth, smallestHeight); }

QSize ComponentGallery::sizeHint() const { return QSize(1040, 760); }

void ComponentGallery::paintEvent(QPaintEvent*) {
  QPainter p(this);
  VossaBackground::paint(p, rect(), Palette::bg, environment(this));
}

bool ComponentGallery::event(QEvent* event) {
  // The base class handles the event first, and its result is returned whatever happens below.
  const bool result = QWidget::event(event);
  // The scroll area is made after the header and the three toggles, so once it exists they can be
  // used below.
  if (!header_ || !scroll_) return result;  // still being made
  if (event->type() == EnvironmentChangeEvent::eventType() || event->type() == QEvent::Show ||
      event->type() == QEvent::Polish) {
    // The toggles' labels take the header's text colour (the stepper's buttons keep their own
    // ground and text); the background repaints.
    const QColor color = Palette::textPrimary.resolve(header_);
    for (QWidget* toggle : std::initializer_list<QWidget*>{contrast_, transparency_, motion_})
      VOSSA_FILE::setTextColor(toggle, color);
    // Never narrower than the header bar's controls need.
    setMinimumWidth(std::max(smallestWidth, header_->minimumSizeHint().width()));
    update();
  }
  // A view that appears or grows taller reaches further down the column without the scroll
  // position changing.
  if (event->type() == QEvent::Show || event->type() == QEvent::Resize) buildSectionsNearView();
  return result;
}

}  // namespace vossa::design
