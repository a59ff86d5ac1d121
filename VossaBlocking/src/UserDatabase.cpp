/*
 * Supplies user and group records from two sources: the system's account functions and data held
 * in memory. The system look-ups share lookUp, which owns the string buffer and hands the found
 * entry to a copy function that builds the record. In both sources a name or id that isn't found
 * gives nullopt, and a group list too long for the capacity comes back as a default answer without
 * ids.
 */
#include <VossaBlocking/UserDatabase.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

// The reentrant look-ups want a buffer for the strings, grown while they answer ERANGE; `copy`
// takes what the answer points into before the buffer goes.
template <typename Entry, typename Lookup, typename Copy>
auto lookUp(int sizeHint, Lookup lookup, Copy copy) -> std::optional<decltype(copy(std::declval<const Entry&>()))> {
  long suggested = ::sysconf(sizeHint);
  // sysconf gives -1 when it has no size to suggest; the attempts then start at 1024 bytes.
  std::size_t size = suggested > 0 ? static_cast<std::size_t>(suggested) : 1024;
  // Doubling from 1024 ends after the attempt with 16 MiB; an entry that needs more counts as not
  // found.
  for (; size <= (std::size_t(1) << 24); size *= 2) {
    std::vector<char> buffer(size);
    Entry entry{};
    Entry* result = nullptr;
    int error = lookup(&entry, buffer.data(), buffer.size(), &result);
    if (error == ERANGE) continue;
    // Success with a null result means there is no such entry. Errors end the same way, so a
    // caller can't tell a failed look-up from an absent name.
    if (error != 0 || !result) return std::nullopt;
    return copy(*result);
  }
  return std::nullopt;
}

GroupRecord copyGroup(const struct group& g) {
  GroupRecord record;
  // A group id above 2147483647 turns negative: 4294967294 becomes -2. realGroupID and groupList
  // cast the same way, so equal ids still compare equal.
  record.gid = static_cast<std::int32_t>(g.gr_gid);
  // gr_mem is an array that ends with a null pointer.
  for (char** member = g.gr_mem; member && *member; ++member) record.members.emplace_back(*member);
  return record;
}

UserRecord copyUser(const struct passwd& p) {
  return {p.pw_name ? p.pw_name : "", static_cast<std::uint32_t>(p.pw_uid), static_cast<std::int32_t>(p.pw_gid)};
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<GroupRecord> SystemUserDatabase::groupNamed(const std::string& name) {
  return VOSSA_FILE::lookUp<struct group>(
      _SC_GETGR_R_SIZE_MAX,
      [&](struct group* g, char* b, std::size_t n, struct group** r) { return ::getgrnam_r(name.c_str(), g, b, n, r); },
      VOSSA_FILE::copyGroup);
}

std::optional<UserRecord> SystemUserDatabase::userNamed(const std::string& name) {
  return VOSSA_FILE::lookUp<struct passwd>(
      _SC_GETPW_R_SIZE_MAX,
      [&](struct passwd* p, char* b, std::size_t n, struct passwd** r) { return ::getpwnam_r(name.c_str(), p, b, n, r); },
      VOSSA_FILE::copyUser);
}

std::optional<UserRecord> SystemUserDatabase::userWithID(std::uint32_t uid) {
  return VOSSA_FILE::lookUp<struct passwd>(
      _SC_GETPW_R_SIZE_MAX,
      [&](struct passwd* p, char* b, std::size_t n, struct passwd** r) {
        return ::getpwuid_r(static_cast<uid_t>(uid), p, b, n, r);
      },
      VOSSA_FILE::copyUser);
}

std::uint32_t SystemUserDatabase::realUserID() { return static_cast<std::uint32_t>(::getuid()); }
std::int32_t SystemUserDatabase::realGroupID() { return static_cast<std::int32_t>(::getgid()); }

GroupListAnswer SystemUserDatabase::groupList(const std::string& user, std::int32_t baseGroup, int capacity) {
  if (capacity <= 0) return {};
  std::vector<gid_t> groups(static_cast<std::size_t>(capacity));
  int count = capacity;
  // A negative answer means the groups didn't fit; the caller can ask again with more room.
  if (::getgrouplist(user.c_str(), static_cast<gid_t>(baseGroup), groups.data(), &count) < 0) return {};
  GroupListAnswer answer;
  answer.fits = true;
  // count now holds the number of groups found. The clamp keeps the loop inside the vector.
  count = std::clamp(count, 0, capacity);
  for (int i = 0; i < count; ++i) answer.ids.push_back(static_cast<std::int32_t>(groups[i]));
  return answer;
}

std::optional<GroupRecord> FakeUserDatabase::groupNamed(const std::string& name) {
  if (auto it = groups.find(name); it != groups.end()) return it->second;
  return std::nullopt;
}

std::optional<UserRecord> FakeUserDatabase::userNamed(const std::string& name) {
  for (const auto& u : users)
    if (u.name == name) return u;
  return std::nullopt;
}

std::optional<UserRecord> FakeUserDatabase::userWithID(std::uint32_t id) {
  for (const auto& u : users)
    if (u.uid == id) return u;
  return std::nullopt;
}

GroupListAnswer FakeUserDatabase::groupList(const std::string& user, std::int32_t baseGroup, int capacity) {
  // Noted before the size check, so attempts that didn't fit are listed too.
  capacitiesTried.push_back(capacity);
  // The base group comes first and isn't repeated: base 20 with memberships 20 and 80 gives 20,
  // 80.
  std::vector<std::int32_t> ids{baseGroup};
  if (auto it = memberships.find(user); it != memberships.end())
    for (std::int32_t id : it->second)
      if (id != baseGroup) ids.push_back(id);
  if (ids.size() > static_cast<std::size_t>(capacity)) return {};
  return {true, ids};
}

}  // namespace vossa::blocking
