#pragma once
// The options of a demonstration run (vossa-demo):
//   --seed NAME          the sample data set (default "running"), one of the 14 seeds by name
//   --now ISO-8601       the pinned moment ("2026-10-12T10:48:00+02:00"), else the seed's own
//   --breath-speed X     how fast breathing runs (a number above 0, default 1)
//   --screenshots DIR    save pictures of every window into DIR, then quit
//   --help               this list
// Each option also takes its value after "=". Anything else is a usage error.

#include <VossaAppCore/Seed.h>

#include <Foundation/Date.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vossa::demo {

struct DemoOptions {
  appcore::Seed seed = appcore::Seed::running;
  std::optional<Date> now;
  double breathSpeed = 1.0;
  std::optional<std::string> screenshots;

  // What the arguments (after the program's name) ask for: a run, the help text, or a usage error
  // (its message names what was wrong and, for a seed, the 14 names in order).
  struct Help {};
  struct UsageError {
    std::string message;
  };
  using Parsed = std::variant<DemoOptions, Help, UsageError>;
  static Parsed parse(const std::vector<std::string>& arguments);

  static std::string usage();
};

// The exit status of a usage error (EX_USAGE).
inline constexpr int usageStatus = 64;

}  // namespace vossa::demo
