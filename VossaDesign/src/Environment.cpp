/*
 * Works out the environment a widget lives in: the desktop's settings as a base, with the
 * overrides of its parents and its own laid on top, the nearest winning. Overrides live in one map
 * keyed by widget. The setters for single overrides end in setEnvironmentOverrides, which stores
 * the change and then sends an event to the widget and its descendants so they can read again. The
 * first call of environment() also subscribes to changes of the desktop's settings, which reach
 * the windows through the same event.
 */
#include <VossaDesign/Environment.h>

#include <VossaDesign/SystemSettings.h>

#include <Foundation/UserDefaults.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <unordered_map>
#include <vector>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

// Overrides by widget; main thread only, like the widgets. An entry is removed when its widget is
// destroyed.
std::unordered_map<const QWidget*, EnvironmentOverrides>& overridesByWidget() {
  static std::unordered_map<const QWidget*, EnvironmentOverrides> map;
  return map;
}

// Not owned: the object must outlive its use here. While it is null, the personal accent counts as
// off.
std::atomic<const UserDefaults*> standardDefaults{nullptr};

}  // namespace VOSSA_FILE
}  // namespace

bool EnvironmentOverrides::isEmpty() const { return *this == EnvironmentOverrides{}; }

EnvironmentValues EnvironmentValues::system(const SystemSettings& s) {
  EnvironmentValues v;
  v.colorScheme = s.dark ? ColorScheme::dark : ColorScheme::light;
  v.colorSchemeContrast = s.increaseContrast ? ColorSchemeContrast::increased : ColorSchemeContrast::standard;
  v.accessibilityReduceMotion = s.reduceMotion;
  v.accessibilityReduceTransparency = s.reduceTransparency;
  return v;
}

namespace {
namespace VOSSA_FILE {

// Every window hears of a change of the desktop's settings. Connected when the environment is
// first read: a widget that never read it has nothing to update.
void listenToSystemSettings() {
  // The static makes the connection once, however often environment() runs.
  static Connection connection = SystemSettings::didChange().connect([] {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // A window with a parent is skipped, as it is reached through that parent's children and would
    // otherwise get the event twice.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!w->parentWidget()) notifyEnvironmentChanged(w);
  });
}

}  // namespace VOSSA_FILE
}  // namespace

EnvironmentValues environment(const QWidget* widget) {
  using namespace VOSSA_FILE;
  listenToSystemSettings();
  EnvironmentValues values = EnvironmentValues::system(SystemSettings::current());
  const auto& map = overridesByWidget();
  if (map.empty()) return values;

  // The overrides along the chain, innermost first; applied outermost first.
  std::vector<const EnvironmentOverrides*> chain;
  // A null widget gives the desktop's values. The walk goes on through windows to their parents,
  // so a dialog inherits from its parent widget.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    auto it = map.find(w);
    if (it != map.end()) chain.push_back(&it->second);
  }
  // A window set to dark with a panel set to light gives light for a button in the panel, since
  // the panel is applied later.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const EnvironmentOverrides& o = **it;
    if (o.colorScheme) values.colorScheme = *o.colorScheme;
    if (o.colorSchemeContrast) values.colorSchemeContrast = *o.colorSchemeContrast;
    if (o.accessibilityReduceMotion) values.accessibilityReduceMotion = *o.accessibilityReduceMotion;
    if (o.accessibilityReduceTransparency)
      values.accessibilityReduceTransparency = *o.accessibilityReduceTransparency;
    // Computed from the values as they stand at this level, so it must come after the four fields
    // above and before the explicit vossaAccessibility below, which wins. A deeper widget that
    // overrides only reduced motion does not recompute it.
    if (o.vossaSystemAccessibility) {
      const UserDefaults* defaults = standardDefaults.load();
      values.vossaAccessibility = VossaAccessibility{
          values.accessibilityReduceMotion, values.accessibilityReduceTransparency,
          values.colorSchemeContrast == ColorSchemeContrast::increased,
          defaults != nullptr && usesPersonalAccent(*defaults)};
    }
    if (o.vossaAccessibility) values.vossaAccessibility = *o.vossaAccessibility;
    if (o.vossaRendersNativeControls) values.vossaRendersNativeControls = *o.vossaRendersNativeControls;
    if (o.vossaBiggerText) values.vossaBiggerText = *o.vossaBiggerText;
    if (o.vossaSystemTextScale) values.vossaSystemTextScale = *o.vossaSystemTextScale;
    if (o.vossaInteractionPreview) values.vossaInteractionPreview = *o.vossaInteractionPreview;
  }
  return values;
}

EnvironmentOverrides environmentOverrides(const QWidget* widget) {
  const auto& map = VOSSA_FILE::overridesByWidget();
  auto it = map.find(widget);
  return it == map.end() ? EnvironmentOverrides{} : it->second;
}

void setEnvironmentOverrides(QWidget* widget, const EnvironmentOverrides& overrides) {
  if (!widget) return;
  auto& map = VOSSA_FILE::overridesByWidget();
  auto it = map.find(widget);
  if (it == map.end()) {
    if (overrides.isEmpty()) return;
    map.emplace(widget, overrides);
    // Connected only along with a new entry. Setting empty overrides later keeps the entry, so the
    // connection is not made twice. Without the erase, a new widget at the same address would take
    // over old overrides.
    QObject::connect(widget, &QObject::destroyed, [widget] { VOSSA_FILE::overridesByWidget().erase(widget); });
  } else {
    if (it->second == overrides) return;
    it->second = overrides;
  }
  // Sent after the map is updated, so a receiver calling environment() sees the new values.
  notifyEnvironmentChanged(widget);
}

// Changes one field of the widget's own overrides and sends the change down its tree.
template <class T>
void setOverride(QWidget* widget, std::optional<T> EnvironmentOverrides::*field, std::optional<T> value) {
  // Works on a copy so the other fields survive; an empty value clears this one, and the parents'
  // value shows through again.
  auto o = environmentOverrides(widget);
  o.*field = std::move(value);
  setEnvironmentOverrides(widget, o);
}

void setColorScheme(QWidget* widget, std::optional<ColorScheme> scheme) {
  setOverride(widget, &EnvironmentOverrides::colorScheme, std::move(scheme));
}

void setColorSchemeContrast(QWidget* widget, std::optional<ColorSchemeContrast> contrast) {
  setOverride(widget, &EnvironmentOverrides::colorSchemeContrast, std::move(contrast));
}

void setVossaAccessibility(QWidget* widget, std::optional<VossaAccessibility> accessibility) {
  setOverride(widget, &EnvironmentOverrides::vossaAccessibility, std::move(accessibility));
}

void setVossaRendersNativeControls(QWidget* widget, std::optional<bool> native) {
  setOverride(widget, &EnvironmentOverrides::vossaRendersNativeControls, std::move(native));
}

void setVossaBiggerText(QWidget* widget, std::optional<BiggerText> bigger) {
  setOverride(widget, &EnvironmentOverrides::vossaBiggerText, std::move(bigger));
}

void setVossaSystemTextScale(QWidget* widget, std::optional<double> scale) {
  setOverride(widget, &EnvironmentOverrides::vossaSystemTextScale, std::move(scale));
}

void setVossaInteractionPreview(QWidget* widget, std::optional<InteractionPreview> preview) {
  setOverride(widget, &EnvironmentOverrides::vossaInteractionPreview, std::move(preview));
}

void setVossaSystemAccessibility(QWidget* widget, bool on) {
  auto o = environmentOverrides(widget);
  o.vossaSystemAccessibility = on;
  setEnvironmentOverrides(widget, o);
}

void notifyEnvironmentChanged(QWidget* root) {
  if (!root) return;
  // Receivers may delete widgets of the subtree while handling the event.
  std::vector<QPointer<QWidget>> targets;
  targets.emplace_back(root);
  for (QWidget* child : root->findChildren<QWidget*>()) targets.emplace_back(child);
  for (const auto& target : targets) {
    if (!target) continue;
    EnvironmentChangeEvent event;
    QCoreApplication::sendEvent(target.data(), &event);
    // Checked again because the handler may have deleted its own widget.
    if (target) target->update();
  }
}

// Sends no event: widgets see the new defaults when they next read their environment.
void setStandardUserDefaults(const UserDefaults* defaults) { VOSSA_FILE::standardDefaults.store(defaults); }

EnvironmentChangeEvent::EnvironmentChangeEvent() : QEvent(eventType()) {}

QEvent::Type EnvironmentChangeEvent::eventType() {
  // Registered once, since each registerEventType call returns another number and receivers could
  // not recognise the event.
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace vossa::design
