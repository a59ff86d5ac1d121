// Group membership and the administrator check over a table user database, and once over the
// system's own.

#include <VossaBlocking/UserAccount.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

constexpr std::int32_t kUsers = 100, kSudo = 27, kAdm = 4, kWheel = 10, kAdmin = 120, kStaff = 50;

// Alice (uid 1000, the current user, primary group "users") is listed in "staff"; bob is in
// "staff" only through his group list; carol's primary group is "staff".
FakeUserDatabase database() {
  FakeUserDatabase db;
  db.groups = {{"users", {kUsers, {}}},  {"sudo", {kSudo, {}}},    {"adm", {kAdm, {}}},
               {"wheel", {kWheel, {}}},  {"admin", {kAdmin, {}}},  {"staff", {kStaff, {"alice"}}}};
  db.users = {{"alice", 1000, kUsers}, {"bob", 1001, kUsers}, {"carol", 1002, kStaff}};
  db.memberships = {{"bob", {kStaff}}};
  db.uid = 1000;
  db.gid = kUsers;
  return db;
}

TEST(UserAccount, membershipByPrimaryGroupMemberListOrGroupList) {
  struct Case {
    const char* group;
    std::optional<std::string> user;
    bool member;
  };
  for (Case c : std::vector<Case>{
           {"staff", "alice", true},       // listed by name
           {"staff", "bob", true},         // only through his group list
           {"staff", "carol", true},       // primary group
           {"users", "alice", true},       // primary group, not listed
           {"staff", "dave", false},       // unknown user, not listed
           {"users", "dave", false},
           {"nosuchgroup", "alice", false},
           {"sudo", "alice", false},
           {"staff", std::nullopt, true},  // the current user is alice
           {"users", std::nullopt, true},
           {"sudo", std::nullopt, false},
       }) {
    FakeUserDatabase db = database();
    EXPECT_EQ(UserAccount::isMember(db, c.group, c.user), c.member) << c.group << " " << c.user.value_or("(current)");
  }

  // A user the database does not know is still compared with the member list and with its group
  // list, but not through the group itself, which the list query always adds as its base.
  FakeUserDatabase db = database();
  db.groups["staff"].members.push_back("ghost");
  EXPECT_TRUE(UserAccount::isMember(db, "staff", std::string("ghost")));
  db.capacitiesTried.clear();
  EXPECT_FALSE(UserAccount::isMember(db, "staff", std::string("dave")));
  EXPECT_EQ(db.capacitiesTried, std::vector<int>{32});
}

TEST(UserAccount, theCurrentUserMustBeFound) {
  FakeUserDatabase db = database();
  db.uid = 4242;
  EXPECT_FALSE(UserAccount::isMember(db, "users"));
  db.users.push_back({"", 4242, kUsers});
  EXPECT_FALSE(UserAccount::isMember(db, "users"));
}

TEST(UserAccount, theProcessGroupCountsWithoutReadingLists) {
  FakeUserDatabase db = database();
  db.gid = kAdmin;
  EXPECT_TRUE(UserAccount::isMember(db, "admin"));
  EXPECT_TRUE(db.capacitiesTried.empty());
}

TEST(UserAccount, aGroupListTooLongForFourThousandEntriesIsEmpty) {
  FakeUserDatabase db = database();
  std::vector<std::int32_t> many;
  for (std::int32_t id = 1000; id < 6000; ++id) many.push_back(id);
  many.push_back(kStaff);
  db.memberships["eve"] = many;
  EXPECT_FALSE(UserAccount::isMember(db, "staff", std::string("eve")));
  EXPECT_EQ(db.capacitiesTried, (std::vector<int>{32, 64, 128, 256, 512, 1024, 2048, 4096}));
  EXPECT_TRUE(UserAccount::groupIDs(db, "eve", kUsers).empty());

  // A list that fits after growing: every entry the query reports.
  db.capacitiesTried.clear();
  db.memberships["eve"].resize(100);
  auto ids = UserAccount::groupIDs(db, "eve", kUsers);
  EXPECT_EQ(ids.size(), 101u);
  EXPECT_EQ(ids.front(), kUsers);
  EXPECT_EQ(db.capacitiesTried, (std::vector<int>{32, 64, 128}));
}

TEST(UserAccount, administratorsAreMembersOfSudoAdminOrWheel) {
  struct Case {
    std::vector<std::int32_t> groups;
    bool administrator;
  };
  for (const Case& c : std::vector<Case>{{{kSudo}, true},
                                         {{kWheel}, true},
                                         {{kAdmin}, true},
                                         {{kAdm}, false},
                                         {{}, false},
                                         {{kAdm, kStaff}, false}}) {
    FakeUserDatabase db = database();
    db.memberships["alice"] = c.groups;
    EXPECT_EQ(UserAccount::isAdministrator(db), c.administrator) << ::testing::PrintToString(c.groups);
  }
  // A missing group is no failure: Debian has no "admin" and no "wheel".
  FakeUserDatabase debian = database();
  debian.groups.erase("admin");
  debian.groups.erase("wheel");
  debian.memberships["alice"] = {kSudo};
  EXPECT_TRUE(UserAccount::isAdministrator(debian));
}

TEST(SystemUserDatabase, rootIsAMemberOfRootAndTheCurrentUserOfTheirOwnGroup) {
  SystemUserDatabase db;
  EXPECT_TRUE(UserAccount::isMember(db, "root", std::string("root")));
  EXPECT_FALSE(UserAccount::isMember(db, "no-such-group-vossa"));
  auto me = db.userWithID(static_cast<std::uint32_t>(::getuid()));
  ASSERT_TRUE(me);
  auto ids = UserAccount::groupIDs(db, me->name, me->gid);
  EXPECT_NE(std::find(ids.begin(), ids.end(), me->gid), ids.end());
  EXPECT_EQ(db.realGroupID(), static_cast<std::int32_t>(::getgid()));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
