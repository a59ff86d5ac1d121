#include <DomainModel/BlockPlan.h>
#include <DomainModel/Websites.h>

#include <Foundation/Text.h>

#include <algorithm>

namespace vossa::domain {

namespace blockplan_detail {

std::size_t combine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

std::size_t hashOptionalDate(const std::optional<Date>& d) {
  return d ? combine(1, std::hash<Date>{}(*d)) : 0;
}

std::size_t hashContent(const BlockContent& c) {
  std::size_t h = 0;
  for (const auto& app : c.selection.apps) h = combine(h, std::hash<AppID>{}(app));
  h = combine(h, c.selection.apps.size());
  for (const auto& category : c.selection.categories) h = combine(h, std::hash<AppCategory>{}(category));
  h = combine(h, c.selection.categories.size());
  for (const auto& site : c.websites) h = combine(h, std::hash<std::string>{}(site));
  return combine(h, c.websites.size());
}

// A host from outside, normalised, with what a domain must be to cover it: the host itself or a
// part of it that follows a ".". Comparing lengths first keeps the walk over every website of every
// source cheap; the answers are those of Websites::covers.
class HostQuery {
 public:
  explicit HostQuery(std::string_view host) : host_(Websites::normalizedHost(host)) {
    lengths_.push_back(host_.size());
    for (std::size_t i = 1; i <= host_.size(); ++i)
      if (host_[i - 1] == '.') lengths_.push_back(host_.size() - i);
  }

  const std::string& host() const { return host_; }

  bool coveredBy(std::string_view domain) const {
    if (std::find(lengths_.begin(), lengths_.end(), domain.size()) == lengths_.end()) return false;
    return std::string_view(host_).substr(host_.size() - domain.size()) == domain;
  }
  // The first domain of the list that covers the host.
  const std::string* match(const std::vector<std::string>& domains) const {
    for (const auto& d : domains)
      if (coveredBy(d)) return &d;
    return nullptr;
  }
  bool blockedBy(const ActiveSource& s) const { return match(s.content.websites) != nullptr; }

 private:
  std::string host_;
  std::vector<std::size_t> lengths_;
};

}  // namespace blockplan_detail

// ---- ActiveSource --------------------------------------------------------------------------------

ActiveSource::ActiveSource(Kind kind, std::string name, DateInterval interval, Strictness strictness,
                           BlockContent content, std::optional<Date> occurrenceStart,
                           std::optional<Date> ultraHardUntil)
    : kind(kind),
      name(std::move(name)),
      interval(interval),
      strictness(strictness),
      content(std::move(content)),
      occurrenceStart(occurrenceStart.value_or(interval.start())),
      ultraHardUntil(ultraHardUntil) {}

std::optional<UUID> ActiveSource::blockID() const {
  if (const auto* b = kind.asBlock()) return b->id;
  return std::nullopt;
}

std::optional<UUID> ActiveSource::focusID() const {
  if (const auto* f = kind.asFocus()) return f->id;
  return std::nullopt;
}

bool ActiveSource::operator==(const ActiveSource& o) const {
  return kind == o.kind && text::canonicallyEqual(name, o.name) && interval == o.interval &&
         strictness == o.strictness && content == o.content && occurrenceStart == o.occurrenceStart &&
         ultraHardUntil == o.ultraHardUntil;
}

// ---- BlockPlan ------------------------------------------------------------------------------------

BlockPlan::BlockPlan(std::vector<ActiveSource> sources, std::vector<UnlockGrant> unlocks, std::vector<UltraHardRun> runs,
                     std::set<AppID> alwaysOpen, std::optional<Date> ultraHardCapAt,
                     std::optional<double> ultraHardEndsIn)
    : sources_(std::move(sources)),
      unlocks_(std::move(unlocks)),
      runs_(std::move(runs)),
      alwaysOpen_(std::move(alwaysOpen)),
      ultraHardCapAt_(ultraHardCapAt),
      ultraHardEndsIn_(ultraHardEndsIn) {}

const BlockPlan& BlockPlan::empty() {
  static const BlockPlan plan;
  return plan;
}

std::optional<Strictness> BlockPlan::strictness() const {
  std::optional<Strictness> highest;
  for (const auto& s : sources_)
    if (!highest || s.strictness > *highest) highest = s.strictness;
  return highest;
}

bool BlockPlan::isUltraHardRunning() const {
  return std::any_of(sources_.begin(), sources_.end(),
                     [](const ActiveSource& s) { return s.strictness == Strictness::ultraHard; });
}

bool BlockPlan::isOpen(const AppID& app, const std::optional<AppCategory>& category) const {
  if (alwaysOpen_.contains(app)) return true;
  for (const auto& grant : unlocks_)
    if (grant.target.opens(app)) return true;
  if (sources_.empty()) return true;
  return std::none_of(sources_.begin(), sources_.end(),
                      [&](const ActiveSource& s) { return s.shields(app, category); });
}

bool BlockPlan::isOpen(std::string_view host) const {
  const blockplan_detail::HostQuery q(host);
  for (const auto& grant : unlocks_)
    if (const auto* w = grant.target.asWebsite(); w && q.coveredBy(w->domain)) return true;
  if (sources_.empty()) return true;
  return std::none_of(sources_.begin(), sources_.end(), [&](const ActiveSource& s) { return q.blockedBy(s); });
}

const ActiveSource* BlockPlan::source(const std::optional<AppID>& app,
                                      const std::optional<AppCategory>& category) const {
  if (app && !alwaysOpen_.contains(*app)) {
    for (const auto& s : sources_)
      if (s.shields(*app, category)) return &s;
  }
  return sources_.empty() ? nullptr : &sources_.front();
}

const ActiveSource* BlockPlan::source(std::string_view host) const {
  const blockplan_detail::HostQuery q(host);
  for (const auto& s : sources_)
    if (q.blockedBy(s)) return &s;
  return sources_.empty() ? nullptr : &sources_.front();
}

const ActiveSource* BlockPlan::source(const std::optional<UnlockTarget>& target,
                                      const std::optional<AppCategory>& category) const {
  if (!target) return sources_.empty() ? nullptr : &sources_.front();
  if (const auto* w = target->asWebsite()) return source(std::string_view(w->domain));
  return source(std::optional<AppID>(target->asApp()->app), category);
}

UnlockTarget BlockPlan::unlockTarget(std::string_view host) const {
  const blockplan_detail::HostQuery q(host);
  for (const auto& s : sources_)
    if (const std::string* domain = q.match(s.content.websites)) return UnlockTarget::website(*domain);
  return UnlockTarget::website(q.host());
}

const UnlockGrant* BlockPlan::unlock(const UnlockTarget& target, Date date) const {
  for (const auto& grant : unlocks_)
    if (grant.target == target && grant.isActive(date)) return &grant;
  return nullptr;
}

}  // namespace vossa::domain

std::size_t std::hash<vossa::domain::ActiveSource::Kind>::operator()(
    const vossa::domain::ActiveSource::Kind& k) const noexcept {
  using vossa::domain::blockplan_detail::combine;
  std::size_t h = k.value().index();
  if (const auto* b = k.asBlock()) return combine(h, std::hash<vossa::UUID>{}(b->id));
  if (const auto* f = k.asFocus()) return combine(h, std::hash<vossa::UUID>{}(f->id));
  return h;
}

std::size_t std::hash<vossa::domain::ActiveSource>::operator()(
    const vossa::domain::ActiveSource& s) const noexcept {
  using namespace vossa::domain::blockplan_detail;
  std::size_t h = std::hash<vossa::domain::ActiveSource::Kind>{}(s.kind);
  h = combine(h, std::hash<std::string>{}(vossa::text::nfc(s.name)));
  h = combine(h, std::hash<vossa::Date>{}(s.interval.start()));
  h = combine(h, std::hash<vossa::Date>{}(s.interval.end()));
  h = combine(h, static_cast<std::size_t>(s.strictness));
  h = combine(h, hashContent(s.content));
  h = combine(h, std::hash<vossa::Date>{}(s.occurrenceStart));
  return combine(h, hashOptionalDate(s.ultraHardUntil));
}

std::size_t std::hash<vossa::domain::BlockPlan>::operator()(const vossa::domain::BlockPlan& p) const noexcept {
  using namespace vossa::domain::blockplan_detail;
  std::size_t h = 0;
  for (const auto& s : p.sources()) h = combine(h, std::hash<vossa::domain::ActiveSource>{}(s));
  h = combine(h, p.sources().size());
  for (const auto& g : p.unlocks()) h = combine(h, std::hash<vossa::domain::UnlockGrant>{}(g));
  h = combine(h, p.unlocks().size());
  for (const auto& r : p.runs()) h = combine(h, std::hash<vossa::domain::UltraHardRun>{}(r));
  h = combine(h, p.runs().size());
  for (const auto& app : p.alwaysOpen()) h = combine(h, std::hash<vossa::domain::AppID>{}(app));
  h = combine(h, p.alwaysOpen().size());
  h = combine(h, hashOptionalDate(p.ultraHardCapAt()));
  // 0 and -0 are equal, so they hash alike.
  return combine(h, p.ultraHardEndsIn() ? combine(1, std::hash<double>{}(*p.ultraHardEndsIn() == 0 ? 0.0
                                                                                                : *p.ultraHardEndsIn()))
                                      : 0);
}
