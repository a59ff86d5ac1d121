// Where a tapped notification takes the user.

#include "NotificationTaps.h"

#include <VossaAppCore/Seed.h>
#include <VossaAppCore/SeededEnvironment.h>

#include <Foundation/ManualExecutor.h>

#include <gtest/gtest.h>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;

// Runs each identifier through a fresh router and compares three results: the windows opened, the
// section and the sheet. The model is shared by all cases.
TEST(NotificationTaps, EachIdentifierLeadsWhereItsNotificationPoints) {
  ManualExecutor executor;
  appcore::AppModel model(appcore::AppEnvironment::seeded(appcore::Seed::running, std::nullopt, 1.0), executor);
  model.start(false);
  const auto breatheBreak = Router::Window::breathe(model.breatheBreakSession());
  // Put up before each tap, so a route that cleared or replaced the sheet would show.
  const auto presented = Router::Sheet::newList();

  struct Case {
    std::string id;
    std::optional<Router::Window> window;  // none: nothing opens and nothing changes
    // The section expected after the tap; lists, where each case starts, means the tap left it
    // alone, as with breatheBreak, which opens a window only.
    Router::Section section;
  };
  // A prefix alone is not enough: "focus." with an identifier leads to today, while a bare "focus"
  // does nothing.
  const Case cases[] = {
      {"breatheBreak", breatheBreak, Router::Section::lists},
      {"recap", Router::Window::main(), Router::Section::insights},
      {"focus.6B29FC40-CA47-1067-B31D-00DD010662DA", Router::Window::main(), Router::Section::today},
      {"loginItems.switchedOff", Router::Window::main(), Router::Section::today},
      {"unlock.6B29FC40-CA47-1067-B31D-00DD010662DA", std::nullopt, Router::Section::lists},
      {"relaunch", std::nullopt, Router::Section::lists},
      {"focus", std::nullopt, Router::Section::lists},
      {"x", std::nullopt, Router::Section::lists},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Router router;
    router.show(Router::Section::lists, presented);
    std::vector<Router::Window> opened;
    router.openWindow = [&](const Router::Window& window) { opened.push_back(window); };
    NotificationTaps taps(model, router);
    taps.route(c.id);
    // Comparing the whole list also catches a window opened twice, or one opened where none is
    // expected.
    EXPECT_EQ(opened, c.window ? std::vector<Router::Window>{*c.window} : std::vector<Router::Window>{});
    EXPECT_EQ(router.section.get(), c.section);
    // A sheet presented on the main window stays.
    EXPECT_EQ(router.sheet.get(), presented);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
