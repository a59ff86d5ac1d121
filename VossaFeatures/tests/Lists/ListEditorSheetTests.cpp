// The list editor sheet and its app chooser over the seeded sample data (the five ready-made
// lists and Inbox, with Deep Work over social and chat from 09:00 to 12:00 on weekdays), on Monday
// 12 October 2026 in UTC, offscreen with native controls unless a test turns them off.
#include <VossaFeatures/Lists/ListEditorSheet.h>

#include <VossaFeatures/EditorControls/ColourSwatches.h>
#include <VossaFeatures/EditorControls/FormText.h>
#include <VossaFeatures/Lists/ListDetailView.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SafetyCheckSheet.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <ComponentTesting.h>
#include "../support/DropKit.h"
#include "../support/SeededModel.h"

#include <DomainModel/ReadyMade.h>
#include <VossaAppCore/AppEnvironment.h>
#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Rows.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace ts = design::testing_support;
using appcore::InstalledApp;
using appcore::Seed;
using domain::AppID;
using domain::AppList;
using domain::ReadyMadeListID;
using featuretest::SeededModel;
using Strings = std::vector<std::string>;

// Drives the sheet through key presses, clicks and its Save button, or through its draft where
// typing would not do, and checks the widgets, the draft and the lists stored in the model. The
// fixture holds the model, a window and the sheet within it. A test calls seed, then open, then
// acts; the close and saved callbacks note their calls in the order they come. Tests that go
// through a table replace the window before they seed again, because a sheet refers to its model.
// The chooser's filter is also tested by itself, over a plain vector of apps.
QString qs(const std::string& s) { return QString::fromStdString(s); }

// Casts the widget the control shows at the moment. If that is no T, a failure is recorded and
// null returned, so helpers that dereference the result need a sheet opened with native controls.
template <class T>
T* nativeForm(PairedControl* control) {
  auto* form = dynamic_cast<T*>(control->formWidget());
  if (form == nullptr) ADD_FAILURE() << "the control does not show its native form";
  return form;
}

// Keeps the order of the apps, so comparing the names also checks how they are sorted or filtered.
Strings names(const std::vector<InstalledApp>& apps) {
  Strings out;
  for (const InstalledApp& app : apps) out.push_back(app.name);
  return out;
}

// Looks at names alone: two apps with different ids but the same name give two equal entries.
Strings appNames(const AppList& list) {
  Strings out;
  for (const domain::AppRef& app : list.apps()) out.push_back(app.name);
  return out;
}

// A sheet over a seeded model in a window of its own, counting what it tells its presenter.
class ListEditorSheetTest : public ts::DesignTest {
 public:
  // Declared before the window, so it is destroyed after it: members go in reverse order, and the
  // sheet in the window needs its model to the end.
  std::unique_ptr<SeededModel> seeded;
  std::unique_ptr<QWidget> window = ts::host();
  // Owned by the window as its child. Replacing the window deletes the sheet and leaves this
  // pointer stale until open sets it again.
  ListEditorSheet* sheet = nullptr;
  int closes = 0;
  std::vector<UUID> saves;
  // What happened, in order: "saved" and "close".
  Strings calls;

  appcore::AppModel& model() { return *seeded->model; }
  // A cast to a reference throws when the catalog is of another type, so a wrong setup stops the
  // test here.
  appcore::FakeAppCatalog& catalog() { return dynamic_cast<appcore::FakeAppCatalog&>(*model().env().catalog); }

  // Replaces the model and everything in it, the catalog included. A sheet over the former model
  // has to be gone by then.
  void seed(Seed seed, int hour, int minute) { seeded = std::make_unique<SeededModel>(seed, "UTC", hour, minute); }

  // The sheet for the list (none: a new list), with a `saved` action when asked.
  void open(std::optional<UUID> list, bool withSaved = false, bool native = true,
            std::optional<std::string> website = std::nullopt) {
    // Chosen before the sheet is made, so the sheet is built in a window that has the setting
    // already.
    design::setVossaRendersNativeControls(window.get(), native);
    std::optional<ListEditorSheet::Saved> saved;
    // Without withSaved the action stays nullopt, so the sheet is also tested with nobody to tell
    // about a save.
    if (withSaved)
      saved = [this](UUID id) {
        saves.push_back(id);
        calls.push_back("saved");
      };
    sheet = new ListEditorSheet(
        model(),
        [this] {
          ++closes;
          calls.push_back("close");
        },
        saved, std::make_unique<ListEditorDraft>(model(), list, std::move(website)), false, window.get());
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sheet);
    window->resize(560, 720);
    window->show();
    // The window is made the active one because keyboard focus belongs to the active window; the
    // event pass then handles what showing it has queued.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
  }

  ListEditorDraft& draft() { return sheet->draft(); }
  QLineEdit& websiteField() { return *nativeForm<QLineEdit>(sheet->websiteField()); }
  QLineEdit& nameField() { return *nativeForm<QLineEdit>(sheet->nameField()); }
  // Without Return the text stays uncommitted in the field, which is how tests check that Save
  // picks it up by itself.
  void typeWebsite(const QString& text, bool withReturn) {
    websiteField().setFocus();
    QTest::keyClicks(&websiteField(), text);
    if (withReturn) {
      QTest::keyClick(&websiteField(), Qt::Key_Return);
      QApplication::processEvents();  // the field submits once the key is handled
    }
  }
  // Triggers the button directly, without passing through keyboard focus and without processing
  // events afterwards.
  void pressSave() { sheet->scaffold()->defaultButton()->trigger(); }
  // The safety check over the sheet, while it shows.
  SafetyCheckSheet* check() {
    // Null when no safety check is presented, and also when the presented content is something
    // else, so tests compare with null before they use it.
    SheetPresentation* shown = sheet->safetyCheckSheet();
    return shown ? dynamic_cast<SafetyCheckSheet*>(shown->content()) : nullptr;
  }
  // Takes turns, since work on the executor may queue Qt events and those may queue more work.
  // Fifty rounds bound the wait instead of testing for an end.
  void runExecutor() {
    for (int i = 0; i < 50; ++i) {
      seeded->exec.runUntilIdle();
      QApplication::processEvents();
    }
  }
};

// ---- Saving and the safety check

TEST_F(ListEditorSheetTest, TheSafetyCheckAsksOnlyWhenAStoredListUsedByAnUltraHardBlockGains) {
  struct Row {
    const char* name;
    bool isNew;
    // Receives the fixture, so that a row can use its typing helpers and the sheet that open has
    // just made.
    std::function<void(ListEditorSheetTest&)> edit;
    bool asks;
    enum class Websites { kept, withoutX, withNews } after;  // of the stored social list, once saved
  };
  // Removing a website, renaming and restyling give the list nothing new, so no check is asked. A
  // website gained asks whether it was added with Return or is still in the field. A new list
  // gains one too, but no Block uses it yet, so it saves straight away.
  const Row rows[] = {
      {"removes a website", false, [](ListEditorSheetTest& t) { t.draft().removeWebsite("x.com"); }, false,
       Row::Websites::withoutX},
      {"renames", false, [](ListEditorSheetTest& t) { QTest::keyClicks(&t.nameField(), QStringLiteral("!")); }, false,
       Row::Websites::kept},
      {"restyles", false, [](ListEditorSheetTest& t) { t.sheet->swatches()->swatches()[6]->click(); }, false,
       Row::Websites::kept},
      {"adds a website with Return", false,
       [](ListEditorSheetTest& t) {
         t.typeWebsite(QStringLiteral("news.example"), true);
         EXPECT_EQ(*t.draft().websiteText, "") << "Return in the field adds the website";
         EXPECT_FALSE(t.sheet->safetyCheck()) << "and presses no Save";
       },
       true, Row::Websites::withNews},
      {"leaves a website typed in the field", false,
       [](ListEditorSheetTest& t) { t.typeWebsite(QStringLiteral("news.example"), false); }, true,
       Row::Websites::withNews},
      {"makes a new list", true,
       [](ListEditorSheetTest& t) {
         QTest::keyClicks(&t.nameField(), QStringLiteral("Reading"));
         t.typeWebsite(QStringLiteral("news.example"), false);
       },
       false, Row::Websites::kept},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    window = ts::host();           // the sheet goes before its model
    seed(Seed::ultraHard, 13, 0);  // after Deep Work's hours: nothing guards the list, the Block is Ultra Hard
    const AppList stored = seeded->list(ReadyMadeListID::social);
    // An added website goes to the end, and the comparison below depends on that place.
    Strings withNews = stored.websites;
    withNews.push_back("news.example");
    Strings after = row.after == Row::Websites::withNews ? withNews : stored.websites;
    // Mirrors the row that removes x.com; the other websites keep their order.
    if (row.after == Row::Websites::withoutX) std::erase(after, "x.com");
    // The fixture lives through all rows, so the count of the row before has to be cleared.
    closes = 0;
    open(row.isNew ? std::nullopt : std::optional<UUID>(stored.id));
    row.edit(*this);
    pressSave();
    // An ASSERT, as the lines below dereference the check: a row that should ask and does not must
    // end the test here.
    ASSERT_EQ(check() != nullptr, row.asks);
    if (row.asks) {
      EXPECT_EQ(check()->subject().asBlock()->name, "Deep Work");
      EXPECT_EQ(model().list(stored.id), stored) << "nothing stored before the check";
      EXPECT_EQ(draft().list->websites, withNews) << "the typed website is part of the list the check judges";

      // The event pass lets the presentation finish closing before the test looks whether it is
      // gone.
      check()->scaffold()->cancelButton()->trigger();
      QApplication::processEvents();
      EXPECT_FALSE(sheet->safetyCheck());
      EXPECT_EQ(closes, 0) << "Cancel keeps the editor";
      EXPECT_EQ(draft().list->websites, withNews) << "with its edits";

      // A cancelled check is no consent for later: the same unsaved gain has to be asked about
      // again.
      pressSave();
      ASSERT_NE(check(), nullptr) << "asked again on the next Save";
      // Agreeing takes two acts, first the tick and then the default button of the check, not that
      // of the editor.
      dynamic_cast<QCheckBox*>(check()->checkbox()->formWidget())->click();
      check()->scaffold()->defaultButton()->trigger();
      QApplication::processEvents();
    }
    // Exactly one close, even in the rows that went through a cancelled round first.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(check(), nullptr) << "confirm saves without asking again";
    // For a new list the one close above stands for the save; the stored social list is no measure
    // of it.
    if (!row.isNew) {
      EXPECT_EQ(model().list(stored.id)->websites, after);
    }
  }
}

TEST_F(ListEditorSheetTest, ALeftoverThatIsNoWebsiteStopsTheSaveBeforeTheCheck) {
  seed(Seed::ultraHard, 13, 0);
  const AppList stored = seeded->list(ReadyMadeListID::social);
  open(stored.id);
  // good.example is a gain that would call for the check by itself. That no check shows proves the
  // leftover "word" is judged first.
  typeWebsite(QStringLiteral("good.example word"), false);
  pressSave();
  EXPECT_FALSE(sheet->safetyCheck());
  EXPECT_EQ(closes, 0);
  // The good piece has left the field, so what the notice speaks of is all that remains in it.
  EXPECT_EQ(*draft().websiteText, "word");
  EXPECT_TRUE(sheet->invalidNotice()->isVisible());
  EXPECT_EQ(model().list(stored.id), stored);
}

TEST_F(ListEditorSheetTest, ASavedActionHearsTheListOnceBeforeTheCloseAndAFailedSaveNeither) {
  seed(Seed::empty, 13, 0);
  const AppList inbox = seeded->list("Inbox");
  open(inbox.id, true);
  EXPECT_EQ(sheet->scaffold()->title()->text(), QStringLiteral("Edit Inbox"));
  // Selected so that the three blanks replace the name instead of being added to "Inbox".
  nameField().selectAll();
  QTest::keyClicks(&nameField(), QStringLiteral("   "));
  EXPECT_EQ(sheet->scaffold()->title()->text(), QStringLiteral("Edit Inbox")) << "the stored name stays";

  pressSave();
  EXPECT_TRUE(calls.empty()) << "a blank name saves nothing";
  EXPECT_TRUE(sheet->nameProblem()->isVisible());

  // Nothing in the test clears the blanks first, yet the stored name below is just "Post". The
  // problem line goes as soon as the name has a letter, without waiting for another Save.
  QTest::keyClicks(&nameField(), QStringLiteral("Post"));
  EXPECT_EQ(sheet->scaffold()->title()->text(), QStringLiteral("Edit Inbox"));
  EXPECT_FALSE(sheet->nameProblem()->isVisible());
  pressSave();
  // The order matters to a presenter: it hears which list was saved while the editor is still
  // there, and the close follows.
  EXPECT_EQ(calls, (Strings{"saved", "close"}));
  EXPECT_EQ(saves, std::vector<UUID>{inbox.id});
  EXPECT_EQ(model().list(inbox.id)->name, "Post");
}

// ---- Locks

TEST_F(ListEditorSheetTest, AGuardedListCanGainButNotLose) {
  struct Row {
    const char* name;
    Seed seed;
    int hour, minute;
    // Returns the list to open and may first change the model, so that the guard is in place when
    // the sheet is made.
    std::function<AppList(ListEditorSheetTest&)> list;
    std::optional<std::string> note;
  };
  // At 10:48 Deep Work runs and is named in the note. At 13:00 it is over, so the Focus filter
  // alone holds Inbox. In the last row the emergency exit ends the Block, but its window up to
  // 12:00 still guards the list, leaving a lock with nobody to name.
  const Row rows[] = {
      {"held by a running firm Block", Seed::firm, 10, 48,
       [](ListEditorSheetTest& t) { return t.seeded->list(ReadyMadeListID::social); },
       Copy::Lists::guarded("Deep Work", "12:00")},
      {"held only by a firm Focus filter", Seed::firm, 13, 0,
       [](ListEditorSheetTest& t) {
         const AppList inbox = t.seeded->list("Inbox");
         t.model().setFocusFilter({inbox.id}, domain::Mode::firm);
         return inbox;
       },
       Copy::Lists::heldByFocusFilter()},
      {"guarded with no holder to name", Seed::ultraHard, 10, 48,
       [](ListEditorSheetTest& t) {
         const domain::Block deepWork = t.seeded->block("Deep Work");
         // The source is looked up while the Block still runs; dereferencing it depends on that,
         // with the clock at 10:48.
         EXPECT_TRUE(t.model().useEmergencyExit(*t.model().runningSource(deepWork.id, std::nullopt)));
         return t.seeded->list(ReadyMadeListID::social);
       },
       std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    window = ts::host();
    seed(row.seed, row.hour, row.minute);
    // Has to come between seed and open: it needs the new model, and the sheet needs the guard
    // this call may set up.
    const AppList list = row.list(*this);
    open(list.id);
    ASSERT_TRUE(sheet->locked());
    // The lock and the note are separate: the last row is locked and still shows no note.
    EXPECT_EQ(sheet->guardNote()->isVisible(), row.note.has_value());
    if (row.note) {
      EXPECT_EQ(sheet->guardNote()->text(), qs(*row.note));
    }
    EXPECT_NE(sheet->appsCard()->header(), nullptr) << "a card without remove actions";
    for (design::AppRow* r : sheet->appsCard()->rows()) EXPECT_FALSE(r->value().remove.has_value());
    // Not every list has a reset button, so the sheet may return null here; where there is one,
    // the lock disables it.
    if (sheet->resetButton()) {
      EXPECT_FALSE(sheet->resetButton()->isEnabled());
    }
    if (!list.apps().empty()) {
      // Calls the action directly although no row offers it, so the lock is shown to hold in the
      // method as well as in the widgets.
      sheet->removeApp(list.apps().front());
      EXPECT_EQ(draft().list->apps(), list.apps()) << "the remove action does nothing";
    }

    // Adding still works: the chooser, and a website with Add.
    sheet->choose();
    ASSERT_NE(sheet->chooser(), nullptr);
    // Read before the pick, since a pick closes the chooser.
    const InstalledApp first = sheet->chooser()->shown().front();
    sheet->chooser()->pick(0);
    EXPECT_EQ(draft().list->apps().back(), first.ref());
    typeWebsite(QStringLiteral("news.example"), false);
    // Add commits the field into the draft without saving, so the stored list plays no part here.
    sheet->addButton()->click();
    EXPECT_EQ(draft().list->websites.back(), "news.example");
    ASSERT_NE(sheet->websitesCard(), nullptr);
    // The website added a moment ago cannot be taken back either: while the lock holds, no line
    // has a remove action.
    for (WebsiteLine* line : sheet->websitesCard()->lines()) EXPECT_FALSE(line->value().remove.has_value());
  }
}

TEST_F(ListEditorSheetTest, ARefusalForAListInUseWithoutANoteShowsTheFocusLine) {
  seed(Seed::empty, 13, 0);
  open(seeded->list("Inbox").id);
  EXPECT_FALSE(sheet->guardNote()->isVisible());
  // Nothing guards Inbox in this model, so there is no holder to name. The refusal alone brings up
  // the note, which then falls back on the Focus line.
  draft().refusal.set(appcore::EditRefusal::listInUse());
  EXPECT_TRUE(sheet->guardNote()->isVisible());
  EXPECT_EQ(sheet->guardNote()->text(), qs(Copy::Lists::heldByFocusFilter()));
}

TEST_F(ListEditorSheetTest, TheAddButtonWantsMoreThanSpacesAndTabs) {
  seed(Seed::empty, 13, 0);
  open(seeded->list("Inbox").id);
  // Spaces and tabs alone count as empty, but a line break does not: "\n" enables the button.
  const std::pair<const char*, bool> rows[] = {{"", false}, {"   ", false}, {" \t ", false}, {"\n", true}, {"a", true}};
  for (const auto& [text, enabled] : rows) {
    SCOPED_TRACE(text);
    // Set through the draft instead of typed, so that the line break arrives unchanged; the button
    // follows at once, with no event pass between.
    draft().websiteText.set(text);
    EXPECT_EQ(sheet->addButton()->isEnabled(), enabled);
  }
}

TEST_F(ListEditorSheetTest, RemovingARowTakesEveryAppNamedAlikeIgnoringCase) {
  seed(Seed::empty, 13, 0);
  open(seeded->list("Inbox").id);
  // Two apps differ in id and are named alike but for case; the third shows that other names are
  // left alone.
  draft().list.modify([](AppList& l) {
    l.add({AppID("org.example.Notes"), "Notes"});
    l.add({AppID("org.other.notes"), "NOTES"});
    l.add({AppID("org.example.Paper"), "Paper"});
  });
  const Strings before = appNames(*draft().list);
  // The reference has the id of the second app and a spelling neither of them uses. Both go, so
  // the match is by name and not by id.
  sheet->removeApp({AppID("org.other.notes"), "notes"});
  Strings after = before;
  std::erase_if(after, [](const std::string& n) { return n == "Notes" || n == "NOTES"; });
  EXPECT_EQ(appNames(*draft().list), after);
}

// ---- The chooser

TEST(AppChooserKept, LeavesOutTheListsAppsAndFiltersAsTyped) {
  // "Two  Spaces" has two blanks inside, to show that a filter of blanks is matched literally.
  const std::vector<InstalledApp> installed = {
      {AppID("com.example.Slack"), "Slack", std::nullopt, std::nullopt},
      {AppID("com.example.Space"), "Two  Spaces", std::nullopt, std::nullopt},
      {AppID("com.example.One"), "One Space", std::nullopt, std::nullopt},
      {AppID("com.example.Strasse"), "Straße", std::nullopt, std::nullopt},
  };
  struct Row {
    const char* filter;
    std::unordered_set<AppID> exclude;
    Strings kept;
  };
  // The filter is neither trimmed nor collapsed: one blank matches both names that contain one,
  // two blanks match just "Two  Spaces". Excluded ids match whatever their case. Names match
  // regardless of case too, with ß equal to ss, so STRASSE finds Straße. What is kept stays in the
  // order given.
  const Row rows[] = {
      {"", {}, {"Slack", "Two  Spaces", "One Space", "Straße"}},
      {"", {AppID("COM.EXAMPLE.SLACK")}, {"Two  Spaces", "One Space", "Straße"}},
      {"zz", {}, {}},
      {"  ", {}, {"Two  Spaces"}},
      {" ", {}, {"Two  Spaces", "One Space"}},
      {"sPa", {}, {"Two  Spaces", "One Space"}},
      {"STRASSE", {}, {"Straße"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.filter);
    EXPECT_EQ(names(AppChooser::kept(installed, row.exclude, row.filter, Locale("en_GB"))), row.kept);
  }
}

TEST_F(ListEditorSheetTest, TheChooserListsWhatTheListLacksAndOnePickAddsAndCloses) {
  seed(Seed::empty, 13, 0);
  open(seeded->list("Inbox").id);
  // Written in another case than the catalog's id and name, so leaving Slack out below depends on
  // ids being compared without case.
  draft().list.modify([](AppList& l) { l.add({AppID("COM.TINYSPECK.SLACKMACGAP"), "slack"}); });
  sheet->dropZone()->chooseButton()->click();
  AppChooser* chooser = sheet->chooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->isVisible());
  const Strings shown = names(chooser->shown());
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Slack"), 0) << "held under another case";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Mail"), 0) << "Inbox holds Mail";
  // The view's own model has to agree with shown(), as the click further down goes by a row of
  // that model.
  EXPECT_EQ(chooser->listView()->model()->rowCount(), static_cast<int>(shown.size()));
  EXPECT_TRUE(chooser->emptyText()->isHidden());

  QTest::keyClicks(chooser->filterField(), QStringLiteral("zz"));
  EXPECT_TRUE(chooser->shown().empty());
  EXPECT_TRUE(chooser->emptyText()->isVisible());
  EXPECT_EQ(chooser->emptyText()->text(), QStringLiteral("No app by that name."));

  // Cleared first, or the field would hold "zzdisc" and match nothing.
  chooser->filterField()->clear();
  QTest::keyClicks(chooser->filterField(), QStringLiteral("disc"));
  // Stops the test unless Discord is the single match, since the click below takes row 0 without
  // looking at its name.
  ASSERT_EQ(names(chooser->shown()), Strings{"Discord"});
  const QRect row = chooser->listView()->visualRect(chooser->listView()->model()->index(0, 0));
  // Sent to the viewport, which is where an item view takes its mouse events and what visualRect
  // measures from.
  QTest::mouseClick(chooser->listView()->viewport(), Qt::LeftButton, {}, row.center());
  QApplication::processEvents();
  EXPECT_EQ(appNames(*draft().list).back(), "Discord");
  EXPECT_FALSE(sheet->choosing()) << "one pick per opening";

  // Opens a second time and asks the sheet for the chooser again; the pointer from the first
  // opening is not used any more.
  sheet->choose();
  ASSERT_NE(sheet->chooser(), nullptr);
  EXPECT_EQ(sheet->chooser()->filter(), "") << "a fresh filter";
  const Strings again = names(sheet->chooser()->shown());
  EXPECT_EQ(std::count(again.begin(), again.end(), "Discord"), 0) << "a fresh exclusion";
  // The key goes to the filter field, where focus would be while typing, and must end there: the
  // count of closes stays 0.
  QTest::keyClick(sheet->chooser()->filterField(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(sheet->choosing());
  EXPECT_EQ(closes, 0) << "Escape closes the chooser, not the sheet";
}

// ---- Pastes, drops and drawn controls

TEST_F(ListEditorSheetTest, PastedAppsComeInOrderOnlyWithNativeControls) {
  drop_kit::DropFolder files;
  // The files are named differently from the apps the catalog gives for them, so a name such as
  // "Sketch Pad" in the list shows that the path was looked up there.
  const std::string sketch = files.write("Sketch.desktop", "x");
  const std::string notes = files.write("Notes.desktop", "x");
  const std::string text = files.write("readme.txt", "x");
  for (const bool native : {true, false}) {
    SCOPED_TRACE(native ? "native" : "drawn");
    window = ts::host();
    seed(Seed::empty, 13, 0);
    // Added after seed, which has just made a new model and a new catalog; entries from the round
    // before are gone with the old one.
    catalog().apps.push_back({AppID("org.example.Sketch"), "Sketch Pad", sketch, std::nullopt});
    catalog().apps.push_back({AppID("org.example.Notes"), "Paper Notes", notes, std::nullopt});
    open(seeded->list("Inbox").id, false, native);
    const Strings before = appNames(*draft().list);
    auto* data = new QMimeData;
    // The text file between the two is no app and is skipped without ending the paste. Sketch
    // comes before Notes, against the alphabetical order of their app names, so the result shows
    // the order of the paste.
    data->setUrls({QUrl::fromLocalFile(qs(sketch)), QUrl::fromLocalFile(qs(text)), QUrl::fromLocalFile(qs(notes))});
    // The clipboard takes ownership of the data, so the test does not delete it.
    QApplication::clipboard()->setMimeData(data);
    // Focus first, so that the shortcut sent to the window reaches the apps area and not a text
    // field.
    sheet->appsArea()->setFocus();
    ts::pressKey(*window, Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier);
    // Lets queued work finish before the lists are compared. With drawn controls it also gives an
    // unwanted app the time to turn up.
    runExecutor();
    Strings expected = before;
    // With drawn controls the expected list stays as before: the paste adds nothing, drops are not
    // accepted and the chooser does not open.
    if (native) expected.insert(expected.end(), {"Sketch Pad", "Paper Notes"});
    EXPECT_EQ(appNames(*draft().list), expected);
    EXPECT_EQ(sheet->appsArea()->acceptDrops(), native);
    sheet->choose();
    EXPECT_EQ(sheet->choosing(), native);
  }
}

TEST_F(ListEditorSheetTest, TheZoneInvitesTheDropWhileTheSheetsOwnStateTargetsTheList) {
  seed(Seed::empty, 13, 0);
  const AppList inbox = seeded->list("Inbox");
  open(inbox.id);
  EXPECT_FALSE(sheet->dropZone()->targeted());
  EXPECT_EQ(sheet->dropZone()->text()->text(), QStringLiteral("Drag apps here from Files, or"));
  // The zone reacts when the target is the id of the list being edited, so the test writes the
  // state a drag would set, without a real drag.
  sheet->drop().target.set(inbox.id);
  EXPECT_TRUE(sheet->dropZone()->targeted());
  EXPECT_EQ(sheet->dropZone()->dropText()->text(), QStringLiteral("Drop to add this app"));
  EXPECT_TRUE(sheet->dropZone()->chooseButton()->isHidden());
  // Until a name is known the zone speaks of "this app"; once it is set the text changes at once,
  // while the target stays the same.
  sheet->drop().name.set("Sketch Pad");
  EXPECT_EQ(sheet->dropZone()->dropText()->text(), QStringLiteral("Drop to add Sketch Pad"));
  // An id other than this list's ends the invitation, even though the name is still set.
  sheet->drop().target.set(UUID());
  EXPECT_FALSE(sheet->dropZone()->targeted());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
