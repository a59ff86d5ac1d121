#pragma once
// The system's user database as the account checks read it: groups and users by name, users by
// id, the process's real ids, and the groups a user belongs to. The live one reads the C library
// (getgrnam_r, getpwnam_r, getpwuid_r, getgrouplist: files, LDAP, whatever NSS is set up with);
// FakeUserDatabase is a table.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vossa::blocking {

struct GroupRecord {
  std::int32_t gid = 0;
  // The names the group lists as its members (not users whose primary group it is).
  std::vector<std::string> members;
};

struct UserRecord {
  std::string name;
  std::uint32_t uid = 0;
  // The primary group.
  std::int32_t gid = 0;
};

// One answer of the group-list query.
struct GroupListAnswer {
  // False when the list did not fit in the room given.
  bool fits = false;
  // The user's groups (at most the room given) when it fit.
  std::vector<std::int32_t> ids;
};

class UserDatabase {
 public:
  virtual ~UserDatabase() = default;
  virtual std::optional<GroupRecord> groupNamed(const std::string& name) = 0;
  virtual std::optional<UserRecord> userNamed(const std::string& name) = 0;
  virtual std::optional<UserRecord> userWithID(std::uint32_t uid) = 0;
  virtual std::uint32_t realUserID() = 0;
  virtual std::int32_t realGroupID() = 0;
  // The groups of `user` with `baseGroup` among them, given room for `capacity` entries.
  virtual GroupListAnswer groupList(const std::string& user, std::int32_t baseGroup, int capacity) = 0;
};

// The process's own user database.
class SystemUserDatabase final : public UserDatabase {
 public:
  std::optional<GroupRecord> groupNamed(const std::string& name) override;
  std::optional<UserRecord> userNamed(const std::string& name) override;
  std::optional<UserRecord> userWithID(std::uint32_t uid) override;
  std::uint32_t realUserID() override;
  std::int32_t realGroupID() override;
  GroupListAnswer groupList(const std::string& user, std::int32_t baseGroup, int capacity) override;
};

// A user database made of tables, for tests; it records the room each group-list query gave.
class FakeUserDatabase final : public UserDatabase {
 public:
  std::optional<GroupRecord> groupNamed(const std::string& name) override;
  std::optional<UserRecord> userNamed(const std::string& name) override;
  std::optional<UserRecord> userWithID(std::uint32_t uid) override;
  std::uint32_t realUserID() override { return uid; }
  std::int32_t realGroupID() override { return gid; }
  GroupListAnswer groupList(const std::string& user, std::int32_t baseGroup, int capacity) override;

  std::map<std::string, GroupRecord> groups;
  std::vector<UserRecord> users;
  // Each user's groups besides the base group the query adds.
  std::map<std::string, std::vector<std::int32_t>> memberships;
  std::uint32_t uid = 0;
  std::int32_t gid = 0;

  // The room given by each group-list query, in order.
  std::vector<int> capacitiesTried;
};

}  // namespace vossa::blocking
