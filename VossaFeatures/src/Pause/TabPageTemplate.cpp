#include <VossaFeatures/Pause/TabPageTemplate.h>

#include "Pause/TabPageResources.h"

#include <Foundation/Fatal.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <cstddef>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

// The placeholders, their member in Values and how often the template carries each.
struct Placeholder {
  std::string_view name;
  std::string TabPageTemplate::Values::*value;
  int count;
};

const std::array<Placeholder, 7> placeholders{{
    {"__CONFIG__", &TabPageTemplate::Values::config, 1},
    {"__TITLE__", &TabPageTemplate::Values::title, 1},
    {"__LANG__", &TabPageTemplate::Values::language, 1},
    {"__FONTS__", &TabPageTemplate::Values::fonts, 7},
    {"__FAVICON__", &TabPageTemplate::Values::favicon, 1},
    {"__DUSK__", &TabPageTemplate::Values::dusk, 1},
    {"__DAWN__", &TabPageTemplate::Values::dawn, 1},
}};

std::string base64SHA256(std::string_view bytes) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  // 4 characters per 3 bytes, rounded up, and the terminating NUL EVP_EncodeBlock writes.
  std::array<unsigned char, 4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1> text{};
  const int length = EVP_EncodeBlock(text.data(), digest.data(), static_cast<int>(digest.size()));
  return std::string(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(length));
}

// Puts `inner` between the two halves of the one occurrence of `marker` (split at `at`).
void insertInto(std::string& text, std::string_view marker, std::size_t at, std::string_view inner) {
  const auto found = text.find(marker);
  if (found == std::string::npos || text.find(marker, found + 1) != std::string::npos)
    fatal("TabPageTemplate: the page must hold exactly one " + std::string(marker));
  text.insert(found + at, inner);
}

// The template cut at its placeholders: literal pieces, each followed by the placeholder that
// comes after it (none after the last piece).
struct Layout {
  std::string text;
  std::string policy;
  struct Piece {
    std::size_t start;
    std::size_t size;
  };
  std::vector<Piece> pieces;              // spans of `text` (offsets, so the layout can move)
  std::vector<const Placeholder*> slots;  // slots[i] follows pieces[i]
};

// The placeholder that begins at `at`, if any.
const Placeholder* placeholderAt(std::string_view text, std::size_t at) {
  for (const auto& p : placeholders)
    if (text.substr(at, p.name.size()) == p.name) return &p;
  return nullptr;
}

const Layout& layout() {
  static const Layout built = [] {
    namespace files = tab_page_resources;
    for (std::size_t i = 0; i < files::script.size(); ++i)
      if (placeholderAt(files::script, i)) fatal("TabPageTemplate: the page's script must hold no placeholder");

    Layout l;
    l.policy = "default-src 'none'; script-src 'sha256-" + base64SHA256(files::script) +
               "'; style-src 'unsafe-inline'; font-src 'self'; connect-src 'self'; img-src data:; "
               "base-uri 'none'; form-action 'none'";
    l.text = std::string(files::html);
    const std::string_view meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"\">";
    insertInto(l.text, meta, meta.size() - 2, l.policy);
    insertInto(l.text, "<style></style>", 7, "\n" + std::string(files::style));
    insertInto(l.text, "<script></script>", 8, files::script);

    std::string_view text = l.text;
    std::array<int, placeholders.size()> seen{};
    std::size_t pieceStart = 0;
    for (std::size_t i = 0; i < text.size();) {
      const Placeholder* p = text[i] == '_' ? placeholderAt(text, i) : nullptr;
      if (!p) {
        ++i;
        continue;
      }
      l.pieces.push_back({pieceStart, i - pieceStart});
      l.slots.push_back(p);
      ++seen[static_cast<std::size_t>(p - placeholders.data())];
      i += p->name.size();
      pieceStart = i;
    }
    l.pieces.push_back({pieceStart, text.size() - pieceStart});
    for (std::size_t k = 0; k < placeholders.size(); ++k)
      if (seen[k] != placeholders[k].count)
        fatal("TabPageTemplate: the page holds " + std::string(placeholders[k].name) + " " + std::to_string(seen[k]) +
              " times, not " + std::to_string(placeholders[k].count));
    return l;
  }();
  return built;
}

// The configuration as the data element may carry it: "<" only as a JSON escape, so that neither
// "</script" nor "<!--" can appear inside the element, and "_" too, so that no name in it reads
// as one of the template's placeholders in the finished page. Both occur in JSON only inside
// strings, where the escape stands for the same character.
std::string dataText(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<')
      out += "\\u003c";
    else if (c == '_')
      out += "\\u005f";
    else
      out += c;
  }
  return out;
}

}  // namespace VOSSA_FILE
}  // namespace

std::string TabPageTemplate::fill(const Values& values) {
  const auto& l = VOSSA_FILE::layout();
  const std::string config = VOSSA_FILE::dataText(values.config);
  std::size_t size = 0;
  for (auto piece : l.pieces) size += piece.size;
  for (const auto* slot : l.slots) size += slot->value == &Values::config ? config.size() : (values.*slot->value).size();
  std::string page;
  page.reserve(size);
  for (std::size_t i = 0; i < l.pieces.size(); ++i) {
    page.append(l.text, l.pieces[i].start, l.pieces[i].size);
    if (i < l.slots.size()) page += l.slots[i]->value == &Values::config ? config : values.*(l.slots[i]->value);
  }
  return page;
}

std::string_view TabPageTemplate::text() { return VOSSA_FILE::layout().text; }

std::string_view TabPageTemplate::script() { return tab_page_resources::script; }

std::string_view TabPageTemplate::contentSecurityPolicy() { return VOSSA_FILE::layout().policy; }

}  // namespace vossa::features
