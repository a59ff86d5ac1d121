#pragma once
// What the application, the native-messaging host and our browser extension say to each other.
//
// The extension drives the front tab of a Chromium-family browser; the browser starts the host
// program `vossa-browser-host` for it, and the host relays every message between the browser and
// the application's socket `browsers.sock`. Each message is one frame: a 4-byte length in the
// machine's byte order, then that many bytes of JSON holding one object. The browser's messages
// are capped at 1 MiB, messages to it at 1 000 000 bytes (the browser's own limit is 1 MB).
//
// A request, from the application to the extension:
//   {"id": 7, "op": "activeTabURL"}                      the front window's active tab's URL
//   {"id": 7, "op": "setActiveTabURL", "url": "https://…"} loads the URL in that tab
//   {"id": 7, "op": "closeActiveTab"}                    closes that tab
//   {"id": 7, "op": "goBack"}                            that tab one step back in its history
//   {"id": 7, "op": "windowMode"}                        the front window's mode
// An answer, from the extension, carries the request's id and one of:
//   "result": text      the URL, or the mode "incognito" or "normal"
//   nothing else        done; for the two reads: there is no window (or the URL is empty)
//   "error": "noWindow"   there is no window to act on
//   "error": "failed"     anything else went wrong, with an optional "message" text
// A notice, from the extension, unasked and without an id:
//   {"notice": "frontTab"}   the active tab of the front window, or its address, may have changed
// It carries no address: the application asks for the URL itself, so that nothing rests on the
// page's own word. A notice of a kind the application does not know is passed over.
// Ids are whole numbers from 1 to 2^53 - 1, so that JavaScript holds them exactly. Keys that a
// side does not know are passed over, so either side may add some later.

#include <Foundation/Expected.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::blocking::browser_messages {

// The native-messaging host's name, as the extension connects to it and as its manifest is named.
inline constexpr std::string_view hostName = "app.vossa.vossa.tabs";
// The socket's file name in the runtime folder.
inline constexpr std::string_view socketName = "browsers.sock";
inline constexpr std::size_t maxFromBrowser = 1024 * 1024;
inline constexpr std::size_t maxToBrowser = 1000 * 1000;
inline constexpr std::int64_t maxID = (std::int64_t{1} << 53) - 1;

enum class Operation { activeTabURL, setActiveTabURL, closeActiveTab, goBack, windowMode };

struct Request {
  std::int64_t id = 0;
  Operation operation = Operation::activeTabURL;
  std::string url;  // setActiveTabURL only
  bool operator==(const Request&) const = default;
};

struct Answer {
  enum class Error { noWindow, failed };
  std::int64_t id = 0;
  std::optional<std::string> result;
  std::optional<Error> error;
  std::optional<std::string> message;  // with `failed`
  bool operator==(const Answer&) const = default;
};

// What the extension may tell the application unasked.
enum class Notice { frontTab };

// The JSON text of a message, or why it cannot be written (a URL that is not UTF-8).
Expected<std::string, std::string> encode(const Request& request);
Expected<std::string, std::string> encode(const Answer& answer);
// A message read back; refused, with the reason, when the text is not one object of that shape
// (a key of the wrong type, an unknown operation or error, an id out of range, an answer with
// both a result and an error).
Expected<Request, std::string> decodeRequest(std::string_view json);
Expected<Answer, std::string> decodeAnswer(std::string_view json);
// Whether an object from the extension is a notice (it holds "notice" and no "id"), and which:
// none for a kind this side does not know. Refused, with the reason, when "notice" is no text or
// the text is no object.
Expected<std::optional<Notice>, std::string> decodeNotice(std::string_view json);
bool isNotice(std::string_view json);
// Whether the text is one JSON object (what the host checks before it relays a message).
bool isJSONObject(std::string_view json);

// A frame: the body's length in 4 bytes of machine order, then the body.
std::string frame(std::string_view body);

// Cuts a byte stream into frame bodies. Feed what was read, then take the bodies out in order.
// A length of 0 or over the cap is an error that ends the stream: nothing after it is read.
class FrameReader {
 public:
  enum class Error { zeroLength, tooLong };

  explicit FrameReader(std::size_t cap) : cap_(cap) {}

  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole body, none while it is incomplete, or the stream's error.
  Expected<std::optional<std::string>, Error> next();
  // Whether bytes of an unfinished frame are waiting (at the end of the stream: a truncated frame).
  bool hasPartialFrame() const { return buffer_.size() > offset_; }

 private:
  std::size_t cap_;
  std::string buffer_;
  std::size_t offset_ = 0;
  std::optional<Error> failed_;
};

// The extension's public key (base64 of its DER SubjectPublicKeyInfo), as its manifest carries
// it under "key", and the id the browser derives from it: the first 16 bytes of the key's SHA-256
// in hexadecimal, written with the letters "a" to "p" for 0 to f.
const std::string& extensionPublicKey();
const std::string& extensionID();
// "chrome-extension://<id>/": the only origin the host's manifest allows.
std::string extensionOrigin();
// The host manifest's text for the host program at `hostPath` (absolute); refused when the path
// is not absolute or not UTF-8.
Expected<std::string, std::string> hostManifest(const std::string& hostPath);

}  // namespace vossa::blocking::browser_messages
