/*
 * Holds a named list of apps, categories and websites, in which an app id occurs once and the
 * first entry wins. The apps sit in a shared vector that is not changed once it is in place:
 * adding, removing and resetting build a new vector and swap the pointer, so a holder of
 * sharedApps() keeps the state it took. A list made from a catalogue entry remembers that entry,
 * and the two resets copy from it again.
 */
#include <DomainModel/AppList.h>

#include <Foundation/Text.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace vossa::domain {

namespace {
namespace VOSSA_FILE {

// The applications in order, each dropped whose key an earlier one already took.
std::shared_ptr<const std::vector<AppRef>> firstOfEachKey(std::vector<AppRef> apps) {
  // The id is put into the set before the app is moved out, since a moved-from app could no longer
  // supply it. Apps A, B, A come out as A, B.
  std::unordered_set<AppID> seen;
  auto out = std::make_shared<std::vector<AppRef>>();
  out->reserve(apps.size());
  for (auto& app : apps)
    if (seen.insert(app.id).second) out->push_back(std::move(app));
  return out;
}

// One shared empty vector lets apps() return a reference even when apps_ is null.
const std::shared_ptr<const std::vector<AppRef>>& noApps() {
  static const auto none = std::make_shared<const std::vector<AppRef>>();
  return none;
}

}  // namespace VOSSA_FILE
}  // namespace

AppList::AppList(UUID id, std::string name, Look look, std::optional<ReadyMadeListID> readyMade,
                 std::vector<AppRef> apps, std::set<AppCategory> categories, std::vector<std::string> websites,
                 Date createdAt)
    : id(id),
      name(std::move(name)),
      look(look),
      readyMade(readyMade),
      categories(std::move(categories)),
      websites(std::move(websites)),
      createdAt(createdAt),
      apps_(VOSSA_FILE::firstOfEachKey(std::move(apps))) {}

const std::vector<AppRef>& AppList::apps() const { return apps_ ? *apps_ : *VOSSA_FILE::noApps(); }

std::shared_ptr<const std::vector<AppRef>> AppList::sharedApps() const {
  return apps_ ? apps_ : VOSSA_FILE::noApps();
}

// The catalogue's content is copied, so later edits stay in this list. Storing the entry in
// readyMade is what makes the resets work.
AppList AppList::makeReadyMade(ReadyMadeListID entry, std::string name, Date createdAt, UUID id) {
  const ReadyMadeList& source = ReadyMadeCatalog::list(entry);
  return AppList(id, std::move(name), source.look, entry, source.apps, source.categories, source.websites,
                 createdAt);
}

// Websites are not part of the selection; a caller that needs them must take them from the list.
AppSelection AppList::selection() const {
  AppSelection s;
  for (const auto& app : apps()) s.apps.insert(app.id);
  s.categories = categories;
  return s;
}

bool AppList::contains(const AppID& app) const {
  return std::any_of(apps().begin(), apps().end(), [&](const AppRef& r) { return r.id == app; });
}

std::vector<AppRef> AppList::notInstalled(const std::set<AppID>& installed) const {
  std::vector<AppRef> out;
  for (const auto& app : apps())
    if (!installed.contains(app.id)) out.push_back(app);
  return out;
}

// An app whose id is already present changes nothing, even if its name differs.
void AppList::add(const AppRef& app) {
  if (contains(app.id)) return;
  auto next = std::make_shared<std::vector<AppRef>>(apps());
  next->push_back(app);
  apps_ = std::move(next);
}

void AppList::remove(const AppID& app) {
  if (!contains(app)) return;
  // Works on a copy, so earlier holders of the vector are not affected. The old vector also lives
  // until the swap, which keeps `app` valid if it refers to an entry of this list.
  auto next = std::make_shared<std::vector<AppRef>>(apps());
  std::erase_if(*next, [&](const AppRef& r) { return r.id == app; });
  apps_ = std::move(next);
}

// Restores apps and categories but leaves websites alone; those have their own reset. A list
// without a catalogue entry is left as it is.
void AppList::resetAppsToDefault() {
  if (!readyMade) return;
  const ReadyMadeList& entry = ReadyMadeCatalog::list(*readyMade);
  apps_ = VOSSA_FILE::firstOfEachKey(entry.apps);
  categories = entry.categories;
}

void AppList::resetWebsitesToDefault() {
  if (!readyMade) return;
  websites = ReadyMadeCatalog::list(*readyMade).websites;
}

// Reports whether going from this list to `after` drops an app, category or website. Additions and
// order do not count: A, B to B, A, C gives false, while A, B to B, C gives true. Websites are
// compared as exact text.
bool AppList::losesItems(const AppList& after) const {
  std::unordered_set<AppID> afterApps;
  for (const auto& app : after.apps()) afterApps.insert(app.id);
  for (const auto& app : apps())
    if (!afterApps.contains(app.id)) return true;
  for (const auto& category : categories)
    if (!after.categories.contains(category)) return true;
  std::unordered_set<std::string> afterSites(after.websites.begin(), after.websites.end());
  for (const auto& site : websites)
    if (!afterSites.contains(site)) return true;
  return false;
}

// The pointer test spares walking the apps when both lists share a vector. Going through apps()
// makes a null pointer equal to an empty vector. The order of apps and websites counts.
bool AppList::operator==(const AppList& o) const {
  return id == o.id && text::canonicallyEqual(name, o.name) && look == o.look && readyMade == o.readyMade &&
         (apps_ == o.apps_ || apps() == o.apps()) && categories == o.categories && websites == o.websites &&
         createdAt == o.createdAt;
}

AppList AppList::fromJSON(const json::Decoder& d) {
  // Read member by member so a failure always names the first bad member in this order.
  auto id = d.decode<UUID>("id");
  auto name = d.decode<std::string>("name");
  auto look = d.decode<Look>("look");
  auto readyMade = d.decodeIfPresent<ReadyMadeListID>("readyMade");
  auto apps = d.decode<std::vector<AppRef>>("apps");
  auto categories = d.decode<std::set<AppCategory>>("categories");
  auto websites = d.decode<std::vector<std::string>>("websites");
  auto createdAt = d.decode<Date>("createdAt");
  // The constructor drops repeated app ids, so stored duplicates do not survive reading.
  return AppList(id, std::move(name), look, readyMade, std::move(apps), std::move(categories), std::move(websites),
                 createdAt);
}

void AppList::toJSON(json::Encoder& e) const {
  e.encode("id", id);
  e.encode("name", name);
  e.encode("look", look);
  e.encodeIfPresent("readyMade", readyMade);
  // Uses apps() and not apps_, so a null pointer is written as an empty array.
  e.encode("apps", apps());
  e.encode("categories", categories);
  e.encode("websites", websites);
  e.encode("createdAt", createdAt);
}

}  // namespace vossa::domain
