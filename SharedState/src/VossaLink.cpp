#include <SharedState/VossaLink.h>

#include <Foundation/InfoDictionary.h>
#include <Foundation/Numbers.h>
#include <Foundation/URLComponents.h>

#include <map>
#include <vector>

namespace vossa::shared {

namespace {
namespace VOSSA_FILE {

constexpr std::string_view defaultScheme = "vossa";
constexpr std::string_view schemeKey = "VossaURLScheme";

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A URL scheme: a letter, then letters, digits, "+", "-" or ".".
bool isValidScheme(std::string_view s) {
  if (s.empty() || !isAlpha(s.front())) return false;
  for (char c : s)
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// Characters left as they are in a query item's name or value: the unreserved ones and the
// delimiters that carry no meaning inside an item. "&", "=", "+", "#" and "%" are encoded so
// that the item reads back exactly.
bool isQueryItemCharacter(char c) {
  if (isAlpha(c) || isDigit(c)) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '\'': case '(': case ')':
    case '*': case ',': case ';': case ':': case '@': case '/': case '?':
      return true;
    default:
      return false;
  }
}

std::string percentEncoded(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (isQueryItemCharacter(c)) {
      out += c;
    } else {
      auto b = static_cast<unsigned char>(c);
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 0xF];
    }
  }
  return out;
}

// The query items by name, the first occurrence of a name winning. Empty when the query has a
// broken escape or decodes to text that is not UTF-8.
std::map<std::string, std::string> firstQueryItems(const URLComponents& url) {
  std::map<std::string, std::string> items;
  auto ordered = url.queryItems();
  if (!ordered) return items;
  for (auto& [name, value] : *ordered) items.emplace(std::move(name), std::move(value));  // keeps the first
  return items;
}

}  // namespace VOSSA_FILE
}  // namespace

VossaLink::VossaLink(std::string_view url) : value_(Main{}) {
  using namespace VOSSA_FILE;
  auto parts = URLComponents::parse(url);
  if (!parts || !parts->host) return;
  const std::string& host = *parts->host;
  if (host == "breathe") {
    auto items = firstQueryItems(*parts);
    Breathe b;
    if (auto it = items.find("style"); it != items.end()) b.style = it->second;
    if (auto it = items.find("minutes"); it != items.end()) b.minutes = readInteger(it->second);
    value_ = std::move(b);
  } else if (host == "focus") {
    value_ = Focus{};
  } else if (host == "today") {
    value_ = Today{};
  } else if (host == "settings") {
    value_ = Settings{};
  }
}

std::string VossaLink::scheme() {
  auto s = InfoDictionary::main().string(VOSSA_FILE::schemeKey);
  return s ? *s : std::string(VOSSA_FILE::defaultScheme);
}

std::string VossaLink::url(std::string_view scheme) const {
  using namespace VOSSA_FILE;
  if (!isValidScheme(scheme)) return "file:///";
  std::string out(scheme);
  out += "://";
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, Breathe>) {
          out += "breathe";
          std::vector<std::string> items;
          if (c.style) items.push_back("style=" + percentEncoded(*c.style));
          if (c.minutes) items.push_back("minutes=" + std::to_string(*c.minutes));
          for (std::size_t i = 0; i < items.size(); ++i) {
            out += i == 0 ? '?' : '&';
            out += items[i];
          }
        } else if constexpr (std::is_same_v<C, Focus>) {
          out += "focus";
        } else if constexpr (std::is_same_v<C, Today>) {
          out += "today";
        } else if constexpr (std::is_same_v<C, Settings>) {
          out += "settings";
        } else {
          out += "main";
        }
      },
      value_);
  return out;
}

std::string VossaLink::url() const { return url(scheme()); }

std::optional<std::string> VossaLink::formedURL(std::string_view scheme) const {
  if (!VOSSA_FILE::isValidScheme(scheme)) return std::nullopt;
  return url(scheme);
}

}  // namespace vossa::shared
