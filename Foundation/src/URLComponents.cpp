/*
 * Splits a URL into its parts and decodes percent escapes. URLComponents::parse cuts the scheme
 * and authority off the front, then the fragment and query off the back, so that what is left is
 * the path. It keeps path and query encoded; path() and queryItems() run them through
 * percentDecoded at each call, so a malformed escape there makes those calls give none while parse
 * still succeeds.
 */
#include <Foundation/Numbers.h>
#include <Foundation/Text.h>
#include <Foundation/URLComponents.h>

namespace vossa {

namespace {
namespace VOSSA_FILE {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<std::string> percentDecoded(std::string_view text) {
  using VOSSA_FILE::hexValue;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two digits must follow the sign: in "a%4" it stands at 1, and 1 + 2 reaches the size 3, so
    // the text is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hexValue(text[i + 1]);
    int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // Checked only after the loop, since one character may span several escapes, as in "%C3%A9".
  if (!text::isValidUTF8(out)) return std::nullopt;
  return out;
}

std::optional<URLComponents> URLComponents::parse(std::string_view url) {
  URLComponents parts;
  std::string_view rest = url;
  // A colon counts only before the first '/', '?' or '#': "a/b:c" has no scheme and stays a path.
  if (auto colon = url.find_first_of(":/?#"); colon != std::string_view::npos && url[colon] == ':' && colon > 0) {
    parts.scheme = std::string(url.substr(0, colon));
    rest.remove_prefix(colon + 1);
  }
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    auto end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::optional<std::string_view> port;
    if (!authority.empty() && authority.front() == '[') {
      auto close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      // The host keeps its brackets: "[::1]:80" gives host "[::1]" and port 80. The colons inside
      // never reach the port split below.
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
    if (port && !port->empty()) {
      if (port->front() == '+' || port->front() == '-') return std::nullopt;
      parts.port = readInteger(*port);
      if (!parts.port) return std::nullopt;
    }
    if (!host.empty()) parts.host = std::string(host);
  }
  // The fragment goes before the query because a '?' after the '#' belongs to it: "p#a?b" has no
  // query.
  auto hash = rest.find('#');
  if (hash != std::string_view::npos) {
    parts.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (auto question = rest.find('?'); question != std::string_view::npos) {
    parts.percentEncodedQuery = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  parts.percentEncodedPath = std::string(rest);
  return parts;
}

std::optional<std::string> URLComponents::path() const { return percentDecoded(percentEncodedPath); }

std::optional<std::vector<URLQueryItem>> URLComponents::queryItems() const {
  std::vector<URLQueryItem> items;
  if (!percentEncodedQuery) return items;
  std::string_view q = *percentEncodedQuery;
  // Splitting before decoding keeps an escaped '&' or '=' as data. "a=1&&b" gives three items, the
  // middle one with empty name and value.
  while (true) {
    auto amp = q.find('&');
    std::string_view item = q.substr(0, amp);
    auto eq = item.find('=');
    auto name = percentDecoded(item.substr(0, eq));
    auto value = eq == std::string_view::npos ? std::optional<std::string>("") : percentDecoded(item.substr(eq + 1));
    if (!name || !value) return std::nullopt;
    items.push_back({std::move(*name), std::move(*value)});
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
  return items;
}

}  // namespace vossa
