// The safety check: what it says will be blocked (the lists' apps through the sample catalogue,
// websites counted, deleted and repeated lists skipped, categories named once, a Block's own extras
// never), its texts by subject and by the helper's state, input it shows as it stands, the box
// that gates the confirm button and its keys, and the guard card's flow over the sheet.

#include <VossaFeatures/GuardSetupSheet.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SafetyCheckSheet.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <VossaAppCoreTestKit/AppModelKit.h>
#include <ComponentTesting.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/RoleText.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::FakeAppCatalog;
using appcore::modeltest::testBlock;
using appcore::modeltest::testList;
using domain::AppCategory;
using domain::AppRef;
using helper::HelperState;
namespace Copy = copy::Copy;
namespace Sheets = copy::Copy::Sheets;
namespace testing_support = design::testing_support;

QString qs(const std::string& text) { return QString::fromStdString(text); }

AppRef app(const char* id) { return AppRef{domain::AppID(id), id}; }

// An app model (not started) over the sample catalogue, holding `lists`, with its helper in
// `state` on an account that is an administrator's or not.
struct SafetyKit {
  appcore::modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;

  explicit SafetyKit(std::vector<domain::AppList> lists = {}, HelperState state = HelperState::notRegistered,
                     bool admin = true) {
    kit.setup->setHelperState(state);
    kit.setup->setAdministrator(admin);
    appcore::AppEnvironment env = kit.environment();
    env.catalog = std::make_shared<FakeAppCatalog>(FakeAppCatalog::standard());
    model = kit.makeModel(std::move(env));
    model->checkHelper();
    setLists(std::move(lists));
  }
  void setLists(std::vector<domain::AppList> lists) {
    appcore::AppModelTestAccess::setLists(*model, std::move(lists));
  }
};

// A Block applying `lists`, with an app and a website of its own that the sheet never shows.
domain::Block blockOf(std::vector<UUID> lists, std::string name = "Evenings") {
  return testBlock({.name = std::move(name),
                    .lists = std::move(lists),
                    .apps = {app("com.apple.TV")},
                    .websites = {"own.example"}});
}

// The sheet in a shown (offscreen) window; counts its closures.
struct ShownSheet {
  std::unique_ptr<QWidget> window = testing_support::host();
  SafetyCheckSheet* sheet;
  int cancels = 0;
  int confirms = 0;

  ShownSheet(appcore::AppModel& model, SafetyCheckSheet::Subject subject, bool checked = false) {
    sheet = new SafetyCheckSheet(model, std::move(subject), [this] { ++cancels; }, [this] { ++confirms; }, checked,
                                 window.get());
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(sheet);
    window->resize(520, 900);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
  }
  QCheckBox& box() const { return *dynamic_cast<QCheckBox*>(sheet->checkbox()->formWidget()); }
  // A key with the keyboard focus on the box, as after presenting.
  void press(Qt::Key key, const QString& text) {
    box().setFocus();
    testing_support::pressKey(*window, key, text);
  }
  std::vector<QString> texts() const {
    std::vector<QString> out;
    for (auto* t : testing_support::descendants<design::RoleText>(*sheet))
      if (t->isVisibleTo(sheet)) out.push_back(t->text());
    return out;
  }
  int shows(const std::string& text) const {
    const auto all = texts();
    return static_cast<int>(std::count(all.begin(), all.end(), qs(text)));
  }
};

// ---- What will be blocked ----

TEST(SafetyCheckContent, ListsAppsWebsitesAndCategories) {
  const domain::AppList chat = testList({.name = "Chat",
                                         .apps = {app("com.tinyspeck.slackmacgap"), app("com.hnc.Discord")},
                                         .websites = {"chat.example"}});
  const domain::AppList lost =
      testList({.name = "Lost", .apps = {app("com.example.NotHere"), app("com.apple.Notes")}});
  const domain::AppList sites =
      testList({.name = "Sites", .websites = {"a.example", "b.example", "c.example", "d.example"}});
  const domain::AppList empty = testList({.name = "Empty"});
  const domain::AppList games = testList({.name = "Games", .categories = {AppCategory::games()}});
  const domain::AppList more =
      testList({.name = "More games", .apps = {app("com.apple.news")}, .categories = {AppCategory::games()}});
  const UUID deleted = UUID();

  struct Case {
    const char* name;
    std::vector<UUID> ids;
    // Per list row: its summary and its apps' count (each with an icon).
    std::vector<std::pair<std::string, std::size_t>> rows;
    bool wholeCategories;
  };
  const std::string sep = Copy::listSeparator();
  const std::vector<Case> cases{
      {"two apps and a website", {chat.id}, {{"Slack" + sep + "Discord" + sep + "1 website", 2}}, false},
      {"an app the catalogue cannot find", {lost.id}, {{"Notes", 1}}, false},
      {"websites only", {sites.id}, {{"4 websites", 0}}, false},
      {"an empty list", {empty.id}, {{Copy::Lists::nothingYet(), 0}}, false},
      {"every list deleted", {deleted, UUID()}, {}, false},
      {"two lists with categories", {games.id, deleted, more.id}, {{"Chess" + sep + "Steam", 2}, {"News" + sep + "Chess" + sep + "Steam", 3}}, true},
  };
  SafetyKit k({chat, lost, sites, empty, games, more});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto content = SafetyCheckSheet::content(*k.model, SafetyCheckSheet::Subject::block(blockOf(c.ids)));
    ASSERT_EQ(content.lists.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(content.lists[i].summary, c.rows[i].first);
      EXPECT_EQ(content.lists[i].icons.size(), c.rows[i].second);
      EXPECT_EQ(content.lists[i].apps.size(), c.rows[i].second);
    }
    EXPECT_EQ(content.wholeCategories.has_value(), c.wholeCategories);
    if (c.wholeCategories) {
      EXPECT_EQ(*content.wholeCategories, Sheets::wholeCategories(Sheets::games()));
    }
    EXPECT_EQ(content.nothingBlocked.has_value(), c.rows.empty());
    // The Block's own app (TV) and website never appear.
    for (const auto& row : content.lists) {
      EXPECT_EQ(row.summary.find("TV"), std::string::npos);
      EXPECT_EQ(std::count(row.apps.begin(), row.apps.end(), domain::AppID("com.apple.TV")), 0);
    }
  }

  // On the sheet: one whole-categories line for both lists, the nothing-blocked line and no row
  // when every list is gone, and no icon stack for a list of websites only.
  ShownSheet categories(*k.model, SafetyCheckSheet::Subject::block(blockOf({games.id, more.id})));
  EXPECT_EQ(categories.shows(Sheets::wholeCategories(Sheets::games())), 1);
  EXPECT_EQ(categories.shows(Sheets::nothingBlockedYet()), 0);
  ShownSheet none(*k.model, SafetyCheckSheet::Subject::block(blockOf({deleted})));
  EXPECT_EQ(none.shows(Sheets::nothingBlockedYet()), 1);
  EXPECT_TRUE(testing_support::descendants<design::AppIconStack>(*none.sheet).isEmpty());
  ShownSheet websites(*k.model, SafetyCheckSheet::Subject::block(blockOf({sites.id})));
  EXPECT_TRUE(testing_support::descendants<design::AppIconStack>(*websites.sheet).isEmpty());
  EXPECT_EQ(websites.shows("4 websites"), 1);
}

TEST(SafetyCheckContent, ABlockByItsNameAndAFocusAsFocus) {
  const domain::AppList chat = testList({.name = "Chat", .apps = {app("com.tinyspeck.slackmacgap")}});
  SafetyKit k({chat});
  struct Case {
    SafetyCheckSheet::Subject subject;
    std::string name;
  };
  for (const Case& c :
       {Case{SafetyCheckSheet::Subject::block(blockOf({chat.id})), "Evenings"},
        Case{SafetyCheckSheet::Subject::focus(domain::FocusSetup(domain::FocusSession::Duration::short_, {chat.id},
                                                                 domain::Mode::firm, true, false)),
             Copy::focusName()}}) {
    SCOPED_TRACE(c.name);
    ShownSheet shown(*k.model, c.subject);
    EXPECT_EQ(shown.sheet->scaffold()->title()->text(), qs(Sheets::safetyTitle()));
    EXPECT_EQ(shown.sheet->scaffold()->subtitle()->text(), qs(Sheets::safetyIntro(c.name)));
    const auto& rows = shown.sheet->shown().rows;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front(), (SafetyCheckSheet::Row{"lock", Sheets::safetyNoEnd(c.name)}));
    EXPECT_EQ(shown.shows(Sheets::safetyNoEnd(c.name)), 1);
    ASSERT_EQ(shown.sheet->shown().lists.size(), 1u);
    EXPECT_EQ(shown.shows("Chat"), 1);
  }
}

TEST(SafetyCheckContent, TheBinRowByGuardAndAccountAndTheCardOnlyWhileUnguarded) {
  struct Case {
    HelperState helper;
    bool admin;
    std::string binRow;
    bool card;
  };
  for (const Case& c : {Case{HelperState::notRegistered, true, Sheets::safetyDelete(), true},
                        Case{HelperState::requiresApproval, false, Sheets::safetyDelete(), true},
                        Case{HelperState::enabled, false, Sheets::safetyDeleteGuarded(), false},
                        Case{HelperState::enabled, true, Sheets::safetyDeleteGuardedAdmin(), false}}) {
    SCOPED_TRACE(c.binRow);
    SafetyKit k({}, c.helper, c.admin);
    ShownSheet shown(*k.model, SafetyCheckSheet::Subject::block(blockOf({})));
    const std::vector<const char*> symbols{"lock", "power", "arrow.clockwise", "trash.slash", "shield"};
    const auto& rows = shown.sheet->shown().rows;
    ASSERT_EQ(rows.size(), symbols.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_STREQ(rows[i].symbol, symbols[i]);
    EXPECT_EQ(rows[3].text, c.binRow);
    EXPECT_EQ(shown.shows(c.binRow), 1);
    EXPECT_EQ(shown.sheet->guardCard() != nullptr, c.card);
    EXPECT_EQ(testing_support::descendants<GuardCard>(*shown.sheet).size(), c.card ? 1 : 0);
    if (c.card) {
      EXPECT_EQ(testing_support::descendants<GuardCard>(*shown.sheet).front()->admin(), c.admin);
    }
  }
}

// ---- Input it shows as it stands ----

TEST(SafetyCheckContent, RepeatedListsLongIdentifiersAndMarkupShowOnceAsPlainText) {
  const std::string longID(2000, 'x');
  const domain::AppList odd = testList({.name = "<b>x</b>",
                                        .apps = {AppRef{domain::AppID(longID), longID}, app("com.hnc.Discord")},
                                        .websites = {"odd.example"}});
  SafetyKit k({odd});
  const domain::Block block = blockOf({odd.id, odd.id, odd.id});
  appcore::AppModelTestAccess::assign(k.model->blocks, {block});
  ShownSheet shown(*k.model, SafetyCheckSheet::Subject::block(block));
  ASSERT_EQ(shown.sheet->shown().lists.size(), 1u);
  EXPECT_EQ(shown.shows("<b>x</b>"), 1);
  EXPECT_EQ(shown.shows("Discord" + Copy::listSeparator() + "1 website"), 1);
  for (const QString& text : shown.texts()) EXPECT_FALSE(text.contains(QStringLiteral("xxxxxxxxxx")));
  EXPECT_TRUE(testing_support::descendants<QLabel>(*shown.sheet).isEmpty());

  // The Block deleted elsewhere (its lists stay): what is shown stays, and nothing is confirmed.
  const auto before = shown.sheet->shown();
  appcore::AppModelTestAccess::assign(k.model->blocks, {});
  k.setLists({odd});
  QApplication::processEvents();
  EXPECT_EQ(shown.sheet->shown(), before);
  EXPECT_EQ(shown.shows("<b>x</b>"), 1);
  EXPECT_EQ(shown.confirms, 0);
  EXPECT_EQ(shown.cancels, 0);
}

// ---- Confirming ----

TEST(SafetyCheckSheet, ConfirmWaitsForTheBoxAndEscapeCancelsAtAnyTime) {
  SafetyKit k;
  ShownSheet shown(*k.model, SafetyCheckSheet::Subject::block(blockOf({})));
  SheetDefaultButton* confirm = shown.sheet->scaffold()->defaultButton();
  EXPECT_EQ(confirm->text(), qs(Sheets::turnOnUltraHard()));
  EXPECT_EQ(shown.sheet->scaffold()->cancelButton()->label(), qs(Sheets::cancel()));
  EXPECT_EQ(shown.box().text(), qs(Sheets::checked()));
  EXPECT_FALSE(shown.box().isChecked());
  EXPECT_FALSE(confirm->isEnabled());
  EXPECT_EQ(confirm->toolTip(), qs(Sheets::tickFirst()));

  shown.press(Qt::Key_Return, QStringLiteral("\r"));
  confirm->click();
  EXPECT_EQ(shown.confirms, 0);
  shown.press(Qt::Key_Escape, QString());
  EXPECT_EQ(shown.cancels, 1);

  shown.box().click();
  EXPECT_TRUE(shown.sheet->checked());
  EXPECT_TRUE(confirm->isEnabled());
  EXPECT_EQ(confirm->toolTip(), QString());
  shown.press(Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(shown.confirms, 1);
  shown.press(Qt::Key_Escape, QString());
  EXPECT_EQ(shown.cancels, 2);
  EXPECT_EQ(shown.confirms, 1);
  // The sheet closes nothing itself.
  EXPECT_TRUE(shown.sheet->isVisible());

  // Unticked again, the button is disabled again.
  shown.box().click();
  EXPECT_FALSE(confirm->isEnabled());
  EXPECT_EQ(confirm->toolTip(), qs(Sheets::tickFirst()));

  // A presenter may tick the box first; the plate is as wide as the content and at least 38 tall.
  ShownSheet ticked(*k.model, SafetyCheckSheet::Subject::block(blockOf({})), true);
  EXPECT_TRUE(ticked.box().isChecked());
  EXPECT_TRUE(ticked.sheet->scaffold()->defaultButton()->isEnabled());
  EXPECT_GE(ticked.sheet->checkPlate()->height(), SafetyCheckSheet::checkMinHeight);
  EXPECT_EQ(ticked.sheet->checkPlate()->width(), ticked.sheet->scaffold()->content()->width());
}

// ---- The guard ----

TEST(SafetyCheckSheet, SettingTheGuardUpOverTheSheetRemovesTheCardAndRewordsTheBinRow) {
  SafetyKit k({}, HelperState::notRegistered, true);
  k.kit.setup->approvesHelperOnInstall = true;
  ShownSheet shown(*k.model, SafetyCheckSheet::Subject::block(blockOf({})));
  shown.box().click();
  ASSERT_NE(shown.sheet->guardCard(), nullptr);
  EXPECT_EQ(shown.shows(Sheets::safetyDelete()), 1);

  auto* card = dynamic_cast<GuardCard*>(shown.sheet->guardCard());
  card->button()->click();
  EXPECT_TRUE(shown.sheet->settingUpGuard());
  SheetPresentation* over = shown.sheet->guardSheet();
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->width(), 520);
  auto* guard = dynamic_cast<GuardSetupSheet*>(over->content());
  ASSERT_NE(guard, nullptr);
  EXPECT_EQ(guard->pageStep(), GuardSetupStep::explain);
  EXPECT_TRUE(guard->isLive());
  EXPECT_EQ(guard->setup().pollInterval(), 1.0);
  // A second press while it shows opens no second sheet.
  card->button()->click();
  EXPECT_EQ(shown.sheet->guardSheet(), over);

  guard->page()->defaultButton()->trigger();  // Continue: the fake enables the helper at once
  QApplication::processEvents();
  EXPECT_EQ(guard->pageStep(), GuardSetupStep::done);
  guard->page()->defaultButton()->trigger();  // Done
  QApplication::processEvents();
  EXPECT_FALSE(shown.sheet->settingUpGuard());
  EXPECT_EQ(shown.sheet->guardSheet(), nullptr);
  EXPECT_EQ(shown.sheet->guardCard(), nullptr);
  EXPECT_EQ(shown.shows(Sheets::safetyDeleteGuardedAdmin()), 1);
  EXPECT_EQ(shown.shows(Sheets::safetyDelete()), 0);
  // The box keeps its tick and nothing of the presenter ran.
  EXPECT_TRUE(shown.box().isChecked());
  EXPECT_EQ(shown.confirms + shown.cancels, 0);

  // Not Now on the guard sheet also sets it back.
  SafetyKit later;
  ShownSheet again(*later.model, SafetyCheckSheet::Subject::block(blockOf({})));
  dynamic_cast<GuardCard*>(again.sheet->guardCard())->button()->click();
  auto* notNow = dynamic_cast<GuardSetupSheet*>(again.sheet->guardSheet()->content())->page()->cancelButton();
  notNow->trigger();
  EXPECT_FALSE(again.sheet->settingUpGuard());
  EXPECT_NE(again.sheet->guardCard(), nullptr);
  EXPECT_EQ(again.cancels, 0);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
