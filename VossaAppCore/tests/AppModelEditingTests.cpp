// Editing Blocks, app lists and settings through the app model: the edit rules applied to stored
// data, what is written and what the user is told.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using domain::Block;
using domain::Weakening;
using modeltest::AppModelKit;

// From the kit's origin (Monday 08:59:30 UTC) to 19:00:00 the same day.
constexpr double toSevenPM = 36'030;

// Every call yields a Block with an id of its own, so saving eight of them stores eight. The hours
// are 18:00 to 21:00 daily: the Block is idle at the kit's origin of 08:59:30 and running once
// toSevenPM has been added.
Block evening(std::vector<UUID> listIDs = {}, bool ultraHard = false) {
  return modeltest::testBlock({.name = "Evening",
                               .lists = std::move(listIDs),
                               .websites = {"news.example"},
                               .schedule = modeltest::daily(18, 21),
                               .ultraHard = ultraHard});
}

domain::AppList socialList() {
  return modeltest::testList({.name = "Social",
                              .apps = {domain::AppRef{domain::AppID("org.example.Chat"), "Chat"},
                                       domain::AppRef{domain::AppID("org.example.Feed"), "Feed"}}});
}

// Reads the store and not the model, so a test can tell an edit that was written from one that
// only changed the model's own copy. An id the store doesn't hold gives nullopt.
std::optional<Block> storedBlock(AppModelKit& kit, const UUID& id) {
  for (const Block& b : kit.store->loadBlocks()) {
    if (b.id == id) return b;
  }
  return std::nullopt;
}

// Flattens the toast to its message. With no toast the result is nullopt, so comparing it with an
// expected text fails as an ordinary mismatch and nothing empty is dereferenced.
std::optional<std::string> toastText(const AppModel& model) {
  if (!model.toast.get()) return std::nullopt;
  return model.toast.get()->message;
}


TEST(AppModelEditing, TheBlockLimitRefusesOnlyNewBlocksAndNamesAreClampedOnSave) {
  AppModelKit kit;
  // The eight go straight into the store before the model exists, so the model starts with its
  // limit already reached and no edit rule has been asked yet.
  for (int i = 0; i < 8; ++i) kit.store->save(evening());
  auto model = kit.makeModel();
  model->start(false);

  // A fresh id makes this the ninth Block. The refusal has to leave both the model's list and the
  // store at eight, which is why each is counted separately.
  auto refused = model->save(evening());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), EditRefusal::problems({domain::BlockProblem::limitReached()}));
  EXPECT_EQ(model->blocks->size(), 8u);
  EXPECT_EQ(kit.store->loadBlocks().size(), 8u);

  // The copy keeps the id of the fourth Block, and that id is what turns the save into an edit.
  // The clamp cuts 30 characters to 24, dropping the six of " long!", and the toast quotes the
  // name after the cut.
  Block renamed = model->blocks->at(3);
  renamed.name = "A name thirty characters long!";
  ASSERT_EQ(renamed.name.size(), 30u);
  ASSERT_TRUE(model->save(renamed).has_value()) << "editing one of eight is no new Block";
  EXPECT_EQ(model->blocks->at(3).id, renamed.id) << "kept in its place";
  EXPECT_EQ(model->blocks->at(3).name, "A name thirty characters");
  EXPECT_EQ(storedBlock(kit, renamed.id)->name, "A name thirty characters");
  EXPECT_EQ(toastText(*model), "A name thirty characters updated.") << "an edit of a Block that is not running";
}

TEST(AppModelEditing, DuplicateMakesAnOffCopyUnlessTheLimitIsReached) {
  AppModelKit kit;
  Block source = evening();
  source.name = "Twenty-three characters";  // 23 characters: " 2" loses its last one to the clamp
  ASSERT_EQ(source.name.size(), 23u);
  source.isEnabled = true;
  source.ultraHard = true;
  // A turn-off still pending on the source, an hour ahead on both clocks. It gives the test
  // something that must not travel into the copy, while the ultraHard flag itself must.
  source.ultraHardOff = domain::PendingTurnOff{kit.origin + 3600, domain::TrustedInstant{3600}};
  kit.store->save(source);
  auto model = kit.makeModel();
  model->start(false);

  // Appending " 2" makes 25 characters and the clamp keeps 24, so the copied name ends in a space.
  // The copy is a separate Block: new id, creation time of now, switched off, and placed last in
  // the model's list.
  std::optional<Block> copy = model->duplicate(source.id);
  ASSERT_TRUE(copy.has_value());
  EXPECT_NE(copy->id, source.id);
  EXPECT_EQ(copy->name, "Twenty-three characters ");
  EXPECT_FALSE(copy->isEnabled);
  EXPECT_FALSE(copy->ultraHardOff.has_value());
  EXPECT_TRUE(copy->ultraHard) << "the commitment is copied, only off";
  EXPECT_EQ(copy->schedule, source.schedule);
  EXPECT_EQ(copy->createdAt, kit.wall());
  EXPECT_EQ(storedBlock(kit, copy->id), copy);
  EXPECT_EQ(model->blocks->back(), *copy);
  EXPECT_FALSE(model->toast.get().has_value());

  EXPECT_FALSE(model->duplicate(UUID()).has_value()) << "no such Block";
  // The source and its first copy make two, and six more reach the limit of eight. The next call
  // answers nullopt, the same answer an unknown id gets, and stores nothing.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(model->duplicate(source.id).has_value());
  ASSERT_EQ(model->blocks->size(), 8u);
  EXPECT_FALSE(model->duplicate(source.id).has_value());
  EXPECT_EQ(kit.store->loadBlocks().size(), 8u);
}

TEST(AppModelEditing, ARunningFirmBlockMayOnlyGetStricterAndTellsUntilWhenItRuns) {
  AppModelKit kit;
  domain::AppList list = socialList();
  kit.store->save(list);
  Block running = evening({list.id});
  kit.store->save(running);
  // 08:59:30 plus 36,030 seconds (10 h 0 min 30 s) is 19:00:00. The clock moves before the model
  // is made, so its very first pass already finds the Block running.
  kit.clocks->advance(toSevenPM);
  auto model = kit.makeModel();
  model->start(false);
  // Guarded and read-only are separate states. A firm running Block is guarded, so stricter edits
  // pass and weaker ones are refused; a read-only one refuses even stricter edits.
  ASSERT_TRUE(model->isGuarded(running));
  ASSERT_FALSE(model->isReadOnly(running));

  Block stricter = running;
  stricter.extraWebsites.push_back("video.example");
  ASSERT_TRUE(model->save(stricter).has_value());
  EXPECT_EQ(storedBlock(kit, running.id), stricter);
  EXPECT_EQ(toastText(*model), "Evening updated. Active until 21:00.");

  // Built from the stricter version already saved, so the missing list is the only difference.
  // Starting from the first version would also drop video.example and add a second weakening to
  // the expected refusal.
  Block withoutList = stricter;
  withoutList.listIDs.clear();
  auto refused = model->save(withoutList);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), EditRefusal::weakens({Weakening::removesList(list.id)}));
  EXPECT_EQ(storedBlock(kit, running.id), stricter) << "nothing stored";

  // Switching off and deleting are both refused while the Block runs, but the reasons differ:
  // switching off names turnsOff, whereas deleting carries an empty list of weakenings.
  auto off = model->setEnabled(running.id, false);
  ASSERT_FALSE(off.has_value());
  EXPECT_EQ(off.error(), EditRefusal::weakens({Weakening::turnsOff()}));
  EXPECT_EQ(model->deleteBlock(running.id).error(), EditRefusal::weakens({}));
  EXPECT_TRUE(storedBlock(kit, running.id).has_value());

  // The toast of the earlier edit is still set, so it has to be cleared before its absence can
  // prove anything. The new Block's hours include 19:00 too, yet adding it only makes blocking
  // stricter and goes through.
  model->toast.set(std::nullopt);
  ASSERT_TRUE(model->save(evening()).has_value());
  EXPECT_FALSE(model->toast.get().has_value()) << "a new Block shows no toast";
  EXPECT_TRUE(model->setEnabled(UUID(), false).has_value()) << "a missing Block is no error";
  EXPECT_TRUE(model->deleteBlock(UUID()).has_value());
}

TEST(AppModelEditing, AnUltraHardBlockIsReadOnlyUntilItsTurnOffTakesEffectOnTheTrustedClock) {
  AppModelKit kit;
  Block locked = evening({}, true);
  kit.store->save(locked);
  kit.clocks->advance(toSevenPM);
  auto model = kit.makeModel();
  model->start(false);
  ASSERT_TRUE(model->isReadOnly(locked));

  // The same addition that a firm running Block accepts is refused here, because read-only is
  // decided without asking in which direction the edit goes.
  Block stricter = locked;
  stricter.extraWebsites.push_back("video.example");
  EXPECT_EQ(model->save(stricter).error(), EditRefusal::readOnly());
  Block invalid = locked;
  invalid.name = "";
  EXPECT_EQ(model->save(invalid).error(), EditRefusal::problems({domain::BlockProblem::emptyName()}))
      << "validation comes first";
  EXPECT_EQ(storedBlock(kit, locked.id), locked);

  // A turn-off that took effect on the trusted clock (whatever the wall clock says) leaves it firm.
  Block turnedOff = locked;
  // The two halves disagree on purpose: the wall time is still a day ahead, while the trusted
  // instant is the model's present one. Reaching that instant is enough, and the Block falls back
  // from read-only to merely guarded.
  turnedOff.ultraHardOff = domain::PendingTurnOff{kit.wall() + 86'400, model->now->trusted};
  kit.store->save(turnedOff);
  auto reloaded = kit.makeModel();
  reloaded->start(false);
  ASSERT_FALSE(reloaded->isReadOnly(turnedOff));
  ASSERT_TRUE(reloaded->isGuarded(turnedOff));

  Block stricterNow = turnedOff;
  stricterNow.extraWebsites.push_back("video.example");
  EXPECT_TRUE(reloaded->save(stricterNow).has_value());
  // Assigning the whole vector leaves video.example but drops news.example, which the Block had
  // from the start. One lost website is enough for the refusal, whatever else stays.
  Block weaker = stricterNow;
  weaker.extraWebsites = {"video.example"};
  EXPECT_EQ(reloaded->save(weaker).error(), EditRefusal::weakens({Weakening::removesWebsites()}));
  EXPECT_EQ(storedBlock(kit, locked.id), stricterNow);
}

TEST(AppModelEditing, UltraHardTurnsOffADayLaterOnBothClocksAndNeverWhileRunning) {
  AppModelKit kit;
  Block locked = evening({}, true);
  kit.store->save(locked);
  auto model = kit.makeModel();
  model->start(false);
  EXPECT_FALSE(model->turnUltraHardOff(UUID()).has_value());

  // Idle at 08:59:30: scheduled.
  const domain::Moment at = *model->now;
  // The moment was read before the call and no time passes in between, so both halves of the
  // turn-off can be compared exactly: 86,400 seconds after that moment on the wall clock and on
  // the trusted one.
  auto answer = model->turnUltraHardOff(locked.id);
  ASSERT_TRUE(answer.has_value());
  const domain::PendingTurnOff expected{at.wall + 86'400, at.trusted + 86'400};
  ASSERT_NE(answer->asScheduled(), nullptr);
  EXPECT_EQ(*answer->asScheduled(), expected);
  EXPECT_EQ(storedBlock(kit, locked.id)->ultraHardOff, expected);
  EXPECT_EQ(model->block(locked.id)->ultraHardOff, expected);

  // Turning it on again cancels the turn-off.
  ASSERT_TRUE(model->turnUltraHardOn(locked.id).has_value());
  EXPECT_FALSE(storedBlock(kit, locked.id)->ultraHardOff.has_value());
  EXPECT_TRUE(storedBlock(kit, locked.id)->ultraHard);

  // Running at 19:00: refused, nothing stored.
  kit.exec.advance(toSevenPM);
  // The model is already started, so time was moved through the executor. An active Block gives an
  // answer of its own kind, unlike the empty optional for an unknown id, and leaves no pending
  // turn-off behind.
  answer = model->turnUltraHardOff(locked.id);
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->isNotWhileActive());
  EXPECT_FALSE(storedBlock(kit, locked.id)->ultraHardOff.has_value());
}

TEST(AppModelEditing, AListARunningFirmBlockUsesMayGainButNotLoseItems) {
  AppModelKit kit;
  domain::AppList list = socialList();
  kit.store->save(list);
  kit.store->save(evening({list.id}));
  kit.clocks->advance(toSevenPM);
  auto model = kit.makeModel();
  model->start(false);

  // Keeps the id, name, look and creation time and only leaves out Feed, so the save counts as an
  // edit of the same list. The Block itself isn't touched, yet its blocking would shrink, hence
  // the refusal.
  domain::AppList fewer(list.id, list.name, list.look, std::nullopt, {list.apps().front()}, {}, {}, list.createdAt);
  EXPECT_EQ(model->save(fewer).error(), EditRefusal::listInUse());
  EXPECT_EQ(model->deleteList(list.id).error(), EditRefusal::listInUse());
  EXPECT_EQ(kit.store->loadLists(), std::vector<domain::AppList>{list});

  std::vector<domain::AppRef> more = list.apps();
  more.push_back(domain::AppRef{domain::AppID("org.example.Game"), "Game"});
  domain::AppList gained(list.id, list.name, list.look, std::nullopt, more, {}, {}, list.createdAt);
  ASSERT_TRUE(model->save(gained).has_value());
  EXPECT_EQ(kit.store->loadLists(), std::vector<domain::AppList>{gained});
  EXPECT_EQ(*model->lists, std::vector<domain::AppList>{gained});
}

TEST(AppModelEditing, DeletingAListStripsItFromEveryIdleBlockThatNamedIt) {
  AppModelKit kit;
  domain::AppList list = socialList();
  domain::AppList other = socialList();
  kit.store->save(list);
  kit.store->save(other);
  // Names the list twice around another one. Deleting must remove both mentions and keep the rest,
  // so {list, other, list} becomes {other}. At 08:59:30 none of the three Blocks runs, so nothing
  // holds the list.
  Block first = evening({list.id, other.id, list.id});
  Block second = evening({list.id});
  Block untouched = evening({other.id});
  for (const Block& b : {first, second, untouched}) kit.store->save(b);
  auto model = kit.makeModel();
  model->start(false);

  ASSERT_TRUE(model->deleteList(list.id).has_value());
  EXPECT_EQ(*model->lists, std::vector<domain::AppList>{other});
  EXPECT_EQ(kit.store->loadLists(), std::vector<domain::AppList>{other});
  EXPECT_EQ(storedBlock(kit, first.id)->listIDs, std::vector<UUID>{other.id});
  EXPECT_TRUE(storedBlock(kit, second.id)->listIDs.empty()) << "left with nothing to block of its lists";
  EXPECT_EQ(model->block(second.id)->listIDs, std::vector<UUID>{});
  EXPECT_EQ(storedBlock(kit, untouched.id), untouched);
  EXPECT_TRUE(model->deleteList(list.id).has_value()) << "a missing list is no error";
}

TEST(AppModelEditing, AReadyMadeListIsMadeOnceAndWithoutAPass) {
  AppModelKit kit;
  auto model = kit.makeModel();
  model->start(false);
  // Starting the model has already stored checkpoints, so the count is taken here as a baseline.
  // Making the list must leave it unchanged, which shows that no pass ran.
  const int passes = kit.store->saves("trustedCheckpoint");

  domain::AppList first = model->readyMadeList(domain::ReadyMadeListID::video);
  domain::AppList again = model->readyMadeList(domain::ReadyMadeListID::video);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first.name, "Video");
  EXPECT_EQ(first.readyMade, domain::ReadyMadeListID::video);
  EXPECT_EQ(first.createdAt, kit.wall());
  EXPECT_EQ(kit.store->loadLists(), std::vector<domain::AppList>{first});
  EXPECT_EQ(kit.store->saves("trustedCheckpoint"), passes);
}

TEST(AppModelEditing, SettingsAreSavedAndTheShellToldOnlyOnARealChange) {
  AppModelKit kit;
  auto model = kit.makeModel();
  model->start(false);
  int refreshes = 0;
  // Hooked up after start, so whatever start itself reports isn't counted. The empty edit that
  // follows leaves the settings equal to what they were, and therefore neither saves nor calls
  // back.
  model->onRefresh = [&] { ++refreshes; };

  model->update([](MacSettings&) {});
  EXPECT_EQ(kit.store->saves("settings"), 0);
  EXPECT_EQ(refreshes, 0);

  model->update([](MacSettings& s) { s.showInMenuBar = !s.showInMenuBar; });
  EXPECT_EQ(kit.store->saves("settings"), 1);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(kit.store->value(MacSettings::key()), *model->settings);
  // Guards the comparison above it: if the toggle had been lost, the stored value and the model's
  // could still agree by both being the defaults.
  EXPECT_NE(*model->settings, MacSettings{});
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
