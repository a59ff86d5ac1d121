// The Focus filter performed by the system, its display, its stand-in file and the read of that
// file at launch.
#include "IntentsFixture.h"

#include <VossaIntents/VossaFocusFilter.h>

#include <Foundation/Files.h>
#include <Foundation/Logger.h>
#include <Platform/Screens.h>
#include <VossaAppCore/SeededEnvironment.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using domain::AppList;
using domain::FocusFilter;
using domain::Mode;
using intentstest::IntentsFixture;

// A started model with three lists A, B and C, its services registered.
struct FilterFixture : IntentsFixture {
  // The lists are saved before the services are registered, and the counts are reset last. The
  // writes and passes that the saves cause are thus left out of what a test later counts.
  FilterFixture() {
    for (const AppList& l : {a, b, c}) model->save(l);
    registerServices();
    kit.store->resetCounts();
  }
  // Performs the filter with the lists and the mode, the way the system does.
  void perform(const std::vector<AppList>& chosen, FocusModeOption mode) {
    // Goes through the filter's own fields, as opposed to the static perform that takes ids. The
    // optional lists are emplaced first, so an empty choice arrives as a list with nothing in it
    // and not as an unset parameter.
    VossaFocusFilter filter;
    filter.lists.emplace();
    for (const auto& list : chosen) filter.lists->push_back(ListEntity::from(list));
    filter.mode = mode;
    int answers = 0;
    auto waiting = filter.perform(kit.exec, [&](Expected<EmptyIntentResult, IntentFailure> answer) {
      ++answers;
      EXPECT_TRUE(answer.has_value());
    });
    // The answers are counted only once the executor has nothing left to run, so a second answer
    // queued behind the first would fail the check too.
    kit.exec.runUntilIdle();
    EXPECT_EQ(answers, 1);
  }
  // Passes run since the counts were reset: every pass stores the trusted checkpoint once.
  int passes() const { return kit.store->saves("trustedCheckpoint"); }

  // These are initialised before the constructor's body runs, which is why the body can already
  // save them. Tests reach their ids through these members.
  AppList a = appcore::modeltest::siteList("A", {"a.example"});
  AppList b = appcore::modeltest::siteList("B", {"b.example"});
  AppList c = appcore::modeltest::siteList("C", {"c.example"});
};

// The file's value, or nothing when it was not read.
std::optional<FocusFilterValue> readBack(const std::string& path) {
  // Drops the reason for a failed read. A test that cares whether the file was missing or
  // malformed has to look at the error itself, as notFound does.
  auto read = FocusFilterFile::read(path);
  if (!read) return std::nullopt;
  return *read;
}

// A file that is there but cannot be read gives false here, just as a good one does. Only the
// NotFound alternative counts, because a launch treats the two failures differently.
bool notFound(const std::string& path) {
  auto read = FocusFilterFile::read(path);
  return !read && std::holds_alternative<FocusFilterFile::NotFound>(read.error());
}

// Keeps the order of the lists, so comparing the result with a filter's ids checks the order as
// well as the members.
std::vector<UUID> ids(const std::vector<AppList>& lists) {
  std::vector<UUID> out;
  for (const auto& l : lists) out.push_back(l.id);
  return out;
}

TEST(VossaFocusFilter, PerformsKeepFirmFiltersAndStartsAndSkipWhatChangesNothing) {
  // Changed means one write with a filter still held, cleared means one write with none left, and
  // unchanged means no write at all.
  enum class Expect { changed, cleared, unchanged };
  struct Case {
    const char* what;
    // The table is built before any fixture exists, so it names lists by letter. Each case then
    // looks the letters up in its own fixture.
    std::vector<char> first;
    FocusModeOption firstMode;
    std::vector<char> second;  // '?' is a list that was deleted
    FocusModeOption secondMode;
    Expect expect;
    std::vector<char> lists;  // what the filter then holds
    Mode mode;
  };
  using enum FocusModeOption;
  // A gentle filter is replaced by the next perform: A and B, then A, leaves A. A firm one can
  // only grow: A and B firm, then C gentle, leaves A, B and C, still firm. A perform that ends up
  // with no lists clears either kind, and a choice of only deleted lists counts as no lists.
  const Case cases[] = {
      {"A and B gentle, then only A", {'A', 'B'}, gentle, {'A'}, gentle, Expect::changed, {'A'}, Mode::gentle},
      {"A and B firm, then C gentle", {'A', 'B'}, firm, {'C'}, gentle, Expect::changed, {'A', 'B', 'C'}, Mode::firm},
      {"A gentle, then firm", {'A'}, gentle, {'A', 'B'}, firm, Expect::changed, {'A', 'B'}, Mode::firm},
      {"gentle, then no lists", {'A'}, gentle, {}, gentle, Expect::cleared, {}, Mode::gentle},
      {"firm, then no lists", {'A', 'B'}, firm, {}, firm, Expect::cleared, {}, Mode::gentle},
      {"firm, then only deleted lists", {'A'}, firm, {'?'}, gentle, Expect::cleared, {}, Mode::gentle},
      {"the same values twice", {'B', 'A'}, gentle, {'B', 'A'}, gentle, Expect::unchanged, {'B', 'A'}, Mode::gentle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilterFixture f;
    auto lists = [&](const std::vector<char>& names) {
      std::vector<AppList> out;
      for (char name : names) {
        // This list is made on the spot and never saved, so the model has nothing under its id, as
        // after a deletion.
        if (name == '?') {
          out.push_back(appcore::modeltest::siteList("Gone", {"gone.example"}));
        } else {
          out.push_back(name == 'A' ? f.a : name == 'B' ? f.b : f.c);
        }
      }
      return out;
    };
    f.perform(lists(c.first), c.firstMode);
    ASSERT_TRUE(f.model->focusFilter->has_value());
    // The start is noted before the clock moves on by 600 seconds. The filter expected below
    // carries this date, so a second perform that began the filter anew would fail the comparison.
    const Date started = f.model->focusFilter->value().startedAt;
    f.kit.exec.advance(600);
    // Forgets the writes and passes of the first perform, so that the numbers below belong to the
    // second one alone.
    f.kit.store->resetCounts();

    f.perform(lists(c.second), c.secondMode);

    // One number serves both checks: a change costs one write of the filter and one pass, and a
    // repeat of the same values costs neither.
    const int expectedWrites = c.expect == Expect::unchanged ? 0 : 1;
    EXPECT_EQ(f.kit.store->saves("focusFilter"), expectedWrites);
    EXPECT_EQ(f.passes(), expectedWrites) << "a reconcile only for a change";
    if (c.expect == Expect::cleared) {
      EXPECT_FALSE(f.model->focusFilter->has_value());
      // The filter was the only thing blocking in this model, so once it is cleared the plan must
      // have no sources left.
      EXPECT_TRUE(f.model->plan->sources().empty());
    } else {
      EXPECT_EQ(*f.model->focusFilter, (FocusFilter{ids(lists(c.lists)), c.mode, started}));
    }
  }
}

TEST(VossaFocusFilter, TheDisplayNamesTheListsAndHowFirm) {
  // Every entity carries a symbol, yet the display expected below has only a title. A list's
  // symbol must not leak into how the filter is shown.
  auto entity = [](const char* name) { return ListEntity{UUID(), name, "bubble.left"}; };
  struct Case {
    std::optional<std::vector<ListEntity>> lists;
    FocusModeOption mode;
    const char* title;
  };
  // Lists that were never set and lists set to none read the same, while several names are joined
  // by commas in the order given.
  const Case cases[] = {
      {std::nullopt, FocusModeOption::gentle, "No Lists · Gentle"},
      {std::vector<ListEntity>{}, FocusModeOption::firm, "No Lists · Firm"},
      {std::vector<ListEntity>{entity("Social"), entity("News")}, FocusModeOption::firm, "Social, News · Firm"},
      {std::vector<ListEntity>{entity("Work")}, FocusModeOption::gentle, "Work · Gentle"},
  };
  for (const Case& c : cases) {
    VossaFocusFilter filter;
    filter.lists = c.lists;
    filter.mode = c.mode;
    EXPECT_EQ(filter.displayRepresentation(), (DisplayRepresentation{c.title, std::nullopt, std::nullopt}));
  }
  EXPECT_EQ(VossaFocusFilter{}.displayRepresentation().title, "No Lists · Gentle") << "the default mode";
}

TEST(FocusFilterFile, WritesPrivatelyAndReadsBackWhatItWrote) {
  testsupport::TempFolder home;
  // Set before the standard path is asked for, so the file lands in the temporary folder and not
  // in the user's own configuration. Being declared after the folder, it is also destroyed before
  // it.
  testsupport::ScopedEnv config("XDG_CONFIG_HOME", home / "config");
  const std::string path = FocusFilterFile::standardPath();
  EXPECT_EQ(path, home / "config/app.vossa.Vossa/focus-filter.json");
  EXPECT_TRUE(notFound(path));
  // Removing and writing return a failure if there was one, so a false result means success here
  // and in the checks below.
  EXPECT_FALSE(FocusFilterFile::remove()) << "nothing to remove is no error";

  const FocusFilterValue value{{UUID(), UUID()}, FocusModeOption::firm};
  ASSERT_FALSE(FocusFilterFile::write(value));
  struct stat file {};
  struct stat folder {};
  ASSERT_EQ(::stat(path.c_str(), &file), 0);
  ASSERT_EQ(::stat((home / "config/app.vossa.Vossa").c_str(), &folder), 0);
  // The mode from stat also holds the kind of file, so the mask keeps just the permission bits.
  // The file is for its owner to read and write, and the folder is closed to everyone else.
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(readBack(path), value);

  // Written again over the old one, whole.
  const FocusFilterValue none{{}, FocusModeOption::gentle};
  // This value is shorter than the one before it, so any of the old text left at the end would
  // keep it from reading back the same.
  ASSERT_FALSE(FocusFilterFile::write(none));
  EXPECT_EQ(readBack(path), none);

  ASSERT_FALSE(FocusFilterFile::remove());
  EXPECT_TRUE(notFound(path));
}

TEST(FocusFilterFile, OnlyAStrictlyValidSmallFileIsRead) {
  testsupport::TempFolder folder;
  const std::string path = folder / "focus-filter.json";
  const std::string id = UUID().uuidString();
  struct Case {
    std::string text;
    bool readable;
  };
  // An unknown key is passed over, but lists and mode must both be there with the right types. One
  // bad id rejects the whole file, and the mode is matched by case, so "Firm" fails. The last row
  // is valid JSON followed by maxBytes spaces, which puts it over the limit by the length of the
  // JSON, so its size alone rejects it.
  const Case cases[] = {
      {R"({"lists": [")" + id + R"("], "mode": "firm", "later": 1})", true},
      {R"({"lists": [], "mode": "gentle"})", true},
      {R"({"lists": [")" + id + R"("]})", false},
      {R"({"mode": "gentle"})", false},
      {R"({"lists": null, "mode": "gentle"})", false},
      {R"({"lists": ["not a uuid"], "mode": "gentle"})", false},
      {R"({"lists": [")" + id + R"("], "mode": "Firm"})", false},
      {R"({"lists": [7], "mode": "gentle"})", false},
      {R"({"lists": ")" + id + R"(", "mode": "gentle"})", false},
      {R"([")" + id + R"("])", false},
      {"", false},
      {"{\"lists\": [], \"mode\": \"gentle\"", false},
      {R"({"lists": [], "mode": "gentle"})" + std::string(FocusFilterFile::maxBytes, ' '), false},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(writeFileAtomically(path, c.text, 0600));
    auto read = FocusFilterFile::read(path);
    // The text is cut to 80 characters so that the padded row does not flood the message.
    EXPECT_EQ(read.has_value(), c.readable) << c.text.substr(0, 80);
    if (!read) {
      // These must not be reported as NotFound: at launch a missing file clears the stored filter,
      // while an unreadable one leaves it alone.
      EXPECT_TRUE(std::holds_alternative<FocusFilterFile::Unreadable>(read.error())) << c.text.substr(0, 80);
    }
  }
  // A folder where the file should be is there, but cannot be read.
  ASSERT_EQ(::mkdir((folder / "folder.json").c_str(), 0700), 0);
  auto read = FocusFilterFile::read(folder / "folder.json");
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(std::holds_alternative<FocusFilterFile::Unreadable>(read.error()));
}

TEST(FocusFilterAtLaunch, TheFileDecidesTheFilterUnlessItCannotBeRead) {
  testsupport::TempFolder folder;
  const std::string path = folder / "focus-filter.json";
  // The path is handed in, so the launch reads this test's file and not the standard one. The
  // executor then runs until idle, and the filter is checked after that.
  auto launchWith = [&](FilterFixture& f) {
    IntentServices::applyCurrentFocusFilter(f.services, f.kit.exec, path);
    f.kit.exec.runUntilIdle();
  };

  {
    // A Focus with the filter is on: in force after the launch, without any perform.
    FilterFixture f;
    // The id in the middle belongs to no list. It is dropped and the other two keep the file's
    // order, giving B, then A.
    ASSERT_FALSE(FocusFilterFile::write({{f.b.id, UUID(), f.a.id}, FocusModeOption::firm}, path));
    launchWith(f);
    ASSERT_TRUE(f.model->focusFilter->has_value());
    EXPECT_EQ(f.model->focusFilter->value().listIDs, (std::vector<UUID>{f.b.id, f.a.id}));
    EXPECT_EQ(f.model->focusFilter->value().mode, Mode::firm);
  }
  {
    // No file: no Focus with the filter is on, so the stored filter goes, firm or not.
    FilterFixture f;
    // Set straight on the model, as a filter left over from an earlier run would be.
    f.model->setFocusFilter({f.a.id}, Mode::firm);
    // The three blocks share one folder, and the block above left its file there. It has to go for
    // this launch to find none.
    ASSERT_FALSE(FocusFilterFile::remove(path));
    launchWith(f);
    EXPECT_FALSE(f.model->focusFilter->has_value());
  }
  {
    // A file that does not decode changes nothing, and says so.
    FilterFixture f;
    f.model->setFocusFilter({f.a.id}, Mode::gentle);
    // "A" is a list's name and not a UUID, so the whole file is unreadable.
    ASSERT_FALSE(writeFileAtomically(path, R"({"lists": ["A"], "mode": "gentle"})", 0600));
    LogCapture log;
    launchWith(f);
    EXPECT_EQ(f.model->focusFilter->value().listIDs, std::vector<UUID>{f.a.id});
    bool said = false;
    // Only the category is checked, so the wording of the message is free to change.
    for (const auto& record : log.records()) said = said || record.category == "FocusFilter";
    EXPECT_TRUE(said);
  }
}

TEST(FocusFilterAtLaunch, ASeededRunSkipsTheReadButPerformsStillApply) {
  testsupport::TempFolder folder;
  const std::string path = folder / "focus-filter.json";
  // Uses the plain fixture because FilterFixture takes no environment. The lists come from the
  // seed, which must hold at least one for front to be valid.
  IntentsFixture f(appcore::modeltest::seededEnvironment(appcore::Seed::running));
  f.registerServices();
  const UUID first = f.model->lists->front().id;
  // The file is valid and names a list the model has, so reading it would set a filter. That none
  // is set afterwards shows the read was skipped.
  ASSERT_FALSE(FocusFilterFile::write({{first}, FocusModeOption::gentle}, path));
  IntentServices::applyCurrentFocusFilter(f.services, f.kit.exec, path);
  f.kit.exec.runUntilIdle();
  EXPECT_FALSE(f.model->focusFilter->has_value());

  int answers = 0;
  // The mode is firm where the file says gentle, so the mode checked at the end can only have come
  // from this perform.
  auto waiting = VossaFocusFilter::perform(f.kit.exec, {first}, FocusModeOption::firm,
                                           [&](Expected<EmptyIntentResult, IntentFailure> answer) {
                                             ++answers;
                                             EXPECT_TRUE(answer.has_value());
                                           });
  f.kit.exec.runUntilIdle();
  EXPECT_EQ(answers, 1);
  ASSERT_TRUE(f.model->focusFilter->has_value());
  EXPECT_EQ(f.model->focusFilter->value().mode, Mode::firm);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
