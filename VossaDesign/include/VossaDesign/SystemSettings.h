#pragma once
// The desktop's display settings: dark appearance, high contrast, reduced motion, reduced
// transparency and the text scale.
//
// On GNOME they come from GSettings (org.gnome.desktop.interface color-scheme / gtk-theme,
// enable-animations, text-scaling-factor; org.gnome.desktop.a11y.interface high-contrast), read
// once per process. Linux desktops have no reduce-transparency setting; it is false unless
// overridden. Environment variables override each value (for tests and previews):
//   VOSSA_COLOR_SCHEME=dark|light, VOSSA_INCREASE_CONTRAST, VOSSA_REDUCE_MOTION,
//   VOSSA_REDUCE_TRANSPARENCY (1/0, true/false, yes/no), VOSSA_TEXT_SCALE (0.5 ... 3).

#include <Foundation/Signal.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::design {

struct SystemSettings {
  bool dark = false;
  bool increaseContrast = false;
  bool reduceMotion = false;
  bool reduceTransparency = false;
  double textScale = 1;

  friend bool operator==(const SystemSettings&, const SystemSettings&) = default;

  // Answers gsettings' printed value for a schema and key, or nothing when the key is unknown.
  using SettingQuery = std::function<std::optional<std::string>(std::string_view schema, std::string_view key)>;
  // Looks up an environment variable; nullptr when unset.
  using VariableLookup = std::function<const char*(const char* name)>;

  // The desktop's settings as `query` answers them; unknown or malformed answers leave defaults.
  static SystemSettings fromDesktop(const SettingQuery& query);
  // `base` with every variable that is set and well-formed applied over it.
  static SystemSettings applyingVariables(SystemSettings base, const VariableLookup& lookup);
  // The key's value as `gsettings get` prints it, read through GIO in this process; nothing when
  // the schema or the key is not installed.
  static std::optional<std::string> gsettingsQuery(std::string_view schema, std::string_view key);

  // The process's settings: read from the desktop and the variables on first use.
  static SystemSettings current();
  // Replaces the process's settings (a settings watcher, previews, tests); when they differ,
  // emits didChange. Main thread only.
  static void setCurrent(const SystemSettings& settings);
  // Emitted after the process's settings changed; the widget environment listens to it.
  static Signal<>& didChange();
};

}  // namespace vossa::design
