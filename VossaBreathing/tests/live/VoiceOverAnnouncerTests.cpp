// The phase announcer against a small accessibility bus launcher of our own on the private bus,
// with Qt's accessibility switched on as a running screen reader switches it on, and the
// announcements caught by Qt's update handler.

#include "A11yBusDouble.h"
#include "LiveBusTesting.h"

#include <VossaBreathing/VoiceOverAnnouncer.h>
#include <VossaCopy/Catalogue.h>
#include <VossaCopy/Generated/Copy.Announce.h>

#include <Foundation/Logger.h>
#include <support/Scoped.h>

#include <QAccessible>
#include <QGuiApplication>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using vossa::LogCapture;
using vossa::LogLevel;
using vossa::ManualExecutor;
using vossa::breathing::AnnouncementEvent;
using vossa::breathing::AnnouncementPriority;
using vossa::breathing::BreathCue;
using vossa::breathing::VoiceOverAnnouncer;
using vossa::breathing::live_testing::BusClient;
using vossa::breathing::live_testing::FakeA11yBus;
using vossa::breathing::live_testing::pump;
namespace Announce = vossa::copy::Copy::Announce;

namespace {
namespace VOSSA_FILE {

// What the application shell gives the announcer: the catalogue's words of each cue.
std::string catalogueWords(BreathCue cue) {
  switch (cue) {
    case BreathCue::inhale: return Announce::inhale();
    case BreathCue::hold: return Announce::hold();
    case BreathCue::exhale: return Announce::exhale();
    case BreathCue::none: return {};
  }
  return {};
}

struct Announcement {
  std::string words;
  AnnouncementPriority priority;
  QAccessible::Event type;
  bool onTheApplication;
  bool operator==(const Announcement&) const = default;
};

std::vector<Announcement>& announcements() {
  static std::vector<Announcement> seen;
  return seen;
}

void catchAnnouncements(QAccessibleEvent* event) {
  if (auto* announcement = dynamic_cast<AnnouncementEvent*>(event)) {
    announcements().push_back({announcement->message().toStdString(), announcement->priority(), event->type(),
                               event->object() == QCoreApplication::instance()});
  }
}

Announcement polite(const std::string& words) {
  return {words, AnnouncementPriority::medium, QAccessible::Alert, true};
}

class VoiceOverAnnouncerTests : public testing::Test {
 protected:
  VoiceOverAnnouncerTests() {
    // The offscreen platform has no screen-reader bridge; its accessibility is switched on the way
    // the bridge switches it on when a screen reader runs, so Qt passes events on.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    announcements().clear();
    QAccessible::installUpdateHandler(catchAnnouncements);
  }
  ~VoiceOverAnnouncerTests() override { QAccessible::installUpdateHandler(nullptr); }

  // Waits for `count` announcements in all.
  bool waitFor(std::size_t count) {
    return pump(executor, [&] { return announcements().size() >= count; });
  }

  ManualExecutor executor;
  BusClient client{executor};
  FakeA11yBus a11y{client};
  std::unique_ptr<VoiceOverAnnouncer> announcer = std::make_unique<VoiceOverAnnouncer>(executor, catalogueWords);
};

// Answers come in the order of the questions, so once the last announcement arrived every earlier
// question has been answered: what was not announced by then never will be.

TEST_F(VoiceOverAnnouncerTests, AnnouncesNewPhasesOnlyWhileAScreenReaderRuns) {
  a11y.serve();
  for (BreathCue cue : {BreathCue::inhale, BreathCue::hold, BreathCue::exhale}) announcer->announce(cue);
  ASSERT_TRUE(pump(executor, [&] { return a11y.questions == 3; }));  // each answered "off"

  a11y.screenReader = true;
  announcer->announce(BreathCue::none);
  announcer->announce(BreathCue::inhale);
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(announcements(), (std::vector<Announcement>{polite("Breathe in")}));
  EXPECT_EQ(a11y.questions, 4);  // `none` asks nothing

  announcer->announce(BreathCue::hold);
  announcer->announce(BreathCue::exhale);
  ASSERT_TRUE(waitFor(3));
  EXPECT_EQ(announcements(), (std::vector<Announcement>{polite("Breathe in"), polite("Hold"), polite("Breathe out")}));
}

TEST_F(VoiceOverAnnouncerTests, SpeaksTheWordsOfTheChosenLanguage) {
  // The catalogue picks its language once per process; each test runs in a process of its own.
  vossa::testsupport::ScopedEnv language("VOSSA_LANGUAGE", "de");
  ASSERT_EQ(vossa::copy::Catalogue::shared().tableLanguage(), "de");
  a11y.serve();
  a11y.screenReader = true;
  announcer->announce(BreathCue::inhale);
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(announcements(), (std::vector<Announcement>{polite("Einatmen")}));
}

TEST_F(VoiceOverAnnouncerTests, AnyFailureToAskMeansNoScreenReader) {
  LogCapture log;
  // No launcher on the bus at all (and none is started for the question). The bus has answered
  // it once a later call on the same connection is answered.
  announcer->announce(BreathCue::inhale);
  EXPECT_TRUE(vossa::breathing::live_testing::roundTripOnSharedConnection(executor));
  // A launcher whose flag is not a Boolean.
  a11y.screenReader = true;
  a11y.serve(/*asText=*/true);
  announcer->announce(BreathCue::hold);
  ASSERT_TRUE(pump(executor, [&] { return a11y.questions == 1; }));
  // A working one, so the end of the story can be seen.
  a11y.serve();
  announcer->announce(BreathCue::exhale);
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(announcements(), (std::vector<Announcement>{polite("Breathe out")}));
  for (const auto& record : log.records()) EXPECT_LT(record.level, LogLevel::error) << record.message;
}

TEST_F(VoiceOverAnnouncerTests, AnAnswerAfterTheAnnouncerIsGoneIsDropped) {
  a11y.serve();
  a11y.screenReader = true;
  announcer->announce(BreathCue::inhale);
  announcer = std::make_unique<VoiceOverAnnouncer>(executor, catalogueWords);
  announcer->announce(BreathCue::exhale);
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(announcements(), (std::vector<Announcement>{polite("Breathe out")}));
}

TEST_F(VoiceOverAnnouncerTests, SentencesAreSpokenAtTheirPriorityAlwaysOrOnlyToScreenReaders) {
  vossa::breathing::ScreenReaderAnnouncer sentences(executor);
  a11y.serve();
  sentences.say("Arrive", AnnouncementPriority::low, true);
  ASSERT_TRUE(pump(executor, [&] { return a11y.questions == 1; }));  // answered "off"
  sentences.say("Nice. That’s 1 today.", AnnouncementPriority::medium, false);
  EXPECT_EQ(a11y.questions, 1);  // posted at once, nothing asked
  a11y.screenReader = true;
  sentences.say("Let it go", AnnouncementPriority::low, true);
  ASSERT_TRUE(waitFor(2));
  EXPECT_EQ(announcements(), (std::vector<Announcement>{polite("Nice. That’s 1 today."),
                                                        {"Let it go", AnnouncementPriority::low, QAccessible::Alert, true}}));
}

}  // namespace VOSSA_FILE
}  // namespace
