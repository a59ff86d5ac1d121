#include <DomainModel/BlockPlan.h>
#include <DomainModel/Websites.h>

#include "ContentResolution.h"

#include <Foundation/Hash.h>
#include <Foundation/Text.h>

#include <algorithm>
#include <mutex>

namespace vossa::domain {

// ---- SourceContent -------------------------------------------------------------------------------

struct SourceContent::Body {
  BlockContent own;
  std::vector<std::shared_ptr<const AppList>> lists;
  // value(), made on first use when there are lists; without lists it is `own`.
  mutable std::once_flag resolvedOnce;
  mutable BlockContent resolved;

  const BlockContent& value() const {
    if (lists.empty()) return own;
    std::call_once(resolvedOnce, [this] {
      resolved = own;
      // The texts seen are views into own and the lists, which stay in place; never into the
      // websites being appended to.
      contentresolution_detail::SeenWebsites seen(own.websites.begin(), own.websites.end());
      contentresolution_detail::appendListsInOrder(resolved, seen, lists);
    });
    return resolved;
  }
};

namespace {
namespace VOSSA_FILE {

// Whether two lists give the same content: the same apps by key in order, categories and websites.
bool sameMembers(const AppList& a, const AppList& b) {
  if (&a == &b) return true;
  if (a.categories != b.categories || a.websites != b.websites) return false;
  const auto& x = a.apps();
  const auto& y = b.apps();
  return &x == &y || std::equal(x.begin(), x.end(), y.begin(), y.end(),
                                [](const AppRef& p, const AppRef& q) { return p.id == q.id; });
}

}  // namespace VOSSA_FILE
}  // namespace

SourceContent::SourceContent() = default;

SourceContent::SourceContent(BlockContent content)
    : body_(std::make_shared<const Body>(std::move(content), std::vector<std::shared_ptr<const AppList>>{})) {}

SourceContent::SourceContent(BlockContent own, std::vector<std::shared_ptr<const AppList>> lists)
    : body_(std::make_shared<const Body>(std::move(own), std::move(lists))) {}

const SourceContent::Body& SourceContent::body() const {
  static const Body nothing;
  return body_ ? *body_ : nothing;
}

const BlockContent& SourceContent::value() const { return body().value(); }
const BlockContent& SourceContent::own() const { return body().own; }
const std::vector<std::shared_ptr<const AppList>>& SourceContent::lists() const { return body().lists; }

bool SourceContent::isEmpty() const {
  return own().isEmpty() && std::all_of(lists().begin(), lists().end(), [](const auto& l) { return l->isEmpty(); });
}

bool SourceContent::operator==(const SourceContent& o) const {
  if (&body() == &o.body()) return true;
  // The same own items and lists with the same members resolve alike; anything else is compared
  // by what it resolves to.
  if (own() == o.own() &&
      std::equal(lists().begin(), lists().end(), o.lists().begin(), o.lists().end(),
                 [](const auto& a, const auto& b) { return VOSSA_FILE::sameMembers(*a, *b); }))
    return true;
  return value() == o.value();
}

// ---- ActiveSource --------------------------------------------------------------------------------

ActiveSource::ActiveSource(Kind kind, std::string name, DateInterval interval, Strictness strictness,
                           SourceContent content, std::optional<Date> occurrenceStart,
                           std::optional<Date> ultraHardUntil)
    : kind(kind),
      name(std::move(name)),
      interval(interval),
      strictness(strictness),
      sourceContent(std::move(content)),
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
         strictness == o.strictness && sourceContent == o.sourceContent && occurrenceStart == o.occurrenceStart &&
         ultraHardUntil == o.ultraHardUntil;
}

// ---- BlockPlan ------------------------------------------------------------------------------------

namespace {
namespace VOSSA_FILE {

constexpr std::size_t none = static_cast<std::size_t>(-1);

}  // namespace VOSSA_FILE
}  // namespace

// The plan's fields and the index built from them. The index views the fields' own storage, so a
// body is made in place once and never copied or moved; plans share it.
struct BlockPlan::Body {
  // The index's own types live inside the body, which is a class of the header's: a file-private
  // type would give its fields internal linkage.

  // An open-addressing table from text to a value that keeps the first value given for a text. The
  // texts are views into storage the owner keeps alive and in place.
  template <class Value>
  class TextIndex {
   public:
    // Room for n texts without the table filling past half.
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

  // Where a blocked website first appears: the first source that lists it, its place there (in
  // content order) and its text.
  struct SitePlace {
    std::uint32_t source = 0;
    std::uint32_t position = 0;
    std::string_view domain;
  };

  Body() = default;
  Body(std::vector<ActiveSource> sources, std::vector<UnlockGrant> unlocks, std::vector<UltraHardRun> runs,
       std::set<AppID> alwaysOpen, std::optional<Date> ultraHardCapAt, std::optional<double> ultraHardEndsIn)
      : sources(std::move(sources)),
        unlocks(std::move(unlocks)),
        runs(std::move(runs)),
        alwaysOpen(std::move(alwaysOpen)),
        ultraHardCapAt(ultraHardCapAt),
        ultraHardEndsIn(ultraHardEndsIn) {
    buildIndex();
  }
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  // The index of the first source that shields the app (not looking at always-open apps), or none.
  std::size_t firstShielding(const AppID& app, const std::optional<AppCategory>& category) const;
  // The first source that blocks the normalised host and the place of the first of its domains,
  // in content order, that covers the host; nullopt when no source blocks it.
  std::optional<SitePlace> firstBlocking(std::string_view host) const;
  bool grantCovers(std::string_view host) const;
  bool grantsApp(const AppID& app) const { return grantedApps_.find(app.key()) != nullptr; }

  const std::vector<ActiveSource> sources;
  const std::vector<UnlockGrant> unlocks;
  const std::vector<UltraHardRun> runs;
  const std::set<AppID> alwaysOpen;
  const std::optional<Date> ultraHardCapAt;
  const std::optional<double> ultraHardEndsIn;

 private:
  void buildIndex();

  // App key -> first source naming it; category key -> first source; the first source holding the
  // games category; domain -> first place; app keys of app grants; domains of website grants.
  TextIndex<std::uint32_t> appSources_;
  std::vector<std::pair<std::string_view, std::uint32_t>> categorySources_;
  std::size_t gamesSource_ = VOSSA_FILE::none;
  TextIndex<SitePlace> siteSources_;
  TextIndex<bool> grantedApps_;
  TextIndex<bool> grantedSites_;
};

void BlockPlan::Body::buildIndex() {
  // A list that an earlier source names already has every member in the index with that source
  // (each text keeps its first source), so each list is walked once however many sources name it.
  std::vector<const AppList*> walked;
  auto isNew = [&](const AppList* list) {
    if (std::find(walked.begin(), walked.end(), list) != walked.end()) return false;
    walked.push_back(list);
    return true;
  };
  std::size_t apps = 0, sites = 0;
  for (const auto& s : sources) {
    apps += s.sourceContent.own().selection.apps.size();
    sites += s.sourceContent.own().websites.size();
    for (const auto& list : s.sourceContent.lists())
      if (isNew(list.get())) {
        apps += list->appCount();
        sites += list->siteCount();
      }
  }
  walked.clear();
  appSources_.reserve(apps);
  siteSources_.reserve(sites);
  const std::string& gamesKey = AppCategory::games().key();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    // Places count up in content order within the source; only their order matters.
    std::uint32_t place = 0;
    auto addCategories = [&](const std::set<AppCategory>& categories) {
      for (const auto& category : categories) {
        const std::string_view key = category.key();
        if (std::none_of(categorySources_.begin(), categorySources_.end(),
                         [&](const auto& e) { return e.first == key; }))
          categorySources_.emplace_back(key, index);
        if (key == gamesKey && gamesSource_ == VOSSA_FILE::none) gamesSource_ = i;
      }
    };
    auto addWebsites = [&](const std::vector<std::string>& websites) {
      for (const auto& site : websites) siteSources_.insert(site, SitePlace{index, place++, site});
    };
    const BlockContent& own = sources[i].sourceContent.own();
    for (const auto& app : own.selection.apps) appSources_.insert(app.key(), index);
    addCategories(own.selection.categories);
    addWebsites(own.websites);
    for (const auto& list : sources[i].sourceContent.lists()) {
      if (!isNew(list.get())) continue;
      for (const auto& app : list->apps()) appSources_.insert(app.id.key(), index);
      addCategories(list->categories);
      addWebsites(list->websites);
    }
  }
  grantedApps_.reserve(unlocks.size());
  grantedSites_.reserve(unlocks.size());
  for (const auto& grant : unlocks) {
    if (const auto* a = grant.target.asApp()) grantedApps_.insert(a->app.key(), true);
    if (const auto* w = grant.target.asWebsite()) grantedSites_.insert(w->domain, true);
  }
}

std::size_t BlockPlan::Body::firstShielding(const AppID& app, const std::optional<AppCategory>& category) const {
  std::size_t first = VOSSA_FILE::none;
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
std::optional<BlockPlan::Body::SitePlace> BlockPlan::Body::firstBlocking(std::string_view host) const {
  std::optional<SitePlace> first;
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

bool BlockPlan::Body::grantCovers(std::string_view host) const {
  if (grantedSites_.find(host)) return true;
  for (std::size_t i = 1; i <= host.size(); ++i)
    if (host[i - 1] == '.' && grantedSites_.find(host.substr(i))) return true;
  return false;
}

BlockPlan::BlockPlan(std::vector<ActiveSource> sources, std::vector<UnlockGrant> unlocks, std::vector<UltraHardRun> runs,
                     std::set<AppID> alwaysOpen, std::optional<Date> ultraHardCapAt,
                     std::optional<double> ultraHardEndsIn)
    : body_(std::make_shared<const Body>(std::move(sources), std::move(unlocks), std::move(runs),
                                         std::move(alwaysOpen), ultraHardCapAt, ultraHardEndsIn)) {}

const BlockPlan::Body& BlockPlan::body() const {
  static const Body emptyBody;
  return body_ ? *body_ : emptyBody;
}

const std::vector<ActiveSource>& BlockPlan::sources() const { return body().sources; }
const std::vector<UnlockGrant>& BlockPlan::unlocks() const { return body().unlocks; }
const std::vector<UltraHardRun>& BlockPlan::runs() const { return body().runs; }
const std::set<AppID>& BlockPlan::alwaysOpen() const { return body().alwaysOpen; }
const std::optional<Date>& BlockPlan::ultraHardCapAt() const { return body().ultraHardCapAt; }
const std::optional<double>& BlockPlan::ultraHardEndsIn() const { return body().ultraHardEndsIn; }

bool BlockPlan::operator==(const BlockPlan& o) const {
  const Body& a = body();
  const Body& b = o.body();
  return &a == &b || (a.sources == b.sources && a.unlocks == b.unlocks && a.runs == b.runs &&
                      a.alwaysOpen == b.alwaysOpen && a.ultraHardCapAt == b.ultraHardCapAt &&
                      a.ultraHardEndsIn == b.ultraHardEndsIn);
}

const BlockPlan& BlockPlan::empty() {
  static const BlockPlan plan;
  return plan;
}

std::optional<Strictness> BlockPlan::strictness() const {
  std::optional<Strictness> highest;
  for (const auto& s : sources())
    if (!highest || s.strictness > *highest) highest = s.strictness;
  return highest;
}

bool BlockPlan::isUltraHardRunning() const {
  return std::any_of(sources().begin(), sources().end(),
                     [](const ActiveSource& s) { return s.strictness == Strictness::ultraHard; });
}

bool BlockPlan::isOpen(const AppID& app, const std::optional<AppCategory>& category) const {
  if (alwaysOpen().contains(app)) return true;
  if (body().grantsApp(app)) return true;
  return body().firstShielding(app, category) == VOSSA_FILE::none;
}

bool BlockPlan::isOpen(std::string_view host) const {
  const std::string normalized = Websites::normalizedHost(host);
  if (body().grantCovers(normalized)) return true;
  return !body().firstBlocking(normalized);
}

const ActiveSource* BlockPlan::source(const std::optional<AppID>& app,
                                      const std::optional<AppCategory>& category) const {
  const auto& all = sources();
  if (app && !alwaysOpen().contains(*app))
    if (const std::size_t i = body().firstShielding(*app, category); i != VOSSA_FILE::none) return &all[i];
  return all.empty() ? nullptr : &all.front();
}

const ActiveSource* BlockPlan::source(std::string_view host) const {
  const auto& all = sources();
  if (const auto p = body().firstBlocking(Websites::normalizedHost(host))) return &all[p->source];
  return all.empty() ? nullptr : &all.front();
}

const ActiveSource* BlockPlan::source(const std::optional<UnlockTarget>& target,
                                      const std::optional<AppCategory>& category) const {
  if (!target) return sources().empty() ? nullptr : &sources().front();
  if (const auto* w = target->asWebsite()) return source(std::string_view(w->domain));
  return source(std::optional<AppID>(target->asApp()->app), category);
}

UnlockTarget BlockPlan::unlockTarget(std::string_view host) const {
  std::string normalized = Websites::normalizedHost(host);
  if (const auto p = body().firstBlocking(normalized))
    return UnlockTarget::website(std::string(p->domain));
  return UnlockTarget::website(std::move(normalized));
}

const UnlockGrant* BlockPlan::unlock(const UnlockTarget& target, Date date) const {
  for (const auto& grant : unlocks())
    if (grant.target == target && grant.isActive(date)) return &grant;
  return nullptr;
}

}  // namespace vossa::domain

std::size_t std::hash<vossa::domain::ActiveSource::Kind>::operator()(
    const vossa::domain::ActiveSource::Kind& k) const noexcept {
  std::size_t h = k.value().index();
  if (const auto* b = k.asBlock()) vossa::hashCombine(h, b->id);
  if (const auto* f = k.asFocus()) vossa::hashCombine(h, f->id);
  return h;
}

std::size_t std::hash<vossa::domain::ActiveSource>::operator()(
    const vossa::domain::ActiveSource& s) const noexcept {
  std::size_t h = vossa::hashValues(s.kind, vossa::text::nfc(s.name), s.interval.start(), s.interval.end(),
                                    s.strictness);
  const vossa::domain::BlockContent& content = s.content();
  vossa::hashCombineRange(h, content.selection.apps);
  vossa::hashCombineRange(h, content.selection.categories);
  vossa::hashCombineRange(h, content.websites);
  vossa::hashCombine(h, s.occurrenceStart, s.ultraHardUntil);
  return h;
}

std::size_t std::hash<vossa::domain::BlockPlan>::operator()(const vossa::domain::BlockPlan& p) const noexcept {
  std::size_t h = 0;
  vossa::hashCombineRange(h, p.sources());
  vossa::hashCombineRange(h, p.unlocks());
  vossa::hashCombineRange(h, p.runs());
  vossa::hashCombineRange(h, p.alwaysOpen());
  vossa::hashCombine(h, p.ultraHardCapAt(), p.ultraHardEndsIn());
  return h;
}
