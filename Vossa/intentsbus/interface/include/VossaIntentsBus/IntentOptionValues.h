#pragma once
// The fixed choices intents offer: breath style and length, focus length, how firm, on or off,
// and which view. Each is an enumeration with stored values (DomainModel/RawValue.h: rawValue,
// fromRawValue, allCases; a stored value outside the table gives no option), a type title and one
// title per case, in case order, as the system shows them. They are part of the intents' bus
// interface (the values each parameter accepts), so they need nothing of the application.
//
//   optionTitle(BreathLengthOption::three)     "3 minutes"
//   OptionTitles<BreathLengthOption>::typeName "Length"

#include <DomainModel/RawValue.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace vossa::app {

enum class BreathStyleOption { calm, reset, ground };
enum class BreathLengthOption { one, three, five };
enum class FocusLengthOption { twentyFive, fifty, ninety };
enum class FocusModeOption { gentle, firm };
enum class BlockSwitchOption { on, off };
enum class VossaSectionOption { today, blocks, lists, breathe, insights };

// The type title and the case titles, in case order.
template <class E>
struct OptionTitles;

template <>
struct OptionTitles<BreathStyleOption> {
  static constexpr std::string_view typeName = "Style";
  static constexpr std::array<std::string_view, 3> cases{"Calm", "Reset", "Ground"};
};
template <>
struct OptionTitles<BreathLengthOption> {
  static constexpr std::string_view typeName = "Length";
  static constexpr std::array<std::string_view, 3> cases{"1 minute", "3 minutes", "5 minutes"};
};
template <>
struct OptionTitles<FocusLengthOption> {
  static constexpr std::string_view typeName = "Length";
  static constexpr std::array<std::string_view, 3> cases{"25 minutes", "50 minutes", "90 minutes"};
};
template <>
struct OptionTitles<FocusModeOption> {
  static constexpr std::string_view typeName = "How firm";
  static constexpr std::array<std::string_view, 2> cases{"Gentle", "Firm"};
};
template <>
struct OptionTitles<BlockSwitchOption> {
  static constexpr std::string_view typeName = "On or off";
  static constexpr std::array<std::string_view, 2> cases{"On", "Off"};
};
template <>
struct OptionTitles<VossaSectionOption> {
  static constexpr std::string_view typeName = "View";
  static constexpr std::array<std::string_view, 5> cases{"Today", "Blocks", "Lists", "Breathe", "Insights"};
};

// The case's title.
template <class E>
constexpr std::string_view optionTitle(E option) {
  return OptionTitles<E>::cases[static_cast<std::size_t>(option)];
}

}  // namespace vossa::app

namespace vossa::domain {
template <>
struct RawValues<app::BreathStyleOption> {
  static constexpr std::string_view typeName = "BreathStyleOption";
  static constexpr std::array<std::pair<app::BreathStyleOption, std::string_view>, 3> table{{
      {app::BreathStyleOption::calm, "calm"},
      {app::BreathStyleOption::reset, "reset"},
      {app::BreathStyleOption::ground, "ground"},
  }};
};
template <>
struct RawValues<app::BreathLengthOption> {
  static constexpr std::string_view typeName = "BreathLengthOption";
  static constexpr std::array<std::pair<app::BreathLengthOption, int>, 3> table{{
      {app::BreathLengthOption::one, 1},
      {app::BreathLengthOption::three, 3},
      {app::BreathLengthOption::five, 5},
  }};
};
template <>
struct RawValues<app::FocusLengthOption> {
  static constexpr std::string_view typeName = "FocusLengthOption";
  static constexpr std::array<std::pair<app::FocusLengthOption, int>, 3> table{{
      {app::FocusLengthOption::twentyFive, 25},
      {app::FocusLengthOption::fifty, 50},
      {app::FocusLengthOption::ninety, 90},
  }};
};
template <>
struct RawValues<app::FocusModeOption> {
  static constexpr std::string_view typeName = "FocusModeOption";
  static constexpr std::array<std::pair<app::FocusModeOption, std::string_view>, 2> table{{
      {app::FocusModeOption::gentle, "gentle"},
      {app::FocusModeOption::firm, "firm"},
  }};
};
template <>
struct RawValues<app::BlockSwitchOption> {
  static constexpr std::string_view typeName = "BlockSwitchOption";
  static constexpr std::array<std::pair<app::BlockSwitchOption, std::string_view>, 2> table{{
      {app::BlockSwitchOption::on, "on"},
      {app::BlockSwitchOption::off, "off"},
  }};
};
template <>
struct RawValues<app::VossaSectionOption> {
  static constexpr std::string_view typeName = "VossaSectionOption";
  static constexpr std::array<std::pair<app::VossaSectionOption, std::string_view>, 5> table{{
      {app::VossaSectionOption::today, "today"},
      {app::VossaSectionOption::blocks, "blocks"},
      {app::VossaSectionOption::lists, "lists"},
      {app::VossaSectionOption::breathe, "breathe"},
      {app::VossaSectionOption::insights, "insights"},
  }};
};
}  // namespace vossa::domain
