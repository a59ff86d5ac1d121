#pragma once
// The user-defaults suite: a JSON object in a file, plus a volatile argument domain parsed from
// "-key value" launch arguments that is read first and never written back.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa {

class UserDefaults {
 public:
  // `path` is the JSON file (read now, written on every change); `arguments` are the program's
  // launch arguments after the program name. An empty path: the argument domain alone, with no
  // file read or written (every change then gives false).
  UserDefaults(std::string path, const std::vector<std::string>& arguments = {});
  ~UserDefaults();
  UserDefaults(UserDefaults&&) noexcept;
  UserDefaults& operator=(UserDefaults&&) noexcept;

  // $XDG_CONFIG_HOME/<bundle identifier>/defaults.json
  static std::string defaultPath();

  bool contains(std::string_view key) const;
  // true for a stored true, a non-zero number, or text "YES"/"true" (any case) or a non-zero
  // number; false otherwise, including when absent.
  bool boolean(std::string_view key) const;
  std::optional<std::string> string(std::string_view key) const;
  std::optional<std::int64_t> integer(std::string_view key) const;
  // A stored array of strings; absent for anything else (the argument domain holds no arrays).
  std::optional<std::vector<std::string>> stringArray(std::string_view key) const;

  // Each change is written to the file at once (mode 600). A failed write keeps the value in
  // memory and gives false.
  bool set(std::string_view key, bool value);
  bool set(std::string_view key, std::int64_t value);
  bool set(std::string_view key, std::string_view value);
  // Text, not a flag: without this a literal would convert to bool first.
  bool set(std::string_view key, const char* value) { return set(key, std::string_view(value)); }
  bool set(std::string_view key, const std::vector<std::string>& value);
  bool remove(std::string_view key);

  const std::map<std::string, std::string>& argumentDomain() const { return arguments_; }

  // Launch arguments split into the argument domain's "-key value" pairs (a later pair of a key
  // wins) and the arguments that belong to no pair, in their order: "--x", "-", a last "-key"
  // with nothing after it, and any text that is not the value of a "-key".
  struct SplitArguments {
    std::map<std::string, std::string> pairs;
    std::vector<std::string> others;
  };
  static SplitArguments splitArguments(const std::vector<std::string>& arguments);

 private:
  bool store();
  std::string path_;
  std::unique_ptr<nlohmann::json> values_;
  std::map<std::string, std::string> arguments_;
};

}  // namespace vossa
