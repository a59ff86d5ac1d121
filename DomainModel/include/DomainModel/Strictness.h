#pragma once
// The mode a user picks (gentle or firm) and the strictness in force at a moment (gentle, firm or
// Ultra Hard), plus the defaults of a new Block.
//
// Both are enumerations with stored values (see RawValue.h): Mode is stored as its case name,
// Strictness as 0, 1, 2. Strictnesses compare by stored value with the built-in operators
// (gentle < firm < ultraHard), so std::max gives the strictest.
//
// Names: the initialiser Strictness(mode:ultraHard:) is makeStrictness(mode, ultraHard);
// the queries Strictness.mode / .isUltraHard / .breathCanUnlock are the free functions below.

#include <DomainModel/RawValue.h>

namespace vossa::domain {

enum class Mode { gentle, firm };

enum class Strictness : int { gentle = 0, firm = 1, ultraHard = 2 };

template <>
struct RawValues<Mode> {
  static constexpr std::string_view typeName = "Mode";
  static constexpr std::array<std::pair<Mode, std::string_view>, 2> table{{
      {Mode::gentle, "gentle"},
      {Mode::firm, "firm"},
  }};
};

template <>
struct RawValues<Strictness> {
  static constexpr std::string_view typeName = "Strictness";
  static constexpr std::array<std::pair<Strictness, int>, 3> table{{
      {Strictness::gentle, 0},
      {Strictness::firm, 1},
      {Strictness::ultraHard, 2},
  }};
};

// Gentle whatever the wish (an Ultra Hard wish never lifts a gentle mode); Ultra Hard when the
// mode is firm and Ultra Hard is wished; firm otherwise.
constexpr Strictness makeStrictness(Mode mode, bool ultraHard) {
  if (mode == Mode::gentle) return Strictness::gentle;
  return ultraHard ? Strictness::ultraHard : Strictness::firm;
}

// Gentle for gentle; firm for both firm and Ultra Hard.
constexpr Mode mode(Strictness s) { return s == Strictness::gentle ? Mode::gentle : Mode::firm; }

constexpr bool isUltraHard(Strictness s) { return s == Strictness::ultraHard; }

// Only a gentle source lets a breath unlock.
constexpr bool breathCanUnlock(Strictness s) { return s == Strictness::gentle; }

// The choices a new Block starts with.
struct BlockDefaults {
  static constexpr Mode mode = Mode::firm;
  static constexpr bool ultraHard = false;
};

}  // namespace vossa::domain
