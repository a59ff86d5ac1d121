#pragma once
// The phases of a guided breath and what a listener is told to do in each.
//
// Both enumerations are stored as their raw values (RawValue.h), the case names as text, matched
// exactly ("hold" is a cue, never a phase; "Inhale" is neither).
//
// Names: BreathPhase.Cue is BreathCue (an enumeration cannot nest a type in C++); BreathPhase.cue
// is cue(phase); init(rawValue:) and rawValue are fromRawValue<E> and rawValue.

#include <DomainModel/RawValue.h>

#include <array>
#include <string_view>
#include <utility>

namespace vossa::breathing {

// `topUp` is a further inhale on top of an inhale; `holdIn` holds the breath after breathing in,
// `holdOut` after breathing out.
enum class BreathPhase { settle, inhale, topUp, holdIn, exhale, holdOut };

enum class BreathCue { none, inhale, hold, exhale };

// settle gives none; inhale and topUp give inhale; both holds give hold; exhale gives exhale.
constexpr BreathCue cue(BreathPhase phase) {
  switch (phase) {
    case BreathPhase::settle: return BreathCue::none;
    case BreathPhase::inhale:
    case BreathPhase::topUp: return BreathCue::inhale;
    case BreathPhase::holdIn:
    case BreathPhase::holdOut: return BreathCue::hold;
    case BreathPhase::exhale: return BreathCue::exhale;
  }
  return BreathCue::none;
}

}  // namespace vossa::breathing

template <>
struct vossa::domain::RawValues<vossa::breathing::BreathPhase> {
  static constexpr std::string_view typeName = "BreathPhase";
  static constexpr std::array<std::pair<vossa::breathing::BreathPhase, std::string_view>, 6> table{{
      {vossa::breathing::BreathPhase::settle, "settle"},
      {vossa::breathing::BreathPhase::inhale, "inhale"},
      {vossa::breathing::BreathPhase::topUp, "topUp"},
      {vossa::breathing::BreathPhase::holdIn, "holdIn"},
      {vossa::breathing::BreathPhase::exhale, "exhale"},
      {vossa::breathing::BreathPhase::holdOut, "holdOut"},
  }};
};

template <>
struct vossa::domain::RawValues<vossa::breathing::BreathCue> {
  static constexpr std::string_view typeName = "Cue";
  static constexpr std::array<std::pair<vossa::breathing::BreathCue, std::string_view>, 4> table{{
      {vossa::breathing::BreathCue::none, "none"},
      {vossa::breathing::BreathCue::inhale, "inhale"},
      {vossa::breathing::BreathCue::hold, "hold"},
      {vossa::breathing::BreathCue::exhale, "exhale"},
  }};
};
