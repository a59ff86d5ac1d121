// The app model as the blocking service's policy: whether an application or a website host is
// blocked now and with which texts, the record of a reach, and the shell's veil contents.
#include <VossaAppCore/AppModel.h>

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>

#include <DomainModel/Websites.h>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;

// The time of day the source stops blocking, as the sentences show it.
std::string endText(Date end, const AppEnvironment& env) {
  return copy::Format::time(end, env.locale(), env.calendar().timeZone());
}

// An application that the plan leaves open is still blocked when it is a browser the service
// cannot look into and the user asked for such browsers to rest while anything blocks. An unlock
// the user took for the browser itself lets it through, or opening it after a breath would leave
// it veiled.
bool restsAsUncoveredBrowser(const blocking::AppIdentity& app, const domain::AppID& id,
                             const domain::BlockPlan& plan, const MacSettings& settings) {
  if (!settings.blockUncoveredBrowsers || !plan.isBlocking()) return false;
  for (const domain::UnlockGrant& grant : plan.unlocks())
    if (grant.target.opens(id)) return false;
  auto browser = blocking::KnownBrowser::named(app.bundleID);
  return browser && browser->family == blocking::KnownBrowser::Family::uncovered;
}

// The texts under the Focus filter: it has no end, so no time and no begun line.
blocking::BlockDecision focusFilterTexts(const std::string& name, std::optional<std::string> begunDetail) {
  return blocking::BlockDecision{Copy::FocusFilter::resting(name), Copy::FocusFilter::restingDetail(), std::nullopt,
                                 std::move(begunDetail)};
}

// An uncovered browser rests while anything blocks, so it wakes when the last Block or focus
// source ends; none when only the open-ended Focus filter runs.
std::optional<Date> latestTimedEnd(const domain::BlockPlan& plan) {
  std::optional<Date> latest;
  for (const domain::ActiveSource& source : plan.sources()) {
    if (source.isOpenEnded()) continue;
    if (!latest || source.interval.end() > *latest) latest = source.interval.end();
  }
  return latest;
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<blocking::BlockDecision> AppModel::decision(const blocking::AppIdentity& app) {
  executor_.assertMainThread();
  namespace Copy = copy::Copy;
  const domain::BlockPlan& current = *plan;
  domain::AppID id(app.bundleID);
  std::optional<domain::AppCategory> category;
  if (app.category) category = domain::AppCategory(*app.category);

  // The source that shields the application; none for a browser resting by the uncovered rule.
  const domain::ActiveSource* source = nullptr;
  if (current.isOpen(id, category)) {
    if (!VOSSA_FILE::restsAsUncoveredBrowser(app, id, current, *settings)) return std::nullopt;
  } else {
    source = current.source(std::optional<domain::AppID>(id), category);
  }

  std::string begunDetail = Copy::Blocking::begunDetail(app.name);
  if (source && source->kind.isFocusFilter()) return VOSSA_FILE::focusFilterTexts(app.name, std::move(begunDetail));
  if (!source) {
    std::optional<Date> end = VOSSA_FILE::latestTimedEnd(current);
    if (!end) return VOSSA_FILE::focusFilterTexts(app.name, std::move(begunDetail));
    std::string until = VOSSA_FILE::endText(*end, env_);
    return blocking::BlockDecision{Copy::Blocking::resting(app.name, until), Copy::Blocking::restingDetail(until),
                                   std::nullopt, std::move(begunDetail)};
  }
  std::string until = VOSSA_FILE::endText(source->interval.end(), env_);
  return blocking::BlockDecision{Copy::Blocking::resting(app.name, until), Copy::Blocking::restingDetail(until),
                                 Copy::Blocking::begun(source->name, app.name, until), std::move(begunDetail)};
}

std::optional<blocking::BlockDecision> AppModel::decision(const std::string& rawHost,
                                                          const blocking::KnownBrowser& /*browser*/) {
  executor_.assertMainThread();
  namespace Copy = copy::Copy;
  const domain::BlockPlan& current = *plan;
  std::string host = domain::Websites::normalizedHost(rawHost);
  if (current.isOpen(host)) return std::nullopt;
  const domain::ActiveSource* source = current.source(std::string_view(host));
  if (!source) return std::nullopt;
  std::string line = source->kind.isFocusFilter()
                         ? Copy::FocusFilter::resting(host)
                         : Copy::Blocking::resting(host, VOSSA_FILE::endText(source->interval.end(), env_));
  return blocking::BlockDecision{std::move(line), std::nullopt, std::nullopt, std::nullopt};
}

void AppModel::didReach(const blocking::Reach& reach) {
  executor_.assertMainThread();
  record(domain::ActivityEvent::reachedFor(target(reach), env_.clocks->now()));
}

platform::AnyView AppModel::veilContent(const blocking::Reach& reach) {
  executor_.assertMainThread();
  return pauseContent ? pauseContent(reach) : platform::AnyView{};
}

platform::AnyView AppModel::restingContent(const blocking::AppIdentity& app, const blocking::BlockDecision& decision,
                                           blocking::BlockDecision::Resting situation) {
  executor_.assertMainThread();
  return restingContentFactory ? restingContentFactory(app, decision, situation) : platform::AnyView{};
}

}  // namespace vossa::appcore
