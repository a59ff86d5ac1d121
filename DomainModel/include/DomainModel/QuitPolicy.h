#pragma once
// Whether the application may quit. A firm or Ultra Hard source holds the application open until
// its hold end (the later of its interval's end and its ultraHardUntil); gentle sources never hold.
// The decision of the current plan is the one test behind the quit alert, the keep-alive state, the
// guard on the login item and the relaunch rule. Neither type has a JSON form.
//
// The refusal names the first Block or focus session that holds, in the plan's order (strictest
// first, then the later end), and lasts until the latest hold end among all of them. A firm Focus
// filter is named only when nothing else holds, and then the refusal is open-ended.
//
// Names: QuitRefusal.init(name:blockID:focusID:isUltraHard:until:isOpenEnded:) is aggregate
// initialisation in field order; QuitDecision's cases hold their payloads in QuitDecision::Refused
// and QuitDecision::Allowed; QuitPolicy.evaluate(plan:at:) is QuitPolicy::evaluate(plan, moment);
// RelaunchPolicy.shouldRelaunch(plan:at:) is RelaunchPolicy::shouldRelaunch(plan, moment).

#include <DomainModel/BlockPlan.h>
#include <DomainModel/TrustedTime.h>

#include <Foundation/Date.h>
#include <Foundation/UUID.h>

#include <optional>
#include <string>
#include <variant>

namespace vossa::domain {

struct QuitRefusal {
  std::string name;              // the holding source's name as the plan gives it
  std::optional<UUID> blockID;   // set when a Block holds
  std::optional<UUID> focusID;   // set when a focus session holds
  bool isUltraHard = false;      // the named source holds in Ultra Hard strictness
  Date until;                    // when quitting is allowed again; the distant future when open-ended
  bool isOpenEnded = false;      // only the Focus filter holds

  // Every field equal; the name as canonically equal text.
  bool operator==(const QuitRefusal& o) const;
};

class QuitDecision {
 public:
  struct Refused {
    QuitRefusal refusal;
    bool operator==(const Refused&) const = default;
  };
  struct Allowed {
    bool operator==(const Allowed&) const = default;
  };
  using Value = std::variant<Refused, Allowed>;

  QuitDecision(Value value) : value_(std::move(value)) {}
  static QuitDecision refused(QuitRefusal refusal) { return QuitDecision(Refused{std::move(refusal)}); }
  static QuitDecision allowed() { return QuitDecision(Allowed{}); }

  const Value& value() const { return value_; }
  bool isRefused() const { return std::holds_alternative<Refused>(value_); }
  // The refusal, or nullptr when quitting is allowed.
  const QuitRefusal* refusal() const {
    const Refused* r = std::get_if<Refused>(&value_);
    return r != nullptr ? &r->refusal : nullptr;
  }

  bool operator==(const QuitDecision&) const = default;

 private:
  Value value_;
};

namespace QuitPolicy {
// The later of the source's interval end and its ultraHardUntil.
Date holdEnd(const ActiveSource& source);
// Reads only the plan's sources and the moment's wall date. Never fails.
QuitDecision evaluate(const BlockPlan& plan, const Moment& moment);
}  // namespace QuitPolicy

namespace RelaunchPolicy {
// Exactly when quitting would be refused.
bool shouldRelaunch(const BlockPlan& plan, const Moment& moment);
}  // namespace RelaunchPolicy

}  // namespace vossa::domain
