#pragma once
// Ultra Hard run records: one Ultra Hard occurrence of a Block, or one Ultra Hard focus session,
// held on the trusted clock. RunSource names the occurrence, UltraHardRun when it started there,
// how long it lasts and where its stretch of back-to-back Ultra Hard time began.
//
// JSON (keys other than these are ignored; every key required):
//   RunSource     {"block": {"_0": <UUID>, "occurrenceStart": <date>}} or the same under "focus";
//                 only the keys "block" and "focus" count, none or both fail with "Invalid number
//                 of keys found, expected one."
//   UltraHardRun  {"source", "trustedStart": {"elapsed": n}, "length": n, "stretchStart":
//                 {"elapsed": n}, "wallStart": <date>}
//
// Names: the case `block` holds its values in RunSource::BlockCase (Block is a type), `focus` in
// RunSource::Focus; isActive(at:) and remaining(at:) take the trusted instant, endsAt and startsAt
// the Moment.

#include <DomainModel/TrustedTime.h>

#include <Foundation/Date.h>
#include <Foundation/JSON.h>
#include <Foundation/UUID.h>

#include <cstddef>
#include <functional>
#include <variant>

namespace vossa::domain {

// The occurrence a run belongs to. Equal when the same case, equal UUIDs and exactly equal dates.
class RunSource {
 public:
  // An occurrence of a Block's schedule, named by the Block's id and the occurrence's start.
  struct BlockCase {
    UUID id;
    Date occurrenceStart;
    bool operator==(const BlockCase&) const = default;
  };
  // A focus session, named by its id and its startedAt.
  struct Focus {
    UUID id;
    Date occurrenceStart;
    bool operator==(const Focus&) const = default;
  };
  using Value = std::variant<BlockCase, Focus>;

  RunSource(Value value) : value_(value) {}
  static RunSource block(UUID id, Date occurrenceStart) { return RunSource(BlockCase{id, occurrenceStart}); }
  static RunSource focus(UUID id, Date occurrenceStart) { return RunSource(Focus{id, occurrenceStart}); }

  const Value& value() const { return value_; }
  const BlockCase* asBlock() const { return std::get_if<BlockCase>(&value_); }
  const Focus* asFocus() const { return std::get_if<Focus>(&value_); }

  // The date of either case.
  Date occurrenceStart() const;

  bool operator==(const RunSource&) const = default;

  static RunSource fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;

 private:
  Value value_;
};

struct UltraHardRun {
  RunSource source;
  TrustedInstant trustedStart;  // the moment it was made, set back by what was already served
  double length = 0;            // seconds on the trusted clock from trustedStart; may be 0
  TrustedInstant stretchStart;  // start of the back-to-back Ultra Hard time it belongs to
  Date wallStart;               // the wall date that matched trustedStart when the run was made

  UltraHardRun(RunSource source, TrustedInstant trustedStart, double length, TrustedInstant stretchStart,
               Date wallStart)
      : source(source), trustedStart(trustedStart), length(length), stretchStart(stretchStart), wallStart(wallStart) {}

  TrustedInstant trustedEnd() const { return trustedStart + length; }
  // trustedStart <= t < trustedEnd; a run of length 0 is never active.
  bool isActive(TrustedInstant t) const { return trustedStart <= t && t < trustedEnd(); }
  // trustedEnd - t, held between 0 and length (0 for a stored negative length).
  double remaining(TrustedInstant t) const;
  // The trusted end on the wall clock through the moment: m.wall + (trustedEnd - m.trusted).
  Date endsAt(const Moment& m) const { return m.wall + (trustedEnd() - m.trusted); }
  // The trusted start on the wall clock through the moment: m.wall - (m.trusted - trustedStart).
  Date startsAt(const Moment& m) const { return m.wall - (m.trusted - trustedStart); }

  bool operator==(const UltraHardRun&) const = default;

  static UltraHardRun fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::RunSource> {
  std::size_t operator()(const vossa::domain::RunSource& s) const noexcept;
};

template <>
struct std::hash<vossa::domain::UltraHardRun> {
  std::size_t operator()(const vossa::domain::UltraHardRun& r) const noexcept;
};
