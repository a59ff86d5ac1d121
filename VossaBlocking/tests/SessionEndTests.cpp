/*
 * Checks when a quit counts as part of the session ending, using fake session events. Either a
 * shutdown that was started and not cancelled, or the session state "closing", is enough; an
 * unknown state alone is not.
 */
#include <VossaBlocking/SessionEnd.h>

#include <Platform/FakeSessionEvents.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using vossa::blocking::SessionEnd;
using vossa::platform::FakeSessionEvents;

TEST(SessionEndTests, OnlyAnAnnouncedPowerOffOrAClosingSessionEndsTheSession) {
  struct Case {
    const char* name;
    bool shutdownStarted;
    bool shutdownCancelled;
    std::optional<std::string> state;
    bool ending;
  };
  const std::vector<Case> cases = {
      {"an ordinary quit", false, false, "active", false},
      {"a session in the background", false, false, "online", false},
      {"logging out", false, false, "closing", true},
      {"powering off", true, false, "active", true},
      {"a power off called off", true, true, "active", false},
      {"no logind", false, false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSessionEvents events;
    // The start has to come before the cancel, since the called-off case is a shutdown announced
    // first and then withdrawn.
    if (c.shutdownStarted) events.startShutdown();
    if (c.shutdownCancelled) events.cancelShutdown();
    events.state = c.state;
    EXPECT_EQ(SessionEnd::currentQuitIsSessionEnding(events), c.ending);
    // The state is read at most once per question.
    EXPECT_LE(events.stateReads, 1);
  }
}
