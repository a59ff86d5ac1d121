#pragma once
// Whether a user belongs to a group of the system's user database, and whether the current user
// is an administrator. Every failure answers false (or an empty list).

#include <VossaBlocking/UserDatabase.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vossa::blocking::UserAccount {

// The groups that make a user an administrator: those polkit counts as such on Debian ("sudo")
// and elsewhere ("admin", "wheel").
inline const std::vector<std::string>& administratorGroups() {
  static const std::vector<std::string> groups = {"sudo", "admin", "wheel"};
  return groups;
}

// Membership of `user` (none: the process's real user) in `group`: by primary group, by the
// group's member list, or by the user's group list.
bool isMember(UserDatabase& db, const std::string& group, const std::optional<std::string>& user = std::nullopt);
// Whether the current user is a member of one of the administrator groups.
bool isAdministrator(UserDatabase& db);
// The user's groups with `baseGroup` among them. The room starts at 32 entries and doubles while
// the list does not fit, up to 4,096; a longer list gives an empty result.
std::vector<std::int32_t> groupIDs(UserDatabase& db, const std::string& user, std::int32_t baseGroup);

}  // namespace vossa::blocking::UserAccount
