/*
 * Turns the blocker's health into a list of issues and gives an issue its notice, fix titles,
 * symbol, banner and fix. list decides which issues exist; the methods after it test the held case
 * with as<> and let the last return serve what remains, so the tests there and the fall-through
 * belong together. banner ties these texts to a press that calls fix. uncoveredNotice is separate:
 * it reads the model directly and gives one sentence or nothing.
 */
#include <VossaFeatures/Today/HealthIssues.h>

#include <VossaFeatures/Phrasing.h>

#include <DomainModel/AppID.h>
#include <DomainModel/BlockPlan.h>
#include <DomainModel/ScreenTime.h>
#include <Foundation/ListFormat.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/SystemSettingsPane.h>
#include <VossaCopy/Copy.h>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <set>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
using State = blocking::BrowserCoverage::State;

}  // namespace VOSSA_FILE
}  // namespace

// The issues come out in the order of the tests below, with a failure first and the login item
// last. A healthy state gives an empty list.
std::vector<HealthIssue> HealthIssue::list(const blocking::BlockingHealth& health,
                                           const std::optional<appcore::SwitchedOffNotice>& switchedOff) {
  std::vector<HealthIssue> issues;
  if (health.failure) issues.push_back(failure());
  if (!health.accessibility) issues.push_back(accessibility());
  // The qualified name is needed: the parameter switchedOff hides the function of the same name.
  if (switchedOff == appcore::SwitchedOffNotice::whileRunning) issues.push_back(HealthIssue::switchedOff());
  if (switchedOff == appcore::SwitchedOffNotice::whileClosed) issues.push_back(switchedOffWhileClosed());
  // Denied browsers share one issue instead of getting one apiece: two denied browsers give a
  // single entry holding two names, in the order health lists them.
  std::vector<std::string> denied;
  for (const blocking::BrowserCoverage& coverage : health.browsers)
    if (coverage.state == VOSSA_FILE::State::denied) denied.push_back(coverage.browser.name);
  if (!denied.empty()) issues.push_back(browsers(std::move(denied)));
  if (health.loginItem != blocking::LoginItemState::enabled) issues.push_back(loginItem());
  return issues;
}

// The final return stands for the login item, so a case added without its own test here would show
// the login notice.
std::string HealthIssue::notice(const Locale& locale) const {
  namespace Today = VOSSA_FILE::Copy::Today;
  if (as<Failure>()) return Today::failureNotice();
  if (as<Accessibility>()) return Today::accessibilityNotice();
  if (as<SwitchedOff>()) return Today::switchedOffNotice();
  if (as<SwitchedOffWhileClosed>()) return Today::switchedOffWhileClosedNotice();
  if (const auto* b = as<Browsers>())
    return b->names.size() == 1 ? Today::browserNotice(b->names.front())
                                : Today::browsersNotice(joinedList(b->names, locale));
  return Today::loginNotice();
}

std::string HealthIssue::fixTitle() const {
  namespace Window = VOSSA_FILE::Copy::Window;
  if (as<Failure>()) return Window::fixFailure();
  if (as<Accessibility>()) return Window::fixAccessibility();
  if (as<SwitchedOff>() || as<SwitchedOffWhileClosed>()) return Window::fixSwitchedOff();
  // The count picks the wording: one name is put into the text itself, while three names give the
  // plural title with the number 3.
  if (const auto* b = as<Browsers>())
    return b->names.size() == 1 ? Window::fixBrowser(b->names.front())
                                : Window::fixBrowsers(static_cast<std::int64_t>(b->names.size()));
  return Window::fixLogin();
}

std::string HealthIssue::fixLabel() const {
  namespace Today = VOSSA_FILE::Copy::Today;
  if (as<Failure>()) return Today::tryAgain();
  if (as<Accessibility>() || as<Browsers>()) return Today::openSystemSettings();
  return Today::turnBackOn();
}

std::string_view HealthIssue::symbol() const {
  if (as<Failure>()) return "exclamationmark.circle";
  if (as<Accessibility>()) return "macwindow";
  if (as<SwitchedOff>() || as<SwitchedOffWhileClosed>()) return "switch.2";
  if (as<Browsers>()) return "globe";
  return "moon";
}

design::NoticeBanner::Value HealthIssue::banner(appcore::AppModel& model) const {
  // The press may come after this issue and even the model are gone. The closure therefore owns a
  // copy of the issue and checks the model's lifetime token before it touches the pointer.
  design::NowAction fix{QString::fromStdString(fixLabel()),
                        [issue = *this, model = &model, alive = model.lifetime()] {
                          if (!alive.expired()) issue.fix(*model);
                        }};
  return {std::string(symbol()), QString::fromStdString(notice(Phrasing(model).locale())), std::move(fix),
          design::NoticeStyle::window};
}

// Unlike the text methods, the login item has its own test here, and the two switched-off cases
// share the last line.
void HealthIssue::fix(appcore::AppModel& model) const {
  using appcore::SystemSettingsPane;
  if (as<Failure>()) return model.retryBlocking();
  if (as<Accessibility>()) return model.openSystemSettings(SystemSettingsPane::accessibility);
  if (as<Browsers>()) return model.openSystemSettings(SystemSettingsPane::automation);
  if (as<LoginItemCase>()) return model.turnLoginItemBackOn();
  model.openSystemSettings(SystemSettingsPane::loginItems);  // switched off, while running or closed
}

// Four things must hold for a notice: the setting is off, a source blocks websites, a browser is
// not covered yet, and that browser was used today. The first matching source and the first
// matching browser are the ones named.
std::optional<std::string> HealthIssue::uncoveredNotice(const appcore::AppModel& model) {
  // Uncovered browsers are then blocked as applications.
  if (model.settings->blockUncoveredBrowsers) return std::nullopt;
  const auto& sources = model.plan->sources();
  const auto source = std::ranges::find_if(
      sources, [](const domain::ActiveSource& s) { return !s.content().websites.empty(); });
  if (source == sources.end()) return std::nullopt;

  std::set<domain::AppID> usedToday;
  for (const domain::AppTime& app : model.screenTimeAppsToday()) usedToday.insert(app.app);
  const auto& browsers = model.health->browsers;
  const auto browser = std::ranges::find_if(browsers, [&](const blocking::BrowserCoverage& coverage) {
    return coverage.state == VOSSA_FILE::State::notCoveredYet &&
           usedToday.contains(domain::AppID(coverage.browser.bundleID));
  });
  if (browser == browsers.end()) return std::nullopt;

  const Phrasing phrasing(model);
  const std::vector<std::string> covered = phrasing.coveredBrowsers();
  namespace Today = VOSSA_FILE::Copy::Today;
  // With no covered browser there is nothing to recommend, so the wording without a list is used.
  if (covered.empty()) return Today::uncoveredNoticeAppsOnly(browser->browser.name, source->name);
  return Today::uncoveredNotice(browser->browser.name, source->name, joinedList(covered, phrasing.locale()));
}

}  // namespace vossa::features

// Starts from the index of the case and folds in the browser names one after another, so their
// order counts. With one name the result is index * 1000003 ^ hash(name); the unsigned product may
// wrap, which is well defined.
std::size_t std::hash<vossa::features::HealthIssue>::operator()(const vossa::features::HealthIssue& issue) const noexcept {
  std::size_t h = issue.value().index();
  if (const auto* browsers = issue.as<vossa::features::HealthIssue::Browsers>())
    for (const std::string& name : browsers->names) h = h * 1000003u ^ std::hash<std::string>{}(name);
  return h;
}
