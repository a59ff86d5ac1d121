#pragma once
// An app list: a named, reusable set of applications, whole categories and websites to stay off,
// with a look. Blocks, focus sessions and the Focus filter name lists by id and resolve them
// through selection().
//
// The list never holds one application twice (by key): every way of making one and every change
// keeps the first member of a key and drops the later ones. So `apps` is read through apps() and
// changed only by add, remove and resetAppsToDefault; every other field may be set directly.
// Copies of a list share one unchanging vector of apps, which a change replaces, so copying a list
// (as every planning pass does) does not copy its apps.
//
// Equal when every field is equal: apps member by member in order, categories as sets (by key),
// websites in order as exact text; the name compares as canonically equal text.
//
// JSON: {"id", "name", "look", "readyMade" (left out when none; missing or null reads as none),
// "apps" (AppRef objects in list order; repeated keys dropped, the first staying), "categories",
// "websites" (in list order), "createdAt"}; every member but "readyMade" is required.
//
// Names: AppList.readyMade(_:name:createdAt:id:) is AppList::makeReadyMade (the field is
// `readyMade`); losesItems(in:) and gainsItems(in:) are losesItems(other) and gainsItems(other).

#include <DomainModel/AppID.h>
#include <DomainModel/AppSelection.h>
#include <DomainModel/Look.h>
#include <DomainModel/ReadyMade.h>

#include <Foundation/Date.h>
#include <Foundation/JSON.h>
#include <Foundation/UUID.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vossa::domain {

class AppList {
 public:
  // The most lists the system keeps. Callers that make lists check it; nothing here does.
  static constexpr int maximumCount = 20;

  UUID id;
  std::string name;
  Look look;
  std::optional<ReadyMadeListID> readyMade;  // the catalogue entry it was made from, if any
  std::set<AppCategory> categories;
  std::vector<std::string> websites;  // domains as Websites makes them; kept as given here
  Date createdAt;

  // Every field from its argument; apps in order, each dropped whose key was already taken.
  AppList(UUID id, std::string name, Look look, std::optional<ReadyMadeListID> readyMade, std::vector<AppRef> apps,
          std::set<AppCategory> categories, std::vector<std::string> websites, Date createdAt);

  // A list from a catalogue entry: its look, apps (de-duplicated), categories and websites, with
  // readyMade set to the entry. The caller gives the shown name and a new id.
  static AppList makeReadyMade(ReadyMadeListID entry, std::string name, Date createdAt, UUID id);

  const std::vector<AppRef>& apps() const;
  // The apps as one shared vector that never changes: a holder keeps them as they are now, whatever
  // the list does later. Never null.
  std::shared_ptr<const std::vector<AppRef>> sharedApps() const;

  bool isReadyMade() const { return readyMade.has_value(); }
  // The ids of apps and the categories; websites are not part of it.
  AppSelection selection() const;
  std::size_t appCount() const { return apps().size(); }
  std::size_t categoryCount() const { return categories.size(); }
  std::size_t siteCount() const { return websites.size(); }
  // No application, no category and no website.
  bool isEmpty() const { return apps().empty() && categories.empty() && websites.empty(); }
  // Whether an application is named in the list (by key); categories are not consulted.
  bool contains(const AppID& app) const;
  // The applications, in list order, whose key is not among the installed ones.
  std::vector<AppRef> notInstalled(const std::set<AppID>& installed) const;

  // Appends the application unless one with its key is held (which then keeps its name).
  void add(const AppRef& app);
  // Removes the application with this key, if held; the others keep their order.
  void remove(const AppID& app);
  // For a ready-made list: apps and categories become the entry's; websites stay. Otherwise nothing.
  void resetAppsToDefault();
  // For a ready-made list: websites become the entry's; apps and categories stay. Otherwise nothing.
  void resetWebsitesToDefault();

  // This list as it was against `after` as it would become: whether this list holds an
  // application key, a category key or a website (exact text) that `after` lacks. Order,
  // repetition, names, look, readyMade, id and createdAt play no part.
  bool losesItems(const AppList& after) const;
  // Whether `after` holds an item this list lacks: losesItems with the roles exchanged.
  bool gainsItems(const AppList& after) const { return after.losesItems(*this); }

  bool operator==(const AppList& o) const;

  static AppList fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;

 private:
  // Null only in a moved-from list, which reads as holding no apps.
  std::shared_ptr<const std::vector<AppRef>> apps_;
};

}  // namespace vossa::domain
