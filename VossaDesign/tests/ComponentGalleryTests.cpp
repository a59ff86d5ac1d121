/*
 * Checks the component gallery from two ends: the sample groups that ComponentSamples builds, and
 * the window that filters, scales and re-themes them. The sample tests call the factories directly
 * and compare the results with literals written here. The gallery tests go through shownGallery(),
 * which sets the text scale and filter before showing, because showing builds the first sections.
 * They then drive the window's field, stepper and toggles and read through environment() what
 * reaches a sample. The last test puts many samples into one host window, clicks their buttons and
 * compares their state before and after.
 */
#include <VossaDesign/Accessibility.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/ComponentGallery.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/ModeCards.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Rows.h>
#include <VossaDesign/Switch.h>
#include <VossaDesign/Typography.h>
#include <VossaDesign/VeilSteps.h>

#include "ComponentTesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

using namespace vossa::design;
using namespace vossa::design::testing_support;

namespace {
namespace VOSSA_FILE {

class ComponentGalleryTest : public DesignTest {};

// One expected sample. In the table below {} for width means no fixed width, an empty optional,
// which is different from a width of 0.
struct Row {
  const char* id;
  std::optional<double> width;
  SampleGround ground;
  bool looks;
};

constexpr auto content = SampleGround::content;
constexpr auto popover = SampleGround::popover;
constexpr auto veil = SampleGround::veil;

std::vector<QString> ids(const char* const* names, std::size_t count) {
  return std::vector<QString>(names, names + count);
}

// A gallery in a hidden window at the base text size, shown so it builds its first sections.
std::unique_ptr<ComponentGallery> shownGallery(const QString& filter = {}) {
  auto gallery = std::make_unique<ComponentGallery>();
  // Runs the full show and layout without a window on screen, so isVisible() and widths can be
  // tested.
  gallery->setAttribute(Qt::WA_DontShowOnScreen);
  // The text scale and the filter are set before show(), which builds the first sections. The
  // fixed scale also keeps the widths tested below independent of the system's text size.
  setVossaSystemTextScale(gallery.get(), 1.0);
  gallery->setFilter(filter);
  gallery->resize(1000, 700);
  gallery->show();
  QApplication::processEvents();
  return gallery;
}

// The texts of the labels in a type-scale row, left to right.
QStringList rowTexts(QWidget& row) {
  QStringList texts;
  // A spacer item has a null widget(), which qobject_cast passes on as null, so spacers are
  // skipped along with widgets that are not labels.
  for (int i = 0; i < row.layout()->count(); ++i)
    if (auto* label = qobject_cast<QLabel*>(row.layout()->itemAt(i)->widget())) texts << label->text();
  return texts;
}

// Three checks in turn: the group ids in order, each group's samples against the table, and a
// second read for fresh views. Adding a sample therefore means changing the table and the total,
// and a new group needs groupIds changed too.
TEST_F(ComponentGalleryTest, GroupsHoldTheirSamplesInOrderWithTheirWidthsGroundsAndFlags) {
  const char* const groupIds[] = {"Orb",          "Surfaces",  "Button",     "Keycap",     "Chip",
                                  "LengthTile",   "Numbers",   "NowCard",    "NowRow",     "NoticeBanner",
                                  "Toast",        "ModeCards", "BlockRow",   "ListRow",    "ListEditorRows",
                                  "Settings",     "Popover",   "VeilPicker", "VeilPlayer", "VeilCheckIn",
                                  "VeilOther",    "Room",      "TypeScale"};
  // The map sorts by key and so says nothing about group order; groupIds covers that. Inside a
  // group the order of rows matters, since samples are compared by index.
  const std::map<QString, std::vector<Row>> samples = {
      {"Orb",
       {{"sizes", {}, content, true},
        {"poses", {}, content, true},
        {"reduceMotion", {}, content, false},
        {"progressRing", {}, content, false}}},
      {"Surfaces", {{"groundAndCards", {}, content, true}}},
      {"Button",
       {{"capsuleSizes", {}, content, false},
        {"capsulePressed", {}, content, false},
        {"capsuleFocused", {}, content, false},
        {"capsuleDisabled", {}, content, false},
        {"sheetFooter", 512, content, false},
        {"links", {}, content, false},
        {"breatheNow", 288, popover, false}}},
      {"Keycap", {{"keys", {}, content, false}}},
      {"Chip",
       {{"modesAndStatus", {}, content, true}, {"blockSymbols", {}, content, false}, {"switches", {}, content, false}}},
      {"LengthTile", {{"veil", {}, veil, true}, {"breatheWindow", {}, content, false}, {"states", {}, veil, false}}},
      {"Numbers",
       {{"popover", 288, popover, false},
        {"popoverFirstDay", 288, popover, false},
        {"window", 476, content, true},
        {"windowFirstDay", 476, content, false}}},
      {"NowCard",
       {{"running", 476, content, true},
        {"firm", 476, content, false},
        {"ultraHard", 476, content, false},
        {"unlock", 476, content, false},
        {"focus", 476, content, false},
        {"nothing", 476, content, false},
        {"noBlocks", 476, content, false}}},
      {"NowRow",
       {{"running", 288, popover, false},
        {"unlock", 288, popover, false},
        {"focus", 288, popover, false},
        {"ultraHard", 288, popover, false},
        {"nothing", 288, popover, false}}},
      {"NoticeBanner",
       {{"browser", 476, content, true},
        {"accessibility", 476, content, false},
        {"login", 476, content, false},
        {"settingsLocked", 552, content, false},
        {"fixLine", 288, popover, true},
        {"sidebarFooter", 192, content, false}}},
      {"Toast", {{"toast", {}, content, true}, {"stayedOff", {}, content, false}}},
      {"ModeCards",
       {{"firm", 512, content, true},
        {"firmUltraHard", 512, content, false},
        {"gentle", 512, content, false},
        {"firmRunning", 512, content, false},
        {"hoverFocus", 512, content, false},
        {"narrow", 360, content, false}}},
      {"BlockRow",
       {{"table", 460, content, true},
        {"hover", 460, content, false},
        {"runningFirm", 460, content, false},
        {"dropTarget", 460, content, true}}},
      {"ListRow", {{"table", 460, content, true}, {"more", 460, content, false}, {"dropTarget", 460, content, false}}},
      {"ListEditorRows", {{"apps", 512, content, false}}},
      {"Settings", {{"section", 552, content, true}, {"browsers", 552, content, false}, {"locked", 552, content, false}}},
      {"Popover",
       {{"rows", 288, popover, false},
        {"running", {}, content, true},
        {"fix", {}, content, false},
        {"focusUltraHard", {}, content, false}}},
      {"VeilPicker", {{"window", {}, content, true}, {"firm", {}, veil, false}}},
      {"VeilPlayer", {{"window", {}, content, true}, {"between", {}, veil, false}, {"paused", {}, veil, false}}},
      {"VeilCheckIn", {{"gentle", {}, content, true}, {"gentleMood", {}, veil, false}, {"firm", {}, veil, false}}},
      {"VeilOther",
       {{"ended", {}, veil, false}, {"resting", {}, veil, false}, {"light", {}, veil, true}, {"roomLight", {}, veil, false}}},
      {"Room", {{"picker", {}, veil, false}, {"player", {}, veil, false}}},
      {"TypeScale", {{"roles", 560, content, false}}},
  };

  const std::vector<SampleGroup> groups = ComponentSamples::groups();
  std::vector<QString> read;
  for (const SampleGroup& group : groups) read.push_back(group.id());
  EXPECT_EQ(read, ids(groupIds, std::size(groupIds)));

  int count = 0;
  for (const SampleGroup& group : groups) {
    SCOPED_TRACE(group.id().toStdString());
    const auto expected = samples.find(group.id());
    // Stops before an absent group's iterator is dereferenced; the size check after it keeps the
    // index loop inside both lists.
    ASSERT_NE(expected, samples.end());
    count += static_cast<int>(group.samples().size());
    ASSERT_EQ(group.samples().size(), expected->second.size());
    for (std::size_t i = 0; i < expected->second.size(); ++i) {
      const ComponentSample& sample = group.samples()[i];
      const Row& row = expected->second[i];
      EXPECT_EQ(sample.id(), QString::fromUtf8(row.id));
      EXPECT_EQ(sample.width(), row.width) << row.id;
      EXPECT_EQ(sample.ground(), row.ground) << row.id;
      EXPECT_EQ(sample.accessibilityLooks(), row.looks) << row.id;
      EXPECT_NE(sample.view(), nullptr) << row.id;
    }
  }

  // The sum over the 23 groups, for example 4 for Orb and 7 for Button.
  EXPECT_EQ(count, 79);

  // Nothing is cached: a second read makes new views.
  const std::vector<SampleGroup> again = ComponentSamples::groups();
  ASSERT_EQ(again.size(), groups.size());
  // Both reads still hold their views here, so equal addresses would mean a shared view and could
  // not come from reused memory.
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (std::size_t s = 0; s < groups[g].samples().size(); ++s)
      EXPECT_NE(again[g].samples()[s].view(), groups[g].samples()[s].view());
}

// A filter matches anywhere in a group's id and ignores case: "row" finds ListEditorRows and "POP"
// finds Popover. Sample ids take no part in the match.
TEST_F(ComponentGalleryTest, FilterKeepsTheGroupsWhoseNamesContainItAndThePaletteAlwaysShows) {
  struct Case {
    QString filter;
    std::vector<QString> shown;
  };
  const std::vector<Case> cases = {
      {"now", {"NowCard", "NowRow"}},
      {"POP", {"Popover"}},
      {"scale", {"TypeScale"}},
      {"tile", {"LengthTile"}},
      {"veil", {"VeilPicker", "VeilPlayer", "VeilCheckIn", "VeilOther"}},
      {"row", {"NowRow", "BlockRow", "ListRow", "ListEditorRows"}},
      {"sample", {}},
      {"table", {}},  // a sample's name only
      {"  ", {}},     // spaces are not trimmed
      {QString(10000, QChar('n')), {}},
      {"<b>now</b>", {}},
  };
  const std::vector<SampleGroup> groups = ComponentSamples::groups();
  // The message cuts the filter to 20 characters, or the case of 10,000 would flood it.
  for (const Case& c : cases) EXPECT_EQ(filteredGroupIds(groups, c.filter), c.shown) << c.filter.left(20).toStdString();
  EXPECT_EQ(filteredGroupIds(groups, {}).size(), 23u);

  auto gallery = shownGallery(QStringLiteral("sample"));
  EXPECT_TRUE(gallery->filteredGroups().empty());
  EXPECT_TRUE(gallery->builtSections().empty());
  const std::vector<QString> swatches = gallery->swatchNames();
  ASSERT_EQ(swatches.size(), 37u);
  EXPECT_EQ(swatches.front(), "bg");
  EXPECT_EQ(swatches[29], "block-lavender");
  EXPECT_EQ(swatches.back(), "block-mauve");
  EXPECT_TRUE(gallery->content()->findChild<QWidget*>(QStringLiteral("paletteSwatches"))->isVisible());

  // Markup typed into the field is kept and shown as the characters it holds.
  gallery->filterField()->setText(QStringLiteral("<b>now</b>"));
  EXPECT_EQ(gallery->filter(), QStringLiteral("<b>now</b>"));
  EXPECT_TRUE(gallery->builtSections().empty());
  gallery->filterField()->setText(QStringLiteral("now"));
  EXPECT_EQ(gallery->filteredGroups(), (std::vector<QString>{"NowCard", "NowRow"}));
  // Sections are built as they come near the view; the first one always is.
  EXPECT_EQ(gallery->builtSectionTitles().front(), QStringLiteral("NowCard"));
  // filteredGroups() answers from the filter at once, while sections may lag behind it; this
  // builds the remaining ones so the titles can be compared in full.
  gallery->buildAllSections();
  EXPECT_EQ(gallery->builtSectionTitles(), (std::vector<QString>{"NowCard", "NowRow"}));
}

// A step adds two points, so two clicks show +4 and the top step, 4, shows +8. The steps stay
// within 0 to 4, and at either end the button leading further is disabled.
TEST_F(ComponentGalleryTest, StepperStoresClampedStepsAndSaysTheAddedPoints) {
  auto gallery = shownGallery(QStringLiteral("Chip"));
  EXPECT_EQ(gallery->stepperLabel()->text(), QStringLiteral("Bigger Text +0"));
  EXPECT_FALSE(gallery->stepperDown()->isEnabled());
  gallery->stepperUp()->click();
  gallery->stepperUp()->click();
  EXPECT_EQ(gallery->bigger(), BiggerText(2));
  EXPECT_EQ(gallery->stepperLabel()->text(), QStringLiteral("Bigger Text +4"));
  // The samples read the steps; the header keeps its own.
  QWidget* probe = descendant<VossaChip>(*gallery->content());
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(environment(probe).vossaBiggerText, BiggerText(2));
  EXPECT_EQ(environment(gallery->headerBar()).vossaBiggerText, BiggerText(0));

  // Out-of-range values are clamped, not refused: -1 gives 0 and 9 gives 4.
  gallery->setBiggerSteps(-1);
  EXPECT_EQ(gallery->bigger().steps, 0);
  gallery->setBiggerSteps(9);
  EXPECT_EQ(gallery->bigger().steps, 4);
  EXPECT_EQ(gallery->stepperLabel()->text(), QStringLiteral("Bigger Text +8"));
  EXPECT_FALSE(gallery->stepperUp()->isEnabled());
}

// The samples get flags made from the gallery's toggles, not the gallery's own. The gallery is
// given four true flags while the toggles start off, so a sample that inherited from it would show
// the difference at once.
TEST_F(ComponentGalleryTest, TogglesReachTheSamplesOnlyAndNeverAPersonalAccent) {
  auto gallery = shownGallery(QStringLiteral("Orb"));
  // Whatever the gallery itself is given, the samples see the three toggles alone.
  setVossaAccessibility(gallery.get(), VossaAccessibility{true, true, true, true});
  QWidget* probe = descendant<Orb>(*gallery->content());
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(environment(probe).vossaAccessibility, (VossaAccessibility{false, false, false, false}));

  // The same probe is read after every click, so the test also relies on the toggles reaching
  // samples already built.
  gallery->reduceTransparencyToggle()->click();
  const VossaAccessibility seen = environment(probe).vossaAccessibility;
  EXPECT_TRUE(seen.reduceTransparency);
  EXPECT_FALSE(seen.reduceMotion);
  EXPECT_FALSE(seen.increaseContrast);
  EXPECT_FALSE(seen.usesPersonalAccent);
  EXPECT_EQ(environment(gallery->headerBar()).vossaAccessibility, (VossaAccessibility{true, true, true, true}));

  gallery->reduceMotionToggle()->click();
  gallery->increaseContrastToggle()->click();
  // Three clicks set three flags. The fourth stays false, though the gallery itself was given it
  // as true.
  EXPECT_EQ(environment(probe).vossaAccessibility, (VossaAccessibility{true, true, true, false}));
}

// The frame adds 32 points to a sample's width: 288 becomes 320 and 476 becomes 508.
TEST_F(ComponentGalleryTest, FramedSampleIsItsWidthPlusItsPadding) {
  auto gallery = shownGallery(QStringLiteral("Numbers"));
  ASSERT_EQ(gallery->builtSectionTitles(), std::vector<QString>{"Numbers"});
  // One ground per sample: Numbers has four, listed in sample order, which the indices below
  // depend on.
  const QList<QWidget*> grounds = gallery->builtSections().front()->findChildren<QWidget*>(QStringLiteral("galleryGround"));
  ASSERT_EQ(grounds.size(), 4);
  EXPECT_EQ(grounds[0]->width(), 320);  // "popover", 288 wide
  EXPECT_EQ(grounds[2]->width(), 508);  // "window", 476 wide

  // A sample without a width is its content's own width plus 32.
  gallery->setFilter(QStringLiteral("Keycap"));
  QApplication::processEvents();
  const QList<QWidget*> keys = gallery->builtSections().front()->findChildren<QWidget*>(QStringLiteral("galleryGround"));
  ASSERT_EQ(keys.size(), 1);
  // The ground's first layout item is the sample's view. Its sizeHint() stands in for the missing
  // fixed width.
  QWidget* view = keys.front()->layout()->itemAt(0)->widget();
  EXPECT_EQ(keys.front()->width(), view->sizeHint().width() + 32);
}

TEST_F(ComponentGalleryTest, TypeScaleShowsEveryRoleInOrderWithItsSentenceAndWholeSizes) {
  // The groups own their views, so this list has to outlive roles.
  std::vector<SampleGroup> groups = ComponentSamples::groups();
  QWidget* roles = groups.back().samples().front().view();
  // Asserted first because the loop below uses 25 both for the layout and for
  // MacTypeRoles::allCases.
  ASSERT_EQ(roles->layout()->count(), 25);
  for (int i = 0; i < 25; ++i) {
    const MacTypeRole role = MacTypeRoles::allCases[static_cast<std::size_t>(i)];
    const QStringList texts = rowTexts(*roles->layout()->itemAt(i)->widget());
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], ComponentSamples::roleSampleText(role)) << name(role);
  }
  // typeRoleRow() hands over a bare widget, which the test then owns.
  std::unique_ptr<QWidget> callout(ComponentSamples::typeRoleRow(MacTypeRole::callout));
  EXPECT_EQ(rowTexts(*callout), (QStringList{"Measured by Vossa while it's running.", "12 / 16"}));
  EXPECT_EQ(ComponentSamples::roleSampleText(MacTypeRole::veilCue), QStringLiteral("In"));
}

// Samples are picked by position, following the table in the first test: tiles[1] is
// breatheWindow, buttons[3] is capsuleDisabled and chips[2] is switches. Reordering a group
// changes what is tested here.
TEST_F(ComponentGalleryTest, PickersSelectByIdAndOnlyTheMarkedControlsAreDisabled) {
  std::vector<ComponentSample> tiles = ComponentSamples::lengthTileSamples();
  auto* breathe = dynamic_cast<LengthTilePicker*>(tiles[1].view());
  ASSERT_NE(breathe, nullptr);
  ASSERT_EQ(breathe->tiles().size(), 3u);
  EXPECT_FALSE(breathe->tiles()[0]->value().isSelected);
  EXPECT_TRUE(breathe->tiles()[1]->value().isSelected);
  EXPECT_FALSE(breathe->tiles()[2]->value().isSelected);

  std::vector<ComponentSample> buttons = ComponentSamples::buttonSamples();
  for (CapsuleButton* button : descendants<CapsuleButton>(*buttons[3].view())) {
    // Disabled by what surrounds it, not by a flag of its own.
    EXPECT_FALSE(button->isEnabled());
    // Qt sets WA_ForceDisabled when setEnabled(false) is called on the widget itself; a child of a
    // disabled parent is disabled without it.
    EXPECT_FALSE(button->testAttribute(Qt::WA_ForceDisabled));
  }
  std::vector<ComponentSample> chips = ComponentSamples::chipSamples();
  const QList<VossaSwitch*> switches = descendants<VossaSwitch>(*chips[2].view());
  ASSERT_EQ(switches.size(), 5);
  for (VossaSwitch* toggle : switches) {
    // The label decides the expectation: the switch named Unavailable must be disabled and the
    // others enabled.
    const bool unavailable = toggle->value().label == QStringLiteral("Unavailable");
    EXPECT_EQ(toggle->isEnabled(), !unavailable) << toggle->value().label.toStdString();
    EXPECT_FALSE(toggle->testAttribute(Qt::WA_ForceDisabled));
  }
  EXPECT_TRUE(switches.back()->value().isOn.get());
}

// Takes a snapshot of what the controls show, clicks the buttons and compares a second snapshot.
// The samples must ignore clicks, so their values stay fixed.
TEST_F(ComponentGalleryTest, ClickingEveryControlChangesNoSample) {
  std::vector<std::vector<ComponentSample>> lists;
  lists.push_back(ComponentSamples::orbSamples());
  lists.push_back(ComponentSamples::buttonSamples());
  lists.push_back(ComponentSamples::chipSamples());
  lists.push_back(ComponentSamples::lengthTileSamples());
  lists.push_back(ComponentSamples::numbersSamples());
  lists.push_back(ComponentSamples::blockRowSamples());
  lists.push_back(ComponentSamples::listRowSamples());
  lists.push_back(ComponentSamples::settingsSamples());
  lists.push_back(ComponentSamples::nowCardSamples());
  lists.push_back(ComponentSamples::noticeSamples());
  lists.push_back(ComponentSamples::modeCardsSamples());
  lists.push_back(ComponentSamples::popoverSamples());
  lists.push_back(ComponentSamples::veilPickerSamples());
  lists.push_back(ComponentSamples::veilCheckInSamples());
  lists.push_back(ComponentSamples::veilOtherSamples());
  auto window = host();
  auto* column = new QVBoxLayout(window.get());
  std::vector<QWidget*> views;
  for (auto& list : lists)
    for (ComponentSample& sample : list) {
      // takeView() moves the view out of the sample, and addWidget() gives it to the window
      // through the layout, which is why release() leaks nothing. The bare pointers in views stay
      // valid while the window lives.
      views.push_back(sample.takeView().release());
      column->addWidget(views.back());
    }
  views.push_back(ComponentSamples::listEditorRows());
  column->addWidget(views.back());
  QApplication::processEvents();

  // What every control shows before and after.
  const auto state = [&] {
    // Flattens the values into one list of ints in a fixed walk over the views. Comparing by
    // position also catches a control that appears or goes, because later entries shift or the
    // length changes.
    std::vector<int> out;
    for (QWidget* view : views) {
      for (VossaSwitch* toggle : descendants<VossaSwitch>(*view)) out.push_back(toggle->value().isOn.get());
      for (LengthTilePicker* picker : descendants<LengthTilePicker>(*view)) {
        out.push_back(picker->value().selection);
        for (LengthTile* tile : picker->tiles()) out.push_back(tile->value().isSelected);
      }
      for (LengthTile* tile : descendants<LengthTile>(*view)) out.push_back(tile->value().isSelected);
      for (ModeCards* cards : descendants<ModeCards>(*view)) out.push_back(static_cast<int>(cards->value().selection));
      for (MoodPicker* moods : descendants<MoodPicker>(*view)) out.push_back(moods->value().selection.has_value());
      for (OpenForChips* chips : descendants<OpenForChips>(*view)) out.push_back(chips->value().lastUsed.value_or(0));
      for (ChipButton* chip : descendants<ChipButton>(*view)) out.push_back(chip->value().style.selected);
      for (AppRow* row : descendants<AppRow>(*view)) out.push_back(row->value().remove.has_value());
    }
    return out;
  };
  const std::vector<int> before = state();
  int clicked = 0;
  for (QWidget* view : views)
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
      // click() does nothing on a disabled button, but that button is still counted.
      button->click();
      ++clicked;
    }
  // Queued changes must land before the second snapshot, or a late one would go unseen.
  QApplication::processEvents();
  // Guards against an empty search: with no buttons found, the two states would match without
  // testing anything.
  EXPECT_GT(clicked, 60);
  EXPECT_EQ(state(), before);
}

}  // namespace VOSSA_FILE
}  // namespace
