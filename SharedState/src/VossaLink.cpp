#include <SharedState/VossaLink.h>

#include <Foundation/InfoDictionary.h>
#include <Foundation/Text.h>

#include <charconv>
#include <limits>
#include <map>
#include <vector>

namespace vossa::shared {

namespace vossa_link {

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

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text with its percent escapes decoded; absent for a broken escape or bytes that are not
// UTF-8.
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hexValue(text[i + 1]);
    int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (!text::isValidUTF8(out)) return std::nullopt;
  return out;
}

// The parts of a URL text that a link looks at.
struct URLParts {
  std::optional<std::string> host;   // as written, percent escapes kept
  std::optional<std::string> query;  // the text after "?" up to any "#"
};

// Splits a URL text the way RFC 3986 (appendix B) does; absent when the authority is not
// [userinfo "@"] host [":" port].
std::optional<URLParts> splitURL(std::string_view url) {
  URLParts parts;
  std::size_t pos = 0;
  // scheme ":" (letters and the like, before any of "/?#")
  if (auto colon = url.find_first_of(":/?#"); colon != std::string_view::npos && url[colon] == ':' && colon > 0)
    pos = colon + 1;
  std::string_view rest = url.substr(pos);
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    auto end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
      auto close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      host = authority.substr(0, close + 1);
      std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after.front() != ':') return std::nullopt;
        port = after.substr(1);
      }
    } else if (auto colon = authority.find(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
    for (char c : port)
      if (!isDigit(c)) return std::nullopt;
    if (!host.empty()) parts.host = std::string(host);
  }
  auto hash = rest.find('#');
  std::string_view beforeFragment = rest.substr(0, hash);
  if (auto question = beforeFragment.find('?'); question != std::string_view::npos)
    parts.query = std::string(beforeFragment.substr(question + 1));
  return parts;
}

// The query items by name, the first occurrence of a name winning; an item without "=" has the
// empty value. Empty when the query has a broken escape or decodes to text that is not UTF-8.
std::map<std::string, std::string> queryItems(const std::optional<std::string>& query) {
  std::map<std::string, std::string> items;
  if (!query) return items;
  std::vector<std::pair<std::string, std::string>> ordered;
  std::string_view q = *query;
  while (true) {
    auto amp = q.find('&');
    std::string_view item = q.substr(0, amp);
    auto eq = item.find('=');
    auto name = percentDecoded(item.substr(0, eq));
    auto value = eq == std::string_view::npos ? std::optional<std::string>("") : percentDecoded(item.substr(eq + 1));
    if (!name || !value) return {};
    ordered.emplace_back(std::move(*name), std::move(*value));
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
  for (auto& [name, value] : ordered) items.emplace(std::move(name), std::move(value));  // keeps the first
  return items;
}

// An optional sign followed by decimal digits only, within range.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (!isDigit(c)) return std::nullopt;
  // Read as a negative number so that the smallest value fits too.
  std::string digits = "-" + std::string(text);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (negative) return value;
  if (value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
  return -value;
}

}  // namespace vossa_link

VossaLink::VossaLink(std::string_view url) : value_(Main{}) {
  using namespace vossa_link;
  auto parts = splitURL(url);
  if (!parts || !parts->host) return;
  const std::string& host = *parts->host;
  if (host == "breathe") {
    auto items = queryItems(parts->query);
    Breathe b;
    if (auto it = items.find("style"); it != items.end()) b.style = it->second;
    if (auto it = items.find("minutes"); it != items.end()) b.minutes = wholeNumber(it->second);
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
  auto s = InfoDictionary::main().string(vossa_link::schemeKey);
  return s ? *s : std::string(vossa_link::defaultScheme);
}

std::string VossaLink::url(std::string_view scheme) const {
  using namespace vossa_link;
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

}  // namespace vossa::shared
