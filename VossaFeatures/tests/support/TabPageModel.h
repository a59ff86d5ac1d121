#pragma once
// An app model to render the pause page from, shared by its tests, the browser tests' fixture
// server and the benchmark: no data at all (a fresh install), the Gregorian calendar of Europe/Berlin with a chosen
// locale, and clocks pinned to Monday 12 October 2026, 12:00 in Berlin, that move only with the
// ManualExecutor. Blocks, lists and activity go in through the model's own operations.
//
//   TabPageModel page;
//   page.block("Study", domain::Mode::gentle, {"news.example.com"});  // runs until 20:25
//   std::string html = TabPageRenderer::html(page.site("news.example.com"), page.links(), *page.model);

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/CalendarSource.h>
#include <VossaAppCore/Clocks.h>
#include <VossaAppCore/SeededEnvironment.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaBlocking/Reach.h>
#include <VossaBlocking/TabPageEvent.h>
#include <VossaData/StoredKey.h>

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/UnlockWindow.h>
#include <DomainModel/Weekday.h>
#include <Foundation/Fatal.h>
#include <Foundation/ManualExecutor.h>
#include <Platform/Screens.h>

#include <support/Calendars.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vossa::features::featuretest {

struct TabPageModel {
  struct Options {
    std::string locale = "en_GB";
    // The unlock length taken last, as stored before the model starts.
    domain::UnlockWindow lastUnlockWindow = domain::UnlockWindow::ten;
  };

  TabPageModel() : TabPageModel(Options{}) {}
  explicit TabPageModel(const Options& options)
      : calendar(testsupport::zonedCalendar("Europe/Berlin")),
        moment(testsupport::isoDate("2026-10-12T10:00:00Z")),
        env(appcore::AppEnvironment::seeded(appcore::Seed::fresh, moment, 1.0,
                                            appcore::SeededPorts{nullptr, nullptr,
                                                                 std::make_shared<platform::FakeScreens>()})) {
    env.calendarSource = std::make_shared<appcore::FixedCalendarSource>(calendar, Locale(options.locale));
    env.clocks = std::make_shared<appcore::PinnedClocks>(moment, 1.0, [this] { return exec.now(); });
    env.store->set(data::StoredKey<domain::UnlockWindow>::lastUnlockWindow(), options.lastUnlockWindow);
    model = std::make_unique<appcore::AppModel>(env, exec);
    model->start(false);
  }
  TabPageModel(const TabPageModel&) = delete;
  TabPageModel& operator=(const TabPageModel&) = delete;

  // A Block over the hosts and applications, every day from `from` to `to`; one the model refuses
  // is a mistake of the caller.
  domain::Block block(std::string name, domain::Mode mode, std::vector<std::string> hosts,
                      std::vector<domain::AppRef> apps = {}, domain::TimeOfDay from = domain::TimeOfDay(9, 0),
                      domain::TimeOfDay to = domain::TimeOfDay(20, 25)) {
    domain::Block b(UUID(), std::move(name), domain::Look{}, {}, std::move(apps), std::move(hosts),
                    domain::Schedule::range(domain::Weekdays::everyDay(), from, to), mode, false, std::nullopt, true,
                    std::nullopt, moment);
    if (!model->save(b)) fatal("TabPageModel: the model refused the Block");
    return b;
  }

  // A list of websites, kept by the model.
  domain::AppList list(std::vector<std::string> hosts) {
    domain::AppList l(UUID(), "Reading", domain::Look{}, std::nullopt, {}, {}, std::move(hosts), moment);
    if (!model->save(l)) fatal("TabPageModel: the model refused the list");
    return l;
  }

  static blocking::Reach site(std::string host) {
    return blocking::Reach{UUID(),
                           blocking::ReachTarget::website(std::move(host),
                                                          *blocking::KnownBrowser::named("com.google.Chrome")),
                           blocking::Reach::Presentation::tabPage(), Date(0)};
  }
  static blocking::Reach app(std::string bundleID, std::string name) {
    return blocking::Reach{UUID(),
                           blocking::ReachTarget::app(blocking::AppIdentity{std::move(bundleID), std::move(name), 4242,
                                                                            std::nullopt}),
                           blocking::Reach::Presentation::tabPage(), Date(0)};
  }

  // The addresses the server makes for a reach, under `base` (its address and token).
  static blocking::TabPageLinks links(const std::string& base = "http://127.0.0.1:41000/abc",
                                      const std::string& reach = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0") {
    return {base + "/event?r=" + reach, base + "/timeline", base + "/fonts", base + "/audio"};
  }

  Calendar calendar;
  Date moment;
  ManualExecutor exec{0};
  appcore::AppEnvironment env;
  std::unique_ptr<appcore::AppModel> model;
};

}  // namespace vossa::features::featuretest
