#pragma once
// The interface between the application and the helper daemon, and its form on the wire.
//
// The daemon serves it on a Unix stream socket, /run/<helper bundle id>/helper.sock. Each message
// is one frame: a 4-byte big-endian length followed by that many bytes of JSON (at most 64 KiB,
// never empty). Dates travel as seconds since 1970. A request carries an "id" chosen by the
// client, which the reply repeats, so a client can tell a late reply from the one it waits for:
//
//   {"id":1,"call":"begin","appPath":"/Applications/Vossa.app","until":1767225600,"started":1767220000}
//   {"id":2,"call":"heartbeat","sessionEnding":false}
//   {"id":3,"call":"end"}
//   {"id":4,"call":"status"}
//
//   {"id":1,"reply":true}                                  begin, heartbeat, end
//   {"id":4,"holding":true,"until":1767225600,"locked":false}   status ("until" left out when none)
//
// Anything else (bad framing, a frame over the cap, text that is not such an object, wrong types)
// is a broken stream: the receiver closes that connection.

#include <VossaHelperCore/HelperIdentity.h>
#include <VossaHelperCore/HelperStatus.h>

#include <Foundation/Date.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vossa::helper {

// The four calls, as the daemon's connection object implements them. Each answers through its
// reply callback exactly once.
class VossaHelperXPC {
 public:
  virtual ~VossaHelperXPC() = default;
  virtual void beginWithAppPath(const std::string& appPath, Date until, Date started,
                                std::function<void(bool)> reply) = 0;
  virtual void heartbeatWithSessionEnding(bool sessionEnding, std::function<void(bool)> reply) = 0;
  virtual void endWithReply(std::function<void(bool)> reply) = 0;
  virtual void statusWithReply(std::function<void(const HelperStatus&)> reply) = 0;
};

// Where the daemon listens: /run/<helperBundleID>, root-owned, mode 755, and the socket in it.
std::string helperSocketFolder(const HelperIdentity& identity);
std::string helperSocketPath(const HelperIdentity& identity);

namespace frames {

inline constexpr std::size_t headerSize = 4;
inline constexpr std::size_t maxBodySize = 64 * 1024;

// The frame of one body; absent when the body is empty or longer than maxBodySize.
std::optional<std::string> frame(std::string_view body);

// Cuts a byte stream into frame bodies. A length of 0 or above the cap breaks the stream at once,
// before its body is read, so an announced oversized frame is never buffered.
class FrameReader {
 public:
  // Adds received bytes; false once the stream is broken (then and for ever after).
  bool append(std::string_view bytes);
  // The next complete body, in order; absent when none is complete yet or the stream is broken.
  std::optional<std::string> next();
  bool isBroken() const { return broken_; }
  // Bytes received and not yet returned as a body.
  std::size_t pending() const { return buffer_.size() - offset_; }

 private:
  std::string buffer_;
  std::size_t offset_ = 0;
  bool broken_ = false;
};

}  // namespace frames

struct HelperRequest {
  struct Begin {
    std::string appPath;
    Date until;
    Date started;
    bool operator==(const Begin&) const = default;
  };
  struct Heartbeat {
    bool sessionEnding = false;
    bool operator==(const Heartbeat&) const = default;
  };
  struct End {
    bool operator==(const End&) const = default;
  };
  struct Status {
    bool operator==(const Status&) const = default;
  };
  using Call = std::variant<Begin, Heartbeat, End, Status>;

  std::uint64_t id = 0;
  Call call;

  bool operator==(const HelperRequest&) const = default;

  // The JSON body; absent when it cannot be written (a non-finite date, a path that is not UTF-8).
  std::optional<std::string> body() const;
  // Absent for anything but a well-formed request.
  static std::optional<HelperRequest> parse(std::string_view body);
};

struct HelperResponse {
  std::uint64_t id = 0;
  // One Boolean for begin, heartbeat and end; the status for status.
  std::variant<bool, HelperStatus> result;

  bool operator==(const HelperResponse&) const = default;

  std::optional<std::string> body() const;
  // Absent for anything but a well-formed reply.
  static std::optional<HelperResponse> parse(std::string_view body);
};

// Runs one request against the interface; `reply` receives the response (exactly once).
void serve(VossaHelperXPC& service, const HelperRequest& request,
           const std::function<void(const HelperResponse&)>& reply);

}  // namespace vossa::helper
