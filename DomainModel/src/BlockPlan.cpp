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
      ultraHardEndsIn_(ultraHardEndsIn) {
  buildIndex();
}

BlockPlan::BlockPlan(const BlockPlan& o)
    : sources_(o.sources_),
      unlocks_(o.unlocks_),
      runs_(o.runs_),
      alwaysOpen_(o.alwaysOpen_),
      ultraHardCapAt_(o.ultraHardCapAt_),
      ultraHardEndsIn_(o.ultraHardEndsIn_) {
  buildIndex();
}

BlockPlan& BlockPlan::operator=(const BlockPlan& o) {
  if (this != &o) *this = BlockPlan(o);
  return *this;
}

// Moving the containers keeps their elements where they are, so the index's views stay valid.
BlockPlan::BlockPlan(BlockPlan&& o) noexcept
    : sources_(std::move(o.sources_)),
      unlocks_(std::move(o.unlocks_)),
      runs_(std::move(o.runs_)),
      alwaysOpen_(std::move(o.alwaysOpen_)),
      ultraHardCapAt_(o.ultraHardCapAt_),
      ultraHardEndsIn_(o.ultraHardEndsIn_),
      appSources_(std::move(o.appSources_)),
      categorySources_(std::move(o.categorySources_)),
      gamesSource_(o.gamesSource_),
      siteSources_(std::move(o.siteSources_)),
      grantedApps_(std::move(o.grantedApps_)),
      grantedSites_(std::move(o.grantedSites_)) {
  o.sources_.clear();
  o.unlocks_.clear();
  o.dropIndex();
}

BlockPlan& BlockPlan::operator=(BlockPlan&& o) noexcept {
  if (this == &o) return *this;
  sources_ = std::move(o.sources_);
  unlocks_ = std::move(o.unlocks_);
  runs_ = std::move(o.runs_);
  alwaysOpen_ = std::move(o.alwaysOpen_);
  ultraHardCapAt_ = o.ultraHardCapAt_;
  ultraHardEndsIn_ = o.ultraHardEndsIn_;
  appSources_ = std::move(o.appSources_);
  categorySources_ = std::move(o.categorySources_);
  gamesSource_ = o.gamesSource_;
  siteSources_ = std::move(o.siteSources_);
  grantedApps_ = std::move(o.grantedApps_);
  grantedSites_ = std::move(o.grantedSites_);
  o.sources_.clear();
  o.unlocks_.clear();
  o.dropIndex();
  return *this;
}

void BlockPlan::dropIndex() {
  appSources_.clear();
  categorySources_.clear();
  gamesSource_ = none;
  siteSources_.clear();
  grantedApps_.clear();
  grantedSites_.clear();
}

void BlockPlan::buildIndex() {
  dropIndex();
  std::size_t apps = 0, sites = 0;
  for (const auto& s : sources_) {
    apps += s.content.selection.apps.size();
    sites += s.content.websites.size();
  }
  appSources_.reserve(apps);
  siteSources_.reserve(sites);
  const std::string& gamesKey = AppCategory::games().key();
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    const BlockContent& content = sources_[i].content;
    for (const auto& app : content.selection.apps) appSources_.insert(app.key(), index);
    for (const auto& category : content.selection.categories) {
      const std::string_view key = category.key();
      if (std::none_of(categorySources_.begin(), categorySources_.end(), [&](const auto& e) { return e.first == key; }))
        categorySources_.emplace_back(key, index);
      if (key == gamesKey && gamesSource_ == none) gamesSource_ = i;
    }
    for (std::size_t p = 0; p < content.websites.size(); ++p)
      siteSources_.insert(content.websites[p], blockplan_detail::SitePlace{index, static_cast<std::uint32_t>(p)});
  }
  grantedApps_.reserve(unlocks_.size());
  grantedSites_.reserve(unlocks_.size());
  for (const auto& grant : unlocks_) {
    if (const auto* a = grant.target.asApp()) grantedApps_.insert(a->app.key(), true);
    if (const auto* w = grant.target.asWebsite()) grantedSites_.insert(w->domain, true);
  }
}

std::size_t BlockPlan::firstShielding(const AppID& app, const std::optional<AppCategory>& category) const {
  std::size_t first = none;
  if (const auto* i = appSources_.find(app.key())) first = *i;
  if (!category) return first;
  // Only a category itself or the games category can cover a category.
  for (const auto& [key, index] : categorySources_)
    if (key == category->key()) {
      first = std::min<std::size_t>(first, index);
      break;
    }
  if (gamesSource_ < first && AppCategory::games().covers(*category)) first = gamesSource_;
  return first;
}

// A domain covers the host when it equals the host or a part of it that follows a ".", so the
// host's own text and each such part are looked up; the earliest source wins, and within it the
// earliest domain.
std::optional<blockplan_detail::SitePlace> BlockPlan::firstBlocking(std::string_view host) const {
  std::optional<blockplan_detail::SitePlace> first;
  auto consider = [&](std::string_view suffix) {
    const auto* p = siteSources_.find(suffix);
    if (p && (!first || p->source < first->source || (p->source == first->source && p->position < first->position)))
      first = *p;
  };
  consider(host);
  for (std::size_t i = 1; i <= host.size(); ++i)
    if (host[i - 1] == '.') consider(host.substr(i));
  return first;
}

bool BlockPlan::grantCovers(std::string_view host) const {
  if (grantedSites_.find(host)) return true;
  for (std::size_t i = 1; i <= host.size(); ++i)
    if (host[i - 1] == '.' && grantedSites_.find(host.substr(i))) return true;
  return false;
}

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
  if (grantedApps_.find(app.key())) return true;
  return firstShielding(app, category) == none;
}

bool BlockPlan::isOpen(std::string_view host) const {
  const std::string normalized = Websites::normalizedHost(host);
  if (grantCovers(normalized)) return true;
  return !firstBlocking(normalized);
}

const ActiveSource* BlockPlan::source(const std::optional<AppID>& app,
                                      const std::optional<AppCategory>& category) const {
  if (app && !alwaysOpen_.contains(*app))
    if (const std::size_t i = firstShielding(*app, category); i != none) return &sources_[i];
  return sources_.empty() ? nullptr : &sources_.front();
}

const ActiveSource* BlockPlan::source(std::string_view host) const {
  if (const auto p = firstBlocking(Websites::normalizedHost(host))) return &sources_[p->source];
  return sources_.empty() ? nullptr : &sources_.front();
}

const ActiveSource* BlockPlan::source(const std::optional<UnlockTarget>& target,
                                      const std::optional<AppCategory>& category) const {
  if (!target) return sources_.empty() ? nullptr : &sources_.front();
  if (const auto* w = target->asWebsite()) return source(std::string_view(w->domain));
  return source(std::optional<AppID>(target->asApp()->app), category);
}

UnlockTarget BlockPlan::unlockTarget(std::string_view host) const {
  std::string normalized = Websites::normalizedHost(host);
  if (const auto p = firstBlocking(normalized)) return UnlockTarget::website(sources_[p->source].content.websites[p->position]);
  return UnlockTarget::website(std::move(normalized));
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
