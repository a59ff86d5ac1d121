// The figures the main window, the popover and the first-run flow read from the model, and the
// small operations they call: adding a list, an app or a website, retrying blocking, the login
// item and the window-access and browser permissions. The figures are computed on every read and
// keep nothing.
#include <VossaAppCore/AppModel.h>

#include <DomainModel/Websites.h>

#include <algorithm>
#include <vector>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

// The calendar days a rolling range covers, today included.
std::int64_t rollingDays(domain::InsightsRange range) {
  return range == domain::InsightsRange::week ? 7 : 30;
}

}  // namespace VOSSA_FILE
}  // namespace

int AppModel::daysOfUse() const {
  if (!firstUse_) return 0;
  const Calendar calendar = env_.calendar();
  std::optional<Date> firstDay = calendar.startOfDay(*firstUse_);
  std::optional<Date> today = calendar.startOfDay(now->wall);
  int days = 0;
  if (firstDay && today) {
    if (auto difference = calendar.dateComponents({Calendar::Component::day}, *firstDay, *today)) {
      days = difference->day.value_or(0);
    }
  }
  // A clock set back before the first use counts no day of use rather than a negative number.
  return std::max(0, days + 1);
}

DateInterval AppModel::rollingInterval(domain::InsightsRange range) const {
  const Calendar calendar = env_.calendar();
  const Date today = calendar.startOfDay(now->wall).value_or(now->wall);
  const Date start = calendar.date(Calendar::Component::day, 1 - VOSSA_FILE::rollingDays(range), today).value_or(today);
  const Date end = calendar.date(Calendar::Component::day, 1, today).value_or(today);
  return DateInterval(start, std::max(start, end));
}

domain::InsightsSummary AppModel::rollingInsights(domain::InsightsRange range) const {
  const DateInterval interval = rollingInterval(range);
  std::vector<domain::ActivityEvent> inRange;
  inRange.reserve(events->size());
  for (const domain::ActivityEvent& event : *events) {
    if (interval.contains(event.date())) inRange.push_back(event);
  }
  // Built for thirty days and cut to the range, so the week's days are the last seven of them.
  domain::InsightsSummary summary =
      domain::Insights::summary(inRange, domain::InsightsRange::thirtyDays, now->wall, env_.calendar(), firstUse_);
  const auto keep = static_cast<std::size_t>(VOSSA_FILE::rollingDays(range));
  if (summary.days.size() > keep) summary.days.erase(summary.days.begin(), summary.days.end() - keep);
  summary.breathingDays = std::count_if(summary.days.begin(), summary.days.end(),
                                        [](const domain::InsightsSummary::Day& d) { return d.breaths > 0; });
  summary.totalDays = static_cast<std::int64_t>(summary.days.size());
  return summary;
}

std::optional<domain::ActiveSource> AppModel::runningSource(const std::optional<UUID>& blockID,
                                                             const std::optional<UUID>& focusID) const {
  if (!blockID && !focusID) return std::nullopt;
  for (const domain::ActiveSource& source : plan->sources()) {
    if (blockID ? source.blockID() == blockID : source.focusID() == focusID) return source;
  }
  return std::nullopt;
}

Date AppModel::emergencyExitsReset() const { return ledger->nextReset(now->wall, env_.calendar()); }

std::optional<std::string> AppModel::nextStartPhrase(const domain::ActiveSource& source) const {
  std::optional<UUID> id = source.blockID();
  if (!id) return std::nullopt;
  std::optional<domain::Block> b = block(*id);
  if (!b) return std::nullopt;
  std::optional<DateInterval> next = b->schedule.nextOccurrenceAfter(source.interval.start(), env_.calendar());
  if (!next) return std::nullopt;
  return relativePhrase(next->start());
}

std::optional<double> AppModel::screenTimeOn(Date date) const {
  const Calendar calendar = env_.calendar();
  const domain::LocalDay day(date, calendar);
  const domain::ScreenTime settled = screenTime->settled(now->wall, calendar);
  if (!settled.isMeasured(day)) return std::nullopt;
  return settled.total(day);
}

std::vector<domain::AppTime> AppModel::screenTimeAppsToday() const {
  const Calendar calendar = env_.calendar();
  return screenTime->settled(now->wall, calendar).apps(domain::LocalDay(now->wall, calendar));
}

std::optional<double> AppModel::screenTimeRecentAverage() const {
  return screenTime->recentAverage(now->wall, 7, env_.calendar());
}

bool AppModel::isAccessibilityTrusted() const { return env_.setup->isAccessibilityTrusted(); }

EditResult AppModel::add(const UUID& listID, const UUID& blockID) {
  executor_.assertMainThread();
  std::optional<domain::Block> edited = block(blockID);
  if (!edited || std::ranges::find(edited->listIDs, listID) != edited->listIDs.end() || !list(listID)) return {};
  edited->listIDs.push_back(listID);
  return save(*edited);
}

EditResult AppModel::add(const domain::AppRef& app, const UUID& listID) {
  executor_.assertMainThread();
  std::optional<domain::AppList> edited = list(listID);
  if (!edited || edited->contains(app.id)) return {};
  edited->add(app);
  return save(*edited);
}

EditResult AppModel::add(const std::string& website, const UUID& listID) {
  executor_.assertMainThread();
  std::optional<domain::AppList> edited = list(listID);
  if (!edited) return {};
  // A list holds only domains: anything else would be stored and never match a host.
  std::optional<std::string> cleaned = domain::Websites::clean(website);
  if (!cleaned || std::ranges::find(edited->websites, *cleaned) != edited->websites.end()) return {};
  if (edited->websites.size() >= domain::Websites::cap) {
    return unexpected(EditRefusal::problems({domain::BlockProblem::tooManyWebsites(edited->websites.size() + 1)}));
  }
  edited->websites.push_back(*cleaned);
  return save(*edited);
}

void AppModel::retryBlocking() {
  executor_.assertMainThread();
  env_.blocking->stop();
  env_.blocking->start();
  env_.blocking->recheckHealth();
  refresh();
}

void AppModel::turnLoginItemBackOn() {
  executor_.assertMainThread();
  if (env_.isSeeded) return;
  env_.setup->setLoginItem(true, guarded(alive_, [this](LoginItemState state) {
                             executor_.assertMainThread();
                             // Not enabled afterwards: registering failed, or the user has to
                             // approve the item in the settings. Either way the user fixes it there.
                             if (state != LoginItemState::enabled) env_.setup->open(SystemSettingsPane::loginItems);
                             env_.blocking->recheckHealth();
                           }));
}

void AppModel::askForAccessibility() {
  executor_.assertMainThread();
  env_.setup->promptAccessibility();
}

bool AppModel::checkAccessibility() {
  executor_.assertMainThread();
  const bool trusted = env_.setup->isAccessibilityTrusted();
  if (trusted != health->accessibility) env_.blocking->recheckHealth();
  return trusted;
}

void AppModel::allow(const KnownBrowser& browser, std::function<void(BrowserCoverage::State)> done) {
  executor_.assertMainThread();
  // The consent dialog may stay open for long; the blocking service is kept for the re-check even
  // if the model goes meanwhile, and the caller is answered either way.
  env_.setup->requestAutomation(browser, [blocking = env_.blocking, done = std::move(done)](BrowserCoverage::State state) {
    blocking->recheckHealth();
    if (done) done(state);
  });
}

}  // namespace vossa::appcore
