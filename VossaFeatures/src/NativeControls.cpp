#include <VossaFeatures/NativeControls.h>

#include <VossaDesign/Palette.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <optional>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

// The height the content asks for at a width: its height for that width when it has one, else
// its ideal height, within its own minimum and maximum.
int idealHeight(const QWidget* content, int width) {
  if (!content) return 0;
  int height = content->hasHeightForWidth() ? content->heightForWidth(std::max(width, 0)) : -1;
  if (height < 0) height = content->sizeHint().height();
  return std::max(content->minimumHeight(), std::min(height, content->maximumHeight()));
}

// Holds back every focus event for as long as it lives.
class FocusEventHold final : public QObject {
 public:
  FocusEventHold() { QCoreApplication::instance()->installEventFilter(this); }
  ~FocusEventHold() override { QCoreApplication::instance()->removeEventFilter(this); }
  FocusEventHold(const FocusEventHold&) = delete;
  FocusEventHold& operator=(const FocusEventHold&) = delete;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    return e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut || e->type() == QEvent::FocusAboutToChange;
  }
};

// Runs `move`, which gives `widget` another parent in the same window, without the move costing the
// keyboard focus of a widget inside it. Qt hides a widget that changes parents, and hiding the
// focus moves it on to the next widget of the window (scrolling a scroll area around to show it).
// So the focus waits on the widget's old parent while it moves and goes back afterwards, and no
// focus event is delivered meanwhile: to every widget the focus never moved (a line edit keeps its
// selection and reports no finished editing).
void moveKeepingFocus(QWidget* widget, const std::function<void()>& move) {
  const QPointer<QWidget> focused = widget->window()->focusWidget();
  QWidget* waiting = widget->parentWidget();
  if (!focused || (focused != widget && !widget->isAncestorOf(focused)) || !waiting) {
    move();
    return;
  }
  const FocusEventHold hold;
  waiting->setFocus(Qt::OtherFocusReason);
  move();
  if (focused) focused->setFocus(Qt::OtherFocusReason);
}

// The palette of a scroll container's scroll bar: the native controls' palette with its button
// colour, from which the style draws both the track and the thumb, moved a little towards the
// secondary text, so the thumb stands out from its track in the light appearance too (there the
// button colour is white, and a white thumb on a near-white track could hardly be seen).
QPalette scrollBarPalette(QPalette palette) {
  const QColor surface = palette.color(QPalette::Active, QPalette::Button);
  const QColor secondary = palette.color(QPalette::Active, QPalette::PlaceholderText);
  constexpr float towards = 0.15F;
  QColor track;
  track.setRgbF(surface.redF() + (secondary.redF() - surface.redF()) * towards,
                surface.greenF() + (secondary.greenF() - surface.greenF()) * towards,
                surface.blueF() + (secondary.blueF() - surface.blueF()) * towards);
  palette.setColor(QPalette::Button, track);
  return palette;
}

// A scroll bar that lays down a kept picture of its resting look. The style draws a bar as tall as
// its container in many spans of fills (long runs of them go to Qt's pool of threads), and a
// window's bar looks the same at every paint while nothing moves it: its first frame alone paints
// it twice. A picture is kept only when it does not depend on what lies behind it (drawn over
// black and over white it comes out the same, every pixel opaque), so laying it down gives the
// very pixels the style draws; a hovered or pressed bar, or one painted at another scale, is
// drawn by the style each time.
class KeptScrollBar final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const double scale = devicePixelRatioF();
    QPainter painter(this);
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    if (underMouse() || isSliderDown() || !target || target->devicePixelRatioF() != scale ||
        painter.combinedTransform().type() > QTransform::TxTranslate) {
      painter.end();
      QScrollBar::paintEvent(event);
      return;
    }
    const std::optional<QImage> picture = Pictures::shared().find(option, scale, style());
    if (picture && !picture->isNull()) {
      painter.drawImage(QPointF(0, 0), *picture);
      return;
    }
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    if (!picture) Pictures::shared().keep(option, scale, style(), pictureOf(option, scale));
  }

 private:
  // The kept pictures, the most recently used first; main thread only.
  class Pictures {
   public:
    static Pictures& shared() {
      static auto* pictures = new Pictures;  // never freed: no image outlives the application
      return *pictures;
    }

    // The picture kept for these values; an empty one where the bar must be drawn each time;
    // none when they were not seen yet.
    std::optional<QImage> find(const QStyleOptionSlider& option, double scale, const QStyle* style) {
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (alike(it->option, option) && it->scale == scale && it->style == style) {
          entries_.splice(entries_.begin(), entries_, it);
          return entries_.front().picture;
        }
      }
      return std::nullopt;
    }

    // Keeps a picture, or that there is none for these values (an empty picture).
    void keep(QStyleOptionSlider option, double scale, const QStyle* style, const QImage& picture) {
      option.styleObject = nullptr;  // the bar it was drawn for may go first
      entries_.push_front({std::move(option), scale, style, picture});
      if (entries_.size() > 8) entries_.pop_back();
    }

   private:
    static bool alike(const QStyleOptionSlider& a, const QStyleOptionSlider& b) {
      return a.rect.size() == b.rect.size() && a.state == b.state && a.direction == b.direction &&
             a.palette == b.palette && a.orientation == b.orientation && a.minimum == b.minimum &&
             a.maximum == b.maximum && a.sliderPosition == b.sliderPosition && a.sliderValue == b.sliderValue &&
             a.singleStep == b.singleStep && a.pageStep == b.pageStep && a.upsideDown == b.upsideDown &&
             a.subControls == b.subControls && a.activeSubControls == b.activeSubControls;
    }

    struct Entry {
      QStyleOptionSlider option;
      double scale = 1;
      const QStyle* style = nullptr;
      QImage picture;
    };
    std::list<Entry> entries_;
  };

  // The bar drawn by the style over black and over white: one of them when the two are alike,
  // else none.
  QImage pictureOf(const QStyleOptionSlider& option, double scale) const {
    const QSize pixels(static_cast<int>(std::ceil(width() * scale)), static_cast<int>(std::ceil(height() * scale)));
    if (pixels.isEmpty()) return {};
    QImage pictures[2];
    for (int i = 0; i < 2; ++i) {
      pictures[i] = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
      pictures[i].setDevicePixelRatio(scale);
      pictures[i].fill(i == 0 ? Qt::black : Qt::white);
      QPainter painter(&pictures[i]);
      style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    }
    return pictures[0] == pictures[1] ? pictures[0] : QImage();
  }
};

// A vertical scroll area without a frame or a background of its own, its scroll bar always shown.
void makeTransparentScrollArea(QScrollArea* area) {
  area->setVerticalScrollBar(new KeptScrollBar(Qt::Vertical));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  area->setAutoFillBackground(false);
  area->viewport()->setAutoFillBackground(false);
}

// Holds the content of a scroll container and lays it at the frame's width: at its ideal height
// against the top or the bottom edge (a taller content reaches past the other edge and is
// clipped there), or filling the frame and at least its ideal height. `holdsIdealHeight` makes
// the frame ask for the content's ideal height for its width (as its height for width and its
// minimum); otherwise its minimum height is 0. `changed` is told when the content's size hints
// changed.
class ContentFrame final : public QWidget {
 public:
  enum class Placement { fill, top, bottom };

  ContentFrame(QWidget* content, Placement placement, bool holdsIdealHeight, std::function<void()> changed,
               QWidget* parent)
      : QWidget(parent),
        content_(content),
        placement_(placement),
        holdsIdealHeight_(holdsIdealHeight),
        changed_(std::move(changed)) {
    QSizePolicy policy(QSizePolicy::Expanding, holdsIdealHeight ? QSizePolicy::Minimum : QSizePolicy::Expanding);
    policy.setHeightForWidth(holdsIdealHeight);
    setSizePolicy(policy);
    moveKeepingFocus(content, [this, content] {
      content->setParent(this);
      content->show();
    });
    place();
  }

  QSize sizeHint() const override { return held() ? held()->sizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0); }
  QSize minimumSizeHint() const override {
    QWidget* content = held();
    if (!content) return QSize(0, 0);
    const int width = std::max(0, content->minimumSizeHint().width());
    return QSize(width, holdsIdealHeight_ ? idealHeight(content, std::max(this->width(), width)) : 0);
  }
  bool hasHeightForWidth() const override { return holdsIdealHeight_; }
  int heightForWidth(int width) const override { return idealHeight(held(), width); }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::LayoutRequest && held()) {
      // The content's size hints changed (it asked its parent, this frame, to lay it out again).
      updateGeometry();
      place();
      if (changed_) changed_();
    }
    return QWidget::event(e);
  }
  void resizeEvent(QResizeEvent* e) override {
    place();
    QWidget::resizeEvent(e);
  }

 private:
  // The content while it is here: a frame of a form being replaced has handed it on.
  QWidget* held() const { return content_ && content_->parentWidget() == this ? content_.data() : nullptr; }

  void place() {
    QWidget* content = held();
    if (!content) return;
    const int ideal = idealHeight(content, width());
    switch (placement_) {
      case Placement::fill: content->setGeometry(0, 0, width(), std::max(ideal, height())); break;
      case Placement::top: content->setGeometry(0, 0, width(), ideal); break;
      case Placement::bottom: content->setGeometry(0, height() - ideal, width(), ideal); break;
    }
  }

  QPointer<QWidget> content_;
  Placement placement_;
  bool holdsIdealHeight_;
  std::function<void()> changed_;
};

// FitScroll's native form: the content's frame directly while the content fits, else the frame
// inside a scroll area. The scroll area is kept, hidden, while the content fits.
class FitNative final : public QWidget {
 public:
  FitNative(QWidget* content, QWidget* parent) : QWidget(parent) {
    scroll_ = new QScrollArea(this);
    makeTransparentScrollArea(scroll_);
    scroll_->hide();
    frame_ = new ContentFrame(content, ContentFrame::Placement::fill, true, [this] { contentChanged(); }, this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  // The scroll area while the content is in it.
  QScrollArea* scrollArea() const { return scrolling_ ? scroll_ : nullptr; }
  // The scroll area whether the content is in it or not.
  QScrollArea* keptScrollArea() const { return scroll_; }

  QSize sizeHint() const override { return frame_ ? frame_->sizeHint() : QSize(0, 0); }
  QSize minimumSizeHint() const override {
    return QSize(frame_ ? frame_->minimumSizeHint().width() : 0, 0);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    fitOrScroll();
    QWidget::resizeEvent(e);
  }

 private:
  void contentChanged() {
    updateGeometry();
    fitOrScroll();
    if (scrolling_) {
      // The scroll area sizes the frame and its scroll bar again for the content's new height.
      QEvent request(QEvent::LayoutRequest);
      QCoreApplication::sendEvent(scroll_, &request);
    }
  }

  void fitOrScroll() {
    if (!frame_ || moving_) return;
    const bool fits = idealHeight(frame_, width()) <= height();
    if (fits == scrolling_) {
      moving_ = true;
      ContentFrame* frame = frame_;
      if (fits) {
        moveKeepingFocus(frame, [this, frame] {
          scroll_->takeWidget();
          frame->setParent(this);
          frame->show();
        });
        scroll_->hide();
      } else {
        moveKeepingFocus(frame, [this, frame] {
          scroll_->setWidget(frame);
          frame->setAutoFillBackground(false);
        });
        scroll_->show();
      }
      scrolling_ = !fits;
      moving_ = false;
    }
    if (scrolling_)
      scroll_->setGeometry(rect());
    else
      frame_->setGeometry(rect());
  }

  QPointer<ContentFrame> frame_;
  QScrollArea* scroll_ = nullptr;
  bool scrolling_ = false;
  bool moving_ = false;
};

// ContentScroll's native form: a transparent scroll area around the content's frame, anchored at
// the bottom (`atEnd`) or the top.
class ContentNative final : public QScrollArea {
 public:
  ContentNative(QWidget* content, bool atEnd, QWidget* parent) : QScrollArea(parent), atAnchor_(atEnd) {
    makeTransparentScrollArea(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* frame = new ContentFrame(
        content, atEnd ? ContentFrame::Placement::bottom : ContentFrame::Placement::top, true,
        [this] {
          updateGeometry();
          QEvent request(QEvent::LayoutRequest);
          QCoreApplication::sendEvent(this, &request);
        },
        viewport());
    setWidget(frame);
    frame->setAutoFillBackground(false);
    if (atEnd) {
      // At the bottom (as it opens) the view stays at the bottom while the content's height and
      // the view's own height change; scrolled up, it stays where the reader left it.
      QScrollBar* bar = verticalScrollBar();
      connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { atAnchor_ = value == bar->maximum(); });
      connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (atAnchor_) bar->setValue(maximum);
      });
    }
  }

 private:
  bool atAnchor_;  // at the bottom now
};

}  // namespace VOSSA_FILE
}  // namespace

// ---- The form rule

QPalette nativeControlPalette(const design::EnvironmentValues& e) {
  namespace Palette = design::Palette;
  const QColor window = Palette::bg.resolve(e);
  const QColor surface = Palette::surface2.resolve(e);
  QPalette palette(surface, window);
  const QColor text = Palette::textPrimary.resolve(e);
  const QColor secondary = Palette::textSecondary.resolve(e);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::ButtonText, text);
    palette.setColor(group, QPalette::Base, surface);
    palette.setColor(group, QPalette::AlternateBase, Palette::surface1.resolve(e));
    palette.setColor(group, QPalette::Highlight, Palette::accentText.resolve(e));
    palette.setColor(group, QPalette::HighlightedText, Palette::accentOn.resolve(e));
    palette.setColor(group, QPalette::PlaceholderText, secondary);
    palette.setColor(group, QPalette::ToolTipBase, surface);
    palette.setColor(group, QPalette::ToolTipText, text);
  }
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
    palette.setColor(QPalette::Disabled, role, secondary);
  palette.setColor(QPalette::Disabled, QPalette::Base, surface);
  return palette;
}

PairedControl::PairedControl(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The identifier the caller gives the control is its form's too.
  connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
    if (formWidget_) formWidget_->setObjectName(name);
  });
}

void PairedControl::applyForm() {
  const design::EnvironmentValues e = design::environment(this);
  const Form wanted = e.vossaRendersNativeControls ? Form::native : Form::custom;
  if (formWidget_ && wanted == form_) {
    if (form_ == Form::native) applyNativePalette(formWidget_, nativeControlPalette(e));
    environmentChanged();
    return;
  }
  // The new form first: a container's content moves into it from the old one.
  QPointer<QWidget> old = formWidget_;
  form_ = wanted;
  QWidget* made = makeForm(wanted);
  formWidget_ = made;
  made->setObjectName(objectName());
  if (wanted == Form::native) {
    applyNativePalette(made, nativeControlPalette(e));
    setFocusProxy(made);
  } else {
    setFocusProxy(nullptr);
  }
  if (old) {
    // The old form may be handling an event (a choice whose caller turned native controls off):
    // it goes once that is over.
    layout()->removeWidget(old);
    old->hide();
    old->deleteLater();
  }
  setSizePolicy(made->sizePolicy());
  layout()->addWidget(made);
  made->show();
  updateGeometry();
}

void PairedControl::applyNativePalette(QWidget* form, const QPalette& palette) { form->setPalette(palette); }

bool PairedControl::event(QEvent* e) {
  // Until the subclass made its first form, there is nothing to choose again.
  if (formWidget_ && (e->type() == QEvent::Show || e->type() == QEvent::ParentChange ||
                      e->type() == design::EnvironmentChangeEvent::eventType()))
    applyForm();
  return QWidget::event(e);
}

// ---- Scroll containers

FitScroll::FitScroll(std::unique_ptr<QWidget> content, QWidget* parent)
    : PairedControl(parent), content_(content ? content.release() : new QWidget) {
  applyForm();
}

QScrollArea* FitScroll::scrollArea() const {
  auto* native = dynamic_cast<VOSSA_FILE::FitNative*>(formWidget());
  return native ? native->scrollArea() : nullptr;
}

void FitScroll::applyNativePalette(QWidget* form, const QPalette& palette) {
  if (auto* native = dynamic_cast<VOSSA_FILE::FitNative*>(form))
    native->keptScrollArea()->verticalScrollBar()->setPalette(VOSSA_FILE::scrollBarPalette(palette));
}

QWidget* FitScroll::makeForm(Form form) {
  using namespace VOSSA_FILE;
  if (form == Form::native) return new FitNative(content_, this);
  return new ContentFrame(content_, ContentFrame::Placement::top, true, nullptr, this);
}

ContentScroll::ContentScroll(bool atEnd, std::unique_ptr<QWidget> content, QWidget* parent)
    : PairedControl(parent), atEnd_(atEnd), content_(content ? content.release() : new QWidget) {
  applyForm();
}

QScrollArea* ContentScroll::scrollArea() const { return dynamic_cast<QScrollArea*>(formWidget()); }

void ContentScroll::applyNativePalette(QWidget* form, const QPalette& palette) {
  if (auto* area = dynamic_cast<QScrollArea*>(form)) area->verticalScrollBar()->setPalette(VOSSA_FILE::scrollBarPalette(palette));
}

QWidget* ContentScroll::makeForm(Form form) {
  using namespace VOSSA_FILE;
  if (form == Form::native) return new ContentNative(content_, atEnd_, this);
  return new ContentFrame(content_, atEnd_ ? ContentFrame::Placement::bottom : ContentFrame::Placement::top, false,
                          nullptr, this);
}

}  // namespace vossa::features
