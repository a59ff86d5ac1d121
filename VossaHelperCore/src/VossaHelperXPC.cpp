/*
 * Turns helper requests and responses into length-prefixed JSON frames and back, and hands
 * requests to the service. A sender calls body and wraps the text with frames::frame; a receiver
 * feeds bytes to FrameReader::append, takes complete bodies from next and parses them. serve calls
 * the service method that fits the request and answers under the request's id. Each body method
 * and its parse must agree on key names and call names, or the two ends stop understanding each
 * other.
 */
#include <VossaHelperCore/VossaHelperXPC.h>

#include <Foundation/JSON.h>
#include <Foundation/Overloaded.h>

#include <type_traits>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

// Shared by encoding and decoding; a different strategy on one side would misread every date.
constexpr auto wireDates = json::DateStrategy::secondsSince1970;

}  // namespace VOSSA_FILE
}  // namespace

std::string helperSocketFolder(const HelperIdentity& identity) { return "/run/" + identity.helperBundleID(); }

std::string helperSocketPath(const HelperIdentity& identity) { return helperSocketFolder(identity) + "/helper.sock"; }

// ---- Frames -----------------------------------------------------------------------------------

namespace frames {

std::optional<std::string> frame(std::string_view body) {
  // An empty body is refused here because FrameReader takes a length of 0 as a broken stream.
  if (body.empty() || body.size() > maxBodySize) return std::nullopt;
  auto n = static_cast<std::uint32_t>(body.size());
  std::string out;
  out.reserve(headerSize + body.size());
  // The length goes out with its highest byte first: a body of 300 bytes gets the header 0, 0, 1,
  // 44.
  out.push_back(static_cast<char>((n >> 24) & 0xFF));
  out.push_back(static_cast<char>((n >> 16) & 0xFF));
  out.push_back(static_cast<char>((n >> 8) & 0xFF));
  out.push_back(static_cast<char>(n & 0xFF));
  out.append(body);
  return out;
}

// Returns false once the stream is broken, and stays that way: after a bad length there is no
// telling where the next frame starts.
bool FrameReader::append(std::string_view bytes) {
  if (broken_) return false;
  // Drop what was already handed out before the buffer grows again.
  if (offset_ > 0) {
    // Moves the next unread header to index 0, where the check below expects it.
    buffer_.erase(0, offset_);
    offset_ = 0;
  }
  buffer_.append(bytes);
  // Check the next header as soon as it is complete, before its body arrives.
  if (buffer_.size() >= headerSize) {
    std::uint32_t n = 0;
    // The cast to unsigned char matters: where char is signed, a byte of 0x80 or more would be
    // sign-extended and overwrite the higher bytes of n.
    for (std::size_t i = 0; i < headerSize; ++i) n = (n << 8) | static_cast<unsigned char>(buffer_[i]);
    if (n == 0 || n > maxBodySize) {
      broken_ = true;
      buffer_.clear();
      return false;
    }
  }
  return true;
}

// Hands out one body per call, so call it until it returns nothing. That means either that more
// bytes are needed or that the stream is broken; in the second case the following append returns
// false.
std::optional<std::string> FrameReader::next() {
  if (broken_) return std::nullopt;
  std::size_t available = buffer_.size() - offset_;
  if (available < headerSize) return std::nullopt;
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < headerSize; ++i)
    n = (n << 8) | static_cast<unsigned char>(buffer_[offset_ + i]);
  // append looks only at the first header in the buffer, so the headers of frames behind it are
  // checked here.
  if (n == 0 || n > maxBodySize) {
    broken_ = true;
    buffer_.clear();
    offset_ = 0;
    return std::nullopt;
  }
  // The subtraction cannot wrap, because available was found to be at least headerSize above.
  if (available - headerSize < n) return std::nullopt;
  std::string body = buffer_.substr(offset_ + headerSize, n);
  // Only the offset moves; the bytes go later. With frames of 2 and 3 bytes in the buffer (13
  // bytes with headers), the first call sets the offset to 6 and the second reaches 13, which
  // empties the buffer.
  offset_ += headerSize + n;
  if (offset_ == buffer_.size()) {
    buffer_.clear();
    offset_ = 0;
  }
  return body;
}

}  // namespace frames

// ---- Requests and replies ---------------------------------------------------------------------

std::optional<std::string> HelperRequest::body() const {
  auto text = json::encodeWith(VOSSA_FILE::wireDates, json::Formatting::compact, [&](json::Encoder& e) {
    e.encode("id", id);
    // The visitor has one handler per kind of call, so a new kind does not compile until it is
    // given one here. parse needs a matching branch too, which the compiler does not ask for.
    std::visit(Overloaded{
                   [&](const Begin& b) {
                     e.encode("call", std::string("begin"));
                     e.encode("appPath", b.appPath);
                     e.encode("until", b.until);
                     e.encode("started", b.started);
                   },
                   [&](const Heartbeat& h) {
                     e.encode("call", std::string("heartbeat"));
                     e.encode("sessionEnding", h.sessionEnding);
                   },
                   [&](const End&) { e.encode("call", std::string("end")); },
                   [&](const Status&) { e.encode("call", std::string("status")); },
               },
               call);
  });
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::optional<HelperRequest> HelperRequest::parse(std::string_view body) {
  std::optional<HelperRequest> out;
  // For example, {"id":7,"call":"heartbeat","sessionEnding":true} gives id 7 and Heartbeat{true}.
  // A failure inside the lambda shows in r, and out is then not returned.
  auto r = json::decodeWith(body, VOSSA_FILE::wireDates, [&](const json::Decoder& d) {
    if (!d.isObject()) d.fail("Expected an object");
    HelperRequest request;
    request.id = d.decode<std::uint64_t>("id");
    std::string call = d.decode<std::string>("call");
    if (call == "begin") {
      request.call = Begin{d.decode<std::string>("appPath"), d.decode<Date>("until"), d.decode<Date>("started")};
    } else if (call == "heartbeat") {
      request.call = Heartbeat{d.decode<bool>("sessionEnding")};
    } else if (call == "end") {
      request.call = End{};
    } else if (call == "status") {
      request.call = Status{};
    } else {
      d["call"].fail("Unknown call");
    }
    out = std::move(request);
  });
  if (!r) return std::nullopt;
  return out;
}

std::optional<std::string> HelperResponse::body() const {
  auto text = json::encodeWith(VOSSA_FILE::wireDates, json::Formatting::compact, [&](json::Encoder& e) {
    e.encode("id", id);
    // The two kinds of result carry no tag. A bool is written under "reply", a status as separate
    // fields without that key, and parse tells them apart by whether "reply" is present.
    if (const bool* b = std::get_if<bool>(&result)) {
      e.encode("reply", *b);
    } else {
      const auto& s = std::get<HelperStatus>(result);
      e.encode("holding", s.holding);
      // Left out when there is no date, which is why parse reads it with decodeIfPresent.
      e.encodeIfPresent("until", s.until);
      e.encode("locked", s.locked);
    }
  });
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::optional<HelperResponse> HelperResponse::parse(std::string_view body) {
  std::optional<HelperResponse> out;
  auto r = json::decodeWith(body, VOSSA_FILE::wireDates, [&](const json::Decoder& d) {
    if (!d.isObject()) d.fail("Expected an object");
    HelperResponse response;
    response.id = d.decode<std::uint64_t>("id");
    if (d.contains("reply")) {
      response.result = d.decode<bool>("reply");
    } else {
      response.result = HelperStatus(d.decode<bool>("holding"), d.decodeIfPresent<Date>("until"),
                                     d.decode<bool>("locked"));
    }
    out = std::move(response);
  });
  if (!r) return std::nullopt;
  return out;
}

void serve(VossaHelperXPC& service, const HelperRequest& request,
           const std::function<void(const HelperResponse&)>& reply) {
  std::uint64_t id = request.id;
  // Copies id and reply instead of referring to them, so the service may answer after serve has
  // returned and the request is gone.
  auto boolean = [id, reply](bool b) { reply(HelperResponse{id, b}); };
  std::visit(Overloaded{
                 [&](const HelperRequest::Begin& b) { service.beginWithAppPath(b.appPath, b.until, b.started, boolean); },
                 [&](const HelperRequest::Heartbeat& h) { service.heartbeatWithSessionEnding(h.sessionEnding, boolean); },
                 [&](const HelperRequest::End&) { service.endWithReply(boolean); },
                 [&](const HelperRequest::Status&) {
                   service.statusWithReply([id, reply](const HelperStatus& s) { reply(HelperResponse{id, s}); });
                 },
             },
             request.call);
}

}  // namespace vossa::helper
