#pragma once
// What the user reached for, how its pause is shown, and how the reach ends.

#include <VossaBlocking/AppIdentity.h>
#include <VossaBlocking/KnownBrowser.h>

#include <Foundation/Date.h>
#include <Foundation/UUID.h>

#include <optional>
#include <string>
#include <variant>

namespace vossa::blocking {

// What was reached for: an application, or a website's host in a known browser.
// Cases in order: app, website.
class ReachTarget {
 public:
  struct App {
    AppIdentity identity;
    bool operator==(const App&) const = default;
  };
  struct Website {
    std::string host;
    KnownBrowser browser;
    bool operator==(const Website&) const = default;
  };
  using Value = std::variant<App, Website>;

  ReachTarget(App app) : value_(std::move(app)) {}
  ReachTarget(Website website) : value_(std::move(website)) {}
  static ReachTarget app(AppIdentity identity) { return App{std::move(identity)}; }
  static ReachTarget website(std::string host, KnownBrowser browser) { return Website{std::move(host), std::move(browser)}; }

  const Value& value() const { return value_; }
  const App* asApp() const { return std::get_if<App>(&value_); }
  const Website* asWebsite() const { return std::get_if<Website>(&value_); }

  // The application's name, or the website's host (never the browser's name).
  const std::string& displayName() const;

  bool operator==(const ReachTarget&) const = default;

 private:
  Value value_;
};

// Why the pause stands on a room panel over the screen instead of a veil over the window.
// Cases in order.
enum class RoomReason { smallWindow, fullScreen, noAccessibility };

// One attempt to open something blocked. Immutable; identified by `id`.
struct Reach {
  // How the pause is shown. Cases in order: veil (over the very window reached for), room (a
  // panel over the window's screen, with its reason), tabPage (the loopback pause page).
  class Presentation {
   public:
    struct Veil {
      bool operator==(const Veil&) const = default;
    };
    struct Room {
      RoomReason reason;
      bool operator==(const Room&) const = default;
    };
    struct TabPage {
      bool operator==(const TabPage&) const = default;
    };
    using Value = std::variant<Veil, Room, TabPage>;

    Presentation(Veil v) : value_(v) {}
    Presentation(Room r) : value_(r) {}
    Presentation(TabPage t) : value_(t) {}
    static Presentation veil() { return Veil{}; }
    static Presentation room(RoomReason reason) { return Room{reason}; }
    static Presentation tabPage() { return TabPage{}; }

    const Value& value() const { return value_; }
    bool isVeil() const { return std::holds_alternative<Veil>(value_); }
    bool isTabPage() const { return std::holds_alternative<TabPage>(value_); }
    // The reason of a room presentation; none for the others.
    std::optional<RoomReason> roomReason() const;

    bool operator==(const Presentation&) const = default;

   private:
    Value value_;
  };

  UUID id;
  ReachTarget target;
  Presentation presentation;
  Date at;

  bool operator==(const Reach&) const = default;
};

// How a reach ends. Cases in order: stayOff (the app is hidden, the tab goes back or closes),
// open until a date.
class PauseOutcome {
 public:
  struct StayOff {
    bool operator==(const StayOff&) const = default;
  };
  struct Open {
    Date until;
    bool operator==(const Open&) const = default;
  };
  using Value = std::variant<StayOff, Open>;

  PauseOutcome(StayOff s) : value_(s) {}
  PauseOutcome(Open o) : value_(o) {}
  static PauseOutcome stayOff() { return StayOff{}; }
  static PauseOutcome open(Date until) { return Open{until}; }

  const Value& value() const { return value_; }
  bool isStayOff() const { return std::holds_alternative<StayOff>(value_); }
  // The end of an open outcome; none for stay-off.
  std::optional<Date> openUntil() const;

  bool operator==(const PauseOutcome&) const = default;

 private:
  Value value_;
};

}  // namespace vossa::blocking

template <>
struct std::hash<vossa::blocking::ReachTarget> {
  std::size_t operator()(const vossa::blocking::ReachTarget& t) const;
};
template <>
struct std::hash<vossa::blocking::Reach::Presentation> {
  std::size_t operator()(const vossa::blocking::Reach::Presentation& p) const;
};
template <>
struct std::hash<vossa::blocking::Reach> {
  std::size_t operator()(const vossa::blocking::Reach& r) const;
};
template <>
struct std::hash<vossa::blocking::PauseOutcome> {
  std::size_t operator()(const vossa::blocking::PauseOutcome& o) const;
};
