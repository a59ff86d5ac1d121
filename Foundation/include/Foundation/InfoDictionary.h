#pragma once
// A program's information dictionary: string keys, values of any JSON kind.
//
// Each program embeds its own at build time and installs it with setMain() at start-up; the
// application also writes its copy to Contents/Info.json. Until a program installs one, main()
// is empty: no program ever falls back to another program's identity. Tests install their own.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa {

class InfoDictionary {
 public:
  InfoDictionary();  // empty
  // Absent unless the text is one JSON object.
  static std::optional<InfoDictionary> parse(std::string_view jsonText);

  bool isEmpty() const;
  bool contains(std::string_view key) const;
  // Each accessor gives a value only when the key holds that kind of value.
  std::optional<std::string> string(std::string_view key) const;
  std::optional<bool> boolean(std::string_view key) const;
  std::optional<std::int64_t> integer(std::string_view key) const;
  std::optional<std::vector<std::string>> strings(std::string_view key) const;
  std::vector<std::string> keys() const;
  std::string jsonText() const;

  // The running program's own dictionary.
  static InfoDictionary main();
  static void setMain(InfoDictionary info);

 private:
  std::shared_ptr<const nlohmann::json> value_;
};

}  // namespace vossa
