/*
 * Tests the Lists page on two levels: first the free functions that order, search, select and word
 * the delete alert, on plain data, then a live ListsView inside a root widget. In the fixture,
 * show() fills the model, hangs the window metrics and the toolbar slot on the root and builds the
 * view. A test then sets router or state values, calls kit.use() again or sends Qt events, and
 * reads the rows, the highlight and the sheet back. Work posted to the executor must be run with
 * runUntilIdle() before a test looks at its result.
 */
#include <VossaFeatures/Lists/ListsView.h>

#include <VossaFeatures/AppDropTarget.h>
#include <VossaFeatures/Lists/ListDetailView.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/Phrasing.h>
#include <VossaFeatures/RecordingAlertPresenter.h>

#include <ComponentTesting.h>
#include <support/BlockKit.h>
#include <support/DropKit.h>

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/ReadyMade.h>
#include <Foundation/Locale.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaAppCore/InstalledApp.h>
#include <VossaAppCore/Router.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/RoleText.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
using domain::AppCategory;
using domain::AppID;
using domain::AppList;
using domain::AppRef;
using domain::ReadyMadeListID;
using featuretest::BlockKit;
using Names = std::vector<std::string>;

// Builds a list from just the parts a test cares about. Tests compare lists by id, so they count
// on UUID() giving each one an id of its own, even when two share a name or a ready-made entry.
AppList list(std::string name, std::optional<ReadyMadeListID> readyMade = std::nullopt, std::vector<AppRef> apps = {},
             std::vector<std::string> websites = {}, std::set<AppCategory> categories = {}) {
  // The constructor takes the categories before the websites, the reverse of this helper's own
  // parameters.
  return AppList(UUID(), std::move(name), domain::Look{}, readyMade, std::move(apps), std::move(categories),
                 std::move(websites), Date(0));
}

// The pointers lead into the vector that was searched, so that vector has to outlive them.
// Comparing names instead of pointers makes a failed expectation readable.
Names names(const std::vector<const AppList*>& lists) {
  Names out;
  for (const AppList* l : lists) out.push_back(l->name);
  return out;
}

appcore::FakeAppCatalog& fakeCatalog(appcore::AppModel& model) {
  // A cast to a reference throws std::bad_cast if the model runs on some other catalogue, so a
  // wrong setup ends the test here and not at a null pointer later.
  return dynamic_cast<appcore::FakeAppCatalog&>(*model.env().catalog);
}

// ---- The rules, without widgets

TEST(ListsRules, ReadyMadeListsInCatalogueOrderFirstThenOwnInModelOrderOnePerEntry) {
  // Games stands before SocialA here and after it in the result, so the catalogue decides the
  // order of ready-made lists and not the model. SocialB names an entry that SocialA already holds
  // and drops out, while Own1 and Own2 keep their places relative to each other.
  const std::vector<AppList> lists{list("Own1"), list("Games", ReadyMadeListID::games),
                                   list("SocialA", ReadyMadeListID::social), list("Own2"),
                                   list("SocialB", ReadyMadeListID::social)};
  EXPECT_EQ(names(tableOrder(visibleLists(lists, ""))), (Names{"SocialA", "Games", "Own1", "Own2"}));
}

TEST(ListsRules, TheSearchTrimsThenMatchesNamesAppNamesAndDomainsButNotCategories) {
  const std::vector<AppList> lists{
      list("Café Time"),
      list("Work chat", std::nullopt, {AppRef{AppID("com.tinyspeck.slackmacgap"), "Slack"}}),
      list("Clips", std::nullopt, {}, {"youtube.com"}),
      list("Play", std::nullopt, {}, {}, {AppCategory::games()}),
  };
  struct Case {
    const char* search;
    Names visible;
  };
  // "  cafe " loses its spaces and then matches across the accent, "CAFÉ" matches across case, and
  // "TUBE" is found in the middle of youtube.com. Text that is empty after trimming, a line break
  // included, filters nothing.
  const Case cases[] = {
      {"  cafe ", {"Café Time"}},
      {"CAFÉ", {"Café Time"}},
      {"slack", {"Work chat"}},
      {"TUBE", {"Clips"}},
      {"games", {}},  // only Play's category holds games
      {"   ", {"Café Time", "Work chat", "Clips", "Play"}},
      {"\n", {"Café Time", "Work chat", "Clips", "Play"}},
      {"", {"Café Time", "Work chat", "Clips", "Play"}},
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    EXPECT_EQ(names(visibleLists(lists, c.search)), c.visible);
  }
}

TEST(ListsRules, TheKeptSearchIndexFindsWhatTheSearchFindsAsTheListsChange) {
  // Seeded random lists of names, app names and domains from a few syllables (accents and case
  // included), searched by random parts; between searches a list is renamed, given an app or a
  // website, removed or added, or two lists share an id.
  std::mt19937 random(153);
  const std::vector<std::string> syllables{"ca", "fé", "Tu", "be", "vi", "DÉ", "o", "straße", "ß", "n", "e\u0301", "x"};
  const auto word = [&](int parts) {
    std::string w;
    for (int i = 0; i < parts; ++i) w += syllables[random() % syllables.size()];
    return w;
  };
  std::vector<AppList> lists;
  for (int l = 0; l < 8; ++l) {
    std::vector<AppRef> apps;
    // With a below 10 the identifiers cannot collide: list 2 gives a20 to a25, list 3 starts at
    // a30. Applications added later use the prefix n and the round's number, so they stay apart
    // from these too.
    for (int a = 0; a < 6; ++a) apps.push_back(AppRef{AppID("org.example.a" + std::to_string(l * 10 + a)), word(3)});
    lists.push_back(list(word(2), std::nullopt, apps, {word(2) + ".example", word(3) + ".example"}));
  }
  // One index lives through all the rounds. Made anew inside the loop it would have nothing old to
  // hold on to, and the test could not catch an entry that outlived a change.
  ListSearchIndex index;
  for (int round = 0; round < 300; ++round) {
    switch (random() % 6) {
      case 0: lists[random() % lists.size()].name = word(2); break;
      case 1: {
        AppList& changed = lists[random() % lists.size()];
        // The applications are copied, extended and put into a rebuilt AppList under the old id,
        // so the index meets an id it may already know with different contents.
        std::vector<AppRef> apps = changed.apps();
        apps.push_back(AppRef{AppID("org.example.n" + std::to_string(round)), word(2)});
        changed = AppList(changed.id, changed.name, domain::Look{}, std::nullopt, apps, {}, changed.websites, Date(0));
        break;
      }
      case 2: lists[random() % lists.size()].websites.push_back(word(2) + ".example"); break;
      case 3:
        // Erasing only above three lists keeps the vector from ever running empty, which the
        // remainders by lists.size() and the calls of front() and back() rely on. At three lists
        // this round changes nothing.
        if (lists.size() > 3) lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(random() % lists.size()));
        break;
      case 4: lists.push_back(list(word(2), std::nullopt, {}, {word(3) + ".example"})); break;
      case 5:
        // The last list takes the first one's id but gets a name and a website of its own. An
        // index that told lists apart by id alone would mix the two up.
        lists.back() = AppList(lists.front().id, word(2), domain::Look{}, std::nullopt, {}, {}, {word(1)}, Date(0));
        break;
    }
    for (int query = 0; query < 4; ++query) {
      const std::string search = (random() % 3 == 0 ? " " : "") + word(1 + static_cast<int>(random() % 2));
      SCOPED_TRACE(testing::Message() << "round " << round << " search \"" << search << "\"");
      // Both sides are vectors of pointers into the same lists, so they are equal only if they
      // pick the very same elements in the same order. A list with equal contents elsewhere in the
      // vector would not pass.
      EXPECT_EQ(index.visibleLists(lists, search), visibleLists(lists, search));
    }
  }
}

TEST(ListsRules, TheSelectionInEffectAndTheArrowKeys) {
  const std::vector<AppList> lists{list("A"), list("B"), list("C")};
  const std::vector<const AppList*> all = visibleLists(lists, "");
  const std::vector<const AppList*> onlyB = visibleLists(lists, "b");
  const UUID a = lists[0].id, b = lists[1].id, c = lists[2].id;
  // A selection the search hides is ignored: the first row on a wide window, none on a narrow one.
  EXPECT_EQ(effectiveSelection(c, all, all, false), c);
  // On a narrow window a hidden selection leaves nothing in effect, where the wide one below falls
  // back to B, the only row still showing.
  EXPECT_EQ(effectiveSelection(c, onlyB, onlyB, false), std::nullopt);
  EXPECT_EQ(effectiveSelection(c, onlyB, onlyB, true), b);
  EXPECT_EQ(effectiveSelection(std::nullopt, all, all, true), a);
  EXPECT_EQ(effectiveSelection(std::nullopt, {}, {}, true), std::nullopt);

  const std::vector<UUID> order{a, b, c};
  struct Case {
    const char* name;
    std::optional<UUID> current;
    int offset;
    std::optional<UUID> selected;
  };
  // The order is a, b, c and a move stops at the ends without wrapping: one down from a gives b,
  // one down from c stays at c. With no current row, or one that is not in the order, the
  // direction decides the end to start from.
  const Case cases[] = {
      {"Down with none: the first", std::nullopt, 1, a},
      {"Up with none: the last", std::nullopt, -1, c},
      {"Down at the last keeps it", c, 1, c},
      {"Up at the first keeps it", a, -1, a},
      {"Down moves one", a, 1, b},
      {"an unknown selection counts as none", UUID(), -1, c},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(moveSelection(order, k.current, k.offset), k.selected);
  }
  EXPECT_EQ(moveSelection({}, std::nullopt, 1), std::nullopt);
  // 1280 is the first width that counts as wide. The fixture's default of 1100 is therefore
  // narrow, and tests of the page beside the table ask for 1280.
  EXPECT_EQ(isWideWindow({{1280, 800}}), true);
  EXPECT_EQ(isWideWindow({{1279, 800}}), false);
}

TEST(ListsRules, TheDeleteAlertNamesTheBlocksThatUseTheList) {
  const AppList used = list("Social");
  std::vector<domain::Block> blocks{BlockKit::work(), BlockKit::work(), BlockKit::work()};
  blocks[0].name = "Deep Work";
  blocks[0].listIDs = {used.id};
  blocks[1].name = "Other";
  blocks[2].name = "Evening";
  // The list stands second among this Block's ids, so the alert has to look through all of them
  // and not just at the first.
  blocks[2].listIDs = {UUID(), used.id};
  const Alert alert = listDeleteAlert(used, blocks, Locale("en_GB"));
  EXPECT_EQ(alert, (Alert{"Delete Social?", "Deep Work and Evening use this List. They’ll stop blocking these apps.",
                          Copy::Lists::delete_(), Copy::Lists::cancel()}));
  EXPECT_EQ(listDeleteAlert(used, {blocks[1]}, Locale("en_GB")).informativeText, "No Block uses it.");
}

// ---- The page

// The Lists section of a window of a given width, with its model, router and state, a recording
// alert presenter and a window-like root that carries the metrics and the toolbar slot.
class ListsViewTest : public design::testing_support::DesignTest {
 protected:
  // The model is filled before the view exists, so the view starts out with these lists. The width
  // goes into the window metrics as well as the root's size, because the wide layout follows the
  // metrics. Passing native as false gives the drawn controls.
  ListsView* show(std::vector<AppList> lists, double width = 1100, bool native = true) {
    kit.use({}, std::move(lists));
    root = design::testing_support::host();
    design::setEnvironmentEntry(root.get(), mainWindowMetrics, MainWindowMetrics{{width, 800}});
    if (!native) design::setVossaRendersNativeControls(root.get(), false);
    auto* column = new QVBoxLayout(root.get());
    slot = new QWidget(root.get());
    new QHBoxLayout(slot);
    design::setEnvironmentEntry(root.get(), toolbarAccessories, QPointer<QWidget>(slot));
    // Made without a parent; adding it to the column below hands it to the root, which then owns
    // it. The view and slot members are plain pointers and must not be used after the root is
    // gone.
    view = new ListsView(kit.model, kit.router, kit.state, &alerts);
    column->addWidget(slot);
    column->addWidget(view, 1);
    root->resize(static_cast<int>(width), 800);
    view->show();
    // Lets Qt carry out the pending layout, so that widths and row positions are real when a test
    // reads them.
    QApplication::processEvents();
    return view;
  }
  Names rowNames() const {
    Names out;
    for (ListTableRow* row : view->rows()) out.push_back(row->list().name);
    return out;
  }
  std::optional<std::string> highlighted() const {
    for (ListTableRow* row : view->rows())
      if (row->value().state.isSelected) return row->list().name;
    return std::nullopt;
  }
  // Sends the key to the table; whether the table handled it (else it goes on to its parent).
  bool key(Qt::Key k) {
    // Qt offers a key press that a widget leaves unaccepted to its parent. Watching the parent
    // therefore tells whether the table took the key, and returning false lets the event go on as
    // it would without the filter.
    struct Passed : QObject {
      bool passed = false;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) passed = true;
        return false;
      }
    } passed;
    view->table()->parentWidget()->installEventFilter(&passed);
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(view->table(), &press);
    view->table()->parentWidget()->removeEventFilter(&passed);
    return !passed.passed;
  }
  UUID id(const std::string& name) const { return kit.seeded.list(name).id; }
  // Seven applications "App 1" to "App 7", as the catalogue has them and as a list names them.
  static std::pair<std::vector<appcore::InstalledApp>, std::vector<AppRef>> sevenApps() {
    // The same identifier goes into both halves, which is what ties an application named by a list
    // to an installed one. A test can put fewer into the catalogue than the list names.
    std::vector<appcore::InstalledApp> installed;
    std::vector<AppRef> refs;
    for (int i = 1; i <= 7; ++i) {
      const std::string identifier = "org.example.App" + std::to_string(i);
      installed.push_back({AppID(identifier), "App " + std::to_string(i), "/Applications/App.app", std::nullopt});
      refs.push_back({AppID(identifier), "App " + std::to_string(i)});
    }
    return {installed, refs};
  }
  // The names of the rows that show, as the groups lay them out from the top.
  Names laidOut() const {
    // rows() tells the order the view reports; this reads where the row widgets really sit in
    // their layouts. Comparing the two shows whether a reordering reached the screen.
    Names out;
    for (QWidget* group : {view->readyMadeGroup(), view->yoursGroup()}) {
      std::vector<std::pair<int, std::string>> placed;
      for (QWidget* child : group->findChildren<QWidget*>())
        if (auto* row = dynamic_cast<ListTableRow*>(child); row && !row->isHidden())
          placed.emplace_back(row->parentWidget()->layout()->indexOf(row), row->list().name);
      // findChildren() gives no promise about layout order, so the pairs are sorted by their
      // layout index, which comes first in each pair.
      std::sort(placed.begin(), placed.end());
      for (const auto& [index, name] : placed) out.push_back(name);
    }
    return out;
  }

  // Members are destroyed from the last to the first: the root, and the view in it, goes before
  // the alert presenter and the kit. Moved below the root, the kit would take the model and router
  // away from a view that still refers to them.
  BlockKit kit;
  RecordingAlertPresenter alerts;
  std::unique_ptr<QWidget> root;
  QWidget* slot = nullptr;
  ListsView* view = nullptr;
};

TEST_F(ListsViewTest, TwoGroupsWithUpperCasedHeadingsAndNamedContainers) {
  show({list("Mine"), list("Games", ReadyMadeListID::games), list("Social", ReadyMadeListID::social)});
  EXPECT_EQ(rowNames(), (Names{"Social", "Games", "Mine"}));
  EXPECT_EQ(view->readyMadeHeading()->text().toStdString(), "READY-MADE");
  EXPECT_EQ(view->yoursHeading()->text().toStdString(), "YOURS");
  EXPECT_EQ(view->readyMadeHeading()->letterSpacing(), 0.6);
  EXPECT_TRUE(design::accessibleElement(view->readyMadeHeading())->traits.isHeader);
  // The rows of each group in a container named by the title as written.
  EXPECT_EQ(view->row(id("Social"))->parentWidget(), view->row(id("Games"))->parentWidget());
  EXPECT_EQ(design::accessibleElement(view->row(id("Social"))->parentWidget())->label, "Ready-made");
  EXPECT_EQ(design::accessibleElement(view->row(id("Mine"))->parentWidget())->label, "Yours");

  // With only one group the other has no heading; with no lists and no search, an empty table.
  kit.use({}, {list("Mine")});
  // Calling use() again changes the model under the view that is already showing, so these checks
  // also cover a group that disappears while the page is open.
  EXPECT_TRUE(view->readyMadeGroup()->isHidden());
  EXPECT_FALSE(view->yoursGroup()->isHidden());
  kit.use({}, {});
  EXPECT_TRUE(view->readyMadeGroup()->isHidden());
  EXPECT_TRUE(view->yoursGroup()->isHidden());
  EXPECT_FALSE(view->showsNoMatch());
  EXPECT_TRUE(view->rows().empty());
}

TEST_F(ListsViewTest, TheNoMatchPageShowsOnlyWhileNothingMatchesATypedSearch) {
  show({});
  kit.router.listSearch.set("   ");
  ASSERT_TRUE(view->showsNoMatch()) << "no lists at all, with spaces typed";
  // The page gets the text as typed, untrimmed. It also counts as typed here although it is all
  // spaces, so with no lists the no-match page shows; once there are lists, the same spaces match
  // every one.
  EXPECT_EQ(view->noMatch()->query(), "   ");
  kit.use({}, {list("Café Time"), list("News")});
  EXPECT_FALSE(view->showsNoMatch()) << "spaces only show every list";
  EXPECT_EQ(rowNames(), (Names{"Café Time", "News"}));
  kit.router.listSearch.set("  cafe ");
  EXPECT_EQ(rowNames(), (Names{"Café Time"}));
  kit.router.listSearch.set("zzz");
  EXPECT_TRUE(view->showsNoMatch());
  EXPECT_EQ(view->noMatch()->query(), "zzz");
  kit.router.listSearch.set("");
  EXPECT_FALSE(view->showsNoMatch());
}

TEST_F(ListsViewTest, AWideWindowHighlightsTheFirstListAndShowsItsPageBesideA400PointTable) {
  show({list("A"), list("B")}, 1280);
  EXPECT_EQ(highlighted(), "A");
  // The highlight on A is only a fallback worked out for display. Writing it to the router would
  // make it a choice of the user, which would then survive on a narrow window.
  EXPECT_EQ(kit.router.selectedList.get(), std::nullopt) << "the router's selection stays";
  ASSERT_NE(view->detail(), nullptr);
  EXPECT_FALSE(view->detail()->isHidden());
  EXPECT_EQ(view->detail()->list().name, "A");
  EXPECT_EQ(view->table()->width(), 400);
  // Return opens the list in effect.
  EXPECT_TRUE(key(Qt::Key_Return));
  EXPECT_EQ(kit.router.sheet.get(), appcore::Router::Sheet::editList(id("A")));
  kit.router.sheet.set(std::nullopt);
  kit.router.selectedList.set(id("B"));
  EXPECT_EQ(view->detail()->list().name, "B");

  // A point narrower: nothing highlighted, no page, the table as wide as the page allows.
  design::setEnvironmentEntry(root.get(), mainWindowMetrics, MainWindowMetrics{{1279, 800}});
  kit.router.selectedList.set(std::nullopt);
  // The metrics alone decide between wide and narrow; resizing the root only gives the layout its
  // room. Both change here so that the table's width can be measured as it would be in such a
  // window.
  root->resize(1279, 800);
  QApplication::processEvents();
  EXPECT_EQ(highlighted(), std::nullopt);
  EXPECT_TRUE(view->detail()->isHidden());
  EXPECT_GT(view->table()->width(), 1000);
  EXPECT_FALSE(key(Qt::Key_Return)) << "nothing in effect";
}

TEST_F(ListsViewTest, KeysMoveTheSelectionOnTheTableOrderAndStopAtTheEnds) {
  // The model holds Own first, but the table shows Social, Chat, Own. Down from nothing must
  // therefore reach Social, and Up from nothing must reach Own.
  show({list("Own"), list("Chat", ReadyMadeListID::chat), list("Social", ReadyMadeListID::social)});
  EXPECT_TRUE(key(Qt::Key_Down));
  EXPECT_EQ(kit.router.selectedList.get(), id("Social"));
  EXPECT_EQ(highlighted(), "Social");
  kit.router.selectedList.set(std::nullopt);
  EXPECT_TRUE(key(Qt::Key_Up));
  EXPECT_EQ(kit.router.selectedList.get(), id("Own"));
  EXPECT_TRUE(key(Qt::Key_Down)) << "at the last: handled, kept";
  EXPECT_EQ(kit.router.selectedList.get(), id("Own"));
  EXPECT_TRUE(key(Qt::Key_Up));
  EXPECT_EQ(kit.router.selectedList.get(), id("Chat"));
  EXPECT_TRUE(key(Qt::Key_Return));
  EXPECT_EQ(kit.router.sheet.get(), appcore::Router::Sheet::editList(id("Chat")));
  EXPECT_FALSE(key(Qt::Key_Left));

  // A selection the search hides is ignored: Down starts again from the top of what shows.
  kit.router.listSearch.set("o");
  // The letter o occurs in Social and Own but not in Chat, which is still the router's selection
  // from the steps above and is now hidden.
  EXPECT_EQ(rowNames(), (Names{"Social", "Own"}));
  EXPECT_EQ(highlighted(), std::nullopt);
  EXPECT_TRUE(key(Qt::Key_Down));
  EXPECT_EQ(kit.router.selectedList.get(), id("Social"));

  kit.use({}, {});
  kit.router.listSearch.set("");
  // With no row to move to or open, the table leaves all three keys to its parent, unlike Down at
  // the last row, which it takes without moving.
  for (const Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return}) EXPECT_FALSE(key(k)) << "no lists";
}

TEST_F(ListsViewTest, ClicksSelectAndDoubleClicksOpenTheEditor) {
  show({list("A"), list("B")});
  ListTableRow* b = view->row(id("B"));
  const QPoint centre = b->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, centre, b->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(b, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, b->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(b, &release);
  EXPECT_EQ(kit.router.selectedList.get(), id("B"));
  EXPECT_TRUE(design::accessibleElement(view->row(id("B")))->traits.isSelected);
  EXPECT_FALSE(design::accessibleElement(view->row(id("A")))->traits.isSelected);
  EXPECT_EQ(kit.router.sheet.get(), std::nullopt);
  QMouseEvent twice(QEvent::MouseButtonDblClick, centre, b->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(view->row(id("B")), &twice);
  EXPECT_EQ(kit.router.sheet.get(), appcore::Router::Sheet::editList(id("B")));
}

TEST_F(ListsViewTest, RowsShowFiveIconsAndCountTheRest) {
  const auto [installed, seven] = sevenApps();
  // The catalogue is filled before show(), because the rows take their icons and counts from it
  // when the model passes, not when the catalogue changes.
  fakeCatalog(kit.model).apps = installed;
  const std::vector<AppRef> five(seven.begin(), seven.begin() + 5);
  show({list("Seven", std::nullopt, seven), list("Five", std::nullopt, five), list("None")});
  const design::ListRow::Value& sevenRow = view->row(id("Seven"))->value();
  EXPECT_EQ(sevenRow.icons.size(), 5u);
  EXPECT_EQ(sevenRow.more, QStringLiteral("+2"));
  EXPECT_EQ(sevenRow.meta.toStdString(), Phrasing(kit.model).listContents(kit.seeded.list("Seven")));
  EXPECT_EQ(view->row(id("Five"))->value().icons.size(), 5u);
  EXPECT_EQ(view->row(id("Five"))->value().more, std::nullopt);
  EXPECT_TRUE(view->row(id("None"))->value().icons.empty());
}

TEST_F(ListsViewTest, TypingKeepsTheRowsAndTheCatalogueIsReadAgainAfterEachPassOfTheModel) {
  const auto [installed, seven] = sevenApps();
  // Six of the list's seven applications are installed. Five of them show as icons, so the row
  // counts one more; the seventh is left out of the count until the catalogue has it.
  fakeCatalog(kit.model).apps.assign(installed.begin(), installed.begin() + 6);
  show({list("Seven", std::nullopt, seven), list("News"), list("Gone")}, 1280);
  // A QPointer turns null when its widget is deleted. The checks below use that to tell a row that
  // was kept and hidden from one that was thrown away and built again.
  const QPointer<ListTableRow> sevenRow = view->row(id("Seven"));
  const QPointer<ListTableRow> newsRow = view->row(id("News"));
  const QPointer<ListTableRow> goneRow = view->row(id("Gone"));
  ASSERT_TRUE(sevenRow && newsRow && goneRow);
  EXPECT_EQ(sevenRow->value().more, QStringLiteral("+1"));

  // Through a search that leaves lists out and one that finds nothing, and back: the same rows.
  for (const char* search : {"seven", "zzz", "news", ""}) {
    SCOPED_TRACE(search);
    kit.router.listSearch.set(search);
    // Widgets given to deleteLater() go only when their deferred delete is delivered. Without this
    // line a discarded row would still be alive and the pointers would prove nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(sevenRow && newsRow && goneRow);
  }
  EXPECT_EQ(rowNames(), (Names{"Seven", "News", "Gone"}));
  EXPECT_EQ(view->row(id("Seven")), sevenRow.data());
  kit.router.listSearch.set("seven");
  EXPECT_EQ(view->row(id("News")), nullptr) << "a hidden row is not the table's";
  EXPECT_TRUE(newsRow->isHidden());
  kit.router.listSearch.set("");
  EXPECT_FALSE(newsRow->isHidden());

  // The seventh app installed: keys do not ask the catalogue again, the model's next pass does.
  fakeCatalog(kit.model).apps = installed;
  // Both Seven and News contain an s, so the row is showing when the old count is checked.
  kit.router.listSearch.set("s");
  EXPECT_EQ(sevenRow->value().more, QStringLiteral("+1"));
  kit.model.refresh();
  EXPECT_EQ(sevenRow->value().more, QStringLiteral("+2"));
  EXPECT_EQ(sevenRow->value().meta.toStdString(), Phrasing(kit.model).listContents(kit.seeded.list("Seven")));

  // A list that leaves the model takes its row with it, also while the search hides it.
  kit.router.listSearch.set("seven");
  // Gone leaves the model while the search for "seven" hides its row. The row has to go although
  // it is not among the table's rows at that moment.
  kit.use({}, {kit.seeded.list("Seven"), kit.seeded.list("News")});
  kit.router.listSearch.set("");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(goneRow);
  EXPECT_EQ(rowNames(), (Names{"Seven", "News"}));
  EXPECT_EQ(laidOut(), rowNames());
  // Lists that change places in the model change places in the table.
  kit.use({}, {kit.seeded.list("News"), kit.seeded.list("Seven")});
  EXPECT_EQ(rowNames(), (Names{"News", "Seven"}));
  EXPECT_EQ(laidOut(), rowNames());
  // Still the same widget: a new order moves the rows and does not rebuild them.
  EXPECT_EQ(view->row(id("Seven")), sevenRow.data());
}

TEST_F(ListsViewTest, DeletingAsksFirstAndClearsTheSelectionWhateverTheModelSays) {
  std::vector<AppList> lists{list("Social"), list("Spare")};
  show(lists);
  domain::Block deepWork = BlockKit::work(domain::Mode::gentle, false, false, {lists[0].id});
  deepWork.name = "Deep Work";
  domain::Block evening = BlockKit::others(1).front();
  evening.name = "Evening";
  evening.listIDs = {lists[0].id};
  // Fills the model again with the same lists vector, so the ids stay those that the two Blocks
  // name.
  kit.use({deepWork, evening}, lists);
  kit.router.selectedList.set(lists[0].id);

  view->confirmDelete(lists[0].id);
  // confirmDelete() only puts the question. Nothing is deleted until answerNext() gives the
  // answer, so the model can be checked in between.
  ASSERT_EQ(alerts.requests().size(), 1u);
  EXPECT_EQ(alerts.requests()[0].alert.informativeText,
            "Deep Work and Evening use this List. They’ll stop blocking these apps.");
  EXPECT_EQ(alerts.requests()[0].alert.message, "Delete Social?");
  alerts.answerNext(AlertAnswer::cancel);
  EXPECT_TRUE(kit.model.list(lists[0].id)) << "Cancel deletes nothing";
  EXPECT_EQ(kit.router.selectedList.get(), lists[0].id) << "and keeps the selection";

  view->confirmDelete(lists[1].id);
  EXPECT_EQ(alerts.requests().back().alert.informativeText, "No Block uses it.");
  alerts.answerNext(AlertAnswer::confirm);
  EXPECT_FALSE(kit.model.list(lists[1].id));
  // Deleting clears the selection only when it names the deleted list; here Spare goes while
  // Social is selected.
  EXPECT_EQ(kit.router.selectedList.get(), lists[0].id) << "a selection naming another list stays";
  EXPECT_EQ(rowNames(), (Names{"Social"}));

  view->confirmDelete(lists[0].id);
  alerts.answerNext(AlertAnswer::confirm);
  EXPECT_FALSE(kit.model.list(lists[0].id));
  EXPECT_EQ(kit.router.selectedList.get(), std::nullopt);
  EXPECT_TRUE(kit.model.blocks->front().listIDs.empty()) << "the Blocks let the list go";
}

TEST_F(ListsViewTest, TheContextMenuEditsAndOffersDeleteOnlyWhileNoRunningFirmBlockHoldsTheList) {
  std::vector<AppList> lists{list("Held"), list("Free")};
  show(lists);
  kit.use({BlockKit::work(domain::Mode::firm, false, true, {lists[0].id})}, lists);
  // Delete is barred only while the Block runs. If Work were not running, the disabled item
  // checked below would have no cause, so the test stops here.
  ASSERT_FALSE(kit.model.plan->sources().empty()) << "Work runs";
  const auto menuOf = [&](const std::string& name) {
    auto menu = std::make_unique<QMenu>();
    view->row(id(name))->fillMenu(*menu);
    return menu;
  };
  // The menu is held in a variable because its actions are looked at and triggered further down.
  auto held = menuOf("Held");
  const QList<QAction*> items = held->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text().toStdString(), Copy::Lists::edit());
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text().toStdString(), Copy::Lists::deleteList());
  EXPECT_FALSE(items[2]->isEnabled());
  EXPECT_TRUE(menuOf("Free")->actions()[2]->isEnabled());

  items[0]->trigger();
  EXPECT_EQ(kit.router.sheet.get(), appcore::Router::Sheet::editList(lists[0].id));
  auto free = menuOf("Free");
  free->actions()[2]->trigger();
  ASSERT_EQ(alerts.requests().size(), 1u);
  EXPECT_EQ(alerts.requests()[0].alert.message, "Delete Free?");
}

TEST_F(ListsViewTest, ARowDragMarksTheListBeforeItsPayloadLeaves) {
  show({list("A")});
  std::optional<UUID> markedWhenOffered;
  std::string payload;
  // Takes the place of the drag itself and notes the state at the moment the data is handed over.
  // Looking after startDrag() returned could not tell whether the mark came before or after the
  // payload.
  view->setDragOffer([&](QWidget*, std::unique_ptr<QMimeData> data) {
    markedWhenOffered = kit.state.draggedList.get();
    payload = data->text().toStdString();
  });
  view->startDrag(*view->row(id("A")));
  EXPECT_EQ(markedWhenOffered, id("A"));
  EXPECT_EQ(payload, "vossa-list:" + id("A").uuidString());
}

TEST_F(ListsViewTest, AppsDroppedOnARowAreAddedAndTheRowInvitesTheDrop) {
  drop_kit::DropFolder files;
  const std::string sketch = files.entry("org.example.Sketch.desktop", "Sketch Pad");
  show({list("A"), list("B")});
  // The catalogue entry carries the path of the file that is dropped, so the drop can be matched
  // to a known application.
  fakeCatalog(kit.model).apps = {{AppID("org.example.Sketch"), "Sketch Pad", sketch, std::nullopt}};
  ListTableRow* b = view->row(id("B"));
  ASSERT_NE(b->dropTarget(), nullptr);

  // Over B: highlighted with the app's name once it is known; A is not.
  kit.state.appDrop.target.set(id("B"));
  kit.state.appDrop.name.set("Sketch Pad");
  EXPECT_TRUE(view->row(id("B"))->value().state.isDropTarget);
  EXPECT_EQ(view->row(id("B"))->value().dropLine, QString::fromStdString(Copy::Lists::dropToAdd("Sketch Pad")));
  EXPECT_FALSE(view->row(id("A"))->value().state.isDropTarget);
  kit.state.appDrop.name.set(std::nullopt);
  EXPECT_EQ(view->row(id("B"))->value().dropLine, QString::fromStdString(Copy::Lists::dropToAddApp()));

  const AppDropDelegate delegate = view->row(id("B"))->dropTarget()->delegate();
  // The drop is accepted at once, but the application is looked up and added in work on the
  // executor, so the list is checked only after that has run.
  EXPECT_TRUE(delegate.performDrop({{drop_kit::FakeItemProvider::file(sketch, kit.model.executor())}}));
  kit.seeded.exec.runUntilIdle();
  ASSERT_EQ(kit.seeded.list("B").apps().size(), 1u);
  EXPECT_EQ(kit.seeded.list("B").apps()[0], (AppRef{AppID("org.example.Sketch"), "Sketch Pad"}));
  EXPECT_TRUE(kit.seeded.list("A").apps().empty());
}

// The drag's data taken from the real clipboard, where a file manager's copy of a desktop entry
// lies, and delivered to a row as the window system delivers a drag: enter, move, drop.
TEST_F(ListsViewTest, ADesktopEntryDraggedOntoARowThroughTheWindowSystemsEventsIsAddedToIt) {
  drop_kit::DropFolder files;
  const std::string sketch = files.entry("org.example.Sketch.desktop", "Sketch Pad");
  show({list("A"), list("B")});
  fakeCatalog(kit.model).apps = {{AppID("org.example.Sketch"), "Sketch Pad", sketch, std::nullopt}};
  auto copied = std::make_unique<QMimeData>();
  copied->setUrls({QUrl::fromLocalFile(QString::fromStdString(sketch))});
  // The clipboard takes ownership of the data, hence release(). What the events carry is then read
  // back from the clipboard and not taken from the object built here.
  QGuiApplication::clipboard()->setMimeData(copied.release());
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasUrls());

  ListTableRow* b = view->row(id("B"));
  const QPointF at = b->rect().center();
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(b, &enter);
  EXPECT_TRUE(enter.isAccepted());
  // The enter event alone is accepted before the application's name is known. Running the executor
  // resolves it, and the row's line changes to the one naming Sketch Pad.
  kit.seeded.exec.runUntilIdle();
  EXPECT_TRUE(view->row(id("B"))->value().state.isDropTarget);
  EXPECT_EQ(view->row(id("B"))->value().dropLine, QString::fromStdString(Copy::Lists::dropToAdd("Sketch Pad")));
  QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->row(id("B")), &move);
  QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->row(id("B")), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_FALSE(view->row(id("B"))->value().state.isDropTarget) << "the highlight goes at once";
  kit.seeded.exec.runUntilIdle();
  EXPECT_EQ(kit.seeded.list("B").apps(), (std::vector<AppRef>{{AppID("org.example.Sketch"), "Sketch Pad"}}));
  EXPECT_TRUE(kit.seeded.list("A").apps().empty());

  // Text is no application: refused at the door, nothing highlighted.
  QMimeData text;
  text.setText(QStringLiteral("Sketch Pad"));
  QDragEnterEvent refused(at.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->row(id("A")), &refused);
  EXPECT_FALSE(refused.isAccepted());
  EXPECT_EQ(kit.state.appDrop.target.get(), std::nullopt);
}

TEST_F(ListsViewTest, DrawnControlsHaveNoSearchFieldDropsDragsOrMenu) {
  show({list("A")}, 1100, false);
  EXPECT_EQ(view->searchField(), nullptr);
  EXPECT_EQ(view->row(id("A"))->dropTarget(), nullptr);
  EXPECT_FALSE(view->row(id("A"))->acceptDrops());
  // A find request stays for the page with the system's controls.
  kit.router.focusListSearch.set(true);
  // Gives a posted focus task its chance to run; the request must still be set afterwards, since
  // there is no field that could take the focus.
  kit.seeded.exec.runUntilIdle();
  EXPECT_TRUE(kit.router.focusListSearch.get());

  // Switched to the system's controls, the row takes drops and the toolbar gets the field.
  design::setVossaRendersNativeControls(root.get(), true);
  EXPECT_NE(view->row(id("A"))->dropTarget(), nullptr);
  ASSERT_NE(view->searchField(), nullptr);
  EXPECT_EQ(view->searchField()->parentWidget(), slot);
}

TEST_F(ListsViewTest, TheSearchFieldIsBoundBothWaysAndTakesFocusWhenAsked) {
  // A find request made while the section is elsewhere waits for the page.
  kit.router.focusListSearch.set(true);
  show({list("Café Time"), list("News")});
  // A widget gets the keyboard focus only in the active window, so without this hasFocus() would
  // stay false however the view behaved.
  QApplication::setActiveWindow(root.get());
  ListSearchField* field = view->searchField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->parentWidget(), slot) << "in the toolbar";
  EXPECT_EQ(field->placeholderText().toStdString(), Copy::Window::search());
  EXPECT_TRUE(kit.router.focusListSearch.get()) << "the task is posted, not run at once";
  kit.seeded.exec.runUntilIdle();
  EXPECT_FALSE(kit.router.focusListSearch.get());
  EXPECT_TRUE(field->hasFocus());

  // Typing narrows the table; the router's text shows in the field.
  field->setText(QStringLiteral("caf"));
  EXPECT_EQ(kit.router.listSearch.get(), "caf");
  EXPECT_EQ(rowNames(), (Names{"Café Time"}));
  kit.router.listSearch.set("news");
  EXPECT_EQ(field->text(), QStringLiteral("news"));

  // A later request while the page shows: focus again, request cleared.
  view->table()->setFocus();
  kit.router.focusListSearch.set(true);
  // The focus was moved to the table first, so the field can have it again only through this
  // second request.
  kit.seeded.exec.runUntilIdle();
  EXPECT_TRUE(field->hasFocus());
  EXPECT_FALSE(kit.router.focusListSearch.get());

  // The field leaves the toolbar with the page.
  delete view;
  // The field is a child of the slot, not of the view, so Qt does not delete it along with the
  // view; the view has to take it out itself. The root lets go of a deleted child, so it is not
  // deleted twice.
  EXPECT_EQ(slot->findChild<ListSearchField*>(), nullptr);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
