/*
 * Checks how appearance and accessibility values reach a widget, and where the system's share of
 * them comes from. A widget takes the nearest value set above it, and a subtree can be told to
 * follow the system settings instead of an explicit record. Setters and a change of the system
 * settings send change events, which the probe counts along with its repaints. The desktop and
 * variable tests feed the readers through lookup functions, except for one that compares with the
 * real gsettings tool.
 */
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/SystemSettings.h>

#include <Foundation/UserDefaults.h>
#include <support/TempFolder.h>

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

// Counts environment changes and paints, and remembers the colour it last painted with.
class ProbeWidget : public QWidget {
 public:
  using QWidget::QWidget;
  int changes = 0;
  int paints = 0;
  QColor painted;

 protected:
  // Counting happens before the base class handles the event, which it still must do.
  bool event(QEvent* e) override {
    if (e->type() == EnvironmentChangeEvent::eventType()) ++changes;
    return QWidget::event(e);
  }
  // The colour is resolved at paint time for this very widget, so it shows what the environment
  // said when the repaint ran.
  void paintEvent(QPaintEvent*) override {
    ++paints;
    painted = Palette::bg.resolve(this);
  }
};


// Gives every test the same system settings, whatever the desktop says.
class EnvironmentTests : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = SystemSettings::current();
    SystemSettings::setCurrent(SystemSettings{});
  }
  // Also clears the standard defaults. A test may have pointed them at a local object and left
  // early through a failed assertion, and the next test would then read a destroyed object.
  void TearDown() override {
    SystemSettings::setCurrent(saved_);
    setStandardUserDefaults(nullptr);
  }
  SystemSettings saved_;
};

TEST_F(EnvironmentTests, DefaultsWithoutAncestors) {
  QWidget root;
  QWidget child(&root);
  const EnvironmentValues env = environment(&child);
  EXPECT_EQ(env.vossaAccessibility, VossaAccessibility{});
  EXPECT_TRUE(env.vossaAccessibility.showsTexture());
  EXPECT_TRUE(env.vossaRendersNativeControls);
  EXPECT_EQ(env.colorScheme, ColorScheme::light);
  // Comparing whole records shows that no widget and a widget with nothing set above it give the
  // same values.
  EXPECT_EQ(environment(nullptr), env);
}

TEST_F(EnvironmentTests, ShowsTextureOnlyWithoutContrastOrTransparencyAdaptations) {
  // The first and fourth flags, reduced motion and the personal accent, leave the texture on.
  // Either of the middle two is enough to remove it.
  EXPECT_TRUE((VossaAccessibility{true, false, false, true}.showsTexture()));
  EXPECT_FALSE((VossaAccessibility{false, true, false, false}.showsTexture()));
  EXPECT_FALSE((VossaAccessibility{false, false, true, false}.showsTexture()));
  EXPECT_FALSE((VossaAccessibility{false, true, true, false}.showsTexture()));
}

TEST_F(EnvironmentTests, InnerValuesWinAndUnsetFieldsAreInherited) {
  QWidget root;
  QWidget middle(&root);
  QWidget leaf(&middle);
  setColorScheme(&root, ColorScheme::dark);
  setVossaRendersNativeControls(&middle, false);
  EXPECT_EQ(environment(&leaf).colorScheme, ColorScheme::dark);
  EXPECT_FALSE(environment(&leaf).vossaRendersNativeControls);
  // The root stands above the widget that was changed, so it keeps native controls.
  EXPECT_TRUE(environment(&root).vossaRendersNativeControls);

  setColorScheme(&middle, ColorScheme::light);
  EXPECT_EQ(environment(&leaf).colorScheme, ColorScheme::light);
  // An empty optional takes the middle widget's setting away, and the leaf reads the root's dark
  // again. That differs from setting light, which would go on hiding the root.
  setColorScheme(&middle, std::nullopt);
  EXPECT_EQ(environment(&leaf).colorScheme, ColorScheme::dark);
}

TEST_F(EnvironmentTests, SystemAccessibilityReaderAndExplicitRecords) {
  SystemSettings settings;
  settings.reduceMotion = true;
  settings.increaseContrast = true;
  SystemSettings::setCurrent(settings);

  QWidget outer;
  QWidget root(&outer);
  QWidget inner(&root);
  QWidget leaf(&inner);
  // Differs from the system settings above in every flag they set, so the result shows which
  // source was used.
  const VossaAccessibility explicitRecord{false, true, false, false};
  setVossaAccessibility(&outer, explicitRecord);
  EXPECT_EQ(environment(&leaf).vossaAccessibility, explicitRecord);

  // Inside a system-reading root the system values win over the outer explicit record ...
  setVossaSystemAccessibility(&root);
  EXPECT_EQ(environment(&leaf).vossaAccessibility, (VossaAccessibility{true, false, true, false}));

  // ... the contrast of the subtree counts, not the desktop's ...
  setColorSchemeContrast(&root, ColorSchemeContrast::standard);
  EXPECT_FALSE(environment(&leaf).vossaAccessibility.increaseContrast);

  // ... and an explicit record inside the root wins for its subtree.
  const VossaAccessibility innerRecord{false, false, false, true};
  setVossaAccessibility(&inner, innerRecord);
  EXPECT_EQ(environment(&leaf).vossaAccessibility, innerRecord);
  // The inner record does not leak upwards. The root still has the system's reduced motion, with
  // contrast off through its own setting.
  EXPECT_EQ(environment(&root).vossaAccessibility, (VossaAccessibility{true, false, false, false}));
}

TEST_F(EnvironmentTests, PersonalAccentComesFromTheStandardDefaults) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("vossa-design-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  vossa::UserDefaults defaults((dir / "defaults.json").string());
  setStandardUserDefaults(&defaults);

  QWidget root;
  // The accent flag is filled in from the defaults for a subtree that follows the system, so the
  // root has to be marked before it is read.
  setVossaSystemAccessibility(&root);
  EXPECT_FALSE(environment(&root).vossaAccessibility.usesPersonalAccent);
  EXPECT_FALSE(usesPersonalAccent(defaults));
  // Any value counts, even false; the change shows at the next read.
  ASSERT_TRUE(defaults.set("AppleAccentColor", false));
  // The stored value is false and the flag is still true, because the presence of the key decides.
  // No setter ran on the widget in between, so the value is looked up at each read.
  EXPECT_TRUE(environment(&root).vossaAccessibility.usesPersonalAccent);
  // Lets go of the defaults before the local object they point to is destroyed.
  setStandardUserDefaults(nullptr);
  std::filesystem::remove_all(dir);
}

TEST_F(EnvironmentTests, ColourSchemeChangeReachesAndRepaintsAGrandchild) {
  ProbeWidget window;
  window.resize(80, 60);
  auto* child = new ProbeWidget(&window);
  auto* grandchild = new ProbeWidget(child);
  child->setGeometry(0, 0, 80, 60);
  // A widget without an area is not painted, so both descendants need a size before the paint
  // counts mean anything.
  grandchild->setGeometry(0, 0, 40, 30);
  setColorScheme(&window, ColorScheme::light);
  window.show();
  QApplication::processEvents();
  ASSERT_GT(grandchild->paints, 0);
  EXPECT_EQ(grandchild->painted, Palette::bg.color(false, false, false));

  const int paintsBefore = grandchild->paints;
  const int changesBefore = grandchild->changes;
  setColorScheme(&window, ColorScheme::dark);
  // Checked before events are processed: the change arrives during the setter call, while the
  // repaint waits for the event loop below.
  EXPECT_EQ(grandchild->changes, changesBefore + 1);
  QApplication::processEvents();
  EXPECT_GT(grandchild->paints, paintsBefore);
  EXPECT_EQ(grandchild->painted, Palette::bg.color(true, false, false));

  // Setting the same value again sends nothing.
  setColorScheme(&window, ColorScheme::dark);
  EXPECT_EQ(grandchild->changes, changesBefore + 1);

  // A change of the system settings reaches every window too.
  const int changesBeforeSystem = grandchild->changes;
  SystemSettings dark;
  dark.increaseContrast = true;
  SystemSettings::setCurrent(dark);
  // Despite its name, the record raises contrast and nothing else. One change event arrives, as
  // for a setter, and the window's own dark scheme plays no part.
  EXPECT_EQ(grandchild->changes, changesBeforeSystem + 1);
  EXPECT_EQ(environment(grandchild).colorSchemeContrast, ColorSchemeContrast::increased);
}

TEST_F(EnvironmentTests, OverridesOfADestroyedWidgetAreForgotten) {
  auto widget = std::make_unique<QWidget>();
  setColorScheme(widget.get(), ColorScheme::dark);
  // Kept as a lookup key and not dereferenced after the widget is gone. A later widget may be
  // given the same address and would pick up overrides left under it.
  const QWidget* address = widget.get();
  widget.reset();
  EXPECT_TRUE(environmentOverrides(address).isEmpty());
}

TEST(SystemSettingsTests, ReadsTheDesktopSettings) {
  // Keys are the schema and the key joined by a space. The answers have the form gsettings prints,
  // with quotes around strings and a newline at the end, so the reader has to strip both.
  std::map<std::string, std::string> answers = {
      {"org.gnome.desktop.interface color-scheme", "'prefer-dark'\n"},
      {"org.gnome.desktop.a11y.interface high-contrast", "true\n"},
      {"org.gnome.desktop.interface enable-animations", "false\n"},
      {"org.gnome.desktop.interface text-scaling-factor", "1.25\n"},
  };
  // Captures the map by reference, so assigning new answers below changes what the same query
  // returns. An entry that is absent counts as no answer.
  auto query = [&](std::string_view schema, std::string_view key) -> std::optional<std::string> {
    auto it = answers.find(std::string(schema) + " " + std::string(key));
    if (it == answers.end()) return std::nullopt;
    return it->second;
  };
  // The fields run dark, contrast, reduced motion, reduced transparency and text scale. Animations
  // are the reverse of reduced motion: false gives true.
  EXPECT_EQ(SystemSettings::fromDesktop(query), (SystemSettings{true, true, true, false, 1.25}));

  // Older desktops: a dark theme name; malformed or absurd values leave the defaults.
  answers = {
      {"org.gnome.desktop.interface color-scheme", "'default'\n"},
      {"org.gnome.desktop.interface gtk-theme", "'Adwaita-dark'\n"},
      {"org.gnome.desktop.a11y.interface high-contrast", "maybe\n"},
      {"org.gnome.desktop.interface text-scaling-factor", "nan\n"},
  };
  // The scheme says 'default', so the theme name decides and gives dark. "maybe" leaves contrast
  // off, and "nan" leaves the scale at 1.
  EXPECT_EQ(SystemSettings::fromDesktop(query), (SystemSettings{true, false, false, false, 1}));
  answers = {{"org.gnome.desktop.interface text-scaling-factor", "1e308"}};
  // 1e308 is a finite number, so a test for infinity or NaN would let it through; the scale needs
  // an upper bound as well.
  EXPECT_EQ(SystemSettings::fromDesktop(query).textScale, 1);
  answers.clear();
  EXPECT_EQ(SystemSettings::fromDesktop(query), SystemSettings{});
}

// The settings GIO keeps, here in a private key file: what the process reads is what `gsettings
// get` prints for the same keys, and a schema or key that is not installed is no answer (GIO
// itself would abort on one).
TEST(SystemSettingsTests, QueriesWhatGsettingsPrints) {
  // The two variables apply to this process and are inherited by the gsettings processes it
  // starts, so both sides use one key file in this folder and the user's own settings stay as they
  // are.
  vossa::testsupport::TempFolder folder;
  ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
  ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  // Runs the tool and strips the newlines at the end. Error output is dropped, and a tool that
  // cannot start gives an empty string, which the assertion below turns into a clear message.
  auto gsettings = [](const std::string& arguments) {
    std::string out;
    if (FILE* pipe = ::popen(("gsettings " + arguments + " 2>/dev/null").c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
      ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  ASSERT_EQ(gsettings("get org.gnome.desktop.interface enable-animations"), "true")
      << "gsettings and GNOME's interface schemas are needed (scripts/deps/VossaDesign.apt)";
  gsettings("set org.gnome.desktop.interface color-scheme prefer-dark");
  gsettings("set org.gnome.desktop.interface text-scaling-factor 1.25");
  gsettings("set org.gnome.desktop.a11y.interface high-contrast true");
  for (const auto& [schema, key] : std::vector<std::pair<std::string, std::string>>{
           {"org.gnome.desktop.interface", "color-scheme"},
           {"org.gnome.desktop.interface", "gtk-theme"},
           {"org.gnome.desktop.interface", "enable-animations"},
           {"org.gnome.desktop.interface", "text-scaling-factor"},
           {"org.gnome.desktop.a11y.interface", "high-contrast"}}) {
    SCOPED_TRACE(schema + " " + key);
    // The query returns an optional, so having no answer fails here even where the tool printed
    // nothing.
    EXPECT_EQ(SystemSettings::gsettingsQuery(schema, key), gsettings("get " + schema + " " + key));
  }
  // Follows from the three values set above. Animations were left on, so reduced motion stays
  // false.
  EXPECT_EQ(SystemSettings::fromDesktop(&SystemSettings::gsettingsQuery), (SystemSettings{true, true, false, false, 1.25}));
  EXPECT_EQ(SystemSettings::gsettingsQuery("org.gnome.desktop.interface", "no-such-key"), std::nullopt);
  EXPECT_EQ(SystemSettings::gsettingsQuery("org.example.no-such-schema", "color-scheme"), std::nullopt);
}

TEST(SystemSettingsTests, VariablesOverrideTheDesktop) {
  std::map<std::string, std::string> vars = {
      {"VOSSA_COLOR_SCHEME", "light"},     {"VOSSA_INCREASE_CONTRAST", "1"}, {"VOSSA_REDUCE_MOTION", "no"},
      {"VOSSA_REDUCE_TRANSPARENCY", "true"}, {"VOSSA_TEXT_SCALE", "2"},
  };
  // The pointer refers to text inside the map and is valid until the map is assigned again.
  auto lookup = [&](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
  const SystemSettings desktop{true, false, true, false, 1.5};
  // All five fields differ from the desktop's, so each variable is shown to win. "light" and "no"
  // also show that a variable can switch off what the desktop has on.
  EXPECT_EQ(SystemSettings::applyingVariables(desktop, lookup), (SystemSettings{false, true, false, true, 2}));

  vars = {{"VOSSA_COLOR_SCHEME", "purple"}, {"VOSSA_REDUCE_MOTION", ""}, {"VOSSA_TEXT_SCALE", "-1"}};
  // Values that cannot be used, such as an unknown colour word or a negative scale, leave the
  // desktop's setting in place and do not reset it to the default: the scale stays 1.5, not 1.
  EXPECT_EQ(SystemSettings::applyingVariables(desktop, lookup), desktop);
}

}  // namespace VOSSA_FILE
}  // namespace
