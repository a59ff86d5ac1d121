#pragma once
// Why the app model did not make an edit of a Block or an app list. The model hands it back as a
// value (EditResult) and shows nothing itself; the caller tells the user.
//
//   weakens     the Block is guarded and the edit would loosen it; every weakening found (none when
//               a guarded Block is deleted)
//   problems    the Block fails validation (blank name, nothing to block, schedule, too many
//               websites, the Block limit)
//   readOnly    the Block's Ultra Hard commitment holds: no edit at all
//   listInUse   the list is guarded: it may not lose items, nor be deleted
//
// Equal when the same case with equal payloads.

#include <DomainModel/Block.h>
#include <DomainModel/EditPolicy.h>

#include <Foundation/Expected.h>

#include <string_view>
#include <variant>
#include <vector>

namespace vossa::appcore {

class EditRefusal {
 public:
  struct Weakens {
    std::vector<domain::Weakening> weakenings;
    bool operator==(const Weakens&) const = default;
  };
  struct Problems {
    std::vector<domain::BlockProblem> problems;
    bool operator==(const Problems&) const = default;
  };
  struct ReadOnly {
    bool operator==(const ReadOnly&) const = default;
  };
  struct ListInUse {
    bool operator==(const ListInUse&) const = default;
  };
  using Value = std::variant<Weakens, Problems, ReadOnly, ListInUse>;

  EditRefusal() = default;
  EditRefusal(Value value) : value_(std::move(value)) {}
  static EditRefusal weakens(std::vector<domain::Weakening> w) { return EditRefusal(Weakens{std::move(w)}); }
  static EditRefusal problems(std::vector<domain::BlockProblem> p) { return EditRefusal(Problems{std::move(p)}); }
  static EditRefusal readOnly() { return EditRefusal(ReadOnly{}); }
  static EditRefusal listInUse() { return EditRefusal(ListInUse{}); }

  const Value& value() const { return value_; }
  // The payload of weakens or problems, nullptr for another case.
  const std::vector<domain::Weakening>* asWeakens() const {
    const auto* w = std::get_if<Weakens>(&value_);
    return w ? &w->weakenings : nullptr;
  }
  const std::vector<domain::BlockProblem>* asProblems() const {
    const auto* p = std::get_if<Problems>(&value_);
    return p ? &p->problems : nullptr;
  }
  bool isReadOnly() const { return std::holds_alternative<ReadOnly>(value_); }
  bool isListInUse() const { return std::holds_alternative<ListInUse>(value_); }
  // The case name ("weakens", "problems", "readOnly", "listInUse"), for logs and test output.
  std::string_view caseName() const;

  bool operator==(const EditRefusal&) const = default;

 private:
  Value value_;
};

// The outcome of an edit that can be refused: success, or the refusal.
using EditResult = Expected<void, EditRefusal>;

}  // namespace vossa::appcore
