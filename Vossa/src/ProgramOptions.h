#pragma once
// The command lines of the application's side programs: options "--name VALUE" or "--name=VALUE"
// from a fixed set, and a lone "--help".

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace vossa::app {

struct ProgramOption {
  std::string name;  // "--help", or one of the names asked for
  std::string value;
};

// Reads the option at `i`, moving `i` onto its value when the value is the next argument. An
// unknown name, or a missing value, gives the message for the usage error.
inline std::variant<ProgramOption, std::string> readProgramOption(const std::vector<std::string>& arguments,
                                                                  std::size_t& i, const std::set<std::string>& names) {
  std::string name = arguments[i];
  std::optional<std::string> value;
  if (auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
    value = name.substr(equals + 1);
    name.resize(equals);
  }
  if (name == "--help" && !value) return ProgramOption{name, ""};
  if (!names.contains(name)) return "unknown argument \"" + arguments[i] + "\"";
  if (!value) {
    if (i + 1 == arguments.size()) return name + " needs a value";
    value = arguments[++i];
  }
  return ProgramOption{name, *value};
}

}  // namespace vossa::app
