#include <VossaDesign/SystemSettings.h>

#include <gio/gio.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace vossa::design {

namespace {
namespace VOSSA_FILE {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// gsettings prints strings in single quotes.
std::string_view unquoted(std::string_view s) {
  s = trimmed(s);
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
  return s;
}

std::optional<bool> parseBool(std::string_view s) {
  s = unquoted(s);
  if (s == "true" || s == "1" || s == "yes") return true;
  if (s == "false" || s == "0" || s == "no") return false;
  return std::nullopt;
}

// A text scale within the range a desktop offers; anything else is ignored.
std::optional<double> parseScale(std::string_view s) {
  s = unquoted(s);
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  if (value < 0.5 || value > 3.0) return std::nullopt;
  return value;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::mutex& currentMutex() {
  static std::mutex m;
  return m;
}

std::optional<SystemSettings>& currentStorage() {
  static std::optional<SystemSettings> stored;
  return stored;
}

// The desktop's settings backend (dconf) watches the keys it serves over the session bus, through
// GIO's one shared connection of the process. That connection is made with exit-on-close on: when
// the bus goes away first (a session ending, a test's private bus stopped before its process),
// it raises SIGTERM in the program, which reads these settings once and has no reason to end.
// So the shared connection is made here before any settings are read, with exit-on-close off, and
// kept for the process's life: were it let go, the backend would make a new one with it on.
// Without a bus there is nothing to keep, and the backend reads its database without one.
void keepTheSessionBusWithoutExitOnClose() {
  static GDBusConnection* const bus = [] {
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (connection) g_dbus_connection_set_exit_on_close(connection, FALSE);
    if (error) g_error_free(error);
    return connection;
  }();
  (void)bus;
}

}  // namespace VOSSA_FILE
}  // namespace

SystemSettings SystemSettings::fromDesktop(const SettingQuery& query) {
  using namespace VOSSA_FILE;
  SystemSettings s;
  constexpr std::string_view interface = "org.gnome.desktop.interface";
  if (auto scheme = query(interface, "color-scheme")) {
    const auto value = unquoted(*scheme);
    if (value == "prefer-dark") s.dark = true;
  }
  if (!s.dark) {
    // Older desktops only name a dark theme.
    if (auto theme = query(interface, "gtk-theme")) {
      const auto value = unquoted(*theme);
      if (endsWith(value, "-dark") || endsWith(value, ":dark")) s.dark = true;
    }
  }
  if (auto contrast = query("org.gnome.desktop.a11y.interface", "high-contrast"))
    s.increaseContrast = parseBool(*contrast).value_or(false);
  if (auto animations = query(interface, "enable-animations")) {
    if (auto enabled = parseBool(*animations)) s.reduceMotion = !*enabled;
  }
  if (auto factor = query(interface, "text-scaling-factor")) s.textScale = parseScale(*factor).value_or(1.0);
  return s;
}

SystemSettings SystemSettings::applyingVariables(SystemSettings s, const VariableLookup& lookup) {
  using namespace VOSSA_FILE;
  if (const char* v = lookup("VOSSA_COLOR_SCHEME")) {
    const std::string_view value = trimmed(v);
    if (value == "dark") s.dark = true;
    if (value == "light") s.dark = false;
  }
  auto flag = [&](const char* name, bool& field) {
    if (const char* v = lookup(name))
      if (auto b = parseBool(v)) field = *b;
  };
  flag("VOSSA_INCREASE_CONTRAST", s.increaseContrast);
  flag("VOSSA_REDUCE_MOTION", s.reduceMotion);
  flag("VOSSA_REDUCE_TRANSPARENCY", s.reduceTransparency);
  if (const char* v = lookup("VOSSA_TEXT_SCALE"))
    if (auto scale = parseScale(v)) s.textScale = *scale;
  return s;
}

std::optional<std::string> SystemSettings::gsettingsQuery(std::string_view schema, std::string_view key) {
  // Read in the process through GIO, as `gsettings get` reads and prints it: no program is started
  // for each key (five of them cost the start-up some 300 ms). GIO aborts on a schema or key it
  // does not know, so both are looked up first.
  VOSSA_FILE::keepTheSessionBusWithoutExitOnClose();
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return std::nullopt;
  const std::string schemaID(schema), keyName(key);
  GSettingsSchema* found = g_settings_schema_source_lookup(source, schemaID.c_str(), TRUE);
  if (!found) return std::nullopt;
  std::optional<std::string> answer;
  if (g_settings_schema_has_key(found, keyName.c_str())) {
    GSettings* settings = g_settings_new_full(found, nullptr, nullptr);
    GVariant* value = g_settings_get_value(settings, keyName.c_str());
    gchar* printed = g_variant_print(value, TRUE);
    answer = std::string(printed);
    g_free(printed);
    g_variant_unref(value);
    g_object_unref(settings);
  }
  g_settings_schema_unref(found);
  return answer;
}

SystemSettings SystemSettings::current() {
  using namespace VOSSA_FILE;
  std::lock_guard lock(currentMutex());
  auto& stored = currentStorage();
  if (!stored) {
    stored = applyingVariables(fromDesktop(&SystemSettings::gsettingsQuery),
                               [](const char* name) -> const char* { return std::getenv(name); });
  }
  return *stored;
}

void SystemSettings::setCurrent(const SystemSettings& settings) {
  using namespace VOSSA_FILE;
  {
    std::lock_guard lock(currentMutex());
    auto& stored = currentStorage();
    if (stored && *stored == settings) return;
    stored = settings;
  }
  didChange().emit();
}

Signal<>& SystemSettings::didChange() {
  static Signal<> signal;
  return signal;
}

}  // namespace vossa::design
