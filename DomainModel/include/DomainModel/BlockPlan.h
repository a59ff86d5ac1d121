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
// None of these types has a JSON form.
//
// Names: the field ActiveSource.content is read through content(); the field sourceContent holds
// it in the resolved form it is worked out from. ActiveSource.Kind's cases hold their payloads in
// Kind::BlockCase, Kind::Focus and Kind::FocusFilterCase. shields(app:category:) is
// shields(app, category); blocks(website:) is blocks(host). On BlockPlan, isOpen(app:category:)
// and isOpen(website:) are the overloads isOpen(app, category) and isOpen(host);
// source(for:category:) with an AppID and with an UnlockTarget are the overloads
// source(optional<AppID>, category) and source(optional<UnlockTarget>, category);
// source(forWebsite:) is source(host); unlockTarget(forWebsite:) is unlockTarget(host);
// unlock(for:at:) is unlock(target, date). The source queries and unlock() answer with a pointer
// into the plan, nullptr for none.

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/UltraHardRun.h>
#include <DomainModel/UnlockGrant.h>

#include <Foundation/Date.h>
#include <Foundation/UUID.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vossa::domain {

// What one source blocks, kept as the source's own items plus the app lists it names, the lists
// shared rather than copied: one planning pass resolves each list once and every source naming it
// refers to the same list. value() is the BlockContent these resolve to (own items first, then the
// lists in order as Block::content resolves them), worked out on first use and kept; it is safe to
// ask from several threads. Copies share one unchanging body.
class SourceContent {
 public:
  // Nothing: no apps, categories or websites.
  SourceContent();
  // Exactly this content, websites as given.
  SourceContent(BlockContent content);
  // The own items (websites as given) followed by each list in order; no list may be null.
  SourceContent(BlockContent own, std::vector<std::shared_ptr<const AppList>> lists);

  const BlockContent& value() const;
  const BlockContent& own() const;
  const std::vector<std::shared_ptr<const AppList>>& lists() const;
  // No application, no category and no website, without working out value().
  bool isEmpty() const;

  // Equal values. Equal own items and lists with equal members answer without working out value().
  bool operator==(const SourceContent& o) const;

 private:
  struct Body;
  // The body, or the shared empty one in a moved-from content.
  const Body& body() const;

  std::shared_ptr<const Body> body_;
};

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
  SourceContent sourceContent;  // what content() resolves from
  Date occurrenceStart;  // with kind, names the occurrence for ending early and for Ultra Hard runs
  std::optional<Date> ultraHardUntil;  // the wall date at which the Ultra Hard run holding it ends

  // An absent occurrenceStart becomes the start of the interval; ultraHardUntil is kept as given.
  ActiveSource(Kind kind, std::string name, DateInterval interval, Strictness strictness, SourceContent content,
               std::optional<Date> occurrenceStart, std::optional<Date> ultraHardUntil);

  // What it blocks.
  const BlockContent& content() const { return sourceContent.value(); }

  std::optional<UUID> blockID() const;
  std::optional<UUID> focusID() const;
  // Only the Focus filter has no end.
  bool isOpenEnded() const { return kind.isFocusFilter(); }
  // Whether the content covers the application with the category it declares.
  bool shields(const AppID& app, const std::optional<AppCategory>& category) const {
    return content().contains(app, category);
  }
  // Whether some website of the content covers the host (exact text).
  bool blocks(std::string_view host) const { return content().contains(host); }

  // Every field equal; the name as canonically equal text, the content's websites in order.
  bool operator==(const ActiveSource& o) const;
};

// Made whole by its constructor and never changed after: the fields are read through accessors of
// the same names. The constructor also indexes the sources' apps, categories and websites and the
// grants' targets, so the queries for an app or a host take a few lookups whatever the plan's size;
// the answers are those of walking the sources in order. Equality and hashing ignore the index.
// Copies share one immutable body (fields and index together); a moved-from plan is the empty plan.
class BlockPlan {
 public:
  // No sources, unlocks or runs, nothing always open, both figures absent.
  BlockPlan() = default;
  BlockPlan(std::vector<ActiveSource> sources, std::vector<UnlockGrant> unlocks, std::vector<UltraHardRun> runs,
            std::set<AppID> alwaysOpen, std::optional<Date> ultraHardCapAt, std::optional<double> ultraHardEndsIn);

  const std::vector<ActiveSource>& sources() const;  // strictest first
  // The grants in force at the plan's moment, in input order.
  const std::vector<UnlockGrant>& unlocks() const;
  // The Ultra Hard runs as brought up to date for the moment.
  const std::vector<UltraHardRun>& runs() const;
  const std::set<AppID>& alwaysOpen() const;
  // When the running Ultra Hard stretch reaches 24 hours.
  const std::optional<Date>& ultraHardCapAt() const;
  // Trusted seconds until the first holding run ends.
  const std::optional<double>& ultraHardEndsIn() const;

  // The empty plan, made once and shared.
  static const BlockPlan& empty();

  bool isBlocking() const { return !sources().empty(); }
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

  bool operator==(const BlockPlan& o) const;

 private:
  struct Body;
  // The body, or the shared empty one when there is none (a default-made or moved-from plan).
  const Body& body() const;

  std::shared_ptr<const Body> body_;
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
