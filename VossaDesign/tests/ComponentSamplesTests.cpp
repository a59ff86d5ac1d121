// The gallery's row, Today and veil samples: the data each shows where a slip would show the wrong
// state (icons, selection, notes, no-break spaces, chips, locks, the room's scale). That clicking
// them changes nothing is tested with every group in ComponentGalleryTests.

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/ComponentGallery.h>
#include <VossaDesign/ModeCards.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Numbers.h>
#include <VossaDesign/Popover.h>
#include <VossaDesign/Rows.h>
#include <VossaDesign/Settings.h>
#include <VossaDesign/Switch.h>
#include <VossaDesign/VeilScale.h>
#include <VossaDesign/VeilSteps.h>

#include "ComponentTesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

using namespace vossa::design;
using namespace vossa::design::testing_support;

namespace {
namespace VOSSA_FILE {

class ComponentSamplesTest : public DesignTest {};

// The sample keeps ownership of the view. A view of another type records a failure and gives null,
// and the test goes on.
template <class T>
T* viewOf(const ComponentSample& sample) {
  auto* view = dynamic_cast<T*>(sample.view());
  EXPECT_NE(view, nullptr) << sample.id().toStdString();
  return view;
}

// Returns a reference into the list, so the list must be a local that outlives it. An unknown id
// records a failure and falls back to the first sample, because a reference has to be returned;
// the list must therefore not be empty.
const ComponentSample& named(const std::vector<ComponentSample>& samples, const char* id) {
  for (const ComponentSample& sample : samples)
    if (sample.id() == QString::fromUtf8(id)) return sample;
  ADD_FAILURE() << "no sample " << id;
  return samples.front();
}

// Calls the factory twice and collects the pixmaps' cache keys. Copies of a QPixmap share a key,
// so 12 different keys from two lists of six mean that none is reused, within a call or between
// calls.
TEST_F(ComponentSamplesTest, SampleIconsAreSixFreshSixtyFourPixelImages) {
  const std::vector<AppIcon> first = ComponentSamples::sampleAppIcons();
  const std::vector<AppIcon> second = ComponentSamples::sampleAppIcons();
  ASSERT_EQ(first.size(), 6u);
  ASSERT_EQ(second.size(), 6u);
  std::set<qint64> keys;
  for (const auto* icons : {&first, &second})
    for (const AppIcon& icon : *icons) {
      const auto* image = icon.as<AppIcon::Image>();
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->image.size(), QSize(64, 64));
      // Either of two points may carry the drawing, so an icon that is clear at its centre can
      // still pass; an empty bitmap fails.
      EXPECT_FALSE(image->image.toImage().pixelColor(32, 32).alpha() == 0 && image->image.toImage().pixelColor(20, 40).alpha() == 0)
          << "the icon is drawn into the bitmap";
      keys.insert(image->image.cacheKey());
    }
  EXPECT_EQ(keys.size(), 12u) << "every call draws new images";
}

TEST_F(ComponentSamplesTest, ListRowsShowTheirIconPrefixesAndTheSelectedChat) {
  const std::vector<ComponentSample> samples = ComponentSamples::listRowSamples();
  auto* table = viewOf<RowsCard>(named(samples, "table"));
  ASSERT_NE(table, nullptr);
  const std::vector<QWidget*> rows = table->rows();
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::pair<QString, std::size_t>> expected = {{"Social", 3}, {"Chat", 4}, {"Video", 2}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* row = dynamic_cast<ListRow*>(rows[i]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->value().name, expected[i].first);
    EXPECT_EQ(row->value().icons.size(), expected[i].second) << row->value().name.toStdString();
    // One comparison covers both sides: Chat must be selected and the other two must not.
    EXPECT_EQ(row->value().state.isSelected, row->value().name == QStringLiteral("Chat"));
    EXPECT_FALSE(row->value().more.has_value());
  }
  auto* more = viewOf<ListRow>(named(samples, "more"));
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->value().icons.size(), 6u);
  EXPECT_EQ(more->value().more, QStringLiteral("+3"));
  auto* drop = viewOf<ListRow>(named(samples, "dropTarget"));
  ASSERT_NE(drop, nullptr);
  EXPECT_TRUE(drop->value().state.isDropTarget);
  EXPECT_EQ(drop->value().dropLine, QStringLiteral("Drop to add Telegram"));

  // The Blocks table: only Deep Work is selected, running and editable; Weekend Off is off.
  const std::vector<ComponentSample> blocks = ComponentSamples::blockRowSamples();
  auto* blockTable = viewOf<RowsCard>(named(blocks, "table"));
  ASSERT_NE(blockTable, nullptr);
  std::vector<std::tuple<QString, bool, bool, bool>> seen;  // name, selected, has status, on
  for (QWidget* widget : blockTable->rows()) {
    // A cast to a reference throws on the wrong type, so there is no null to check; GoogleTest
    // reports the exception as a failure.
    const BlockRow::Value& value = dynamic_cast<BlockRow&>(*widget).value();
    seen.emplace_back(value.name, value.state.isSelected, value.status.has_value(), value.isOn.get());
  }
  // Whole tuples in order, so a swapped row fails as well as a wrong flag. Deep Work alone has a
  // status, and Weekend Off alone is switched off.
  EXPECT_EQ(seen, (std::vector<std::tuple<QString, bool, bool, bool>>{{"Deep Work", true, true, true},
                                                                       {"Wind Down", false, false, true},
                                                                       {"Slow Morning", false, false, true},
                                                                       {"Weekend Off", false, false, false}}));
  EXPECT_EQ(viewOf<BlockRow>(named(blocks, "runningFirm"))->value().switchUnavailable, true);
  EXPECT_EQ(viewOf<BlockRow>(named(blocks, "dropTarget"))->value().dropLine, QStringLiteral("Drop to add Chat"));
}

// Three flags are tied to the sample's id for the seven cards: a note just for ultraHard, and
// isActive and a mode for those other than nothing and noBlocks.
TEST_F(ComponentSamplesTest, NowCardsNoteOnlyUltraHardAndKeepNoBreakSpacesInTheirTimes) {
  const std::vector<ComponentSample> samples = ComponentSamples::nowCardSamples();
  ASSERT_EQ(samples.size(), 7u);
  for (const ComponentSample& sample : samples) {
    const NowCard::Value& value = viewOf<NowCard>(sample)->value();
    const bool ultraHard = sample.id() == QStringLiteral("ultraHard");
    const bool quiet = sample.id() == QStringLiteral("nothing") || sample.id() == QStringLiteral("noBlocks");
    EXPECT_EQ(value.note.has_value(), ultraHard) << sample.id().toStdString();
    EXPECT_EQ(value.isActive, !quiet) << sample.id().toStdString();
    EXPECT_EQ(value.mode.has_value(), !quiet) << sample.id().toStdString();
    if (ultraHard) {
      EXPECT_EQ(value.action->label, QStringLiteral("Emergency?"));
    }
  }
  EXPECT_EQ(viewOf<NowCard>(named(samples, "running"))->value().detail,
            QStringLiteral("Until 12:00 \u00B7 1\u00A0h\u00A012\u00A0m left"));
  EXPECT_EQ(viewOf<NowCard>(named(samples, "focus"))->value().detail,
            QStringLiteral("Until 11:30 \u00B7 38\u00A0min left \u00B7 Social, Chat"));
  EXPECT_EQ(viewOf<NowCard>(named(samples, "unlock"))->value().detail,
            QStringLiteral("Until 12:00 \u00B7 1\u00A0h\u00A06\u00A0m left"));
  EXPECT_FALSE(ComponentSamples::roleSampleText(MacTypeRole::body).contains(QChar(0x00A0)));

  const std::vector<ComponentSample> rows = ComponentSamples::nowRowSamples();
  // The spoken text writes out hours and minutes in words, where the card above shows "1 h 6 m"
  // for the same time left.
  EXPECT_EQ(viewOf<NowRow>(named(rows, "unlock"))->value().accessibilityText,
            QStringLiteral("Deep Work, Gentle, until 12:00, 1 hour 6 minutes left"));
  EXPECT_EQ(viewOf<NowRow>(named(rows, "ultraHard"))->value().accessibilityText,
            QStringLiteral("Deep Work, Firm, Ultra Hard mode, until 12:00, 1 hour 12 minutes left"));
}

TEST_F(ComponentSamplesTest, PopoverBodiesHoldTheirRowsAndOnlyTheUltraHardFocusAFooter) {
  const std::vector<ComponentSample> samples = ComponentSamples::popoverSamples();
  // The fourth sample, "rows", is not in this loop; popoverRows(true) is checked by itself below.
  for (const char* id : {"running", "fix", "focusUltraHard"}) {
    auto* body = viewOf<PopoverContent>(named(samples, id));
    ASSERT_NE(body, nullptr);
    // QByteArray compares the characters; == on two C strings would compare addresses.
    const bool focus = QByteArray(id) == "focusUltraHard";
    EXPECT_EQ(descendants<PopoverRow>(*body).size(), focus ? 2 : 3) << id;
    EXPECT_EQ(descendants<PopoverFooter>(*body).size(), focus ? 1 : 0) << id;
    EXPECT_EQ(descendants<FixLine>(*body).size(), QByteArray(id) == "fix" ? 1 : 0) << id;
    const QList<TodayNumbers*> numbers = descendants<TodayNumbers>(*body);
    ASSERT_EQ(numbers.size(), 1) << id;
    EXPECT_EQ(accessibleElement(numbers.front())->label,
              QStringLiteral("Today: 4 breaths, 9 minutes breathed, stayed off 6 times"));
  }
  // The true argument gives the two-row form, matching the count of 2 above. The caller owns the
  // returned widget.
  std::unique_ptr<QWidget> focusRows(ComponentSamples::popoverRows(true));
  QStringList titles;
  for (PopoverRow* row : descendants<PopoverRow>(*focusRows)) titles << row->value().title;
  EXPECT_EQ(titles, (QStringList{"Open Vossa", "Settings\u2026"}));
}

// The first argument chooses gentle (false) or firm (true). Gentle offers three lengths; firm
// offers none and shows when the block ends instead.
TEST_F(ComponentSamplesTest, CheckInsOfferChipsOnlyWhenGentleAndTheFirmLineOnlyWhenFirm) {
  std::unique_ptr<QWidget> gentle(ComponentSamples::sampleVeilCheckIn(false, std::nullopt));
  auto* gentleCheckIn = dynamic_cast<VeilCheckIn*>(gentle.get());
  ASSERT_NE(gentleCheckIn, nullptr);
  ASSERT_NE(gentleCheckIn->open(), nullptr);
  const OpenForChips::Value& open = gentleCheckIn->open()->value();
  EXPECT_EQ(open.lastUsed, 10);
  QStringList labels;
  QStringList names;
  // The chip shows a short label and is read out in full: "5 min" becomes "Open Slack for 5
  // minutes".
  for (const OpenLength& length : open.lengths) labels << length.label;
  for (ChipButton* chip : gentleCheckIn->open()->chips()) names << accessibleElement(chip)->label;
  EXPECT_EQ(labels, (QStringList{"5 min", "10 min", "15 min"}));
  EXPECT_EQ(names, (QStringList{"Open Slack for 5 minutes", "Open Slack for 10 minutes", "Open Slack for 15 minutes"}));
  EXPECT_FALSE(gentleCheckIn->moods()->value().selection.has_value());

  std::unique_ptr<QWidget> firm(ComponentSamples::sampleVeilCheckIn(true, std::nullopt));
  auto* firmCheckIn = dynamic_cast<VeilCheckIn*>(firm.get());
  ASSERT_NE(firmCheckIn, nullptr);
  // Three ways of offering no chips are accepted: no widget, a hidden one, or one without chips.
  // The null test comes first because the others read through the pointer.
  EXPECT_TRUE(firmCheckIn->open() == nullptr || firmCheckIn->open()->isHidden() ||
              firmCheckIn->open()->chips().empty());
  QStringList texts;
  // isHidden() is true for a label hidden by itself; isVisible() would also be false for labels
  // whose window has not been shown, as here.
  for (QLabel* label : descendants<QLabel>(*firm))
    if (!label->isHidden()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Deep Work ends at 12:00."))) << texts.join('|').toStdString();
  QStringList gentleTexts;
  for (QLabel* label : descendants<QLabel>(*gentle))
    if (!label->isHidden()) gentleTexts << label->text();
  EXPECT_FALSE(gentleTexts.contains(QStringLiteral("Deep Work ends at 12:00.")));

  const std::vector<ComponentSample> samples = ComponentSamples::veilCheckInSamples();
  auto* mood = viewOf<VeilCheckIn>(named(samples, "gentleMood"));
  ASSERT_NE(mood, nullptr);
  EXPECT_EQ(mood->moods()->value().selection, QStringLiteral("calmer"));
}

// Both sections hold the same three rows with the same labels and differ in isLocked(). The room's
// player likewise has the same caption and pose as the gallery's window sample.
TEST_F(ComponentSamplesTest, LockedSettingsAndTheRoomDifferOnlyByTheirEnvironment) {
  std::vector<ComponentSample> settings = ComponentSamples::settingsSamples();
  auto window = host();
  auto* column = new QVBoxLayout(window.get());
  // Both pointers are fetched before takeView(), which moves the views out of the samples;
  // afterwards the window owns the views and the pointers stay good.
  QWidget* section = named(settings, "section").view();
  QWidget* locked = named(settings, "locked").view();
  // settings[0] is "section" and settings[2] is "locked"; "browsers" sits between them and is not
  // used.
  column->addWidget(settings[0].takeView().release());
  column->addWidget(settings[2].takeView().release());
  QApplication::processEvents();
  const auto labelsAndLocks = [](QWidget* root) {
    std::vector<std::pair<QString, bool>> out;
    for (SettingsRow* row : descendants<SettingsRow>(*root)) out.emplace_back(row->value().label, row->isLocked());
    return out;
  };
  const auto open = labelsAndLocks(section);
  const auto shut = labelsAndLocks(locked);
  ASSERT_EQ(open.size(), 3u);
  ASSERT_EQ(shut.size(), 3u);
  for (std::size_t i = 0; i < open.size(); ++i) {
    EXPECT_EQ(open[i].first, shut[i].first);
    EXPECT_FALSE(open[i].second);
    EXPECT_TRUE(shut[i].second);
  }
  EXPECT_EQ(descendants<NoticeBanner>(*locked).size(), 1);

  // The room's picker and player: the gentle picker and the breathing player at the room's scale.
  const std::vector<ComponentSample> room = ComponentSamples::roomSamples();
  auto* picker = viewOf<VeilPicker>(named(room, "picker"));
  ASSERT_NE(picker, nullptr);
  // environmentEntry() reads the scale in force at the picker, not a field of its value; the
  // room's scale has a ring of 320 and a column of 600.
  EXPECT_EQ(environmentEntry(picker, vossaVeilScale), VeilScale::room);
  EXPECT_EQ(environmentEntry(picker, vossaVeilScale).ringDiameter, 320);
  EXPECT_EQ(environmentEntry(picker, vossaVeilScale).columnWidth, 600);
  EXPECT_EQ(picker->header()->value().title, QStringLiteral("Breathe first"));
  auto* player = viewOf<VeilPlayer>(named(room, "player"));
  ASSERT_NE(player, nullptr);
  // The player from the gallery's window sample is the yardstick: same caption and pose, with its
  // scale still veil and not room.
  const std::vector<ComponentSample> players = ComponentSamples::veilPlayerSamples();
  // Here the player is searched for inside the sample's view, where viewOf() would cast the top
  // widget and look no deeper.
  auto* windowPlayer = descendant<VeilPlayer>(*named(players, "window").view());
  ASSERT_NE(windowPlayer, nullptr);
  EXPECT_EQ(player->value().caption, windowPlayer->value().caption);
  EXPECT_EQ(player->value().pose, windowPlayer->value().pose);
  EXPECT_EQ(environmentEntry(windowPlayer, vossaVeilScale), VeilScale::veil);
}

}  // namespace VOSSA_FILE
}  // namespace
