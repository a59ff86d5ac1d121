#pragma once
// What blocks at one moment. ActiveSource is one thing that blocks (a Block's occurrence, the focus
// session or the Focus filter); BlockPlan is the planner's answer for a moment: the sources,
// strictest first, the unlock grants in force, the Ultra Hard runs as brought up to date, the apps
// that are never blocked, and when the running Ultra Hard stretch reaches its cap and its first run
// ends. Blocking, the pause veil and the interface ask the plan's queries; none reads a clock.
//
// Hosts: the website queries of BlockPlan (isOpen, source and unlockTarget for a host) take hosts
// as a browser or the pause page hands them over, and compare them after Websites::normalizedHost
// (so "YouTube.com." meets "youtube.com"). ActiveSource::blocks and the grant lookup unlock() compare
// exact text.
//
// Neither type has a JSON form.
//
// Names: ActiveSource.Kind's cases hold their payloads in Kind::BlockCase, Kind::Focus and
// Kind::FocusFilterCase. shields(app:category:) is shields(app, category); blocks(website:) is
// blocks(host). On BlockPlan, isOpen(app:category:) and isOpen(website:) are the overloads
// isOpen(app, category) and isOpen(host); source(for:category:) with an AppID and with an
// UnlockTarget are the overloads source(optional<AppID>, category) and
// source(optional<UnlockTarget>, category); source(forWebsite:) is source(host);
// unlockTarget(forWebsite:) is unlockTarget(host); unlock(for:at:) is unlock(target, date). The
// source queries and unlock() answer with a pointer into the plan, nullptr for none.

#include <DomainModel/AppID.h>
#include <DomainModel/Block.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/UltraHardRun.h>
#include <DomainModel/UnlockGrant.h>

#include <Foundation/Date.h>
#include <Foundation/UUID.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vossa::domain {

struct ActiveSource {
  // What blocks. Equal when the same case with the same id.
  class Kind {
   public:
    struct BlockCase {
      UUID id;
      bool operator==(const BlockCase&) const = default;
    };
    struct Focus {
      UUID id;
      bool operator==(const Focus&) const = default;
    };
    // There is at most one Focus filter, so it carries nothing.
    struct FocusFilterCase {
      bool operator==(const FocusFilterCase&) const = default;
    };
    using Value = std::variant<BlockCase, Focus, FocusFilterCase>;

    Kind(Value value) : value_(value) {}
    static Kind block(UUID id) { return Kind(BlockCase{id}); }
    static Kind focus(UUID id) { return Kind(Focus{id}); }
    static Kind focusFilter() { return Kind(FocusFilterCase{}); }

    const Value& value() const { return value_; }
    const BlockCase* asBlock() const { return std::get_if<BlockCase>(&value_); }
    const Focus* asFocus() const { return std::get_if<Focus>(&value_); }
    bool isFocusFilter() const { return std::holds_alternative<FocusFilterCase>(value_); }

    bool operator==(const Kind&) const = default;

   private:
    Value value_;
  };

  Kind kind;
  std::string name;      // the Block's name, or the display name of the focus session or Focus filter
  DateInterval interval;  // the wall-clock span in which it blocks
  Strictness strictness = Strictness::gentle;
  BlockContent content;
  Date occurrenceStart;  // with kind, names the occurrence for ending early and for Ultra Hard runs
  std::optional<Date> ultraHardUntil;  // the wall date at which the Ultra Hard run holding it ends

  // An absent occurrenceStart becomes the start of the interval; ultraHardUntil is kept as given.
  ActiveSource(Kind kind, std::string name, DateInterval interval, Strictness strictness, BlockContent content,
               std::optional<Date> occurrenceStart, std::optional<Date> ultraHardUntil);

  std::optional<UUID> blockID() const;
  std::optional<UUID> focusID() const;
  // Only the Focus filter has no end.
  bool isOpenEnded() const { return kind.isFocusFilter(); }
  // Whether the content covers the application with the category it declares.
  bool shields(const AppID& app, const std::optional<AppCategory>& category) const {
    return content.contains(app, category);
  }
  // Whether some website of the content covers the host (exact text).
  bool blocks(std::string_view host) const { return content.contains(host); }

  // Every field equal; the name as canonically equal text, the content's websites in order.
  bool operator==(const ActiveSource& o) const;
};

namespace blockplan_detail {

// An open-addressing table from text to a value that keeps the first value given for a text. The
// texts are views into storage the owner keeps alive and in place.
template <class Value>
class TextIndex {
 public:
  // Room for n texts without the table filling past half.
  void clear() { slots_.clear(); }
  void reserve(std::size_t n) {
    std::size_t capacity = 8;
    while (capacity < 2 * n) capacity *= 2;
    slots_.assign(capacity, Slot{});
  }
  // Adds the text unless it is already there; returns whether it was added.
  bool insert(std::string_view text, Value value) {
    const std::size_t h = std::hash<std::string_view>{}(text);
    for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
      Slot& slot = slots_[i];
      if (!slot.used) {
        slot = Slot{text, h, value, true};
        return true;
      }
      if (slot.hash == h && slot.text == text) return false;
    }
  }
  const Value* find(std::string_view text) const {
    if (slots_.empty()) return nullptr;
    const std::size_t h = std::hash<std::string_view>{}(text);
    for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
      const Slot& slot = slots_[i];
      if (!slot.used) return nullptr;
      if (slot.hash == h && slot.text == text) return &slot.value;
    }
  }

 private:
  struct Slot {
    std::string_view text;
    std::size_t hash = 0;
    Value value{};
    bool used = false;
  };
  std::size_t mask() const { return slots_.size() - 1; }
  std::vector<Slot> slots_;
};

// Where a blocked website first appears: the first source that lists it and its place there.
struct SitePlace {
  std::uint32_t source = 0;
  std::uint32_t position = 0;
};

}  // namespace blockplan_detail

// Made whole by its constructor and never changed after: the fields are read through accessors of
// the same names. The constructor also indexes the sources' apps, categories and websites and the
// grants' targets, so the queries for an app or a host take a few lookups whatever the plan's size;
// the answers are those of walking the sources in order. Equality and hashing ignore the index.
class BlockPlan {
 public:
  // No sources, unlocks or runs, nothing always open, both figures absent.
  BlockPlan() = default;
  BlockPlan(std::vector<ActiveSource> sources, std::vector<UnlockGrant> unlocks, std::vector<UltraHardRun> runs,
            std::set<AppID> alwaysOpen, std::optional<Date> ultraHardCapAt, std::optional<double> ultraHardEndsIn);
  // The index refers into the plan's own storage: a copy builds its own, a move carries it along
  // (the storage moves with it).
  BlockPlan(const BlockPlan& o);
  BlockPlan& operator=(const BlockPlan& o);
  BlockPlan(BlockPlan&& o) noexcept;
  BlockPlan& operator=(BlockPlan&& o) noexcept;

  const std::vector<ActiveSource>& sources() const { return sources_; }  // strictest first
  // The grants in force at the plan's moment, in input order.
  const std::vector<UnlockGrant>& unlocks() const { return unlocks_; }
  // The Ultra Hard runs as brought up to date for the moment.
  const std::vector<UltraHardRun>& runs() const { return runs_; }
  const std::set<AppID>& alwaysOpen() const { return alwaysOpen_; }
  // When the running Ultra Hard stretch reaches 24 hours.
  const std::optional<Date>& ultraHardCapAt() const { return ultraHardCapAt_; }
  // Trusted seconds until the first holding run ends.
  const std::optional<double>& ultraHardEndsIn() const { return ultraHardEndsIn_; }

  // The empty plan, made once and shared.
  static const BlockPlan& empty();

  bool isBlocking() const { return !sources_.empty(); }
  // The highest strictness among the sources; absent when there are none.
  std::optional<Strictness> strictness() const;
  bool isUltraHardRunning() const;

  // Always open, or unlocked by an app grant, or shielded by no source.
  bool isOpen(const AppID& app, const std::optional<AppCategory>& category) const;
  // Unlocked by a grant for the host's domain (or a parent domain), or blocked by no source.
  // There is no always-open rule for websites.
  bool isOpen(std::string_view host) const;

  // The first source that shields the app when it is given and not always open; otherwise, or when
  // no source shields it, the first source of the plan. nullptr for a plan without sources.
  const ActiveSource* source(const std::optional<AppID>& app, const std::optional<AppCategory>& category) const;
  // The first source that blocks the host, else the first source of the plan; nullptr without sources.
  const ActiveSource* source(std::string_view host) const;
  // A website target asks source(host) with its domain; an app target asks the app form with its
  // AppID and the category; no target gives the plan's first source.
  const ActiveSource* source(const std::optional<UnlockTarget>& target,
                             const std::optional<AppCategory>& category) const;

  // The website target an unlock of the host should carry: the first domain, in content order, of
  // the first source that blocks the host; the host itself when no source blocks it.
  UnlockTarget unlockTarget(std::string_view host) const;
  // The first grant in unlocks whose target equals this one exactly (a subdomain does not find its
  // domain's grant) and that is active at the date; nullptr when none.
  const UnlockGrant* unlock(const UnlockTarget& target, Date date) const;

  bool operator==(const BlockPlan& o) const {
    return sources_ == o.sources_ && unlocks_ == o.unlocks_ && runs_ == o.runs_ && alwaysOpen_ == o.alwaysOpen_ &&
           ultraHardCapAt_ == o.ultraHardCapAt_ && ultraHardEndsIn_ == o.ultraHardEndsIn_;
  }

 private:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  void buildIndex();
  // Leaves a moved-from plan answering as one without sources.
  void dropIndex();
  // The index of the first source that shields the app (not looking at always-open apps), or none.
  std::size_t firstShielding(const AppID& app, const std::optional<AppCategory>& category) const;
  // The first source that blocks the normalised host and the place of the first of its domains,
  // in content order, that covers the host; nullopt when no source blocks it.
  std::optional<blockplan_detail::SitePlace> firstBlocking(std::string_view host) const;
  bool grantCovers(std::string_view host) const;

  std::vector<ActiveSource> sources_;
  std::vector<UnlockGrant> unlocks_;
  std::vector<UltraHardRun> runs_;
  std::set<AppID> alwaysOpen_;
  std::optional<Date> ultraHardCapAt_;
  std::optional<double> ultraHardEndsIn_;

  // Derived from the fields above by buildIndex; views into them.
  blockplan_detail::TextIndex<std::uint32_t> appSources_;       // app key -> first source naming it
  std::vector<std::pair<std::string_view, std::uint32_t>> categorySources_;  // category key -> first source
  std::size_t gamesSource_ = none;                             // the first source holding the games category
  blockplan_detail::TextIndex<blockplan_detail::SitePlace> siteSources_;  // domain -> first place
  blockplan_detail::TextIndex<bool> grantedApps_;              // app keys of app grants
  blockplan_detail::TextIndex<bool> grantedSites_;             // domains of website grants
};

}  // namespace vossa::domain

template <>
struct std::hash<vossa::domain::ActiveSource::Kind> {
  // The case index (0 block, 1 focus, 2 focusFilter), then the id where there is one.
  std::size_t operator()(const vossa::domain::ActiveSource::Kind& k) const noexcept;
};

template <>
struct std::hash<vossa::domain::ActiveSource> {
  std::size_t operator()(const vossa::domain::ActiveSource& s) const noexcept;
};

template <>
struct std::hash<vossa::domain::BlockPlan> {
  std::size_t operator()(const vossa::domain::BlockPlan& p) const noexcept;
};
