/*
 * Holds a parsed JSON object as an immutable value behind a shared pointer and answers typed
 * lookups by key. Text enters through parse(), which accepts only an object at the top level; each
 * typed getter then gives nullopt both for an absent key and for a value of another type, without
 * converting. One process-wide instance sits behind a mutex, replaced by setMain() and handed out
 * by main().
 */
#include <Foundation/InfoDictionary.h>
#include <Foundation/JSON.h>

#include <nlohmann/json.hpp>

#include <mutex>

namespace vossa {

using Json = nlohmann::json;

// An empty object rather than a null pointer, because the lookups dereference value_ unchecked.
InfoDictionary::InfoDictionary() : value_(std::make_shared<const Json>(Json::object())) {}

std::optional<InfoDictionary> InfoDictionary::parse(std::string_view text) {
  // A bundle's dictionary is read from the user's files, by root too.
  if (json::nestsTooDeep(text)) return std::nullopt;
  // With exceptions off, malformed text comes back as a discarded value, tested next.
  Json v = Json::parse(text, nullptr, false);
  if (v.is_discarded() || !v.is_object()) return std::nullopt;
  InfoDictionary d;
  d.value_ = std::make_shared<const Json>(std::move(v));
  return d;
}

bool InfoDictionary::isEmpty() const { return value_->empty(); }

bool InfoDictionary::contains(std::string_view key) const { return value_->contains(key); }

std::optional<std::string> InfoDictionary::string(std::string_view key) const {
  auto it = value_->find(key);
  if (it == value_->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<bool> InfoDictionary::boolean(std::string_view key) const {
  auto it = value_->find(key);
  if (it == value_->end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<std::int64_t> InfoDictionary::integer(std::string_view key) const {
  auto it = value_->find(key);
  if (it == value_->end()) return std::nullopt;
  // The parser stores 5 as unsigned, so unsigned values pass up to INT64_MAX; 9223372036854775808
  // would wrap negative and is refused, as is 5.0, a float.
  if (it->is_number_integer() && !(it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX))
    return it->get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::vector<std::string>> InfoDictionary::strings(std::string_view key) const {
  auto it = value_->find(key);
  if (it == value_->end() || !it->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& e : *it) {
    // One non-string element rejects the whole list, while an empty array gives an empty vector.
    if (!e.is_string()) return std::nullopt;
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::vector<std::string> InfoDictionary::keys() const {
  std::vector<std::string> out;
  for (auto it = value_->begin(); it != value_->end(); ++it) out.push_back(it.key());
  return out;
}

std::string InfoDictionary::jsonText() const { return value_->dump(2, ' ', false, Json::error_handler_t::replace); }

namespace {
namespace VOSSA_FILE {
std::mutex& mainMutex() {
  static std::mutex m;
  return m;
}
InfoDictionary& mainStorage() {
  static InfoDictionary d;
  return d;
}
}  // namespace VOSSA_FILE
}  // namespace

InfoDictionary InfoDictionary::main() {
  // The result is constructed before the lock is released, so a concurrent setMain() cannot
  // replace the storage mid-copy.
  std::lock_guard lock(VOSSA_FILE::mainMutex());
  return VOSSA_FILE::mainStorage();
}

void InfoDictionary::setMain(InfoDictionary info) {
  std::lock_guard lock(VOSSA_FILE::mainMutex());
  VOSSA_FILE::mainStorage() = std::move(info);
}

}  // namespace vossa
