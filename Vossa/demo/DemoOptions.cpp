/*
 * Turns the command line into filled DemoOptions, a Help or a UsageError, whose message the caller
 * prints above the usage text. Parsing stops at the first --help or rejected value, and the
 * options read before it are dropped. The usage text takes its seed names from Seeds::allCases, so
 * it follows that list.
 */
#include "DemoOptions.h"

#include "ProgramOptions.h"

#include <Foundation/JSON.h>

#include <charconv>
#include <cmath>

namespace vossa::demo {

namespace {
namespace VOSSA_FILE {

std::string seedNames() {
  std::string names;
  for (appcore::Seed seed : appcore::Seeds::allCases) {
    if (!names.empty()) names += ", ";
    names += domain::rawValue(seed);
  }
  return names;
}

// The whole text must be one number: "2x" stops short of the end and is refused, as are "", "0"
// and "inf", which from_chars itself accepts.
std::optional<double> positiveNumber(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest != end || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

}  // namespace VOSSA_FILE
}  // namespace

std::string DemoOptions::usage() {
  return "usage: vossa-demo [--seed NAME] [--now ISO-8601] [--breath-speed X] [--screenshots DIR]\n"
         "seeds: " +
         VOSSA_FILE::seedNames() + "\n";
}

DemoOptions::Parsed DemoOptions::parse(const std::vector<std::string>& arguments) {
  DemoOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    auto read = app::readProgramOption(arguments, i, {"--seed", "--now", "--breath-speed", "--screenshots"});
    if (auto* message = std::get_if<std::string>(&read)) return UsageError{*message};
    const auto& [name, value] = std::get<app::ProgramOption>(read);
    // Later arguments go unchecked: "--help --breath-speed 0" gives Help, the reverse order a
    // UsageError.
    if (name == "--help") return Help{};
    if (name == "--seed") {
      auto seed = appcore::seedNamed(value);
      if (!seed) return UsageError{"unknown seed \"" + value + "\""};
      options.seed = *seed;
    } else if (name == "--now") {
      auto now = json::parseISO8601(value);
      if (!now) return UsageError{"--now needs a date like 2026-10-12T10:48:00+02:00, not \"" + value + "\""};
      options.now = *now;
    } else if (name == "--breath-speed") {
      auto speed = VOSSA_FILE::positiveNumber(value);
      if (!speed) return UsageError{"--breath-speed needs a number above 0, not \"" + value + "\""};
      options.breathSpeed = *speed;
    } else {
      // Only --screenshots is left of the four names passed above.
      if (value.empty()) return UsageError{"--screenshots needs a folder"};
      options.screenshots = value;
    }
  }
  return options;
}

}  // namespace vossa::demo
