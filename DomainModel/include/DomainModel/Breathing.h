#pragma once
// The breathing vocabulary: the style and length of a guided breathing session, the key that names
// one session, the voice and ambience the user prefers, the mood of a check-in and the place a
// breath was started from.
//
// Every enumeration here is stored as its raw value (see RawValue.h): the case name as text, and
// the number of minutes for BreathLength. allCases<E>() lists the cases in declaration order, the
// order pickers offer them in.
//
// Names: BreathLength.minutes and .seconds are minutes(length) and seconds(length);
// SessionKey.default is defaultSessionKey; SessionKey.all is SessionKey::all().

#include <DomainModel/RawValue.h>

#include <Foundation/JSON.h>
#include <Foundation/PlainJSON.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace vossa::domain {

enum class BreathStyle { calm, reset, ground };

template <>
struct RawValues<BreathStyle> {
  static constexpr std::string_view typeName = "BreathStyle";
  static constexpr std::array<std::pair<BreathStyle, std::string_view>, 3> table{{
      {BreathStyle::calm, "calm"},
      {BreathStyle::reset, "reset"},
      {BreathStyle::ground, "ground"},
  }};
};

// Stored as its number of minutes: 1, 3, 5. Ordered by length (one < three < five).
enum class BreathLength : int { one = 1, three = 3, five = 5 };

template <>
struct RawValues<BreathLength> {
  static constexpr std::string_view typeName = "BreathLength";
  static constexpr std::array<std::pair<BreathLength, int>, 3> table{{
      {BreathLength::one, 1},
      {BreathLength::three, 3},
      {BreathLength::five, 5},
  }};
};

constexpr int minutes(BreathLength l) { return rawValue(l); }
// The length in seconds: 60, 180 or 300.
constexpr double seconds(BreathLength l) { return static_cast<double>(minutes(l)) * 60.0; }

// One guided breathing session: a style and a length; equal when both are equal.
// JSON: {"style": <style text>, "length": <minutes>}, both required.
struct SessionKey {
  BreathStyle style = BreathStyle::calm;
  BreathLength length = BreathLength::one;

  // The name the session's script and audio resources share: style, "-", minutes ("calm-3").
  std::string fileStem() const;

  // The nine sessions: for each style (calm, reset, ground) the lengths one, three, five.
  static const std::array<SessionKey, 9>& all();

  bool operator==(const SessionKey&) const = default;

  static SessionKey fromJSON(const json::Decoder& d);
  static SessionKey fromPlainJSON(json::PlainCursor& c);  // the same, from the plain form (PlainJSON.h)
  void toJSON(json::Encoder& e) const;
};

// The session offered when nothing else is chosen: calm, one minute ("calm-1").
inline constexpr SessionKey defaultSessionKey{BreathStyle::calm, BreathLength::one};

enum class Voice { lower, higher };

template <>
struct RawValues<Voice> {
  static constexpr std::string_view typeName = "Voice";
  static constexpr std::array<std::pair<Voice, std::string_view>, 2> table{{
      {Voice::lower, "lower"},
      {Voice::higher, "higher"},
  }};
};

// `none` plays no ambience loop.
enum class Ambience { none, rain, ocean, roomTone };

template <>
struct RawValues<Ambience> {
  static constexpr std::string_view typeName = "Ambience";
  static constexpr std::array<std::pair<Ambience, std::string_view>, 4> table{{
      {Ambience::none, "none"},
      {Ambience::rain, "rain"},
      {Ambience::ocean, "ocean"},
      {Ambience::roomTone, "roomTone"},
  }};
};

// The answer of the check-in after a breath.
enum class Mood { calmer, same, restless };

template <>
struct RawValues<Mood> {
  static constexpr std::string_view typeName = "Mood";
  static constexpr std::array<std::pair<Mood, std::string_view>, 3> table{{
      {Mood::calmer, "calmer"},
      {Mood::same, "same"},
      {Mood::restless, "restless"},
  }};
};

// Where a breath was started: the pause over something blocked, the breathe window, the first-run
// flow, a focus session's arrival, ending a Block or focus early, an emergency exit, a widget.
enum class BreathEntry { pause, breathe, firstRun, arrive, endEarly, emergencyExit, widget };

template <>
struct RawValues<BreathEntry> {
  static constexpr std::string_view typeName = "BreathEntry";
  static constexpr std::array<std::pair<BreathEntry, std::string_view>, 7> table{{
      {BreathEntry::pause, "pause"},
      {BreathEntry::breathe, "breathe"},
      {BreathEntry::firstRun, "firstRun"},
      {BreathEntry::arrive, "arrive"},
      {BreathEntry::endEarly, "endEarly"},
      {BreathEntry::emergencyExit, "emergencyExit"},
      {BreathEntry::widget, "widget"},
  }};
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::SessionKey> {
  std::size_t operator()(const vossa::domain::SessionKey& k) const noexcept {
    return static_cast<std::size_t>(k.style) * 31u + static_cast<std::size_t>(k.length);
  }
};
