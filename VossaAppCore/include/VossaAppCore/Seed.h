#pragma once
// The sample data sets of demonstration runs, by name. The raw value is the case name; any other
// text gives no seed.

#include <DomainModel/RawValue.h>

namespace vossa::appcore {

enum class Seed {
  fresh,
  running,
  firm,
  ultraHard,
  focus,
  unlock,
  next,
  empty,
  firstDay,
  noAccess,
  browserFix,
  uncovered,
  loginRemoved,
  error,
};

}  // namespace vossa::appcore

namespace vossa::domain {
template <>
struct RawValues<appcore::Seed> {
  static constexpr std::string_view typeName = "Seed";
  static constexpr std::array<std::pair<appcore::Seed, std::string_view>, 14> table{{
      {appcore::Seed::fresh, "fresh"},
      {appcore::Seed::running, "running"},
      {appcore::Seed::firm, "firm"},
      {appcore::Seed::ultraHard, "ultraHard"},
      {appcore::Seed::focus, "focus"},
      {appcore::Seed::unlock, "unlock"},
      {appcore::Seed::next, "next"},
      {appcore::Seed::empty, "empty"},
      {appcore::Seed::firstDay, "firstDay"},
      {appcore::Seed::noAccess, "noAccess"},
      {appcore::Seed::browserFix, "browserFix"},
      {appcore::Seed::uncovered, "uncovered"},
      {appcore::Seed::loginRemoved, "loginRemoved"},
      {appcore::Seed::error, "error"},
  }};
};
}  // namespace vossa::domain
