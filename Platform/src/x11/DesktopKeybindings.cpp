// GNOME's own keybindings, read through GIO's settings. GIO is used only here, so glib types
// stay out of every header.

#include <Platform/X11Input.h>

#include <gio/gio.h>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// The settings that hold the desktop's shortcuts: the window manager's, the shell's and the
// media keys'.
constexpr const char* kKeybindingSchemas[] = {
    "org.gnome.desktop.wm.keybindings",
    "org.gnome.shell.keybindings",
    "org.gnome.settings-daemon.plugins.media-keys",
};

void appendBindings(GSettingsSchema* schema, std::vector<std::string>& out) {
  GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
  gchar** keys = g_settings_schema_list_keys(schema);
  for (gchar** key = keys; key && *key; ++key) {
    GVariant* value = g_settings_get_value(settings, *key);
    // Bindings are string lists (or single strings in older media-key settings); other keys of
    // these schemas (volume steps, lengths) are no shortcuts.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
      gsize count = 0;
      const gchar** items = g_variant_get_strv(value, &count);
      for (gsize i = 0; i < count; ++i)
        if (items[i][0] != '\0') out.emplace_back(items[i]);
      g_free(items);
    } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
      const gchar* item = g_variant_get_string(value, nullptr);
      if (item[0] != '\0') out.emplace_back(item);
    }
    g_variant_unref(value);
  }
  g_strfreev(keys);
  g_object_unref(settings);
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<std::vector<std::string>> readDesktopKeybindings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return std::nullopt;
  bool found = false;
  std::vector<std::string> out;
  for (const char* id : VOSSA_FILE::kKeybindingSchemas) {
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
    if (!schema) continue;
    found = true;
    VOSSA_FILE::appendBindings(schema, out);
    g_settings_schema_unref(schema);
  }
  if (!found) return std::nullopt;
  return out;
}

}  // namespace vossa::platform
