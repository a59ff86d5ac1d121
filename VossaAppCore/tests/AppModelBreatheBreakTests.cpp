// The breathe-break reminder: the tracker's count of continuous use, and the model's one
// notification per stretch that reaches 90 minutes.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/LocalDay.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using modeltest::AppModelKit;

// Sets the day's screen time to `seconds`, as a record with no cursor, so passes leave it as it is.
void usedToday(AppModel& model, const AppModelKit& kit, TimeInterval seconds) {
  domain::ScreenTime record;
  // The day is worked out from the kit's clock with the model's own calendar, so the record falls
  // on the day the model regards as today.
  record.days[domain::LocalDay(kit.wall(), model.env().calendar())][domain::AppID("com.example.Mail")] = seconds;
  AppModelTestAccess::assign(model.screenTime, record);
}

// A started model whose settings are stored with the reminder on or off and the reset style.
std::unique_ptr<AppModel> startedWith(AppModelKit& kit, bool reminderOn) {
  MacSettings settings;
  settings.breatheBreak = reminderOn;
  settings.style = domain::BreathStyle::reset;
  // The settings go into the store before the model is made and started, so it can pick them up
  // from there.
  kit.store->set(MacSettings::key(), settings);
  auto model = kit.makeModel();
  model->start(false);
  return model;
}

// Minutes of steady use, one heartbeat pass each, counted on from `from` minutes; returns the
// minutes after which a reminder had been sent.
std::vector<int> useFor(AppModel& model, AppModelKit& kit, int from, int minutes) {
  // Counts reminders by identifier, so other notifications the model may send do not disturb the
  // result.
  auto reminders = [&] {
    return std::count_if(kit.notifier->sent().begin(), kit.notifier->sent().end(),
                         [](const VossaNotification& n) { return n.id == AppModel::breatheBreakNotification; });
  };
  std::vector<int> reminded;
  for (int m = from + 1; m <= from + minutes; ++m) {
    // The day's total is set, not added to: pass 1 writes 60 seconds and pass 90 writes 5400. That
    // is why a later call must continue from the minute where the last one ended.
    usedToday(model, kit, m * 60.0);
    // Taken before the clock moves, so a rise in the count belongs to this minute's pass.
    auto before = reminders();
    kit.exec.advance(60);
    if (reminders() > before) reminded.push_back(m);
  }
  return reminded;
}

// A finished 60-second breath; its start time is what matters to the reminder, as a new one begins
// a new stretch.
domain::ActivityEvent breath(Date startedAt) {
  return domain::ActivityEvent::breath(domain::BreathRecord(UUID(), domain::SessionKey{},
                                                            domain::BreathEntry::breathe, startedAt, 60, true,
                                                            std::nullopt));
}

}  // namespace VOSSA_FILE
}  // namespace

// Feeds one tracker a row of looks, each building on the state left by the one before, so the
// steps cannot be reordered or run alone.
TEST(BreatheBreakTracker, CountsUseAndRestartsOnAPauseOrABreath) {
  struct Step {
    const char* what;
    TimeInterval total;
    double at;  // seconds from a fixed date
    std::optional<double> breath;
    // Expected answer of observe(), true just at the look where the reminder falls due; the three
    // fields after it are the state expected afterwards.
    bool due;
    TimeInterval stretch;
    TimeInterval away;
    bool reminded;
  };
  // Use is the rise in the total, capped by the time passed: from 160 to 300 is 140, but 60
  // seconds went by, so the stretch grows by 60. The unused rest of a look counts as time away, so
  // 30 used of 60 leaves away at 30. When idle time goes from 160 to 220 it passes three minutes
  // and everything restarts. A total that fell, from 1059 to 20, is read as 20 seconds of new use.
  const Step steps[] = {
      {"first look: marks only", 100, 0, std::nullopt, false, 0, 0, false},
      {"a minute of use", 160, 60, std::nullopt, false, 60, 0, false},
      {"more use than time passed counts the time", 300, 120, std::nullopt, false, 120, 0, false},
      {"idle", 300, 180, std::nullopt, false, 120, 60, false},
      {"idle again", 300, 240, std::nullopt, false, 120, 120, false},
      {"use after two idle minutes keeps the stretch", 330, 300, std::nullopt, false, 150, 30, false},
      {"use", 390, 360, std::nullopt, false, 210, 0, false},
      {"use", 450, 420, std::nullopt, false, 270, 0, false},
      {"reaching the limit reminds", 510, 480, std::nullopt, true, 330, 0, true},
      {"once per stretch", 570, 540, std::nullopt, false, 390, 0, true},
      {"a clock set back moves only the marks", 999, 500, std::nullopt, false, 390, 0, true},
      {"counting from the moved marks", 1059, 560, std::nullopt, false, 450, 0, true},
      {"a new day's total counts from zero", 20, 620, std::nullopt, false, 470, 40, true},
      {"idle", 20, 680, std::nullopt, false, 470, 100, true},
      {"idle", 20, 740, std::nullopt, false, 470, 160, true},
      {"three minutes away restart the stretch", 20, 800, std::nullopt, false, 0, 0, false},
      {"use", 80, 860, std::nullopt, false, 60, 0, false},
      {"a first breath restarts the stretch", 140, 920, 900, false, 60, 0, false},
      {"the same breath again does not", 200, 980, 900, false, 120, 0, false},
      {"a newer breath does", 260, 1040, 1000, false, 60, 0, false},
  };
  const Date base(800'000'000);
  BreatheBreakTracker tracker;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    std::optional<Date> breath;
    if (s.breath) breath = base + *s.breath;
    // The limit here is 300 seconds, so the stretch falls due when it grows from 270 to 330.
    EXPECT_EQ(tracker.observe(s.total, base + s.at, breath, 300), s.due);
    EXPECT_EQ(tracker.stretch, s.stretch);
    EXPECT_EQ(tracker.away, s.away);
    EXPECT_EQ(tracker.reminded, s.reminded);
    // The marks follow every look, even the one with the clock set back, since the next step is
    // measured from them.
    EXPECT_EQ(tracker.lastTotal, s.total);
    EXPECT_EQ(tracker.lastSeen, base + s.at);
  }
}

TEST(AppModelBreatheBreak, NinetyMinutesOfUseGiveOneReminderAtTheNinetiethPass) {
  using namespace VOSSA_FILE;
  AppModelKit kit;
  auto model = startedWith(kit, true);
  // The 100 passes go beyond the limit on purpose: the last ten show that the reminder is not sent
  // again.
  EXPECT_EQ(useFor(*model, kit, 0, 100), (std::vector<int>{90}));
  EXPECT_EQ(kit.notifier->sent(),
            (std::vector<VossaNotification>{{"breatheBreak", "Time for a breath?",
                                             "You’ve been at it for 90 minutes. A 1-minute breath is ready.",
                                             std::nullopt}}));
  EXPECT_EQ(AppModel::breatheBreakNotification, "breatheBreak");
  // The offered session takes the style stored by startedWith() and the one-minute length that the
  // notification text names.
  EXPECT_EQ(model->breatheBreakSession(), (domain::SessionKey{domain::BreathStyle::reset, domain::BreathLength::one}));
}

// A stretch that reaches the limit while the setting is off is used up, so turning the setting on
// later does not bring a late reminder.
TEST(AppModelBreatheBreak, SettingOffSendsNothingForThatStretchEvenWhenTurnedOnAndABreathStartsAnew) {
  using namespace VOSSA_FILE;
  AppModelKit kit;
  auto model = startedWith(kit, false);
  EXPECT_TRUE(useFor(*model, kit, 0, 90).empty());

  MacSettings on = *model->settings;
  on.breatheBreak = true;
  AppModelTestAccess::assign(model->settings, on);
  EXPECT_TRUE(useFor(*model, kit, 90, 10).empty()) << "the stretch was already reminded of, silently";

  model->record(breath(kit.wall()));
  // The breath was recorded at minute 100, so 90 more minutes lead to 190; the run goes on to 195
  // to show that there is just one.
  EXPECT_EQ(useFor(*model, kit, 100, 95), (std::vector<int>{190})) << "the breath began a new stretch";
}

}  // namespace vossa::appcore
