/*
 * Checks the page of one list and the page shown when a search matches no list, from the functions
 * that work out rows and texts up to the widgets that show them. The plain functions are tested
 * first with hand-made lists and a fake catalogue, then the app and website cards with and without
 * a remove action, then whole pages over a seeded model. The page tests change the model or the
 * query and expect the open page to follow, and they read the outcome of a click from the router
 * and the window state.
 */
#include <VossaFeatures/Lists/ListDetailView.h>

#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/Phrasing.h>

#include <ComponentTesting.h>
#include <support/SeededModel.h>

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/ReadyMade.h>
#include <Foundation/Locale.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaAppCore/InstalledApp.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Rows.h>

#include <QApplication>
#include <QLayout>
#include <QMargins>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
using appcore::InstalledApp;
using domain::AppCategory;
using domain::AppID;
using domain::AppList;
using domain::AppRef;
using featuretest::SeededModel;

// Everything but the name and the contents is the same neutral value for each list, so a
// difference in a result comes from the apps, websites or categories passed in.
AppList ownList(std::string name, std::vector<AppRef> apps, std::vector<std::string> websites = {},
                std::set<AppCategory> categories = {}) {
  return AppList(UUID(), std::move(name), domain::Look{}, std::nullopt, std::move(apps), std::move(categories),
                 std::move(websites), Date(0));
}

// The path is built from the name: "Alpha" gives /Applications/Alpha.app.
InstalledApp installed(const std::string& id, const std::string& name) {
  return InstalledApp{AppID(id), name, "/Applications/" + name + ".app", std::nullopt};
}

// Returns the model's own catalogue, not a copy, so assigning its apps changes what the model sees
// as installed. The cast is to a reference and throws if the model runs on another kind of
// catalogue.
appcore::FakeAppCatalog& fakeCatalog(appcore::AppModel& model) {
  return dynamic_cast<appcore::FakeAppCatalog&>(*model.env().catalog);
}

std::string text(const design::RoleText* label) { return label->text().toStdString(); }

// Installed apps move ahead of the others and each part keeps the list's order: B, A, C with A and
// C installed gives A, C, B. Names that differ only in case count as one, so "mail" and "Mail"
// share a row; the installed one takes it even when it comes second.
TEST(ListAppRows, InstalledFirstInListOrderOneRowPerNameTheInstalledOneWinning) {
  appcore::FakeAppCatalog catalog({installed("com.a", "Alpha"), installed("com.c", "C"), installed("com.mail", "Mail")});
  struct Row {
    const char* name;
    std::vector<AppRef> apps;
    std::vector<ListAppRowEntry> rows;
  };
  const AppRef b{AppID("com.b"), "B"}, a{AppID("com.a"), "A"}, c{AppID("com.c"), "C"};
  const AppRef oldMail{AppID("org.oldmail"), "mail"}, mail{AppID("com.mail"), "Mail"};
  const AppRef gone1{AppID("org.x1"), "Gone"}, gone2{AppID("org.x2"), "GONE"};
  const Row rows[] = {
      // A known app shows the catalogue's name now; an unknown one keeps its stored name.
      {"B A C", {b, a, c}, {{a, "Alpha", true}, {c, "C", true}, {b, "B", false}}},
      {"the installed one of two cases", {oldMail, mail}, {{mail, "Mail", true}}},
      {"neither installed: the first", {gone2, gone1}, {{gone2, "GONE", false}}},
      {"none", {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(listAppRows(ownList("L", row.apps), catalog), row.rows);
  }
}

TEST(ListTexts, SummaryAndUsedBy) {
  SeededModel seeded(appcore::Seed::fresh, "UTC", 10, 0);
  appcore::AppModel& model = *seeded.model;
  // The catalogue is filled before any summary is asked for, because the ready-made list's count
  // depends on what is installed.
  fakeCatalog(model).apps = {installed("com.a", "A"), installed("com.b", "B"), installed("com.c", "C")};

  const AppList own = ownList("Mine", {{AppID("com.a"), "A"}, {AppID("com.b"), "B"}}, {"example.com"});
  EXPECT_EQ(listSummary(own, model), "Yours · " + Phrasing(model).listContents(own));
  AppList readyMade = AppList::makeReadyMade(domain::ReadyMadeListID::chat, "Chat", Date(0), UUID());
  // Without its categories the list can count only apps it names. It starts with none installed,
  // and the three added below, all in the catalogue, bring the count to 3.
  readyMade.categories.clear();
  EXPECT_EQ(listSummary(readyMade, model), Copy::Lists::readyMadeNoneInstalled());
  readyMade.add(AppRef{AppID("com.a"), "A"});
  readyMade.add(AppRef{AppID("com.b"), "B"});
  readyMade.add(AppRef{AppID("com.c"), "C"});
  EXPECT_EQ(listSummary(readyMade, model), Copy::Lists::readyMadeIncludes(3));

  // Two Blocks use the list, one does not; the names join as the locale joins two.
  const domain::Block sample = SeededModel(appcore::Seed::running, "UTC", 10, 0).block(Copy::Blocks::deepWork());
  // The copies differ only in the name and list ids set below, so nothing else can explain which
  // of them are named in the text.
  std::vector<domain::Block> blocks(3, sample);
  blocks[0].name = "Mornings";
  blocks[1].name = "Evenings";
  blocks[2].name = "Other";
  blocks[0].listIDs = {own.id, readyMade.id};
  blocks[1].listIDs = {own.id, readyMade.id};
  blocks[2].listIDs = {};
  const Locale gb("en_GB");
  EXPECT_EQ(listUsedBy(own, {}, gb), "No Block uses it yet.");
  // The names keep the order of the Blocks and are not sorted: Mornings stays ahead of Evenings.
  EXPECT_EQ(listUsedBy(own, blocks, gb), "Used by Mornings and Evenings.");
  // A ready-made list gets a second sentence about later installs, which the user's own list above
  // does not.
  EXPECT_EQ(listUsedBy(readyMade, blocks, gb), "Used by Mornings and Evenings. " + Copy::Lists::blockedOnInstall());
  // With the games category the second sentence changes to the one about games, and it is there
  // even when no Block uses the list.
  readyMade.categories = {AppCategory::games()};
  EXPECT_EQ(listUsedBy(readyMade, {}, gb), Copy::Lists::notUsed() + " " + Copy::Lists::picksUpGames());
}

class ListCards : public design::testing_support::DesignTest {};

// The remove action decides how a card looks: without one it has a header and vertical margins of
// 12, with one it has no header and margins of 4.
TEST_F(ListCards, WithAndWithoutARemoveAction) {
  SeededModel seeded(appcore::Seed::fresh, "UTC", 10, 0);
  fakeCatalog(*seeded.model).apps = {installed("com.a", "A")};
  const AppList list = ownList("L", {{AppID("com.a"), "A"}, {AppID("com.b"), "B"}}, {"a.com", "b.com"});
  for (const bool removes : {false, true}) {
    SCOPED_TRACE(removes ? "remove" : "no remove");
    // Declared before the cards so that they outlive the actions, which hold references to them.
    std::vector<AppRef> removedApps;
    std::vector<std::string> removedSites;
    std::optional<ListAppsCard::Remove> removeApp;
    std::optional<WebsiteLine::Remove> removeSite;
    if (removes) {
      removeApp = [&](const AppRef& app) { removedApps.push_back(app); };
      removeSite = [&](const std::string& domain) { removedSites.push_back(domain); };
    }
    ListAppsCard apps(*seeded.model, list, removeApp);
    ListWebsitesCard sites(list.websites, removeSite);
    const int vertical = removes ? 4 : 12;
    for (ListCard* card : std::initializer_list<ListCard*>{&apps, &sites}) {
      EXPECT_EQ(card->header() != nullptr, !removes);
      EXPECT_EQ(card->layout()->contentsMargins(), QMargins(14, vertical, 14, vertical));
    }
    if (!removes) {
      EXPECT_EQ(text(apps.header()), Copy::Lists::apps());
      EXPECT_EQ(text(sites.header()), Copy::Lists::websites());
    }
    ASSERT_EQ(apps.rows().size(), 2u);
    for (design::AppRow* row : apps.rows()) EXPECT_EQ(row->value().remove.has_value(), removes);
    if (removes) {
      // The action is called directly, with no click. Row 1 is B, as the installed A comes first,
      // and the action must hand over B's own reference.
      apps.rows()[1]->value().remove->action();
      EXPECT_EQ(removedApps, (std::vector<AppRef>{{AppID("com.b"), "B"}}));
      ASSERT_EQ(sites.lines().size(), 2u);
      EXPECT_TRUE(sites.lines()[1]->value().remove.has_value());
    }
    for (WebsiteLine* line : sites.lines()) EXPECT_EQ(line->value().remove.has_value(), removes);
  }
}

// A category takes a row like an app and counts for the dividers: A, B and games are three rows
// with two dividers. It also keeps the "no apps" line away when the list names no app at all.
TEST_F(ListCards, RowsDividersAndEmptyLines) {
  SeededModel seeded(appcore::Seed::fresh, "UTC", 10, 0);
  appcore::AppModel& model = *seeded.model;
  fakeCatalog(model).apps = {installed("com.a", "A")};
  struct Row {
    const char* name;
    AppList list;
    std::vector<QString> names;  // the rows shown
    std::size_t dividers;
    bool noApps;
  };
  const AppRef a{AppID("com.a"), "A"}, b{AppID("com.b"), "B"};
  const Row rows[] = {
      {"category only", ownList("L", {}, {}, {AppCategory::games()}),
       {QString::fromStdString(Copy::Lists::gamesCategory())}, 0, false},
      {"apps and a category", ownList("L", {b, a}, {}, {AppCategory::games()}),
       {"A", "B", QString::fromStdString(Copy::Lists::gamesCategory())}, 2, false},
      {"apps only", ownList("L", {b, a}), {"A", "B"}, 1, false},
      {"nothing", ownList("L", {}), {}, 0, true},
  };
  // One card shows each list in turn, as the page redraws in place.
  ListAppsCard card(model, rows[0].list);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The same card is reused, so rows, dividers or an empty line left over from the list before
    // would fail the next case.
    card.set(row.list);
    std::vector<QString> names;
    for (design::AppRow* appRow : card.rows()) names.push_back(appRow->value().name);
    EXPECT_EQ(names, row.names);
    EXPECT_EQ(card.dividers().size(), row.dividers);
    // The card is never shown, so isVisible() would be false for all its children. isVisibleTo()
    // asks whether the line would show if the card did.
    EXPECT_EQ(card.emptyLine()->isVisibleTo(&card), row.noApps);
    if (row.noApps) {
      EXPECT_EQ(text(card.emptyLine()), Copy::Lists::noApps());
    }
  }
  // The games row: the generic icon, its note, never a remove action.
  card.set(rows[1].list);
  const design::AppRow* games = card.rows().back();
  // The games row stands for a category, not an app, so it must not get the placeholder icon even
  // though no catalogue entry matches it.
  EXPECT_FALSE(games->value().icon.isNotInstalled());
  EXPECT_EQ(games->value().note, QString::fromStdString(Copy::Lists::gamesCategoryNote()));
  // B is not installed: the placeholder icon and the note.
  EXPECT_TRUE(card.rows()[1]->value().icon.isNotInstalled());
  EXPECT_EQ(card.rows()[1]->value().note, QStringLiteral("Not installed. Blocked if you install it."));

  ListWebsitesCard sites({"a.com", "b.com", "c.com"});
  EXPECT_EQ(sites.dividers().size(), 2u);  // none after the last
  EXPECT_FALSE(sites.emptyLine()->isVisibleTo(&sites));
  EXPECT_EQ(sites.lines()[0]->row()->value().detail, QString::fromStdString(Copy::Lists::allOf("a.com")));
  // Emptying the card must take away the dividers along with the lines and bring the empty line
  // back.
  sites.set({});
  EXPECT_TRUE(sites.lines().empty());
  EXPECT_TRUE(sites.dividers().empty());
  EXPECT_TRUE(sites.emptyLine()->isVisibleTo(&sites));
  EXPECT_EQ(text(sites.emptyLine()), Copy::Lists::noWebsites());
}

// Hovering depends on real pointer events, so this case shows a window and moves the mouse across
// it. The pass without an action proves that hovering alone does not bring up a button.
TEST_F(ListCards, AWebsiteLineOffersRemovalOnlyUnderThePointerAndWithAnAction) {
  std::vector<std::string> removed;
  for (const bool removes : {true, false}) {
    SCOPED_TRACE(removes ? "remove" : "no remove");
    QWidget window;
    window.resize(420, 200);
    std::optional<WebsiteLine::Remove> remove;
    if (removes) remove = [&](const std::string& domain) { removed.push_back(domain); };
    auto* card = new ListWebsitesCard({"a.com", "b.com"}, remove, &window);
    // No layout manages the card in this window, so it is given its full height by hand; otherwise
    // the lines might not lie where the pointer is sent.
    card->setGeometry(0, 0, 420, card->heightForWidth(420));
    window.show();
    // Pointer events sent before the window is exposed could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    WebsiteLine* first = card->lines()[0];
    WebsiteLine* second = card->lines()[1];
    // The pointer is moved in window coordinates, so each line's centre has to be mapped from its
    // own.
    const auto centre = [&](QWidget* w) { return w->mapTo(&window, w->rect().center()); };

    QTest::mouseMove(&window, centre(first));
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->hovering(); }));
    EXPECT_EQ(first->removeButton()->isVisible(), removes);
    EXPECT_FALSE(second->removeButton()->isVisible());
    QTest::mouseMove(&window, centre(second));
    // Waits for both halves of the move, since leaving one line and entering the next are separate
    // events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->hovering() && !first->hovering(); }));
    EXPECT_FALSE(first->removeButton()->isVisible());
    EXPECT_EQ(second->removeButton()->isVisible(), removes);
    if (removes) {
      QTest::mouseClick(second->removeButton(), Qt::LeftButton);
      // The action only records the domain, so the card keeps both lines. The list lives outside
      // the loop, but only the first pass adds to it.
      EXPECT_EQ(removed, (std::vector<std::string>{"b.com"}));
    }
  }
}

// The page itself only shows the list: its cards have headers and its rows no remove action, and
// the edit button asks the router for the editor sheet.
TEST_F(ListCards, TheDetailPageFollowsTheModelAndEditsTheList) {
  SeededModel seeded(appcore::Seed::running, "UTC", 10, 0);
  appcore::AppModel& model = *seeded.model;
  appcore::Router router;
  // This is a copy, so the changes below stay unknown to the page until the model saves them.
  AppList inbox = seeded.list("Inbox");
  ListDetailView page(model, router, inbox);
  EXPECT_EQ(text(page.title()), "Inbox");
  EXPECT_EQ(text(page.summary()), listSummary(inbox, model));
  EXPECT_EQ(text(page.usedBy()), listUsedBy(inbox, *model.blocks, Locale("en_GB")));
  EXPECT_NE(page.appsCard()->header(), nullptr);
  EXPECT_NE(page.websitesCard()->header(), nullptr);
  for (design::AppRow* row : page.appsCard()->rows()) EXPECT_FALSE(row->value().remove.has_value());

  // The list gains a website and loses its last app: the page redraws from the model.
  inbox.websites.push_back("added.example");
  inbox.remove(inbox.apps().front().id);
  ASSERT_TRUE(model.save(inbox).has_value());
  // The test runs no event loop after saving, so the new rows must be in place by the time save
  // returns.
  ASSERT_EQ(page.websitesCard()->lines().size(), inbox.websites.size());
  EXPECT_EQ(page.websitesCard()->lines().back()->value().domain, "added.example");
  EXPECT_TRUE(page.appsCard()->rows().empty());
  EXPECT_EQ(text(page.summary()), listSummary(inbox, model));

  page.editButton()->click();
  EXPECT_EQ(*router.sheet, appcore::Router::Sheet::editList(inbox.id));
}

// Holds what the no-match page acts on and records the effects in one sequence, so a test can
// check their order as well as their values.
class ListsNoMatchPage : public design::testing_support::DesignTest {
 protected:
  SeededModel seeded{appcore::Seed::empty, "UTC", 10, 0};
  appcore::AppModel& model = *seeded.model;
  appcore::Router router;
  MainWindowState state;
  // What happened, in order: "website:<domain>" and "sheet:<list name>".
  std::vector<std::string> recorded;
  // Declared last and so destroyed first, before the state and router being watched and the record
  // the handlers write to.
  std::vector<Connection> watches;

  void SetUp() override {
    DesignTest::SetUp();
    watches.push_back(state.pendingWebsite.changed.connect([this](const std::optional<std::string>& website) {
      // Clearing the website is recorded too, as "website:" with nothing after it.
      recorded.push_back("website:" + website.value_or(""));
    }));
    watches.push_back(router.sheet.changed.connect([this](const std::optional<appcore::Router::Sheet>& sheet) {
      // A sheet is turned back into a list name by comparing it with the editor sheet of each
      // list. Closing the sheet, or opening one of another kind, matches no list and records
      // nothing.
      for (const AppList& list : *model.lists)
        if (sheet == appcore::Router::Sheet::editList(list.id)) recorded.push_back("sheet:" + list.name);
    }));
  }
};

// The query decides what is offered: "zzz" gives only a hint, "youtube.com" a button for the
// suggested list, and "news.example/today" a menu of every list.
TEST_F(ListsNoMatchPage, OffersTheSuggestedListAMenuOfEveryListOrNothing) {
  const AppList video = seeded.list(domain::ReadyMadeListID::video);
  ListsNoMatchView page(model, router, "zzz", state);
  EXPECT_EQ(text(page.title()), "No Lists match “zzz”");
  EXPECT_EQ(text(page.message()), Copy::Lists::searchHint());
  EXPECT_FALSE(page.addButton()->isVisibleTo(&page));
  EXPECT_FALSE(page.addMenu()->isVisibleTo(&page));

  // A suggested list: one button.
  page.set("youtube.com");
  EXPECT_EQ(text(page.message()), Copy::Lists::goodFit("youtube.com", video.name));
  ASSERT_TRUE(page.addButton()->isVisibleTo(&page));
  EXPECT_FALSE(page.addMenu()->isVisibleTo(&page));
  EXPECT_EQ(page.addButton()->label().toStdString(), "Add youtube.com to " + video.name + "…");
  page.addButton()->click();
  // The website must be set before the sheet opens, so that whatever reacts to the sheet already
  // finds it.
  EXPECT_EQ(recorded, (std::vector<std::string>{"website:youtube.com", "sheet:" + video.name}));

  // A website in no list the user has: the menu of every list in the model's order.
  recorded.clear();
  // Runs after the record is cleared, which is fine as closing adds no entry to it.
  router.sheet.set(std::nullopt);  // the editor closed
  page.set("news.example/today");
  // Only the host is offered; the path "/today" is dropped from the query.
  EXPECT_EQ(text(page.message()), Copy::Lists::addToOne("news.example"));
  EXPECT_FALSE(page.addButton()->isVisibleTo(&page));
  ASSERT_TRUE(page.addMenu()->isVisibleTo(&page));
  EXPECT_EQ(page.addMenu()->value().label.toStdString(), Copy::Lists::addSiteToAList("news.example"));
  std::vector<std::string> titles;
  for (const MenuButtonItem& item : page.addMenu()->value().items) titles.push_back(item.title.toStdString());
  std::vector<std::string> names;
  for (const AppList& list : *model.lists) names.push_back(list.name);
  EXPECT_EQ(titles, names);
  // Choosing from the menu has the same two effects in the same order as the button.
  page.addMenu()->value().items.front().action();
  EXPECT_EQ(recorded, (std::vector<std::string>{"website:news.example", "sheet:" + names.front()}));
}

TEST_F(ListsNoMatchPage, ASuggestedListThatIsGoneFallsBackToTheMenu) {
  const AppList video = seeded.list(domain::ReadyMadeListID::video);
  ListsNoMatchView page(model, router, "youtube.com", state);
  // Makes sure the suggestion is there at first, so the check after the deletion shows a real
  // change.
  ASSERT_TRUE(page.addButton()->isVisibleTo(&page));
  ASSERT_TRUE(model.deleteList(video.id).has_value());
  // The page follows the model: the list is gone, so any list may take the website.
  EXPECT_FALSE(page.addButton()->isVisibleTo(&page));
  EXPECT_TRUE(page.addMenu()->isVisibleTo(&page));
  // The function behind the page gives the same answer when asked directly with the changed model.
  EXPECT_EQ(listsNoMatch("youtube.com", model).message, Copy::Lists::addToOne("youtube.com"));
  EXPECT_EQ(page.addMenu()->value().items.size(), model.lists->size());
  // The query is shown as it stands, never read as markup.
  page.set("<img src=x>");
  // The angle brackets must come through unchanged in the title.
  EXPECT_EQ(text(page.title()), "No Lists match “<img src=x>”");
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
