// The now-playing entry as players see it: an MPRIS 2 player on the private bus, read and driven
// by a separate sd-bus client and by gdbus, on virtual time for the position.

#include "LiveBusTesting.h"

#include <VossaBreathing/LiveNowPlaying.h>

#include <Foundation/Logger.h>
#include <Platform/BusConnection.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <systemd/sd-bus.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using vossa::LogCapture;
using vossa::ManualExecutor;
using vossa::breathing::LiveNowPlaying;
using vossa::breathing::NowPlayingInfo;
using vossa::breathing::RemoteCommand;
using vossa::breathing::live_testing::BusClient;
using vossa::breathing::live_testing::pump;

namespace {
namespace VOSSA_FILE {

// Drives a now-playing entry through update() and clear() and checks what other programs see of it
// over D-Bus. State flows out through BusClient, which returns each value as text with its D-Bus
// type in front, such as "x 15000000". Commands flow in as method calls, wait in the
// ManualExecutor and reach `delivered` through onCommand, so a test has to run the executor before
// it looks there. Playback time comes from the executor's clock, which the tests move with
// advance() to get exact positions.
constexpr const char* kName = "org.mpris.MediaPlayer2.vossa";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";

// Elapsed time and the fixed length of 180 are in seconds, while the bus reports microseconds:
// session(12, true) reads back as Position 12000000 and mpris:length 180000000.
NowPlayingInfo session(double elapsed, bool playing) {
  return NowPlayingInfo{"Calm breath", "Vossa", 180, elapsed, playing};
}

// The switch has no default, so compilers that check enum switches can point out a command added
// later. A value outside the enum gives "?", which matches no expected list.
const char* name(RemoteCommand command) {
  switch (command) {
    case RemoteCommand::play: return "play";
    case RemoteCommand::pause: return "pause";
    case RemoteCommand::toggle: return "toggle";
  }
  return "?";
}

class LiveNowPlayingTests : public testing::Test {
 protected:
  LiveNowPlayingTests() {
    // The handler is stored in the entry, not in the fixture. A test that replaces `nowPlaying`
    // loses it and has to set its own if it wants commands delivered.
    nowPlaying->onCommand = [this](RemoteCommand command) { delivered.push_back(name(command)); };
  }

  // Declared first because the client and the entry are both built on it; members are destroyed in
  // reverse order, so it also outlives them.
  ManualExecutor executor{1000};
  BusClient client{executor};
  // Held by pointer so that a test can destroy the entry midway or build another with artwork.
  std::unique_ptr<LiveNowPlaying> nowPlaying = std::make_unique<LiveNowPlaying>(executor);
  std::vector<std::string> delivered;
};

TEST_F(LiveNowPlayingTests, PublishesTheSessionAsAPlayer) {
  nowPlaying->update(session(12, true));
  ASSERT_TRUE(nowPlaying->isPublished());

  auto metadata = client.metadata();
  EXPECT_EQ(metadata["xesam:title"], "s Calm breath");
  EXPECT_EQ(metadata["xesam:artist"], "as [Vossa]");
  EXPECT_EQ(metadata["mpris:length"], "x 180000000");
  EXPECT_TRUE(metadata["mpris:trackid"].starts_with("o /")) << metadata["mpris:trackid"];
  // Asked with contains(), because operator[] would insert the missing key and push the size
  // checked next from 4 to 5.
  EXPECT_FALSE(metadata.contains("mpris:artUrl"));
  EXPECT_EQ(metadata.size(), 4u);

  const std::vector<std::tuple<const char*, const char*, const char*>> fixed = {
      {kPlayer, "PlaybackStatus", "s Playing"}, {kPlayer, "Rate", "d 1"},
      {kPlayer, "CanGoNext", "b false"},        {kPlayer, "CanGoPrevious", "b false"},
      {kPlayer, "CanSeek", "b false"},          {kPlayer, "CanPlay", "b true"},
      {kPlayer, "CanPause", "b true"},          {kPlayer, "CanControl", "b true"},
      {kRoot, "Identity", "s Vossa"},           {kRoot, "DesktopEntry", "s app.vossa.Vossa"},
      {kRoot, "CanQuit", "b false"},            {kRoot, "CanRaise", "b false"},
      {kRoot, "HasTrackList", "b false"},
  };
  for (const auto& [interface, property, expected] : fixed) {
    EXPECT_EQ(client.property(interface, property), expected) << property;
  }

  // A player that asks for everything at once sees the same.
  auto all = client.call(kName, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties", "GetAll",
                         [](sd_bus_message* m) { sd_bus_message_append(m, "s", kPlayer); });
  EXPECT_EQ(all.dictionary["PlaybackStatus"], "s Playing");
  // The clock hasn't been advanced since the update, so the position is still exactly 12 seconds.
  EXPECT_EQ(all.dictionary["Position"], "x 12000000");

  nowPlaying->update(session(12, false));
  EXPECT_EQ(client.player("PlaybackStatus"), "s Paused");
  EXPECT_EQ(client.player("Rate"), "d 1");  // MPRIS has no rate 0

  // A command-line client, a process of its own, reads the same status and metadata.
  auto gdbus = [&](const char* property) {
    // The entry being queried lives in this process, so the wait has to keep pumping. Blocking
    // until gdbus exits would leave its call unanswered.
    QProcess process;
    process.start("gdbus", {"call", "--session", "--dest", kName, "--object-path", "/org/mpris/MediaPlayer2",
                            "--method", "org.freedesktop.DBus.Properties.Get", kPlayer, property});
    EXPECT_TRUE(pump(executor, [&] { return process.state() == QProcess::NotRunning; })) << property;
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
  };
  EXPECT_EQ(gdbus("PlaybackStatus"), "(<'Paused'>,)");
  const std::string printed = gdbus("Metadata");
  // Searches for fragments, so the order in which the dictionary is printed doesn't matter. The
  // track id is matched only up to its last path segment, which differs between publications.
  EXPECT_NE(printed.find("'xesam:title': <'Calm breath'>"), std::string::npos) << printed;
  EXPECT_NE(printed.find("'xesam:artist': <['Vossa']>"), std::string::npos) << printed;
  EXPECT_NE(printed.find("'mpris:length': <int64 180000000>"), std::string::npos) << printed;
  EXPECT_NE(printed.find("'mpris:trackid': <objectpath '/app/vossa/Vossa/NowPlaying/"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("mpris:artUrl"), std::string::npos) << printed;
}

TEST_F(LiveNowPlayingTests, PositionCountsWhilePlayingAndMovesAreAnnounced) {
  // Recording starts before the first update; otherwise the first PropertiesChanged would be
  // missed and the count of three below would fail.
  client.recordPlayerSignals();
  nowPlaying->update(session(12, true));
  executor.advance(3);
  EXPECT_EQ(client.player("Position"), "x 15000000");

  // Following the clock is no move; a jump is, and so is going back.
  nowPlaying->update(session(15.2, true));
  // The clock had reached 15 s when the update said 15.2, a drift of 0.2 s that must not be
  // announced as a move.
  executor.advance(1);
  // By now playback stands at 16.2 s, so 60 is a jump forward, and the 30 that follows is a jump
  // back that also pauses.
  nowPlaying->update(session(60, true));
  nowPlaying->update(session(30, false));
  executor.advance(50);
  EXPECT_EQ(client.player("Position"), "x 30000000");  // stands while paused

  // Resuming at 170 instead of the paused 30 is the third jump. The 1000 seconds after it would
  // lead to 1170, so the position has to stop at the length, 180.
  nowPlaying->update(session(170, true));
  executor.advance(1000);
  EXPECT_EQ(client.player("Position"), "x 180000000");  // never past the end

  // Signals arrive separately from method answers, so the test waits for the third Seeked before
  // reading the record. The last status change belongs to the same update and is expected to be
  // there too.
  ASSERT_TRUE(pump(executor, [&] { return client.count("Seeked") == 3; }));
  std::vector<std::string> seeked;
  std::vector<std::map<std::string, std::string>> changes;
  for (const auto& s : client.signals()) {
    if (s.member == "Seeked") seeked.push_back(s.arguments.at(0));
    if (s.member == "PropertiesChanged") changes.push_back(s.changed);
  }
  EXPECT_EQ(seeked, (std::vector<std::string>{"60000000", "30000000", "170000000"}));
  // The first update shows status and metadata; later ones only the status when it changes.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0]["PlaybackStatus"], "s Playing");
  EXPECT_TRUE(changes[0]["Metadata"].find("Calm breath") != std::string::npos);
  // Comparing the whole map also proves that Metadata was not sent again. The updates to 15.2 and
  // 60 left the status at Playing and so add no entry here.
  EXPECT_EQ(changes[1], (std::map<std::string, std::string>{{"PlaybackStatus", "s Paused"}}));
  EXPECT_EQ(changes[2], (std::map<std::string, std::string>{{"PlaybackStatus", "s Playing"}}));
}

TEST_F(LiveNowPlayingTests, TransportMethodsDeliverOnlyPlayPauseAndToggle) {
  nowPlaying->update(session(12, true));
  struct Case {
    const char* method;
    std::function<void(sd_bus_message*)> arguments;
    std::vector<std::string> delivers;
  };
  const std::vector<Case> cases = {
      {"PlayPause", {}, {"toggle"}},
      {"Play", {}, {"play"}},
      {"Pause", {}, {"pause"}},
      {"Next", {}, {}},
      {"Previous", {}, {}},
      {"Stop", {}, {}},
      {"Seek", [](sd_bus_message* m) { sd_bus_message_append(m, "x", int64_t{5'000'000}); }, {}},
      {"SetPosition",
       [](sd_bus_message* m) { sd_bus_message_append(m, "ox", "/app/vossa/Vossa/NowPlaying/1", int64_t{0}); },
       {}},
      {"OpenUri", [](sd_bus_message* m) { sd_bus_message_append(m, "s", "file:///tmp/x.ogg"); }, {}},
  };
  for (const auto& c : cases) {
    delivered.clear();
    auto reply = client.method(c.method, c.arguments);
    // Methods the entry doesn't support, such as Next or Seek, are still answered without an
    // error; they just deliver no command.
    EXPECT_EQ(reply.error, "") << c.method;
    executor.runUntilIdle();  // the command was queued before the answer went out
    EXPECT_EQ(delivered, c.delivers) << c.method;
  }
  // Had Seek or SetPosition taken effect, this would not be 12 s: the first asks for 5 s forward,
  // the second for 0.
  EXPECT_EQ(client.player("Position"), "x 12000000");
}

TEST_F(LiveNowPlayingTests, CallsWithWrongArgumentsAreRefusedAndChangeNothing) {
  nowPlaying->update(session(12, true));
  // Builds a writer that appends a single string. For Play that is one argument too many, for Seek
  // the wrong type, and for Properties.Get one too few.
  auto text = [](const char* s) { return [s](sd_bus_message* m) { sd_bus_message_append(m, "s", s); }; };
  struct Case {
    const char* interface;
    const char* member;
    std::function<void(sd_bus_message*)> arguments;
    const char* error;
  };
  const std::vector<Case> cases = {
      {kPlayer, "Play", text("now"), "org.freedesktop.DBus.Error.InvalidArgs"},
      {kPlayer, "PlayPause", text("now"), "org.freedesktop.DBus.Error.InvalidArgs"},
      {kPlayer, "Seek", text("5"), "org.freedesktop.DBus.Error.InvalidArgs"},
      {kPlayer, "SetPosition", [](sd_bus_message* m) { sd_bus_message_append(m, "x", int64_t{1}); },
       "org.freedesktop.DBus.Error.InvalidArgs"},
      {kPlayer, "Rewind", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
      {"org.example.Other", "Play", {}, "org.freedesktop.DBus.Error.UnknownInterface"},
      {"org.freedesktop.DBus.Properties", "Get", text(kPlayer), "org.freedesktop.DBus.Error.InvalidArgs"},
      {"org.freedesktop.DBus.Properties", "Get",
       [](sd_bus_message* m) { sd_bus_message_append(m, "ss", kPlayer, "Shuffle"); },
       "org.freedesktop.DBus.Error.UnknownProperty"},
      {"org.freedesktop.DBus.Properties", "Set",
       [](sd_bus_message* m) { sd_bus_message_append(m, "ssv", kPlayer, "Rate", "d", 0.0); },
       "org.freedesktop.DBus.Error.PropertyReadOnly"},
      {"org.freedesktop.DBus.Properties", "Set",
       [](sd_bus_message* m) { sd_bus_message_append(m, "ssv", kPlayer, "PlaybackStatus", "s", "Paused"); },
       "org.freedesktop.DBus.Error.PropertyReadOnly"},
  };
  for (const auto& c : cases) {
    auto reply = client.call(kName, "/org/mpris/MediaPlayer2", c.interface, c.member, c.arguments);
    EXPECT_EQ(reply.error, c.error) << c.interface << "." << c.member;
  }
  // Runs whatever a refused call might have queued by mistake; without this an empty `delivered`
  // would prove nothing.
  executor.runUntilIdle();
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(client.player("PlaybackStatus"), "s Playing");
  EXPECT_EQ(client.player("Rate"), "d 1");
}

TEST_F(LiveNowPlayingTests, PublishesOnceAndAgainAfterClear) {
  client.recordPlayerSignals();
  for (double elapsed : {0.0, 4.0, 8.0}) nowPlaying->update(session(elapsed, true));
  const std::string owner = client.owner(kName);
  EXPECT_NE(owner, "");
  const std::string firstTrack = client.metadata()["mpris:trackid"];

  nowPlaying->clear();
  EXPECT_FALSE(nowPlaying->isPublished());
  EXPECT_EQ(client.owner(kName), "");
  // With no owner left for the name, the bus itself answers the call with this error.
  EXPECT_EQ(client.method("Play").error, "org.freedesktop.DBus.Error.ServiceUnknown");
  nowPlaying->clear();  // already withdrawn: nothing

  nowPlaying->update(session(0, true));
  // A unique name belongs to a connection, so the same owner shows that the entry came back on the
  // connection it had before.
  EXPECT_EQ(client.owner(kName), owner);
  EXPECT_NE(client.metadata()["mpris:trackid"], firstTrack);

  // Three changes are taken, released and taken again. Neither the repeated updates nor the second
  // clear() may add one.
  ASSERT_TRUE(pump(executor, [&] { return client.count("NameOwnerChanged") == 3; }));
  std::vector<std::vector<std::string>> owners;
  std::map<std::string, std::string> lastChangeBeforeRelease;
  for (const auto& s : client.signals()) {
    if (s.member == "NameOwnerChanged") {
      owners.push_back(s.arguments);
      // Stops at the release, so the changes announced by the second publication can't overwrite
      // the last one of the first.
      if (owners.size() == 2) break;
    }
    if (s.member == "PropertiesChanged") lastChangeBeforeRelease = s.changed;
  }
  // The arguments are the name, its old owner and its new owner, with an empty string for no
  // owner.
  EXPECT_EQ(owners, (std::vector<std::vector<std::string>>{{kName, "", owner}, {kName, owner, ""}}));
  // Clients that follow signals are told that playback stopped and the metadata is empty before
  // the name goes away.
  EXPECT_EQ(lastChangeBeforeRelease,
            (std::map<std::string, std::string>{{"Metadata", "a{sv} {}"}, {"PlaybackStatus", "s Stopped"}}));
}

TEST_F(LiveNowPlayingTests, CommandsRunAfterTheAnswerAndOnlyWhileTheEntryStands) {
  nowPlaying->update(session(12, true));
  // A call is answered before its command runs: the command waits in the main queue.
  auto queued = [&](const char* method) {
    auto connection = vossa::platform::BusConnection::shared(vossa::platform::BusConnection::Bus::session, executor);
    if (!connection) return false;
    sd_bus* entry = (*connection)->bus();
    // The queue length beforehand is the baseline: once it grows, the call has arrived and its
    // command is waiting, not yet run.
    const std::size_t before = executor.pendingPosts();
    client.send(method);
    // Only the entry's connection reads here (not the executor's queue), waiting generously for
    // the call to arrive.
    for (int i = 0; i < 2000 && executor.pendingPosts() == before; ++i) {
      // A positive result means a message was handled, so the loop goes straight on. Otherwise it
      // sleeps up to 10000 microseconds, which over 2000 rounds limits the wait to about 20
      // seconds.
      if (sd_bus_process(entry, nullptr) <= 0 && executor.pendingPosts() == before) sd_bus_wait(entry, 10000);
    }
    return executor.pendingPosts() > before;
  };

  ASSERT_TRUE(queued("PlayPause"));
  EXPECT_TRUE(delivered.empty());
  executor.runUntilIdle();
  EXPECT_EQ(delivered, (std::vector<std::string>{"toggle"}));

  // Cleared before it ran: dropped, also when a new entry stands by then.
  delivered.clear();
  ASSERT_TRUE(queued("Play"));
  // Clearing and publishing again happen before the queue runs, so the old Play meets a new entry
  // that must not receive it.
  nowPlaying->clear();
  nowPlaying->update(session(0, true));
  executor.runUntilIdle();
  EXPECT_TRUE(delivered.empty());

  // Nobody listening: nothing happens.
  auto onCommand = nowPlaying->onCommand;
  nowPlaying->onCommand = nullptr;
  EXPECT_EQ(client.method("Pause").error, "");
  executor.runUntilIdle();
  EXPECT_TRUE(delivered.empty());
  // Put back so that the next step means something: without a handler `delivered` would stay empty
  // whether or not the command was dropped.
  nowPlaying->onCommand = onCommand;

  // The entry is gone before its command ran.
  ASSERT_TRUE(queued("Pause"));
  nowPlaying.reset();
  executor.runUntilIdle();
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(client.owner(kName), "");

  // A handler may end the entry that calls it.
  nowPlaying = std::make_unique<LiveNowPlaying>(executor);
  nowPlaying->onCommand = [&](RemoteCommand command) {
    // Recorded before the reset, because destroying the entry may destroy this very function and
    // its captures with it.
    delivered.push_back(name(command));
    nowPlaying.reset();
  };
  nowPlaying->update(session(0, true));
  EXPECT_EQ(client.method("Play").error, "");
  ASSERT_TRUE(pump(executor, [&] { return nowPlaying == nullptr; }));
  EXPECT_EQ(delivered, (std::vector<std::string>{"play"}));
}

TEST_F(LiveNowPlayingTests, NeverTakesTheNameFromAnotherOwner) {
  // The client plays the other program. It can still get the name here because constructing the
  // entry doesn't claim it; only an update does.
  ASSERT_TRUE(client.own(kName));
  LogCapture log;
  nowPlaying->update(session(12, true));
  nowPlaying->update(session(13, true));
  EXPECT_FALSE(nowPlaying->isPublished());
  EXPECT_EQ(client.owner(kName), client.uniqueName());

  std::vector<std::string> audio;
  for (const auto& record : log.records()) {
    if (record.category == "Audio") audio.push_back(record.message);
  }
  // Both updates failed to get the name, yet the reason is logged once, not once per update.
  ASSERT_EQ(audio.size(), 1u);
  EXPECT_EQ(audio[0], "Now playing isn't shown: the name org.mpris.MediaPlayer2.vossa belongs to another program");

  // Once the other program lets go, the next update shows the entry.
  ASSERT_GE(sd_bus_release_name(client.bus(), kName), 0);
  nowPlaying->update(session(14, true));
  EXPECT_TRUE(nowPlaying->isPublished());
  EXPECT_EQ(client.player("PlaybackStatus"), "s Playing");
}

TEST_F(LiveNowPlayingTests, ArtworkIsWrittenOnceIntoTheRuntimeFolder) {
  vossa::testsupport::TempFolder runtime;
  // Set before the new entry is built and published, so the artwork lands in the temporary folder.
  // Declared after that folder, it is undone before the folder is removed.
  vossa::testsupport::ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path());
  // Width and height differ, so an image written with its sides swapped would fail the size check.
  QImage icon(8, 6, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  nowPlaying = std::make_unique<LiveNowPlaying>(executor, icon);
  nowPlaying->update(session(0, true));

  const std::string file = runtime / "app.vossa.Vossa/NowPlayingArtwork.png";
  EXPECT_EQ(client.metadata()["mpris:artUrl"], "s file://" + file);
  QImage written(QString::fromStdString(file), "PNG");
  ASSERT_FALSE(written.isNull());
  EXPECT_EQ(written.size(), icon.size());
  EXPECT_EQ(written.pixelColor(3, 3), QColor(Qt::red));

  // Written once: later updates, and a new publication, name the same file without writing it.
  std::filesystem::remove(file);
  nowPlaying->update(session(5, false));
  nowPlaying->clear();
  nowPlaying->update(session(0, true));
  EXPECT_EQ(client.metadata()["mpris:artUrl"], "s file://" + file);
  // The file was deleted above, so its absence shows that neither the later update nor the new
  // publication wrote it again.
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace VOSSA_FILE
}  // namespace
