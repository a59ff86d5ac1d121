#pragma once
// What the browser pause page posts back, and the links it is given to post and fetch with.
//
// The page posts each event to its events link with the event's items appended to the query:
// "event" names the event, and the other items carry its values. Names and values are compared
// exactly, letter case included. Numbers are read strictly (Foundation/Numbers.h): a whole number
// is a sign and decimal digits within 64 bits, a decimal one has no "nan", "inf" or white space.
//
// Names: init(fields:) is fromFields.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace vossa::blocking {

// The server addresses handed to the page renderer.
struct TabPageLinks {
  std::string events;    // "/event?r=" and the reach identifier in upper case; the page appends "&" and its items
  std::string timeline;  // "/timeline"; the page appends its own query
  std::string fonts;     // "/fonts"; the page appends "/" and a font file name
  std::string audio;     // "/audio"; the page appends "/" and a sound name with its query

  bool operator==(const TabPageLinks&) const = default;
};

// Cases in order: begin, finished, stayOff, mood, open.
class TabPageEvent {
 public:
  // The user starts a breath of that many minutes.
  struct Begin {
    std::int64_t minutes = 1;
    bool operator==(const Begin&) const = default;
  };
  // The breath ended, on its own (completed) or early, after that many seconds.
  struct Finished {
    bool completed = false;
    double seconds = 0;
    std::int64_t minutes = 1;
    bool operator==(const Finished&) const = default;
  };
  // The user stays off, from the check-in after a breath or before breathing.
  struct StayOff {
    bool fromCheckIn = false;
    bool operator==(const StayOff&) const = default;
  };
  // The user picked a mood (its identifier, possibly empty) at the check-in.
  struct Mood {
    std::string mood;
    bool operator==(const Mood&) const = default;
  };
  // The user opens the site for that many minutes.
  struct Open {
    std::int64_t minutes = 0;
    bool operator==(const Open&) const = default;
  };
  using Value = std::variant<Begin, Finished, StayOff, Mood, Open>;

  TabPageEvent(Begin e) : value_(e) {}
  TabPageEvent(Finished e) : value_(e) {}
  TabPageEvent(StayOff e) : value_(e) {}
  TabPageEvent(Mood e) : value_(std::move(e)) {}
  TabPageEvent(Open e) : value_(e) {}

  // The event a request's query items describe:
  //   "begin"     minutes (whole number; 1 when missing or not one)
  //   "finished"  completed ("true" exactly), seconds (decimal; 0 when missing or not one),
  //               minutes (whole number; 1 when missing or not one)
  //   "stayOff"   checkIn ("true" exactly) as fromCheckIn
  //   "mood"      mood (any text); no event without it
  //   "open"      minutes (whole number); no event when missing or not one
  // Any other "event", or none, is no event. The numbers are passed on as written: the consumers
  // accept only the lengths they offered.
  static std::optional<TabPageEvent> fromFields(const std::map<std::string, std::string>& fields);

  const Value& value() const { return value_; }
  template <class Case>
  const Case* as() const {
    return std::get_if<Case>(&value_);
  }

  bool operator==(const TabPageEvent&) const = default;

 private:
  Value value_;
};

}  // namespace vossa::blocking
