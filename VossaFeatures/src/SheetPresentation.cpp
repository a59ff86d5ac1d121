#include <VossaFeatures/SheetPresentation.h>

#include <VossaDesign/ItemListLayout.h>

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::features {

SheetPresentation::SheetPresentation(QWidget* content, QWidget* parent, double width, std::optional<double> height,
                                     std::function<void()> onDismissed)
    : QDialog(parent),
      content_(content),
      width_(static_cast<int>(std::lround(width))),
      height_(height),
      onDismissed_(std::move(onDismissed)) {
  // Modal to the parent's window only (QDialog's own modal flag would block every window).
  setWindowModality(Qt::WindowModal);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(content_);
  fit();
  // A content that changes what it shows (a sheet moving to its next page) asks for its layout
  // again, and the dialog for its own: either way the dialog follows the content's height.
  if (!height_) content_->installEventFilter(this);
}

void SheetPresentation::fit() {
  int h = 0;
  if (height_) {
    h = static_cast<int>(std::lround(*height_));
  } else {
    h = design::heightAtWidth(*content_, width_);
    h = std::max({h, content_->minimumSizeHint().height(), content_->minimumHeight()});
  }
  const QSize size(width_, std::max(h, 1));
  if (minimumSize() != size || maximumSize() != size) setFixedSize(size);
}

bool SheetPresentation::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest && !height_) fit();
  return QDialog::event(event);
}

bool SheetPresentation::eventFilter(QObject* watched, QEvent* event) {
  if (!height_ && watched == content_ && event->type() == QEvent::LayoutRequest) fit();
  return QDialog::eventFilter(watched, event);
}

SheetPresentation::~SheetPresentation() {
  // Going away while it shows is not a dismissal anyone asked for: no call back.
  onDismissed_ = nullptr;
  dismissed_ = true;
}

void SheetPresentation::present() {
  if (dismissed_) return;
  focusBefore_ = QApplication::focusWidget();
  show();
  raise();
  activateWindow();
  // The first widget of the content that takes the focus from the Tab key, else the content.
  QWidget* target = content_;
  for (QWidget* w = content_->nextInFocusChain(); w && w != content_; w = w->nextInFocusChain()) {
    if (!content_->isAncestorOf(w)) break;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) {
      target = w;
      break;
    }
  }
  target->setFocus(Qt::PopupFocusReason);
}

void SheetPresentation::dismiss() { finish(); }

void SheetPresentation::done(int result) {
  // Escape (reject), the window manager's close (reject through the close event) and accept all
  // end here.
  QDialog::done(result);
  finish();
}

void SheetPresentation::finish() {
  if (dismissed_) return;
  dismissed_ = true;
  hide();
  if (focusBefore_) {
    if (QWidget* window = focusBefore_->window(); window && window->isVisible()) window->activateWindow();
    focusBefore_->setFocus(Qt::PopupFocusReason);
  }
  if (auto callback = std::exchange(onDismissed_, nullptr)) callback();
}

}  // namespace vossa::features
