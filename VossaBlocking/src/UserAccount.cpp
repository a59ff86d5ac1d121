/*
 * Answers whether a user belongs to a group, or to one of the administrator groups, from what a
 * UserDatabase reports. The base group is compared first, then the names listed in the group
 * record, and last the full id list from groupIDs. An unknown group or a current user without a
 * record gives false.
 */
#include <VossaBlocking/UserAccount.h>

#include <algorithm>

namespace vossa::blocking::UserAccount {

bool isMember(UserDatabase& db, const std::string& group, const std::optional<std::string>& user) {
  auto record = db.groupNamed(group);
  if (!record) return false;

  std::string name;
  std::int32_t baseGroup = record->gid;
  bool known = true;
  if (user) {
    name = *user;
    if (auto found = db.userNamed(*user)) {
      if (found->gid == record->gid) return true;
      baseGroup = found->gid;
    } else {
      known = false;
    }
  } else {
    // With no user given, the process's real ids decide, and the real group id is used instead of
    // the one in the user record.
    auto current = db.userWithID(db.realUserID());
    if (!current || current->name.empty()) return false;
    std::int32_t realGroup = db.realGroupID();
    if (realGroup == record->gid) return true;
    baseGroup = realGroup;
    name = current->name;
  }

  if (std::find(record->members.begin(), record->members.end(), name) != record->members.end()) return true;
  auto ids = groupIDs(db, name, baseGroup);
  // The list always holds the base group it was asked with. For a user the database does not
  // know, that is the group itself, which proves nothing: it does not count.
  if (!known)
    if (auto it = std::find(ids.begin(), ids.end(), baseGroup); it != ids.end()) ids.erase(it);
  return std::find(ids.begin(), ids.end(), record->gid) != ids.end();
}

bool isAdministrator(UserDatabase& db) {
  for (const std::string& group : administratorGroups())
    if (isMember(db, group)) return true;
  return false;
}

std::vector<std::int32_t> groupIDs(UserDatabase& db, const std::string& user, std::int32_t baseGroup) {
  // Doubles the room until the list fits: 32, 64 and so on to 4096, eight attempts. After that the
  // result is empty, which isMember reads as no membership.
  for (int capacity = 32; capacity <= 4096; capacity *= 2) {
    GroupListAnswer answer = db.groupList(user, baseGroup, capacity);
    if (!answer.fits) continue;
    if (answer.ids.size() > static_cast<std::size_t>(capacity)) answer.ids.resize(capacity);
    return answer.ids;
  }
  return {};
}

}  // namespace vossa::blocking::UserAccount
