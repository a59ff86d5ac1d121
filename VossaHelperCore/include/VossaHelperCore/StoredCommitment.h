#pragma once
// What loading the commitment file found.

#include <VossaHelperCore/HelperCommitment.h>

#include <optional>
#include <string>
#include <variant>

namespace vossa::helper {

class StoredCommitment {
 public:
  // The file held a complete record.
  struct Commitment {
    HelperCommitment commitment;
    bool operator==(const Commitment&) const = default;
  };
  // The file exists and was read but holds no complete record; what could be salvaged.
  struct Unreadable {
    std::optional<std::string> appPath;
    bool locked = false;
    bool operator==(const Unreadable&) const = default;
  };
  // No file, or reading it failed.
  struct None {
    bool operator==(const None&) const = default;
  };
  using Value = std::variant<Commitment, Unreadable, None>;

  StoredCommitment() : value_(std::in_place_type<None>) {}
  StoredCommitment(Commitment c) : value_(std::in_place_type<Commitment>, std::move(c)) {}
  StoredCommitment(Unreadable u) : value_(std::in_place_type<Unreadable>, std::move(u)) {}
  StoredCommitment(None) : value_(std::in_place_type<None>) {}
  static StoredCommitment commitment(HelperCommitment c) { return Commitment{std::move(c)}; }
  static StoredCommitment unreadable(std::optional<std::string> appPath, bool locked) {
    return Unreadable{std::move(appPath), locked};
  }
  static StoredCommitment none() { return None{}; }

  const Value& value() const { return value_; }
  const Commitment* asCommitment() const { return std::get_if<Commitment>(&value_); }
  const Unreadable* asUnreadable() const { return std::get_if<Unreadable>(&value_); }
  bool isNone() const { return std::holds_alternative<None>(value_); }

  bool operator==(const StoredCommitment&) const = default;

 private:
  Value value_;
};

}  // namespace vossa::helper
