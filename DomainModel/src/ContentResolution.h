#pragma once
// How Blocks, focus sessions, the Focus filter and the planner resolve the lists they name into
// BlockContent: one routine, so what a source blocks is the same wherever it is worked out.

#include <DomainModel/Block.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vossa::domain::contentresolution_detail {

// Website texts already in the content. The views point into the websites handed to
// appendNewWebsites and into the lists, which outlive one resolution.
using SeenWebsites = std::unordered_set<std::string_view>;

// Appends each website whose text is not yet seen, in order.
inline void appendNewWebsites(BlockContent& content, SeenWebsites& seen, const std::vector<std::string>& websites) {
  for (const auto& site : websites)
    if (seen.insert(site).second) content.websites.push_back(site);
}

// Adds each list in order (pointers to AppList, plain or shared): its apps and categories by set
// union (members already held keep their place and letter case), then its websites, each appended
// unless the same text was seen.
template <class Lists>
void appendListsInOrder(BlockContent& content, SeenWebsites& seen, const Lists& lists) {
  std::vector<const AppID*> apps;
  for (const auto& list : lists) {
    for (const auto& app : list->apps()) apps.push_back(&app.id);
    content.selection.categories.insert(list->categories.begin(), list->categories.end());
    appendNewWebsites(content, seen, list->websites);
  }
  // Inserting in key order, each at the end, spares the set its search; the stable sort keeps the
  // first spelling of a key ahead of later ones, and a key the set already holds stays as it is.
  std::stable_sort(apps.begin(), apps.end(), [](const AppID* a, const AppID* b) { return a->key() < b->key(); });
  for (const AppID* app : apps) content.selection.apps.insert(content.selection.apps.end(), *app);
}

// appendListsInOrder for each id in order that names a list (`listWithID` gives the list or
// nullptr); ids without a list are skipped.
template <class ListLookup>
void appendLists(BlockContent& content, SeenWebsites& seen, const std::vector<UUID>& listIDs, ListLookup&& listWithID) {
  std::vector<const AppList*> lists;
  for (const auto& id : listIDs)
    if (const AppList* list = listWithID(id)) lists.push_back(list);
  appendListsInOrder(content, seen, lists);
}

// A source's own apps and categories with its own websites, each text once, in order: what
// resolve() starts from before it adds any list.
inline BlockContent ownContent(AppSelection extras, const std::vector<std::string>& extraWebsites, SeenWebsites& seen) {
  BlockContent out{std::move(extras), {}};
  appendNewWebsites(out, seen, extraWebsites);
  return out;
}

// The content of these extras and lists, as a Block (extras first), a focus session or the Focus
// filter (no extras) resolves them.
template <class ListLookup>
BlockContent resolve(AppSelection extras, const std::vector<std::string>& extraWebsites,
                     const std::vector<UUID>& listIDs, ListLookup&& listWithID) {
  SeenWebsites seen;
  BlockContent out = ownContent(std::move(extras), extraWebsites, seen);
  appendLists(out, seen, listIDs, listWithID);
  return out;
}

inline BlockContent resolve(AppSelection extras, const std::vector<std::string>& extraWebsites,
                            const std::vector<UUID>& listIDs, const AppListsByID& lists) {
  return resolve(std::move(extras), extraWebsites, listIDs, [&](const UUID& id) -> const AppList* {
    auto found = lists.find(id);
    return found == lists.end() ? nullptr : &found->second;
  });
}

}  // namespace vossa::domain::contentresolution_detail
