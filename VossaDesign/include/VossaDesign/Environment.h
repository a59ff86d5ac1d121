#pragma once
// The design environment: values that flow down the widget tree (colour scheme, contrast, the
// system's reduce-motion and reduce-transparency settings, the accessibility record, the
// native-controls flag, the application's text size and a fixed system text scale).
//
// A widget (usually a window's top-level widget) sets overrides for itself and its descendants;
// `environment(widget)` walks up the parent chain and combines them over the system's values.
// Every change of a widget's overrides sends an `EnvironmentChangeEvent` to that widget and all
// of its descendants and schedules them for repainting.

#include <VossaDesign/Accessibility.h>
#include <VossaDesign/BiggerText.h>
#include <VossaDesign/InteractionPreview.h>

#include <QEvent>

#include <optional>

class QWidget;

namespace vossa {
class UserDefaults;
}

namespace vossa::design {

struct SystemSettings;

enum class ColorScheme { light, dark };
enum class ColorSchemeContrast { standard, increased };

struct EnvironmentValues {
  ColorScheme colorScheme = ColorScheme::light;
  ColorSchemeContrast colorSchemeContrast = ColorSchemeContrast::standard;
  bool accessibilityReduceMotion = false;
  bool accessibilityReduceTransparency = false;
  VossaAccessibility vossaAccessibility;  // all false unless an ancestor sets it
  bool vossaRendersNativeControls = true;
  BiggerText vossaBiggerText;                 // the application's text size (0 steps by default)
  std::optional<double> vossaSystemTextScale;  // a fixed system text scale; none: measure the desktop's
  InteractionPreview vossaInteractionPreview = InteractionPreview::none;  // a look forced by a preview

  bool isDark() const { return colorScheme == ColorScheme::dark; }

  // What a widget sees when no ancestor sets anything.
  static EnvironmentValues system(const SystemSettings& settings);

  friend bool operator==(const EnvironmentValues&, const EnvironmentValues&) = default;
};

// What one widget sets for itself and its descendants; unset fields are inherited.
struct EnvironmentOverrides {
  std::optional<ColorScheme> colorScheme;
  std::optional<ColorSchemeContrast> colorSchemeContrast;
  std::optional<bool> accessibilityReduceMotion;
  std::optional<bool> accessibilityReduceTransparency;
  // Fills `vossaAccessibility` from the system values the widget sees (reduce motion, reduce
  // transparency, increased contrast) and the standard defaults' "AppleAccentColor", each time
  // the environment is read.
  bool vossaSystemAccessibility = false;
  // An explicit record; applied after the system reader of the same widget, so it wins.
  std::optional<VossaAccessibility> vossaAccessibility;
  std::optional<bool> vossaRendersNativeControls;
  std::optional<BiggerText> vossaBiggerText;
  std::optional<double> vossaSystemTextScale;
  std::optional<InteractionPreview> vossaInteractionPreview;

  bool isEmpty() const;
  friend bool operator==(const EnvironmentOverrides&, const EnvironmentOverrides&) = default;
};

// The environment a widget sees. A null widget sees the system values.
EnvironmentValues environment(const QWidget* widget);

// The overrides a widget itself sets (empty when none).
EnvironmentOverrides environmentOverrides(const QWidget* widget);
// Replaces a widget's overrides; when they differ, notifies the widget's subtree.
void setEnvironmentOverrides(QWidget* widget, const EnvironmentOverrides& overrides);

// One-field forms of setEnvironmentOverrides; nullopt removes the widget's own value.
void setColorScheme(QWidget* widget, std::optional<ColorScheme> scheme);
void setColorSchemeContrast(QWidget* widget, std::optional<ColorSchemeContrast> contrast);
void setVossaAccessibility(QWidget* widget, std::optional<VossaAccessibility> accessibility);
void setVossaRendersNativeControls(QWidget* widget, std::optional<bool> native);
void setVossaBiggerText(QWidget* widget, std::optional<BiggerText> bigger);
void setVossaSystemTextScale(QWidget* widget, std::optional<double> scale);
void setVossaInteractionPreview(QWidget* widget, std::optional<InteractionPreview> preview);
// Makes the widget's subtree read the accessibility record from the system.
void setVossaSystemAccessibility(QWidget* widget, bool on = true);

// Sends an EnvironmentChangeEvent to `root` and every descendant widget, and schedules each for
// repainting. The setters above call it; call it when a value read from elsewhere changed.
void notifyEnvironmentChanged(QWidget* root);

// The standard user defaults the accessibility reader consults (not owned; null for none).
// Set once by the program at start-up, before widgets read their environment.
void setStandardUserDefaults(const UserDefaults* defaults);

// Sent down the tree when the environment of a subtree may have changed.
class EnvironmentChangeEvent : public QEvent {
 public:
  EnvironmentChangeEvent();
  static QEvent::Type eventType();
};

}  // namespace vossa::design
