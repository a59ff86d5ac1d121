#pragma once
// An unlock: one app or one website let through for 5, 10 or 15 minutes after a check-in at a
// gentle veil. UnlockTarget is what is let through, UnlockGrant one grant. A grant is a plain
// value; which grants count at a moment is the planner's decision.
//
// UnlockTarget ordering: every app before every website; apps by AppID order, websites by text.
//
// JSON:
//   UnlockTarget  {"app": {"_0": <AppID string>}} or {"website": {"_0": <domain>}}; only the keys
//                 "app" and "website" count, none or both fail with "Invalid number of keys found,
//                 expected one.", "_0" is required.
//   UnlockGrant   {"id", "target", "blockID" and "focusID" (each left out when absent), "start",
//                 "window" (5, 10 or 15)}; "id", "target", "start" and "window" required, other
//                 keys ignored.
//
// Names: opens(app:) and opens(website:) are the overloads opens(const AppID&) and
// opens(std::string_view host); isActive(at:), remaining(at:) and isInLastMinute(at:) take the date.

#include <DomainModel/AppID.h>
#include <DomainModel/UnlockWindow.h>

#include <Foundation/Date.h>
#include <Foundation/JSON.h>
#include <Foundation/PlainJSON.h>
#include <Foundation/UUID.h>

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vossa::domain {

class UnlockTarget {
 public:
  struct App {
    AppID app;
    bool operator==(const App&) const = default;
  };
  // The domain (or, failing one, the host) that the unlock covers.
  struct Website {
    std::string domain;
    bool operator==(const Website&) const = default;
  };
  using Value = std::variant<App, Website>;

  UnlockTarget(Value value) : value_(std::move(value)) {}
  static UnlockTarget app(AppID id) { return UnlockTarget(App{std::move(id)}); }
  static UnlockTarget website(std::string domain) { return UnlockTarget(Website{std::move(domain)}); }

  const Value& value() const { return value_; }
  const App* asApp() const { return std::get_if<App>(&value_); }
  const Website* asWebsite() const { return std::get_if<Website>(&value_); }

  // An app target with an equal AppID (by key).
  bool opens(const AppID& app) const;
  // A website target whose domain equals the host or that the host ends with after a "."; exact text.
  bool opens(std::string_view host) const;

  bool operator==(const UnlockTarget&) const = default;
  std::strong_ordering operator<=>(const UnlockTarget& o) const;

  static UnlockTarget fromJSON(const json::Decoder& d);
  static UnlockTarget fromPlainJSON(json::PlainCursor& c);  // the same, from the plain form (PlainJSON.h)
  void toJSON(json::Encoder& e) const;

 private:
  Value value_;
};

struct UnlockGrant {
  UUID id;
  UnlockTarget target;
  std::optional<UUID> blockID;  // the Block whose occurrence blocked the target, if one did
  std::optional<UUID> focusID;  // the focus session that blocked the target, if one did
  Date start;
  UnlockWindow window = defaultUnlockWindow;

  UnlockGrant(UUID id, UnlockTarget target, std::optional<UUID> blockID, std::optional<UUID> focusID, Date start,
              UnlockWindow window)
      : id(id), target(std::move(target)), blockID(blockID), focusID(focusID), start(start), window(window) {}

  // start plus the window's length.
  Date end() const { return start + duration(window); }
  // start <= date < end.
  bool isActive(Date date) const { return start <= date && date < end(); }
  // end - date, at least 0 (more than the window before start).
  TimeInterval remaining(Date date) const;
  // One minute before the end.
  Date oneMinuteWarning() const { return end() - 60.0; }
  // Active and at most 60 seconds left.
  bool isInLastMinute(Date date) const { return isActive(date) && remaining(date) <= 60.0; }

  bool operator==(const UnlockGrant&) const = default;

  static UnlockGrant fromJSON(const json::Decoder& d);
  static UnlockGrant fromPlainJSON(json::PlainCursor& c);  // the same, from the plain form (PlainJSON.h)
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::UnlockTarget> {
  std::size_t operator()(const vossa::domain::UnlockTarget& t) const noexcept;
};

template <>
struct std::hash<vossa::domain::UnlockGrant> {
  std::size_t operator()(const vossa::domain::UnlockGrant& g) const noexcept;
};
