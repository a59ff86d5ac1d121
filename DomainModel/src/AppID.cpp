/*
 * Gives app identifiers and app categories a key for matching beside the spelling they were made
 * with. The key ignores letter case and the Unicode form, while JSON gets the original spelling
 * back. Category matching works on keys and adds one rule: the games category also covers its
 * subcategories.
 */
#include <DomainModel/AppID.h>

#include <Foundation/Hash.h>
#include <Foundation/Text.h>

#include <algorithm>

namespace vossa::domain {

namespace appid_detail {

// "COM.Example.App" and "com.example.app" get the same key. Normalising last leaves the key in NFC
// whatever lowercasing yields.
std::string identityKey(std::string_view text) { return text::nfc(text::lowercased(text)); }

bool isASCII(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

constexpr std::string_view categoryPrefix = "public.app-category.";
constexpr std::string_view gamesSuffix = "-games";

// Whether a key names a games subcategory: it begins with "public.app-category." and ends with
// "-games", both as whole characters, so a combining mark after the prefix's dot or a prepended
// mark before the hyphen does not count as a match.
bool isGamesSubcategoryKey(std::string_view key) {
  if (!key.starts_with(categoryPrefix) || !key.ends_with(gamesSuffix)) return false;
  // ASCII has no combining or prepended marks, so the byte tests above settle it without counting
  // graphemes.
  if (isASCII(key)) return true;
  if (text::graphemePrefix(key, categoryPrefix.size()) != categoryPrefix) return false;
  std::string_view rest = key.substr(0, key.size() - gamesSuffix.size());
  // Cutting the suffix must take away exactly six graphemes. If a mark before the hyphen joins
  // with it, the count drops by five and the key is refused.
  return text::graphemeCount(key) == text::graphemeCount(rest) + gamesSuffix.size();
}

}  // namespace appid_detail

AppID::AppID(std::string_view bundleIdentifier)
    : bundleIdentifier_(bundleIdentifier), key_(appid_detail::identityKey(bundleIdentifier)) {}

AppID AppID::fromJSON(const json::Decoder& d) { return AppID(d.string()); }

AppID AppID::fromPlainJSON(json::PlainCursor& c) { return AppID(c.string()); }

void AppID::toJSON(json::Encoder& e) const { e.string(bundleIdentifier_); }

AppCategory::AppCategory(std::string_view identifier)
    : identifier_(identifier), key_(appid_detail::identityKey(identifier)) {}

const AppCategory& AppCategory::games() {
  static const AppCategory category("public.app-category.games");
  return category;
}

// Coverage runs one way: games covers "public.app-category.puzzle-games", but that subcategory
// does not cover games.
bool AppCategory::covers(const AppCategory& other) const {
  if (key_ == other.key_) return true;
  if (key_ != games().key_) return false;
  return appid_detail::isGamesSubcategoryKey(other.key_);
}

AppCategory AppCategory::fromJSON(const json::Decoder& d) { return AppCategory(d.string()); }

void AppCategory::toJSON(json::Encoder& e) const { e.string(identifier_); }

bool AppRef::operator==(const AppRef& o) const {
  return id == o.id && text::canonicallyEqual(name, o.name);
}

AppRef AppRef::fromJSON(const json::Decoder& d) {
  return AppRef{d.decode<AppID>("id"), d.decode<std::string>("name")};
}

void AppRef::toJSON(json::Encoder& e) const {
  e.encode("id", id);
  e.encode("name", name);
}

}  // namespace vossa::domain

// Built from the key and the NFC name, to agree with the canonical name comparison in operator==.
std::size_t std::hash<vossa::domain::AppRef>::operator()(const vossa::domain::AppRef& r) const noexcept {
  return vossa::hashValues(r.id.key(), vossa::text::nfc(r.name));
}
