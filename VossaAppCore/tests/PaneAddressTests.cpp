/*
 * Checks the addresses that url builds for the system settings panes. The application's identifier
 * goes into the notifications address only; one that can't stand in a URL gives the address of the
 * settings application there, while the display pane is unaffected.
 */
#include <VossaAppCore/SystemSettingsPane.h>

#include <gtest/gtest.h>

#include <string>

namespace vossa::appcore::settings_pane_tests {

TEST(PaneAddressTests, EveryPaneHasItsAddress) {
  struct Case {
    SystemSettingsPane pane;
    std::string address;
  };
  const std::string prefix = "x-apple.systempreferences:";
  for (const auto& c : {
           Case{SystemSettingsPane::accessibility, prefix + "com.apple.preference.security?Privacy_Accessibility"},
           Case{SystemSettingsPane::automation, prefix + "com.apple.preference.security?Privacy_Automation"},
           Case{SystemSettingsPane::loginItems, prefix + "com.apple.LoginItems-Settings.extension"},
           Case{SystemSettingsPane::notifications,
                prefix + "com.apple.Notifications-Settings.extension?id=app.vossa.Vossa"},
           Case{SystemSettingsPane::appearance, prefix + "com.apple.Appearance-Settings.extension"},
           Case{SystemSettingsPane::display, prefix + "com.apple.preference.universalaccess?Seeing_Display"},
       }) {
    EXPECT_EQ(url(c.pane, "app.vossa.Vossa"), c.address) << rawValue(c.pane);
  }
}

TEST(PaneAddressTests, AnIdentifierAURLCannotCarryGivesTheSettingsApplication) {
  // A space, angle brackets, a non-ASCII letter, a percent sign without two hex digits and a line
  // break are each enough to reject the identifier.
  for (const std::string id : {"app vossa", "app.vossa.<Vossa>", "app.vossa.Vössa", "app.vossa.%zz", "app\n"}) {
    EXPECT_EQ(url(SystemSettingsPane::notifications, id), systemSettingsAppURL) << id;
    // The other panes do not name the application.
    EXPECT_EQ(url(SystemSettingsPane::display, id),
              "x-apple.systempreferences:com.apple.preference.universalaccess?Seeing_Display");
  }
  // A complete percent escape is accepted and passed on as it is, neither decoded to A nor escaped
  // again.
  EXPECT_EQ(url(SystemSettingsPane::notifications, "app.vossa.%41"),
            "x-apple.systempreferences:com.apple.Notifications-Settings.extension?id=app.vossa.%41");
  EXPECT_EQ(url(SystemSettingsPane::notifications, ""),
            "x-apple.systempreferences:com.apple.Notifications-Settings.extension?id=");
}

}  // namespace vossa::appcore::settings_pane_tests
