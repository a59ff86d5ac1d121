// The main window's sidebar and its phone card, offscreen: the rows and the router's section both
// ways, the footer's setup problem and its fix, and the card's click, look and element. The card's
// address in each interface language runs in a child process under VOSSA_LANGUAGE.

#include <VossaFeatures/PhonePromo.h>
#include <VossaFeatures/SidebarView.h>

#include <ComponentTesting.h>
#include <support/SeededModel.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <Foundation/Logger.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/AppModelState.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaAppCore/SystemSettingsPane.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/Palette.h>
#include <VossaIdentity.h>
#include <support/InterfaceLanguage.h>

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using namespace vossa;
using namespace vossa::features;
using appcore::AppModelTestAccess;
using appcore::FakeSystemSetup;
using appcore::Router;
using Section = appcore::Router::Section;
namespace design = vossa::design;
namespace ts = vossa::design::testing_support;
namespace modeltest = vossa::appcore::modeltest;

namespace {
namespace VOSSA_FILE {

using blocking::BlockingHealth;
using blocking::BrowserCoverage;
using blocking::KnownBrowser;
using blocking::LoginItemState;

// Builds sidebars over kit or seeded models and checks them through widget state, through the
// accessibility interfaces and through the calls a fake system setup records. Health values are
// assigned straight into the model, so a setup problem can appear or vanish at a chosen moment.
// This function gives the baseline with nothing to report; tests copy it and spoil the fields they
// need. The language test is split in two: a disabled test does the checking, and an ordinary one
// starts it for each language.
BlockingHealth healthy() { return BlockingHealth{.accessibility = true, .loginItem = LoginItemState::enabled}; }

// The fake setup of a seeded model.
FakeSystemSetup& seededSetup(const appcore::AppModel& model) {
  // The model must have been built with a FakeSystemSetup, since the result of the cast is
  // dereferenced directly. The reference stays good for as long as the model's environment holds
  // the setup.
  return *std::dynamic_pointer_cast<FakeSystemSetup>(model.env().setup);
}

// Keeps the OpenURL calls in the order they were made and drops the rest, so other setup calls a
// model makes do not disturb the comparisons.
std::vector<FakeSystemSetup::Call> urlCalls(const FakeSystemSetup& setup) {
  std::vector<FakeSystemSetup::Call> found;
  for (const FakeSystemSetup::Call& call : setup.calls)
    if (std::holds_alternative<FakeSystemSetup::Call::OpenURL>(call.value())) found.push_back(call);
  return found;
}

// A left click at `at` in the widget, as the window system delivers it.
void click(QWidget& widget, QPointF at) {
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // Qt's `buttons` is the state after the event: the left button is down during the press and no
    // longer counted at the release, while `button` names the left one in both.
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
  }
}

// A sidebar over a model in a host window, laid out in a column of `width` x 600.
struct Sidebar {
  Sidebar(appcore::AppModel& model, int width = 220, bool dark = false) : window(ts::host(dark)) {
    // The host window is the parent and so the owner of the view, which is why a plain pointer is
    // enough.
    view = new SidebarView(model, router, window.get());
    view->setGeometry(0, 0, width, 600);
    view->show();
    // Lets pending layout work run, so that tests can read the geometry of the rows and the card
    // right after construction.
    QApplication::processEvents();
  }
  // Declared before the window so that it is destroyed after it: the window takes the view down
  // while the router the view follows still exists.
  Router router;
  std::unique_ptr<QWidget> window;
  SidebarView* view;
};

struct SidebarViewTest : ts::DesignTest {
  // Declared before the model, so the kit it was made from is still there when the model is
  // destroyed.
  modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model = kit.makeModel();
  void SetUp() override {
    ts::DesignTest::SetUp();
    // Every fixture test starts from a model without a setup problem, so a visible footer problem
    // comes from what the test itself assigned.
    AppModelTestAccess::assign(model->health, healthy());
  }
};

TEST_F(SidebarViewTest, RowsFollowTheSectionsAndTheSelectionIsTheRoutersBothWays) {
  Sidebar sidebar(*model);
  const struct {
    Section section;
    const char* text;
    const char* symbol;
    const char* name;
    const char* hint;
  } rows[] = {
      {Section::today, "Today", "sun.horizon", "sidebar.today", "Ctrl+1"},
      {Section::blocks, "Blocks", "shield", "sidebar.blocks", "Ctrl+2"},
      {Section::lists, "Lists", "list.bullet", "sidebar.lists", "Ctrl+3"},
      {Section::breathe, "Breathe", "circle.circle", "sidebar.breathe", "Ctrl+4"},
      {Section::insights, "Insights", "chart.bar", "sidebar.insights", "Ctrl+5"},
  };
  // An ASSERT because the loop below indexes the view's rows by this table's size. The table is in
  // display order, and a row out of place fails at its own index.
  ASSERT_EQ(sidebar.view->rows().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    SidebarRow* row = sidebar.view->rows()[i];
    EXPECT_EQ(row->section(), rows[i].section);
    EXPECT_EQ(row->objectName(), rows[i].name);
    EXPECT_EQ(row->symbol(), rows[i].symbol);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(row);
    EXPECT_EQ(element->text(QAccessible::Name), rows[i].text);
    EXPECT_EQ(element->text(QAccessible::Description), rows[i].hint);
    EXPECT_EQ(element->role(), QAccessible::ListItem);
  }
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar.view->list());
  EXPECT_EQ(list->text(QAccessible::Name), "Sidebar");
  EXPECT_EQ(list->role(), QAccessible::List);

  // A row counts only if the widget and its accessible state both say it is selected, so a
  // disagreement between the two leaves the row out and fails the comparison. Returning all the
  // matches also catches a second row left selected.
  const auto selectedRows = [&] {
    std::vector<Section> selected;
    for (SidebarRow* row : sidebar.view->rows())
      if (row->isSelected() && QAccessible::queryAccessibleInterface(row)->state().selected)
        selected.push_back(row->section());
    return selected;
  };
  // A fresh router stands on today, and the view takes that over without a click.
  EXPECT_EQ(selectedRows(), std::vector<Section>{Section::today});

  // A row that is clicked selects its section in the router.
  sidebar.view->row(Section::lists)->click();
  EXPECT_EQ(*sidebar.router.section, Section::lists);
  EXPECT_EQ(selectedRows(), std::vector<Section>{Section::lists});

  // A section set elsewhere (a menu command, a deep link) moves the selection.
  sidebar.router.section.set(Section::insights);
  EXPECT_EQ(sidebar.view->selection(), Section::insights);
  EXPECT_EQ(selectedRows(), std::vector<Section>{Section::insights});

  // Clearing the selection leaves the router's section, and the row stays selected.
  sidebar.view->setSelection(std::nullopt);
  EXPECT_EQ(*sidebar.router.section, Section::insights);
  EXPECT_EQ(selectedRows(), std::vector<Section>{Section::insights});

  // The arrow keys move the selection while the list has focus, and stop at the ends.
  for (const auto& [key, expected] : {std::pair{Qt::Key_Up, Section::breathe}, std::pair{Qt::Key_Down, Section::insights},
                                      std::pair{Qt::Key_Down, Section::insights}}) {
    // The router is on insights, the last row, when this begins. Up moves to breathe, the first
    // Down returns to insights, and the second Down finds no further row and stays there instead
    // of wrapping round to today.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(sidebar.view->list(), &press);
    EXPECT_EQ(*sidebar.router.section, expected);
  }
}

TEST_F(SidebarViewTest, TheFooterShowsTheFirstProblemAndItsFixAboveThePhoneCard) {
  const KnownBrowser chrome{"com.google.Chrome", "Chrome", KnownBrowser::Family::chromium};
  const KnownBrowser brave{"com.brave.Browser", "Brave", KnownBrowser::Family::chromium};
  const KnownBrowser safari{"com.apple.Safari", "Safari", KnownBrowser::Family::safari};
  // Two problems at once. The case expects the text about following windows, which shows that
  // missing accessibility is reported ahead of the login item.
  BlockingHealth noAccessNoLogin = healthy();
  noAccessNoLogin.accessibility = false;
  noAccessNoLogin.loginItem = LoginItemState::notRegistered;
  // Several refused browsers are expected to merge into one counted line, "3 browsers need
  // permission", whose fix opens the automation pane.
  BlockingHealth threeBrowsers = healthy();
  threeBrowsers.browsers = {{chrome, BrowserCoverage::State::denied},
                            {brave, BrowserCoverage::State::denied},
                            {safari, BrowserCoverage::State::denied}};

  // With a `seed` the model comes from that seed and `health` is not read. An empty `shown` means
  // the footer shows no problem, and an empty `fixOpens` means the fix button is not pressed.
  const struct {
    const char* name;
    std::optional<appcore::Seed> seed;
    BlockingHealth health;
    std::optional<QString> shown;
    std::optional<appcore::SystemSettingsPane> fixOpens;
  } cases[] = {
      {"the error seed", appcore::Seed::error, {}, QStringLiteral("Blocking couldn’t start"), std::nullopt},
      {"accessibility missing, login item off", std::nullopt, noAccessNoLogin, QStringLiteral("Can’t follow windows"),
       appcore::SystemSettingsPane::accessibility},
      {"three browsers refused", std::nullopt, threeBrowsers, QStringLiteral("3 browsers need permission"),
       appcore::SystemSettingsPane::automation},
      {"no problem", std::nullopt, healthy(), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the branches because `m` and `setup` refer into whichever model gets built
    // and must stay good to the end of the pass. The kit again comes before its model.
    std::unique_ptr<featuretest::SeededModel> seeded;
    modeltest::AppModelKit caseKit;
    std::unique_ptr<appcore::AppModel> caseModel;
    if (c.seed) {
      seeded = std::make_unique<featuretest::SeededModel>(*c.seed, "UTC", 10, 0);
    } else {
      caseModel = caseKit.makeModel();
      AppModelTestAccess::assign(caseModel->health, c.health);
    }
    appcore::AppModel& m = seeded ? *seeded->model : *caseModel;
    // A seeded model's fake has to be dug out of its environment, while the kit exposes its own
    // directly.
    FakeSystemSetup& setup = seeded ? seededSetup(m) : *caseKit.setup;
    Sidebar sidebar(m);
    design::SidebarFooter* problem = sidebar.view->problem();

    // Visible footer items, top to bottom.
    std::vector<QWidget*> shown;
    // The list order is fixed here and says nothing about position; the geometry check further
    // down is what proves that the problem stands above the card.
    for (QWidget* item : {static_cast<QWidget*>(problem), static_cast<QWidget*>(sidebar.view->phone())})
      if (item->isVisible()) shown.push_back(item);
    // With nothing to show, the card must be the one visible item, and the checks on the problem's
    // text and button do not apply.
    if (!c.shown) {
      EXPECT_EQ(shown, std::vector<QWidget*>{sidebar.view->phone()});
      continue;
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(problem->value().text, *c.shown);
    EXPECT_EQ(problem->value().fix.label, "Fix");
    EXPECT_LE(problem->geometry().bottom(), sidebar.view->phone()->geometry().top());

    if (!c.fixOpens) continue;
    // Building the model and the sidebar may already have recorded calls, so only those made from
    // here on are compared.
    const std::size_t before = setup.calls.size();
    ts::descendant<QPushButton>(*problem)->click();
    const std::vector<FakeSystemSetup::Call> after(setup.calls.begin() + static_cast<std::ptrdiff_t>(before),
                                                   setup.calls.end());
    // The whole tail is compared, so a click that opened the right pane and did something more
    // would fail as well.
    EXPECT_EQ(after, std::vector<FakeSystemSetup::Call>{FakeSystemSetup::Call::open(*c.fixOpens)});
  }
}

TEST_F(SidebarViewTest, AHealthChangeRedrawsTheFooterInPlace) {
  Sidebar sidebar(*model);
  // The pointers are taken before any change and compared at the end, which proves that the rows
  // and the footer are updated and not rebuilt.
  const std::array<SidebarRow*, 5> rows = sidebar.view->rows();
  design::SidebarFooter* problem = sidebar.view->problem();
  EXPECT_FALSE(problem->isVisible());

  BlockingHealth noLogin = healthy();
  noLogin.loginItem = LoginItemState::notRegistered;
  AppModelTestAccess::assign(model->health, noLogin);
  // No events are processed after the assignment: the footer has to follow the model's change
  // within the same call.
  EXPECT_TRUE(problem->isVisible());
  EXPECT_EQ(problem->value().text, "Won’t open at login");

  // The login item is still unregistered here, so the changed text shows that the switched-off
  // notice takes precedence over it.
  AppModelTestAccess::assign(model->switchedOff, appcore::SwitchedOffNotice::whileRunning);
  EXPECT_EQ(problem->value().text, QString::fromStdString(copy::Copy::Window::fixSwitchedOff()));

  // Both causes have to be taken away before the footer hides: the notice first, then the login
  // item through the healthy value.
  AppModelTestAccess::assign(model->switchedOff, std::nullopt);
  AppModelTestAccess::assign(model->health, healthy());
  EXPECT_FALSE(problem->isVisible());
  EXPECT_EQ(sidebar.view->rows(), rows);
  EXPECT_EQ(sidebar.view->problem(), problem);
}

TEST_F(SidebarViewTest, TheSidebarFillsItsColumnWithoutAskingForHeight) {
  Sidebar sidebar(*model);
  // A hint of zero keeps the sidebar from forcing a surrounding layout to be taller; the height
  // comes from the column alone.
  EXPECT_EQ(sidebar.view->sizeHint().height(), 0);
  EXPECT_EQ(sidebar.view->minimumSizeHint().height(), 0);
  // The same view is made short and then tall. QRect's bottom is the last row inside the
  // rectangle, hence the added 1 below: at 300 the card must end at 288, at 900 at 888.
  for (const int height : {300, 900}) {
    sidebar.view->setGeometry(0, 0, 220, height);
    QApplication::processEvents();
    EXPECT_EQ(sidebar.view->height(), height);
    // The footer sits 12 pt above the bottom, the list takes the rest.
    EXPECT_EQ(sidebar.view->phone()->geometry().bottom() + 1, height - 12);
    EXPECT_EQ(sidebar.view->list()->geometry().top(), 0);
  }
}

// ---- The phone card

TEST_F(SidebarViewTest, ThePhoneCardIsOneLinkAtMost220WideThatLightsUpUnderThePointer) {
  // A column wider than the card may grow. The card stops at 220, and the remaining 280 - 220 = 60
  // is split evenly, which gives the left edge of 30 checked below.
  Sidebar sidebar(*model, 280);
  PhonePromo* card = sidebar.view->phone();
  EXPECT_EQ(card->width(), 220);
  EXPECT_EQ(card->geometry().left(), 30);
  EXPECT_EQ(card->objectName(), "sidebar.phone");

  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(card);
  EXPECT_EQ(element->role(), QAccessible::Link);
  EXPECT_EQ(element->text(QAccessible::Name), "Vossa for your phone. The same breath, in your pocket.");
  EXPECT_EQ(element->text(QAccessible::Description), QString::fromStdString(copy::Copy::Window::phoneHint()));
  // The card offers no children to assistive technology, so its texts are read once, as the name
  // of the link, and not again one by one.
  EXPECT_EQ(element->childCount(), 0);

  // The fill, read in the padding at the card's left edge, half way down.
  const auto fillPixel = [&] {
    const QImage image = ts::picture(*card);
    // The 4 is in points and is scaled to the picture's pixels, while image.height() is in pixels
    // already.
    return image.pixel(4 * ts::scale, image.height() / 2);
  };
  // The expected colour is resolved for this card's appearance and premultiplied to match the
  // picture's pixels; `near` leaves room for small rounding differences.
  EXPECT_TRUE(ts::near(fillPixel(), ts::premultiplied(design::Palette::surface2.resolve(card))));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), card->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(card, &enter);
  EXPECT_TRUE(card->isHovering());
  EXPECT_TRUE(ts::near(fillPixel(), ts::premultiplied(design::Palette::selectionFill.resolve(card))));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(card, &leave);
  EXPECT_TRUE(ts::near(fillPixel(), ts::premultiplied(design::Palette::surface2.resolve(card))));

  // In a narrow column the link line wraps and the card grows rather than cutting it.
  sidebar.view->setGeometry(0, 0, 180, 600);
  QApplication::processEvents();
  // Below the 220 limit the card follows the column with 12 on each side: 180 - 24 = 156.
  EXPECT_EQ(card->width(), 180 - 24);
  EXPECT_GE(card->height(), card->heightForWidth(card->width()));
  // Compares the height asked for at two widths directly, so the wrapping is checked whatever
  // height the layout gave the card.
  EXPECT_GT(card->heightForWidth(100), card->heightForWidth(220));
}

TEST_F(SidebarViewTest, OnlyAnHttpsAddressIsOpenedAnyOtherLogsOneLine) {
  // Each address breaks the rule in its own way: a file address, plain http, a script, https
  // without a host, and text with no scheme. The fourth shows that the right scheme alone is not
  // enough.
  for (const char* address : {"file:///", "http://vossa.example/", "javascript:alert(1)", "https://", "not an address"}) {
    SCOPED_TRACE(address);
    // A new capture for each address, so the count of one belongs to that address and does not add
    // up over the loop.
    LogCapture log;
    EXPECT_FALSE(PhonePromo::open(*model, address));
    EXPECT_EQ(log.records().size(), 1u);
  }
  // None of the five refused addresses reached the setup. The accepted one below goes through the
  // same setup, which shows that it does record what is opened.
  EXPECT_TRUE(urlCalls(*kit.setup).empty());
  EXPECT_TRUE(PhonePromo::open(*model, "https://vossa.example/de/"));
  EXPECT_EQ(urlCalls(*kit.setup), std::vector<FakeSystemSetup::Call>{FakeSystemSetup::Call::openURL("https://vossa.example/de/")});
}

// Run under VOSSA_LANGUAGE (below): one click on the card's padding in a seeded run adds one
// OpenURL call, with the site's home page in the folder of the interface language.
TEST(PhonePromoLanguages, DISABLED_AClickOpensTheHomePageOfTheLanguage) {
  const char* forced = std::getenv("VOSSA_LANGUAGE");
  // Stops before a null pointer could be made into a string. It also means this test fails when
  // run without the variable, so it stays disabled and is started by name from the test below.
  ASSERT_NE(forced, nullptr);
  const std::string language = forced;
  // "es-419" starts with "es" and shares the es/ folder with "es"; "en" matches nothing and gets
  // the bare site root.
  const std::string folder = language == "de" ? "de/" : language == "ja" ? "ja/" : language.starts_with("es") ? "es/" : "";
  const std::string expected = std::string(identity::siteRoot) + folder;

  // The site root is a build setting: whatever it is, every language's address is a web address.
  const QUrl url(QString::fromStdString(copy::Copy::website("")), QUrl::StrictMode);
  EXPECT_TRUE(url.isValid());
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_FALSE(url.host().isEmpty());

  featuretest::SeededModel seeded(appcore::Seed::running, "UTC", 10, 0);
  Sidebar sidebar(*seeded.model);
  PhonePromo* card = sidebar.view->phone();
  // Three in from the left and bottom edges, clear of the card's text, so the whole surface has to
  // act as the link.
  click(*card, QPointF(3, card->height() - 3));
  EXPECT_EQ(urlCalls(seededSetup(*seeded.model)), std::vector<FakeSystemSetup::Call>{FakeSystemSetup::Call::openURL(expected)});
  // A second click, now in the middle, must add exactly one more call, so the total is 2.
  click(*card, QPointF(card->width() / 2.0, card->height() / 2.0));
  EXPECT_EQ(urlCalls(seededSetup(*seeded.model)).size(), 2u);
}

TEST(PhonePromoLanguages, AClickOpensTheHomePageOfTheLanguage) {
  for (const char* language : {"en", "es", "es-419", "de", "ja"}) {
    SCOPED_TRACE(language);
    // The test is named by a string that includes the DISABLED_ prefix, so renaming it means
    // changing this line too. Each language needs a process of its own because the variable is set
    // for a whole run.
    EXPECT_TRUE(testsupport::passInLanguage(language, "PhonePromoLanguages.DISABLED_AClickOpensTheHomePageOfTheLanguage"));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
