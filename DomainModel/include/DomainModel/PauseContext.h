#pragma once
// What the veil or the pause page shows when the user reaches for something blocked.
// PauseContext says whether the target is blocked, how strict the moment is, which source blocks it
// and until when; CheckInOptions says, after the breath, which unlock lengths may be chosen, which
// one is pre-selected and which note stands under them. Neither has a JSON form.
//
// The context's strictness is the whole plan's (the strictest source), not the found source's: a
// target blocked by a gentle Block while a firm source covers other things meets a firm veil.
// Unlock lengths are offered only at a gentle moment, for a target, after a completed breath.
//
// Names: PauseContext.make(plan:target:category:) is PauseContext::make(plan, target, category);
// CheckInOptions.make(context:completed:remembered:) is CheckInOptions::make(context, completed,
// remembered); init(lengths:highlighted:footnote:) is the constructor; the read-only properties
// lengths, stayOffOnly and canOpen are the functions lengths(), stayOffOnly() and canOpen().
// Footnote's cases hold their payloads in Footnote::EndsAt, Footnote::None and
// Footnote::NeedsFullBreath.

#include <DomainModel/AppID.h>
#include <DomainModel/BlockPlan.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/UnlockGrant.h>
#include <DomainModel/UnlockWindow.h>

#include <Foundation/Date.h>
#include <Foundation/UUID.h>

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vossa::domain {

struct PauseContext {
  // Which kind of veil to show; the first three are named like the strictnesses.
  enum class Variant { gentle, firm, ultraHard, notBlocked };

  Variant variant = Variant::notBlocked;
  std::optional<UnlockTarget> target;     // what was reached for
  std::optional<std::string> sourceName;  // the blocking source's name
  std::optional<UUID> blockID;            // the Block that blocks the target
  std::optional<UUID> focusID;            // the focus session that blocks the target
  std::optional<Date> until;              // end of the blocking source's current interval
  Strictness strictness = Strictness::gentle;  // of the whole plan at this moment
  bool isOpenEnded = false;                    // the blocking source has no end (the Focus filter)

  // The breath lengths offered before a check-in: one, three, five minutes, for every context.
  static const std::array<BreathLength, 3>& lengths();

  // The context for a reach for `target` (none: the plan's first source describes it). A website
  // target looks its domain up among the plan's hosts, an app target its AppID with the category;
  // the lookup falls back to the plan's first source, so only a plan without sources is notBlocked.
  static PauseContext make(const BlockPlan& plan, const std::optional<UnlockTarget>& target,
                           const std::optional<AppCategory>& category);

  // Every field equal (the source name as exact text).
  bool operator==(const PauseContext&) const = default;
};

struct CheckInOptions {
  // The note under the choices. Equal when the same case and, for endsAt, the same name (exact
  // text) and date.
  class Footnote {
   public:
    // The blocking source's name and when it ends.
    struct EndsAt {
      std::string name;
      Date at;
      bool operator==(const EndsAt&) const = default;
    };
    struct None {
      bool operator==(const None&) const = default;
    };
    // Unlocking needs a completed breath.
    struct NeedsFullBreath {
      bool operator==(const NeedsFullBreath&) const = default;
    };
    using Value = std::variant<EndsAt, None, NeedsFullBreath>;

    Footnote(Value value) : value_(std::move(value)) {}
    static Footnote endsAt(std::string name, Date at) { return Footnote(EndsAt{std::move(name), at}); }
    static Footnote none() { return Footnote(None{}); }
    static Footnote needsFullBreath() { return Footnote(NeedsFullBreath{}); }

    const Value& value() const { return value_; }
    const EndsAt* asEndsAt() const { return std::get_if<EndsAt>(&value_); }
    bool isNone() const { return std::holds_alternative<None>(value_); }
    bool isNeedsFullBreath() const { return std::holds_alternative<NeedsFullBreath>(value_); }

    bool operator==(const Footnote&) const = default;

   private:
    Value value_;
  };

  std::vector<UnlockWindow> lengths;       // the unlock lengths that may be chosen, in display order
  std::optional<UnlockWindow> highlighted;  // the length shown pre-selected
  Footnote footnote = Footnote::none();

  CheckInOptions(std::vector<UnlockWindow> lengths, std::optional<UnlockWindow> highlighted, Footnote footnote)
      : lengths(std::move(lengths)), highlighted(highlighted), footnote(std::move(footnote)) {}

  // No lengths, nothing highlighted, footnote none; made once and shared.
  static const CheckInOptions& stayOffOnly();

  // A gentle context with a target: after a completed breath all three windows with `remembered`
  // highlighted, else none with needsFullBreath. A firm or Ultra Hard context with a source name
  // and an end: none, with endsAt. Everything else (no target, an open-ended source, not
  // blocked): stayOffOnly.
  static CheckInOptions make(const PauseContext& context, bool completed, UnlockWindow remembered);

  // Whether any length is offered.
  bool canOpen() const { return !lengths.empty(); }

  bool operator==(const CheckInOptions&) const = default;
};

}  // namespace vossa::domain
