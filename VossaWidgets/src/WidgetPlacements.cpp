/*
 * Defines which widgets can be placed and keeps the list of placements as JSON. Two tables tie
 * kinds and looks to their names, and sizes() gives the sizes of a kind; request() checks typed
 * names against them, and decode() checks stored ones in the same way. read() falls back to a
 * default layout when the file gives no usable list, while write() reports its failure as text.
 * Both directions hold the list to maxPlacements.
 */
#include <VossaWidgets/WidgetPlacements.h>

#include <Foundation/Files.h>
#include <Foundation/JSON.h>

#include <VossaIdentity.h>

#include <algorithm>

namespace vossa::widgets::placements {

namespace {
namespace VOSSA_FILE {

// These names are also what encode() stores, so renaming one makes files with the old name fail to
// decode. A new kind needs a row here and a case in sizes().
constexpr std::array<std::pair<HostedKind, std::string_view>, 3> kinds{{
    {HostedKind::status, "status"}, {HostedKind::breathe, "breathe"}, {HostedKind::controls, "controls"}}};
constexpr std::array<std::pair<HostLook, std::string_view>, 3> looks{{
    {HostLook::automatic, "automatic"}, {HostLook::mono, "mono"}, {HostLook::clear, "clear"}}};

template <class Table>
std::string joined(const Table& names) {
  std::string out;
  // The separator goes before every name but the first, as in "status, breathe, controls".
  for (const auto& name : names) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

bool hasSize(HostedKind kind, std::string_view size) {
  const auto accepted = sizes(kind);
  return std::find(accepted.begin(), accepted.end(), size) != accepted.end();
}

}  // namespace VOSSA_FILE
}  // namespace

std::string_view kindName(HostedKind kind) {
  for (const auto& [k, name] : VOSSA_FILE::kinds)
    if (k == kind) return name;
  // A value missing from the table gives an empty name.
  return {};
}

std::optional<HostedKind> kindNamed(std::string_view name) {
  for (const auto& [k, n] : VOSSA_FILE::kinds)
    if (n == name) return k;
  return std::nullopt;
}

std::string_view lookName(HostLook look) {
  for (const auto& [l, name] : VOSSA_FILE::looks)
    if (l == look) return name;
  return {};
}

std::optional<HostLook> lookNamed(std::string_view name) {
  for (const auto& [l, n] : VOSSA_FILE::looks)
    if (n == name) return l;
  return std::nullopt;
}

// The order matters: request() takes the first size as the default, and error messages list them
// as they stand here.
std::vector<std::string_view> sizes(HostedKind kind) {
  switch (kind) {
    case HostedKind::status: return {"medium", "small", "large"};
    case HostedKind::breathe: return {"small"};
    case HostedKind::controls: return {"medium", "small", "bar"};
  }
  return {};
}

// Turns names into a placement without a position, or into a message that lists what is accepted.
// An empty size means the default, so "controls" alone becomes medium. "status" with "huge" is
// refused, with "medium, small, large" as the accepted sizes.
Expected<Placement, std::string> request(std::string_view kind, std::string_view size) {
  const auto found = kindNamed(kind);
  if (!found) {
    std::vector<std::string_view> names;
    for (const auto& entry : VOSSA_FILE::kinds) names.push_back(entry.second);
    return unexpected("unknown widget kind \"" + std::string(kind) + "\"; accepted: " + VOSSA_FILE::joined(names));
  }
  const auto accepted = sizes(*found);
  if (size.empty()) size = accepted.front();
  if (!VOSSA_FILE::hasSize(*found, size))
    return unexpected("the " + std::string(kind) + " widget has no size \"" + std::string(size) +
                      "\"; accepted: " + VOSSA_FILE::joined(accepted));
  return Placement{*found, std::string(size), HostLook::automatic, std::nullopt};
}

// Splits at the first colon: "breathe:small" gives "breathe" and "small". A second colon stays in
// the size, so "status:small:x" is refused for the size "small:x".
Expected<Placement, std::string> request(std::string_view kindAndSize) {
  const auto colon = kindAndSize.find(':');
  if (colon == std::string_view::npos) return request(kindAndSize, {});
  const std::string_view size = kindAndSize.substr(colon + 1);
  // "status:" names no size: refused rather than taken for the default.
  if (size.empty()) return request(kindAndSize.substr(0, colon), "(none)");
  return request(kindAndSize.substr(0, colon), size);
}

// Neither placement has a position, so the host picks one for each when it starts.
std::vector<Placement> defaultLayout() {
  return {Placement{HostedKind::status, "medium", HostLook::automatic, std::nullopt},
          Placement{HostedKind::controls, "medium", HostLook::automatic, std::nullopt}};
}

std::string defaultPath() {
  return joinPath(joinPath(configDirectory(), identity::appBundleID), "widget-host.json");
}

// All or nothing: one unknown kind, size or look makes the result empty, and the good entries
// beside it are not kept.
std::optional<std::vector<Placement>> decode(std::string_view text) {
  std::vector<Placement> list;
  auto decoded = json::decodeWith(text, json::DateStrategy::iso8601, [&](const json::Decoder& root) {
    for (const json::Decoder& element : root["placements"].elements()) {
      // Entries past the limit are dropped unread, so a mistake in them does not spoil the rest.
      if (list.size() == maxPlacements) break;
      Placement placement;
      const std::string kind = element.decode<std::string>("kind");
      const auto found = kindNamed(kind);
      if (!found) element["kind"].fail("unknown widget kind \"" + kind + "\"");
      placement.kind = *found;
      placement.size = element.decode<std::string>("size");
      if (!VOSSA_FILE::hasSize(placement.kind, placement.size)) element["size"].fail("not a size of " + kind);
      // The look may be missing, and the placement then keeps the one it was constructed with; a
      // look that is present must be known.
      if (auto look = element.decodeIfPresent<std::string>("look")) {
        const auto named = lookNamed(*look);
        if (!named) element["look"].fail("unknown look \"" + *look + "\"");
        placement.look = *named;
      }
      const auto x = element.decodeIfPresent<int>("x");
      const auto y = element.decodeIfPresent<int>("y");
      // A position needs both numbers; with one alone the placement counts as not yet placed.
      if (x && y) placement.position = std::pair{*x, *y};
      list.push_back(std::move(placement));
    }
  });
  if (!decoded) return std::nullopt;
  return list;
}

std::string encode(const std::vector<Placement>& list) {
  auto text = json::encodeWith(json::DateStrategy::iso8601, json::Formatting::pretty, [&](json::Encoder& root) {
    root.encodeWith("placements", [&](json::Encoder& array) {
      array.emptyArray();
      // The same limit as in decode(), so what is written can be read back in full.
      for (std::size_t i = 0; i < list.size() && i < maxPlacements; ++i) {
        const Placement& placement = list[i];
        array.appendWith([&](json::Encoder& element) {
          element.encode("kind", std::string(kindName(placement.kind)));
          element.encode("size", placement.size);
          element.encode("look", std::string(lookName(placement.look)));
          // Both coordinates are written or neither, which is the form decode() expects.
          if (placement.position) {
            element.encode("x", placement.position->first);
            element.encode("y", placement.position->second);
          }
        });
      }
    });
  });
  // Every value written is a name from the tables or an integer: the encoder cannot refuse it.
  return text ? *text : std::string("{\"placements\":[]}");
}

// An unreadable file and a text that does not decode both give the default layout. A list that
// decodes but is empty is kept as it is, so a user who removed all the widgets does not get them
// back at the next start.
std::vector<Placement> read(const std::string& path) {
  const auto text = readFile(path, maxFileBytes);
  if (!text) return defaultLayout();
  auto list = decode(*text);
  if (!list) return defaultLayout();
  return std::move(*list);
}

// Returns the message of a failure, and nothing on success, so a true result means an error. The
// folder is made first with mode 0700 and the file gets 0600, which limits both to their owner.
std::optional<std::string> write(const std::string& path, const std::vector<Placement>& list) {
  const std::string folder = parentPath(path);
  if (auto error = createDirectories(folder, 0700)) return "cannot make " + folder + ": " + error.message();
  if (auto error = writeFileAtomically(path, encode(list), 0600)) return "cannot write " + path + ": " + error.message();
  return std::nullopt;
}

}  // namespace vossa::widgets::placements
