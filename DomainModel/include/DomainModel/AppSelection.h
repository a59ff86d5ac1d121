#pragma once
// What a list, a Block, a focus session or the Focus filter puts under watch: applications named
// one by one and whole categories. Both sets hold at most one member per key; they are ordered by
// key, which also fixes the order in which they are written.
//
// JSON: {"apps": [<AppID string>...], "categories": [<AppCategory string>...]}, both required;
// of several members with one key the first read stays.
//
// Names: the selection union is unionWith() (`union` is a C++ keyword).

#include <DomainModel/AppID.h>

#include <optional>
#include <set>

namespace vossa::domain {

struct AppSelection {
  std::set<AppID> apps;
  std::set<AppCategory> categories;

  // The shared selection with both sets empty, made once on first use.
  static const AppSelection& empty();

  // True when both sets are empty (a selection holding only categories is not empty).
  bool isEmpty() const { return apps.empty() && categories.empty(); }

  // Every app and every category of both, by key; where both hold one key, this selection's member
  // (with its letter case) stays.
  AppSelection unionWith(const AppSelection& other) const;
  // The apps and categories of this selection whose keys the other does not hold.
  AppSelection subtracting(const AppSelection& other) const;
  // Whether this selection holds every app and every category of the other, by key (plain
  // membership: the games category does not stand in for its subcategories here).
  bool contains(const AppSelection& other) const;

  // Whether an application, with the category it declares (if any), falls under the selection:
  // named in apps, or its category covered by one of the categories. Without a category only the
  // apps count.
  bool covers(const AppID& app, const std::optional<AppCategory>& category) const;

  bool operator==(const AppSelection&) const = default;

  static AppSelection fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain
