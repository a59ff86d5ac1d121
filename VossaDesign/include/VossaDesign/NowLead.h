#pragma once
// The lead badge of what holds now, as a plain value: the now card and row draw it (NowCard.h),
// and the models that decide it name it without the widget libraries.

#include <VossaDesign/IdentityTone.h>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vossa::design {

// The badge at the start of a now card or row: a Block's symbol in its identity colour, the ring
// of the focus time left, or a neutral symbol without identity colour.
class NowLead {
 public:
  struct BlockCase {
    std::string symbol;  // a symbol name (Symbols.h)
    IdentityTone tone;
    bool operator==(const BlockCase&) const = default;
  };
  struct Focus {
    double remaining;  // the fraction of the focus session still to run, 0 to 1
    bool operator==(const Focus&) const = default;
  };
  struct Quiet {
    std::string symbol;
    bool operator==(const Quiet&) const = default;
  };
  using Value = std::variant<BlockCase, Focus, Quiet>;

  // From one case's payload: NowLead lead = NowLead::Focus{0.4};
  template <class Case>
    requires std::is_constructible_v<Value, Case&&> && (!std::is_same_v<std::remove_cvref_t<Case>, NowLead>)
  NowLead(Case&& payload) : value_(std::forward<Case>(payload)) {}  // NOLINT(google-explicit-constructor)

  static NowLead block(std::string symbol, IdentityTone tone) { return BlockCase{std::move(symbol), tone}; }
  static NowLead focus(double remaining) { return Focus{remaining}; }
  static NowLead quiet(std::string symbol) { return Quiet{std::move(symbol)}; }

  const Value& value() const { return value_; }
  // The payload when the lead is of that case, else null: lead.as<NowLead::Focus>().
  template <class Case>
  const Case* as() const {
    return std::get_if<Case>(&value_);
  }

  bool operator==(const NowLead&) const = default;

 private:
  Value value_;
};

}  // namespace vossa::design
