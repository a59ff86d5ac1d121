#pragma once
// How an application and an application category are named.
//
// Identity ignores letter case: AppID and AppCategory keep the text exactly as supplied (for
// display and for writing back) and, beside it, a key: the text lower-cased with Unicode default
// lower-casing (locale independent), held in NFC so that canonically equivalent keys are the same
// bytes. Equality, hashing and order use the key alone; the order of keys is the order of their
// Unicode scalar values. The key is always derived from the text; nothing sets it apart.
//
// JSON: an AppID or an AppCategory is a single string, its text (any string reads). An AppID can
// also key a JSON object (std::map<AppID, T>): the member name is its bundleIdentifier.

#include <Foundation/JSON.h>
#include <Foundation/PlainJSON.h>

#include <compare>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vossa::domain {

class AppID {
 public:
  AppID() = default;
  explicit AppID(std::string_view bundleIdentifier);

  // The identifier exactly as supplied; also the text form of the AppID.
  const std::string& bundleIdentifier() const { return bundleIdentifier_; }
  const std::string& key() const { return key_; }

  bool operator==(const AppID& o) const { return key_ == o.key_; }
  std::strong_ordering operator<=>(const AppID& o) const { return key_ <=> o.key_; }

  static AppID fromJSON(const json::Decoder& d);
  static AppID fromPlainJSON(json::PlainCursor& c);  // the same, from the plain form (PlainJSON.h)
  void toJSON(json::Encoder& e) const;

 private:
  std::string bundleIdentifier_;
  std::string key_;
};

// A category identifier as an application bundle declares it ("public.app-category.games"). Any
// text makes a category; only covers() looks at the "public.app-category." prefix.
class AppCategory {
 public:
  AppCategory() = default;
  explicit AppCategory(std::string_view identifier);

  // The shared "public.app-category.games", made once on first use.
  static const AppCategory& games();

  // The identifier exactly as supplied; also the text form of the AppCategory.
  const std::string& identifier() const { return identifier_; }
  const std::string& key() const { return key_; }

  // Whether this category covers the given one: a category covers itself (by key), and the games
  // category also covers every "public.app-category.…-games" subcategory. Nothing else covers
  // anything, and a subcategory never covers games.
  bool covers(const AppCategory& other) const;

  bool operator==(const AppCategory& o) const { return key_ == o.key_; }
  std::strong_ordering operator<=>(const AppCategory& o) const { return key_ <=> o.key_; }

  static AppCategory fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;

 private:
  std::string identifier_;
  std::string key_;
};

// One application as a list or a Block holds it. Equal when the ids are equal (by key) and the
// names are canonically equal text. AppRef(_:name:) is AppRef{AppID(text), name}.
// JSON: {"id": <AppID string>, "name": <string>}, both required.
struct AppRef {
  AppID id;
  std::string name;

  bool operator==(const AppRef& o) const;

  static AppRef fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::AppID> {
  std::size_t operator()(const vossa::domain::AppID& a) const noexcept {
    return std::hash<std::string>{}(a.key());
  }
};

template <>
struct std::hash<vossa::domain::AppCategory> {
  std::size_t operator()(const vossa::domain::AppCategory& c) const noexcept {
    return std::hash<std::string>{}(c.key());
  }
};

template <>
struct std::hash<vossa::domain::AppRef> {
  // The id's key and the NFC form of the name, matching equality.
  std::size_t operator()(const vossa::domain::AppRef& r) const noexcept;
};

namespace vossa::json {

// Objects keyed by application: member names are bundle identifiers; reading a member name never
// fails, and of several names with one key the first (in member-name order) stays.
template <class T, class C, class A>
struct Coding<std::map<domain::AppID, T, C, A>> {
  static std::map<domain::AppID, T, C, A> decode(const Decoder& d) {
    if (!d.isObject()) d.fail("Expected to decode a dictionary but found " + d.dump());
    std::map<domain::AppID, T, C, A> out;
    for (const auto& name : d.keys()) {
      domain::AppID id(name);
      if (out.contains(id)) continue;
      out.emplace(std::move(id), d[name].template as<T>());
    }
    return out;
  }
  static void encode(Encoder& e, const std::map<domain::AppID, T, C, A>& v) {
    e.emptyObject();
    for (const auto& [id, x] : v) e.encode(id.bundleIdentifier(), x);
  }
};

}  // namespace vossa::json
