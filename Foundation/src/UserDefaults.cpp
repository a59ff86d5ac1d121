/*
 * Keeps settings as one JSON object in a file, with command-line pairs laid over it. The
 * constructor loads both layers. The getters for single values and contains look at the arguments
 * first, while stringArray reads the stored object alone. Setters and remove change only the
 * stored object and write the whole of it through store(), so a key given as an argument still
 * reads as the argument afterwards.
 */
#include <Foundation/Files.h>
#include <Foundation/JSON.h>
#include <Foundation/UserDefaults.h>

#include <VossaIdentity.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>

namespace vossa {

using Json = nlohmann::json;

namespace {
namespace VOSSA_FILE {

std::string lowerASCII(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The truth of a text value, as the platform's defaults read it.
bool textIsTrue(std::string_view s) {
  // "YES", "true" and "12abc" are true; "0", "on" and the empty text are false, because any other
  // text counts by its leading integer.
  std::string l = lowerASCII(s);
  if (l == "yes" || l == "true") return true;
  char* end = nullptr;
  std::string copy(s);
  long long n = std::strtoll(copy.c_str(), &end, 10);
  return end != copy.c_str() && n != 0;
}

}  // namespace VOSSA_FILE
}  // namespace

UserDefaults::UserDefaults(std::string path, const std::vector<std::string>& arguments)
    : path_(std::move(path)), values_(std::make_unique<Json>(Json::object())) {
  // The user's own file: too deeply nested, it is treated as unreadable like malformed text.
  std::optional<std::string> text;
  if (!path_.empty()) text = readFile(path_);
  if (text && !json::nestsTooDeep(*text)) {
    Json v = Json::parse(*text, nullptr, false);
    // Anything but an object is ignored, so values_ stays an object, which the keyed access in the
    // setters relies on.
    if (!v.is_discarded() && v.is_object()) *values_ = std::move(v);
  }
  arguments_ = splitArguments(arguments).pairs;
}

UserDefaults::SplitArguments UserDefaults::splitArguments(const std::vector<std::string>& arguments) {
  SplitArguments split;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto& a = arguments[i];
    // A single-dash word takes the next word as its value, even one that begins with a dash.
    // {"-volume", "5", "--x", "-v"} gives the pair volume = 5 and leaves "--x" and the final "-v"
    // in others.
    if (i + 1 < arguments.size() && a.size() > 1 && a[0] == '-' && a[1] != '-') {
      split.pairs[a.substr(1)] = arguments[i + 1];
      ++i;
    } else {
      split.others.push_back(a);
    }
  }
  return split;
}

UserDefaults::~UserDefaults() = default;
UserDefaults::UserDefaults(UserDefaults&&) noexcept = default;
UserDefaults& UserDefaults::operator=(UserDefaults&&) noexcept = default;

std::string UserDefaults::defaultPath() {
  return joinPath(joinPath(configDirectory(), identity::appBundleID), "defaults.json");
}

bool UserDefaults::contains(std::string_view key) const {
  return arguments_.count(std::string(key)) > 0 || values_->contains(key);
}

bool UserDefaults::boolean(std::string_view key) const {
  if (auto it = arguments_.find(std::string(key)); it != arguments_.end()) return VOSSA_FILE::textIsTrue(it->second);
  auto it = values_->find(key);
  if (it == values_->end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return VOSSA_FILE::textIsTrue(it->get<std::string>());
  return false;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  if (auto it = arguments_.find(std::string(key)); it != arguments_.end()) return it->second;
  auto it = values_->find(key);
  if (it == values_->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const {
  if (auto it = arguments_.find(std::string(key)); it != arguments_.end()) {
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(it->second.c_str(), &end, 10);
    // The whole text must be a number in range: "12abc" gives none, and the stored value is not
    // tried instead.
    if (end == it->second.c_str() || *end != '\0' || errno == ERANGE) return std::nullopt;
    return n;
  }
  auto it = values_->find(key);
  if (it == values_->end() || !it->is_number_integer()) return std::nullopt;
  // is_number_integer also holds for unsigned values, and one above INT64_MAX would turn negative
  // in the conversion below.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX) return std::nullopt;
  return it->get<std::int64_t>();
}

std::optional<std::vector<std::string>> UserDefaults::stringArray(std::string_view key) const {
  auto it = values_->find(key);
  if (it == values_->end() || !it->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& element : *it) {
    // One element of another type makes the whole array unreadable rather than shorter.
    if (!element.is_string()) return std::nullopt;
    out.push_back(element.get<std::string>());
  }
  return out;
}

bool UserDefaults::set(std::string_view key, bool value) {
  (*values_)[std::string(key)] = value;
  return store();
}
bool UserDefaults::set(std::string_view key, std::int64_t value) {
  (*values_)[std::string(key)] = value;
  return store();
}
bool UserDefaults::set(std::string_view key, std::string_view value) {
  (*values_)[std::string(key)] = std::string(value);
  return store();
}
bool UserDefaults::set(std::string_view key, const std::vector<std::string>& value) {
  (*values_)[std::string(key)] = value;
  return store();
}
bool UserDefaults::remove(std::string_view key) {
  values_->erase(std::string(key));
  return store();
}

bool UserDefaults::store() {
  // With no path the change lives in memory only, and the setter reports false.
  if (path_.empty()) return false;
  auto slash = path_.rfind('/');
  if (slash != std::string::npos && slash > 0) createDirectories(path_.substr(0, slash), 0700);
  // The replace handler writes invalid UTF-8 as U+FFFD; the default one would throw.
  return !writeFileAtomically(path_, values_->dump(2, ' ', false, Json::error_handler_t::replace), 0600);
}

}  // namespace vossa
