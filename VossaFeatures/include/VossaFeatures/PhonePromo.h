#pragma once
// The small card at the foot of the main window's sidebar that points to the phone app: the
// "iphone" symbol in `Palette.accentText` and the title in `Palette.textPrimary` (the row in `body`
// semibold), the line in `subheadline` and `Palette.textSecondary`, and 2 pt lower the link line in
// `subheadline` semibold and `Palette.accentText`, ending in a no-break space and the
// "arrow.up.right" symbol set inline, so the arrow wraps with the word before it and never stands
// alone. Lines 2 pt apart, padded 10 pt at the sides and 8 pt above and below, on a radius-10 card
// without a lit edge, filled with `Palette.surface2`, or with `Palette.selectionFill` while the
// pointer is over it, under a hairline in `Palette.line`. The card is at most 220 pt wide and
// takes what it is offered up to that (its parent centres it); its height follows its width, and
// text wraps rather than being cut.
//
// The whole card is one button: a click anywhere on it, padding included, opens the product's web
// site in the interface language's folder (Copy::website with an empty path, made once per run and
// shared with the popup's phone row) through AppModel::openLink. Only an https address is
// opened; anything else opens nothing and logs one line. The tool tip is the catalogue's phone hint.
//
// For assistive technologies the card is one link element that ignores its children, named by the
// phone card's spoken text (title ". " line), described by the hint, with the identifier
// (object name) "sidebar.phone".
//
// The model must outlive the card. Main thread only.

#include <VossaDesign/Palette.h>

#include <QAbstractButton>

#include <optional>
#include <string>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

class PhonePromo : public QAbstractButton {
 public:
  static constexpr double maximumWidth = 220;
  static constexpr double radius = 10;
  static constexpr double horizontalPadding = 10;
  static constexpr double verticalPadding = 8;
  static constexpr double lineSpacing = 2;
  static constexpr double linkGap = 2;      // above the link line, besides the line spacing
  static constexpr double titleSpacing = 6;  // between the phone symbol and the title
  static constexpr const char* identifier = "sidebar.phone";

  explicit PhonePromo(appcore::AppModel& model, QWidget* parent = nullptr);

  // The address a click opens: the phone page, made on the first call and kept for the run.
  static const std::string& address();
  // Hands an https address to the model to open, and says so; any other address opens nothing
  // and logs one line.
  static bool open(appcore::AppModel& model, const std::string& address);

  bool isHovering() const { return hovering_; }
  // The card's fill now: the selection fill while the pointer is over it, else the raised surface.
  const design::VossaColor& fill() const;

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void setHovering(bool hovering);

  appcore::AppModel& model_;
  bool hovering_ = false;
};

}  // namespace vossa::features
