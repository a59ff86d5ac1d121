// The live breathing factory: fresh live parts for every breath, the catalogue's words for the
// cues, and the artwork reaching the now-playing entry.

#include <VossaAppCore/LiveBreathingFactory.h>

#include "A11yBusDouble.h"

#include <VossaBreathing/LiveNowPlaying.h>
#include <VossaBreathing/LiveSessionAudio.h>
#include <VossaBreathing/VoiceOverAnnouncer.h>
#include <VossaCopy/Generated/Copy.Announce.h>

#include <Foundation/ManualExecutor.h>
#include <Platform/OfflineAudioEngine.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using breathing::BreathCue;

// The function from maker() captures this, so the struct must outlive any factory that still calls
// it. The size of made is the number of times the maker was called.
struct CountingEngines {
  std::vector<std::shared_ptr<platform::AudioEngine>> made;
  breathing::LiveAudio::EngineMaker maker() {
    return [this] {
      made.push_back(std::make_shared<platform::OfflineAudioEngine>());
      return made.back();
    };
  }
};

TEST(LiveBreathingFactory, EveryBreathGetsItsOwnAudioAnnouncerAndNowPlayingEntry) {
  ManualExecutor executor;
  CountingEngines engines;
  LiveBreathingFactory factory(executor, LiveBreathingFactory::catalogueAnnouncement, std::nullopt,
                               {.engine = engines.maker()});

  // Both parts are held at once, so the comparison below can't be misled by a freed object's
  // address being used again.
  auto firstAudio = factory.makeAudio(), secondAudio = factory.makeAudio();
  ASSERT_NE(std::dynamic_pointer_cast<breathing::LiveSessionAudio>(firstAudio), nullptr);
  ASSERT_NE(std::dynamic_pointer_cast<breathing::LiveSessionAudio>(secondAudio), nullptr);
  EXPECT_NE(firstAudio, secondAudio);
  // Each audio plays on an engine of its own from the installed maker.
  EXPECT_EQ(engines.made.size(), 2u);

  auto firstAnnouncer = factory.makeAnnouncer(), secondAnnouncer = factory.makeAnnouncer();
  EXPECT_NE(std::dynamic_pointer_cast<breathing::VoiceOverAnnouncer>(firstAnnouncer), nullptr);
  EXPECT_NE(firstAnnouncer, secondAnnouncer);

  auto firstEntry = factory.makeNowPlaying(), secondEntry = factory.makeNowPlaying();
  EXPECT_NE(std::dynamic_pointer_cast<breathing::LiveNowPlaying>(firstEntry), nullptr);
  EXPECT_NE(firstEntry, secondEntry);

  // Without an engine maker (nothing installed) the breath runs on its clock.
  LiveBreathingFactory silent(executor, LiveBreathingFactory::catalogueAnnouncement, std::nullopt, {});
  EXPECT_EQ(silent.makeAudio(), nullptr);
}

TEST(LiveBreathingFactory, TheCatalogueGivesTheWordsOfEachCue) {
  namespace Announce = copy::Copy::Announce;
  const struct {
    BreathCue cue;
    std::string words;
  } cases[] = {{BreathCue::none, ""},
               {BreathCue::inhale, Announce::inhale()},
               {BreathCue::hold, Announce::hold()},
               {BreathCue::exhale, Announce::exhale()}};
  for (const auto& c : cases) EXPECT_EQ(LiveBreathingFactory::catalogueAnnouncement(c.cue), c.words);
  // The table takes its expected words from the same catalogue functions, so it would still pass
  // with two texts swapped in the catalogue. These literals pin the two breathing directions.
  EXPECT_EQ(Announce::inhale(), "Breathe in");
  EXPECT_EQ(Announce::exhale(), "Breathe out");
}

// Qt's update handler is a plain function pointer with no room for state, so the handler and the
// test share this list. It lives until the process ends, which is why the test empties it before
// installing the handler.
std::vector<std::string>& spoken() {
  static std::vector<std::string> words;
  return words;
}

void catchAnnouncements(QAccessibleEvent* event) {
  if (auto* announcement = dynamic_cast<breathing::AnnouncementEvent*>(event))
    spoken().push_back(announcement->message().toStdString());
}

TEST(LiveBreathingFactory, ItsAnnouncersSpeakTheFactorysWordsForEachCue) {
  // A screen reader runs: the launcher says so, and Qt's accessibility is on as its bridge would
  // switch it on.
  ManualExecutor executor;
  breathing::live_testing::BusClient client(executor);
  breathing::live_testing::FakeA11yBus a11y(client);
  a11y.serve();
  a11y.screenReader = true;
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
  spoken().clear();
  QAccessible::installUpdateHandler(catchAnnouncements);

  // The words for inhale and exhale differ from the catalogue's, so hearing them shows that the
  // factory used the function it was given. The text for none is there to be missed: if an
  // announcer spoke that cue, "nothing" would turn up in spoken().
  auto words = [](BreathCue cue) -> std::string {
    switch (cue) {
      case BreathCue::inhale: return "in, slowly";
      case BreathCue::hold: return "stay";
      case BreathCue::exhale: return "out, slowly";
      case BreathCue::none: return "nothing";
    }
    return {};
  };
  LiveBreathingFactory factory(executor, words, std::nullopt, {});
  // Two breaths, each with its own announcer.
  for (int breath = 0; breath < 2; ++breath) {
    auto announcer = factory.makeAnnouncer();
    for (BreathCue cue : {BreathCue::none, BreathCue::inhale, BreathCue::hold, BreathCue::exhale})
      announcer->announce(cue);
    // Three of the four cues are spoken, so the wait is for 3 words after the first breath and 6
    // after the second. It happens inside the loop, while the announcer is still alive. An extra
    // word would satisfy >= as well; the full list compared below is what catches it.
    const std::size_t expected = 3 * static_cast<std::size_t>(breath + 1);
    EXPECT_TRUE(breathing::live_testing::pump(executor, [&] { return spoken().size() >= expected; }));
  }
  // The handler is set for the whole process, so it is taken out before the test ends; nothing
  // above returns early past this line.
  QAccessible::installUpdateHandler(nullptr);
  EXPECT_EQ(spoken(), (std::vector<std::string>{"in, slowly", "stay", "out, slowly", "in, slowly", "stay",
                                                "out, slowly"}));
}

TEST(LiveBreathingFactory, NowPlayingEntriesShowTheFactorysArtwork) {
  testsupport::TempFolder runtime;
  // Declared after the folder, so it is destroyed first and the variable stops pointing there
  // before the folder goes.
  testsupport::ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path());
  ManualExecutor executor;
  // One solid, opaque colour lets a single pixel stand for the whole image, and PNG is lossless,
  // so the colour can be compared exactly.
  QImage icon(4, 4, QImage::Format_ARGB32);
  icon.fill(Qt::blue);
  LiveBreathingFactory factory(executor, LiveBreathingFactory::catalogueAnnouncement, icon, {});

  auto entry = factory.makeNowPlaying();
  entry->update({"Reset", "Vossa", 60, 0, true});
  const std::string file = runtime / ("app.vossa.Vossa/" + std::string(breathing::LiveNowPlaying::artworkFileName));
  // Read straight after update() without running the executor, so the artwork has to be on disk by
  // the time that call returns.
  QImage written(QString::fromStdString(file), "PNG");
  ASSERT_FALSE(written.isNull());
  EXPECT_EQ(written.pixelColor(1, 1), QColor(Qt::blue));
  entry->clear();
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
