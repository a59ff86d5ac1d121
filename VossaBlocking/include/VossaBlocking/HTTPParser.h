#pragma once
// Reads the one request of a tab-page connection from the bytes received so far.
//
// The header block ends at the first CR LF CR LF and must be UTF-8. Its first line is the request
// line (method and target; a protocol version is not looked at); every other line with a ":" is a
// header, its name lower-cased, its value trimmed of white space, a later one replacing an
// earlier one. "content-length" gives the body's size (0 when missing or not an integer); the
// request waits for that many bytes and ignores any beyond them. A Content-Length of digits too
// large for a 64-bit integer is refused as a bad request (answered 400). Refused (answered 403): a header
// block that is not UTF-8, a request line of fewer than two pieces, a negative Content-Length, a
// Host whose name (before any ":") is not exactly "127.0.0.1" or "localhost", a target that is
// not a URL, a path or query item that does not decode to UTF-8 or holds NUL, and a path that is
// not "/" + token or does not go on with "/" after it.

#include <VossaBlocking/TabPageServer.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vossa::blocking::HTTPParser {

struct Refused {
  int status = 403;  // 403, or 400 for a request the server cannot read
  bool operator==(const Refused&) const = default;
};

// A whole request, or a refusal.
struct Parsed {
  std::variant<TabPageServer::Request, Refused> value;

  const TabPageServer::Request* request() const { return std::get_if<TabPageServer::Request>(&value); }
  bool refused() const { return std::holds_alternative<Refused>(value); }
  bool operator==(const Parsed&) const = default;
};

// The result for the bytes received so far, or none when more bytes are needed.
std::optional<Parsed> parse(std::string_view bytes, std::string_view token);

// The same parse for bytes that arrive piece by piece, in time linear in the bytes: the header
// end is looked for only in new bytes (and the three before them), and the header block is read
// once. After append() has given a result, the reader is done and takes no more bytes.
class RequestReader {
 public:
  explicit RequestReader(std::string token) : token_(std::move(token)) {}

  // Adds received bytes; the result once the bytes so far give one.
  std::optional<Parsed> append(std::string_view bytes);
  // The bytes held so far.
  std::size_t size() const { return buffer_.size(); }

 private:
  // What the header block says, read once when its end is found.
  struct Head {
    std::optional<Parsed> early;  // a refusal that needs no body
    std::size_t bodyStart = 0;
    std::uint64_t contentLength = 0;
    Parsed late;                  // once the body is in: the request without its body, or a refusal
  };
  std::optional<Parsed> complete();

  std::string token_;
  std::string buffer_;
  std::size_t scanned_ = 0;  // no header end starts before this offset
  std::optional<Head> head_;
};

}  // namespace vossa::blocking::HTTPParser
