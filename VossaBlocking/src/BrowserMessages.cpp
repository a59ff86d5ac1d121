/*
 * Converts Request, Answer and Notice values to or from JSON text, and JSON bodies to or from
 * length-prefixed frames. A sender encodes a value and wraps the text with frame(); a receiver
 * feeds bytes to a FrameReader and takes bodies from next() until it gives none. isNotice tells a
 * notice from an answer before either is decoded. The remaining functions derive the extension's
 * ID from its public key and write the host manifest that admits it. Errors are returned as text,
 * except for a key that is not base64, which is fatal.
 */
#include <VossaBlocking/BrowserMessages.h>

#include <Foundation/JSON.h>
#include <Foundation/Text.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <cstring>

namespace vossa::blocking::browser_messages {

// The key's base64 text, compiled in from Resources/BrowserExtension/key.pub.
extern const char* const extensionKeyText;

namespace {
namespace VOSSA_FILE {

constexpr auto strategy = json::DateStrategy::secondsSince1970;

// One table serves both encoding and decoding, so the two directions cannot drift apart. A new
// operation needs a row here and a larger table size.
const auto& operationNames() {
  static const json::EnumTable<Operation, 5> names{{{
      {Operation::activeTabURL, "activeTabURL"},
      {Operation::setActiveTabURL, "setActiveTabURL"},
      {Operation::closeActiveTab, "closeActiveTab"},
      {Operation::goBack, "goBack"},
      {Operation::windowMode, "windowMode"},
  }}};
  return names;
}

const auto& errorNames() {
  static const json::EnumTable<Answer::Error, 2> names{{{
      {Answer::Error::noWindow, "noWindow"},
      {Answer::Error::failed, "failed"},
  }}};
  return names;
}

const auto& noticeNames() {
  static const json::EnumTable<Notice, 1> names{{{
      {Notice::frontTab, "frontTab"},
  }}};
  return names;
}

// Does not return: the failure leaves the decoding callback, and decodeWith reports it to the
// decode function as an error.
[[noreturn]] void refuse(const json::Decoder& d, const std::string& message) { d.fail(message); }

void requireObject(const json::Decoder& d) {
  if (!d.isObject()) refuse(d, "Expected an object.");
}

std::int64_t decodeID(const json::Decoder& d) {
  const auto id = d.decode<std::int64_t>("id");
  // Ids run from 1 to maxID, both included; 0 and negative numbers are refused.
  if (id < 1 || id > maxID) refuse(d["id"], "The id is out of range.");
  return id;
}

}  // namespace VOSSA_FILE
}  // namespace

Expected<std::string, std::string> encode(const Request& request) {
  auto text = json::encodeWith(VOSSA_FILE::strategy, json::Formatting::compact, [&](json::Encoder& e) {
    e.encode("id", request.id);
    e.encodeWith("op", [&](json::Encoder& op) { VOSSA_FILE::operationNames().encode(op, request.operation); });
    // The url is written for this operation alone, and decodeRequest demands it for the same one.
    // The two conditions must stay alike.
    if (request.operation == Operation::setActiveTabURL) e.encode("url", request.url);
  });
  if (!text) return unexpected(text.error().description());
  return std::move(*text);
}

Expected<std::string, std::string> encode(const Answer& answer) {
  auto text = json::encodeWith(VOSSA_FILE::strategy, json::Formatting::compact, [&](json::Encoder& e) {
    e.encode("id", answer.id);
    e.encodeIfPresent("result", answer.result);
    if (answer.error) e.encodeWith("error", [&](json::Encoder& err) { VOSSA_FILE::errorNames().encode(err, *answer.error); });
    e.encodeIfPresent("message", answer.message);
  });
  if (!text) return unexpected(text.error().description());
  return std::move(*text);
}

Expected<Request, std::string> decodeRequest(std::string_view text) {
  Request request;
  auto done = json::decodeWith(text, VOSSA_FILE::strategy, [&](const json::Decoder& d) {
    VOSSA_FILE::requireObject(d);
    request.id = VOSSA_FILE::decodeID(d);
    request.operation = VOSSA_FILE::operationNames().decode(d["op"]);
    // For other operations a url in the text is left unread.
    if (request.operation == Operation::setActiveTabURL) request.url = d.decode<std::string>("url");
  });
  if (!done) return unexpected(done.error().description());
  return request;
}

Expected<Answer, std::string> decodeAnswer(std::string_view text) {
  Answer answer;
  auto done = json::decodeWith(text, VOSSA_FILE::strategy, [&](const json::Decoder& d) {
    VOSSA_FILE::requireObject(d);
    answer.id = VOSSA_FILE::decodeID(d);
    answer.result = d.decodeIfPresent<std::string>("result");
    // An error that is JSON null counts as no error, so it may stand beside a result.
    if (auto error = d.ifPresent("error"); error && !error->isNull()) answer.error = VOSSA_FILE::errorNames().decode(*error);
    answer.message = d.decodeIfPresent<std::string>("message");
    // Both together are refused, but an answer with neither is accepted.
    if (answer.result && answer.error) VOSSA_FILE::refuse(d, "An answer holds a result and an error.");
  });
  if (!done) return unexpected(done.error().description());
  return answer;
}

Expected<std::optional<Notice>, std::string> decodeNotice(std::string_view text) {
  std::optional<Notice> notice;
  auto done = json::decodeWith(text, VOSSA_FILE::strategy, [&](const json::Decoder& d) {
    VOSSA_FILE::requireObject(d);
    // The id is what separates an answer from a notice, so a notice may not carry one.
    if (d.contains("id")) VOSSA_FILE::refuse(d, "A notice holds an id.");
    notice = VOSSA_FILE::noticeNames().value(d.decode<std::string>("notice"));
  });
  if (!done) return unexpected(done.error().description());
  return notice;
}

// Looks only at which keys are there. Text that is not JSON gives false, and a true result does
// not promise that decodeNotice will succeed.
bool isNotice(std::string_view text) {
  bool notice = false;
  auto read = json::decodeWith(text, VOSSA_FILE::strategy, [&](const json::Decoder& d) {
    notice = d.isObject() && d.contains("notice") && !d.contains("id");
  });
  return read && notice;
}

bool isJSONObject(std::string_view text) {
  return bool(json::decodeWith(text, VOSSA_FILE::strategy, [](const json::Decoder& d) { VOSSA_FILE::requireObject(d); }));
}

std::string frame(std::string_view body) {
  // The length field has 32 bits, so the body must be shorter than 4 GiB.
  const auto length = static_cast<std::uint32_t>(body.size());
  std::string out(sizeof length, '\0');
  // Native messaging uses the machine's own byte order, so the number is copied as it lies in
  // memory. On a little-endian machine the body {} becomes 02 00 00 00 7b 7d.
  std::memcpy(out.data(), &length, sizeof length);
  out.append(body);
  return out;
}

Expected<std::optional<std::string>, FrameReader::Error> FrameReader::next() {
  // A bad length is final: without it the start of the next frame cannot be found, so every later
  // call repeats the same error.
  if (failed_) return unexpected(*failed_);
  std::uint32_t length = 0;
  if (buffer_.size() - offset_ < sizeof length) return std::optional<std::string>();
  // Copied rather than read through a pointer, since the offset need not be aligned for a 32-bit
  // number.
  std::memcpy(&length, buffer_.data() + offset_, sizeof length);
  // Checked before the body has arrived, so an oversized frame is refused at once rather than
  // collected first.
  if (length == 0 || length > cap_) {
    failed_ = length == 0 ? Error::zeroLength : Error::tooLong;
    buffer_.clear();
    offset_ = 0;
    return unexpected(*failed_);
  }
  // The four length bytes are known to be there, so the subtraction cannot wrap. With a length of
  // 10 and only 7 body bytes, nothing is taken and the next call reads the length again.
  if (buffer_.size() - offset_ - sizeof length < length) return std::optional<std::string>();
  std::string body = buffer_.substr(offset_ + sizeof length, length);
  offset_ += sizeof length + length;
  // Drop what was taken once it is most of the buffer, so the buffer does not grow forever.
  if (offset_ * 2 >= buffer_.size()) {
    // For frames of 6 and 24 bytes in a 30-byte buffer, the first only moves the offset to 6, as
    // 12 is below 30; the second moves it to 30 and empties the buffer.
    buffer_.erase(0, offset_);
    offset_ = 0;
  }
  return std::optional<std::string>(std::move(body));
}

const std::string& extensionPublicKey() {
  // Trailing line ends and spaces must go, because extensionID counts the padding from the last
  // character.
  static const std::string key = [] {
    std::string text(extensionKeyText);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
  }();
  return key;
}

const std::string& extensionID() {
  static const std::string id = [] {
    const std::string& key = extensionPublicKey();
    // Base64 decodes to three bytes for every four characters, so the key's own length is room
    // enough.
    std::string der(key.size(), '\0');
    const int decoded = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                        reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()));
    if (decoded < 0) fatal("The browser extension's public key is not base64.");
    // EVP_DecodeBlock counts the padding's zero bytes; take them off again.
    std::size_t size = static_cast<std::size_t>(decoded);
    // Eight characters ending in == decode to a count of 6, and two padding signs bring it down to
    // 4. Hashing the extra zeros would give another ID.
    for (auto it = key.rbegin(); it != key.rend() && *it == '='; ++it) --size;
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(der.data()), size, digest.data());
    std::string out;
    // The first 16 digest bytes give 32 letters from a to p, one for each half byte: 0x3f becomes
    // d and then p.
    for (std::size_t i = 0; i < 16; ++i) {
      out += static_cast<char>('a' + (digest[i] >> 4));
      out += static_cast<char>('a' + (digest[i] & 0x0f));
    }
    return out;
  }();
  return id;
}

// The closing slash is part of the form that allowed_origins expects.
std::string extensionOrigin() { return "chrome-extension://" + extensionID() + "/"; }

Expected<std::string, std::string> hostManifest(const std::string& hostPath) {
  // The empty test comes first because front() needs a character.
  if (hostPath.empty() || hostPath.front() != '/') return unexpected(std::string("The host's path is not absolute."));
  auto text = json::encodeWith(VOSSA_FILE::strategy, json::Formatting::pretty, [&](json::Encoder& e) {
    e.encode("name", std::string(hostName));
    e.encode("description", std::string("Vossa: keeps blocked websites out of this browser"));
    e.encode("path", hostPath);
    e.encode("type", std::string("stdio"));
    // A list with a single entry, so the browser lets no other extension start the host.
    e.encodeWith("allowed_origins", [&](json::Encoder& origins) { origins.append(extensionOrigin()); });
  });
  if (!text) return unexpected(text.error().description());
  return std::move(*text) + "\n";
}

}  // namespace vossa::blocking::browser_messages
