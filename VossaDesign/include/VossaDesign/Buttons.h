#pragma once
// The two custom button looks and the marks that go with them: the filled capsule of primary
// actions (four sizes, an optional shortcut glyph after the label, an optional fixed width), the
// borderless text link (underlined under the pointer, optionally followed by a keycap), the
// shortcut glyph, the keycap and the line of text that says why a control cannot be used.
//
// Each look is computed afresh from the button's state (enabled, pressed, focused) and its design
// environment (interaction preview, text size, system text scale); only the link keeps a state
// of its own, whether the pointer is over it.

#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <QAbstractButton>
#include <QLabel>
#include <QString>

#include <array>
#include <optional>

namespace vossa::design {

enum class CapsuleSize { regular, large, extraLarge, pause };

namespace CapsuleSizes {
inline constexpr std::array<CapsuleSize, 4> allCases{CapsuleSize::regular, CapsuleSize::large,
                                                     CapsuleSize::extraLarge, CapsuleSize::pause};
// The capsule's minimum height at the base text size: 24, 32, 40, 44 points.
double height(CapsuleSize size);
double horizontalPadding(CapsuleSize size);  // 12, 18, 20, 24 points
MacTypeRole labelRole(CapsuleSize size);     // headline, headline, controlXL, veilButton
}  // namespace CapsuleSizes

struct VossaCapsuleButtonStyle {
  CapsuleSize size = CapsuleSize::extraLarge;
  std::optional<QString> shortcut;  // a shortcut glyph of it follows the label
  std::optional<double> width;      // the capsule is exactly this wide
  // The least height at the base text size; none: the size's own.
  std::optional<double> minimumHeight = std::nullopt;
  // A type role the label carries itself, over the one the size would choose.
  std::optional<MacTypeRole> labelRole = std::nullopt;

  friend bool operator==(const VossaCapsuleButtonStyle&, const VossaCapsuleButtonStyle&) = default;
};

struct VossaLinkButtonStyle {
  MacTypeRole role = MacTypeRole::body;
  std::optional<QString> keycap;  // an accent keycap of it follows the label

  friend bool operator==(const VossaLinkButtonStyle&, const VossaLinkButtonStyle&) = default;
};

// The shorthand through which views pick these looks.
namespace ButtonStyle {
inline VossaCapsuleButtonStyle vossaCapsule(CapsuleSize size = CapsuleSize::extraLarge,
                                            std::optional<QString> shortcut = std::nullopt,
                                            std::optional<double> width = std::nullopt) {
  return VossaCapsuleButtonStyle{size, std::move(shortcut), width};
}
inline VossaLinkButtonStyle vossaLink(MacTypeRole role = MacTypeRole::body,
                                      std::optional<QString> keycap = std::nullopt) {
  return VossaLinkButtonStyle{role, std::move(keycap)};
}
}  // namespace ButtonStyle

// What a capsule looks like for its state and environment.
struct CapsuleButtonBody {
  VossaCapsuleButtonStyle style;
  bool isPressed = false;
  bool isEnabled = true;
  bool isFocused = false;
  InteractionPreview preview = InteractionPreview::none;
  BiggerText bigger;
  std::optional<double> systemScale;

  enum class Fill { accent, pressed, disabled };

  double minHeight() const { return style.minimumHeight.value_or(CapsuleSizes::height(style.size)); }
  MacTypeRole labelRole() const { return style.labelRole.value_or(CapsuleSizes::labelRole(style.size)); }
  // How many points the label's type grew over the role's base size.
  double growth() const;
  double minimumHeight() const { return minHeight() + growth(); }
  bool pressedLook() const { return isPressed || preview == InteractionPreview::pressed; }
  bool focusedLook() const { return isFocused || preview == InteractionPreview::focused; }
  Fill fill() const;
  QColor fillColor(const EnvironmentValues& environment) const;
  QColor foreground(const EnvironmentValues& environment) const;
  TypeMetrics labelMetrics() const;
};

// What a link looks like for its state and environment.
struct LinkButtonBody {
  VossaLinkButtonStyle style;
  bool isPressed = false;
  bool isEnabled = true;
  bool isFocused = false;
  bool hovering = false;
  InteractionPreview preview = InteractionPreview::none;

  bool isHot() const {
    return (hovering || preview == InteractionPreview::hover) && isEnabled;
  }
  bool underlined() const { return isHot(); }
  double opacity() const { return isPressed || preview == InteractionPreview::pressed ? 0.6 : 1.0; }
  bool focusedLook() const { return isFocused || preview == InteractionPreview::focused; }
  QColor foreground(const EnvironmentValues& environment) const;
};

// The keys of a shortcut as text after a label: the subheadline role at medium weight in the
// default design, at 0.6 of the surrounding colour's opacity. Hidden from accessibility.
class ShortcutGlyph : public QWidget {
 public:
  explicit ShortcutGlyph(const QString& keys, QWidget* parent = nullptr);
  static QFont font(BiggerText bigger, std::optional<double> systemScale);
  static QSizeF size(const QString& keys, BiggerText bigger, std::optional<double> systemScale);
  static void paint(QPainter& painter, const QRectF& rect, const QString& keys, const QColor& foreground,
                    BiggerText bigger, std::optional<double> systemScale);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString keys_;
};

// A key in an outlined box: at least 16 + 2 x steps points square, 4 points of side padding.
class Keycap : public QWidget {
 public:
  enum class Tone { quiet, accent };
  Keycap(const QString& key, Tone tone, QWidget* parent = nullptr);

  static QFont font(BiggerText bigger, std::optional<double> systemScale);
  static double minimumSide(BiggerText bigger) { return 16 + 2.0 * bigger.steps; }
  static QSizeF size(const QString& key, BiggerText bigger, std::optional<double> systemScale);
  static QColor textColor(Tone tone, const EnvironmentValues& environment);
  static QColor borderColor(Tone tone, const EnvironmentValues& environment);
  static void paint(QPainter& painter, const QRectF& rect, const QString& key, Tone tone,
                    const EnvironmentValues& environment);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString key_;
  Tone tone_;
};

// A capsule button. The accessible name is the label alone. Its label is shown and read as it
// stands: an "&" in it is a character, never a keyboard mnemonic.
class CapsuleButton : public QAbstractButton {
 public:
  CapsuleButton(const QString& label, VossaCapsuleButtonStyle style = ButtonStyle::vossaCapsule(),
                QWidget* parent = nullptr);

  // Shows another label in place.
  void setLabel(const QString& label);

  const VossaCapsuleButtonStyle& style() const { return style_; }
  void setStyle(VossaCapsuleButtonStyle style);
  // The look for the current state and environment.
  CapsuleButtonBody body() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  bool event(QEvent* event) override;

 private:
  QSizeF layoutSize(const CapsuleButtonBody& body, QSizeF* labelSize) const;
  VossaCapsuleButtonStyle style_;
};

// A text link button. Its label is shown and read as it stands: an "&" in it is a character, never
// a keyboard mnemonic.
class LinkButton : public QAbstractButton {
 public:
  LinkButton(const QString& label, VossaLinkButtonStyle style = ButtonStyle::vossaLink(), QWidget* parent = nullptr);

  // Shows another label in place.
  void setLabel(const QString& label);
  const VossaLinkButtonStyle& style() const { return style_; }
  void setStyle(VossaLinkButtonStyle style);

  LinkButtonBody body() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QFont labelFont() const;
  VossaLinkButtonStyle style_;
  bool hovering_ = false;
};

// Why a control cannot be used: callout text in the secondary colour, wrapping onto further lines
// rather than being cut; read as ordinary static text.
class DisabledReason : public QLabel {
 public:
  explicit DisabledReason(const QString& text, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void applyColor();
};

}  // namespace vossa::design
