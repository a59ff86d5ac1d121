#include <VossaBlocking/HTTPParser.h>

#include <Foundation/Numbers.h>
#include <Foundation/Text.h>
#include <Foundation/URLComponents.h>

#include <algorithm>
#include <vector>

namespace vossa::blocking::HTTPParser {

namespace {
namespace VOSSA_FILE {

constexpr std::string_view headerEnd = "\r\n\r\n";

// Header names are compared lower-cased. ASCII lower-casing is enough: no other letter
// lower-cases into the letters of the names looked at ("host", "content-length").
std::string asciiLowercased(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The pieces of `s` between occurrences of `separator`, empty pieces dropped.
std::vector<std::string_view> nonEmptyPieces(std::string_view s, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= s.size()) {
    auto end = s.find(separator, start);
    if (end == std::string_view::npos) end = s.size();
    if (end > start) pieces.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

bool holdsNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

Parsed refused() { return Parsed{Refused{}}; }

// The request a target names under the token: none when it is not a URL, does not decode, holds
// NUL or lies outside "/" + token.
std::optional<TabPageServer::Request> routedRequest(std::string_view target, std::string_view token) {
  auto url = URLComponents::parse("http://127.0.0.1" + std::string(target));
  if (!url) return std::nullopt;
  auto path = url->path();
  auto items = url->queryItems();
  if (!path || !items || holdsNul(*path)) return std::nullopt;
  std::string prefix = "/" + std::string(token);
  if (path->compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string rest = path->substr(prefix.size());
  if (!rest.empty() && rest.front() != '/') return std::nullopt;
  TabPageServer::Request request;
  request.path = rest.empty() ? "/" : std::move(rest);
  for (auto& item : *items) {
    if (holdsNul(item.name) || holdsNul(item.value)) return std::nullopt;
    request.query[std::move(item.name)] = std::move(item.value);  // a later item replaces an earlier one
  }
  return request;
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<Parsed> RequestReader::append(std::string_view bytes) {
  using namespace VOSSA_FILE;
  buffer_.append(bytes);
  if (head_) return complete();

  // Only a header end that reaches into the new bytes can be new.
  std::size_t from = scanned_ >= headerEnd.size() - 1 ? scanned_ - (headerEnd.size() - 1) : 0;
  auto end = std::string_view(buffer_).find(headerEnd, from);
  scanned_ = buffer_.size();
  if (end == std::string_view::npos) return std::nullopt;

  head_ = Head{};
  head_->bodyStart = end + headerEnd.size();
  std::string_view block(buffer_.data(), end);
  if (!text::isValidUTF8(block)) {
    head_->early = refused();
    return complete();
  }
  std::optional<std::string_view> host;
  std::optional<std::string_view> contentLength;
  std::string_view requestLine;
  std::size_t lineStart = 0;
  for (bool first = true; lineStart <= block.size(); first = false) {
    auto lineEnd = block.find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = block.size();
    std::string_view line = block.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 2;
    if (first) {
      requestLine = line;
      continue;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name = asciiLowercased(line.substr(0, colon));
    if (name == "host")
      host = line.substr(colon + 1);
    else if (name == "content-length")
      contentLength = line.substr(colon + 1);
  }

  auto pieces = nonEmptyPieces(requestLine, ' ');
  if (pieces.size() < 2) {
    head_->early = refused();
    return complete();
  }
  std::int64_t length = 0;
  if (contentLength) {
    const std::string digits = text::trimmingWhitespace(*contentLength);
    auto value = readInteger(digits);
    if (!value && !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      // A length that overflows would otherwise read as 0 and leave its body to pass for another
      // request's bytes.
      head_->early = Parsed{Refused{400}};
      return complete();
    }
    length = value.value_or(0);
  }
  if (length < 0) {
    head_->early = refused();
    return complete();
  }
  head_->contentLength = static_cast<std::uint64_t>(length);

  // What the request becomes once its body is in: the Host and the target are judged only then.
  std::string hostValue = host ? text::trimmingWhitespace(*host) : std::string();
  auto hostPieces = nonEmptyPieces(hostValue, ':');
  std::string_view hostName = hostPieces.empty() ? std::string_view() : hostPieces.front();
  std::optional<TabPageServer::Request> request;
  if (hostName == "127.0.0.1" || hostName == "localhost") request = routedRequest(pieces[1], token_);
  if (request) {
    request->method = std::string(pieces[0]);
    head_->late = Parsed{std::move(*request)};
  } else {
    head_->late = refused();
  }
  return complete();
}

std::optional<Parsed> RequestReader::complete() {
  if (head_->early) return head_->early;
  std::size_t received = buffer_.size() - head_->bodyStart;
  if (received < head_->contentLength) return std::nullopt;
  Parsed result = head_->late;
  if (auto* request = std::get_if<TabPageServer::Request>(&result.value))
    request->body = buffer_.substr(head_->bodyStart, static_cast<std::size_t>(head_->contentLength));
  return result;
}

std::optional<Parsed> parse(std::string_view bytes, std::string_view token) {
  RequestReader reader{std::string(token)};
  return reader.append(bytes);
}

}  // namespace vossa::blocking::HTTPParser
