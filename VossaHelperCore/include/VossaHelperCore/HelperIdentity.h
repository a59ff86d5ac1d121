#pragma once
// What ties the application and its privileged helper to each other: the application's bundle
// identifier and the team identifier, and the names derived from them.
//
// Every identity that exists has passed the checks on both identifiers, which keep quotes,
// spaces and other special characters out of the names and requirement texts built from them.
// The code-signing requirement texts are kept as data: Linux has no code signing, and the
// helper's peer check compares the connecting process against the installed application instead.

#include <Foundation/InfoDictionary.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::helper {

class HelperIdentity {
 public:
  // Keys of the information dictionary.
  static constexpr std::string_view teamKey = "VossaTeamID";
  static constexpr std::string_view appBundleIDKey = "VossaAppBundleID";
  // Where the helper's state folders live on this platform.
  static constexpr std::string_view stateFolderRoot = "/var/lib";

  // Absent when either identifier fails its check (the failable initialiser).
  static std::optional<HelperIdentity> make(std::string_view appBundleID, std::string_view teamID);
  // The application's identity: its own bundle identifier and the dictionary's "VossaTeamID".
  static std::optional<HelperIdentity> app(const std::optional<InfoDictionary>& info,
                                           const std::optional<std::string>& bundleID);
  // The helper's identity: "VossaAppBundleID" and "VossaTeamID" of its own dictionary.
  static std::optional<HelperIdentity> helper(const std::optional<InfoDictionary>& info);

  // Letters, digits, "." and "-"; 1 to 200 characters; no leading "." and no "..".
  static bool isValidBundleID(std::string_view s);
  // Exactly ten upper-case ASCII letters or digits.
  static bool isValidTeamID(std::string_view s);

  const std::string& appBundleID() const { return appBundleID_; }
  const std::string& teamID() const { return teamID_; }

  // The helper's bundle identifier and service name: appBundleID + ".helper".
  std::string helperBundleID() const;
  // The same text as helperBundleID.
  std::string label() const;
  // The file name of the daemon's service description: appBundleID + ".helper.plist".
  std::string plistName() const;
  // The helper's state folder: /var/lib/<helperBundleID>.
  std::string stateFolder() const;
  // The requirement the daemon demands of every connecting process.
  std::string appRequirement() const;
  // The requirement the application demands of the daemon.
  std::string helperRequirement() const;

  bool operator==(const HelperIdentity&) const = default;

 private:
  HelperIdentity(std::string appBundleID, std::string teamID)
      : appBundleID_(std::move(appBundleID)), teamID_(std::move(teamID)) {}
  static std::string requirement(std::string_view identifier, std::string_view teamID);

  std::string appBundleID_;
  std::string teamID_;
};

}  // namespace vossa::helper

template <>
struct std::hash<vossa::helper::HelperIdentity> {
  std::size_t operator()(const vossa::helper::HelperIdentity& i) const noexcept;
};
