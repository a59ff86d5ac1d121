#pragma once
// The phase announcer of sessions with sound: while a screen reader runs, each new phase is
// announced in words ("Breathe in", "Hold", "Breathe out" from the text catalogue, given as the
// words function), so a person who cannot see the orb still hears where they are.
//
// Whether a screen reader runs is asked at each cue, without blocking: the property
// ScreenReaderEnabled of org.a11y.Status on the accessibility bus launcher (org.a11y.Bus,
// /org/a11y/bus) on the session bus, which is never started for it. Any failure (no launcher, an error, a value that is not a
// Boolean, no answer in time) means no. The cue `none` is never announced.
//
// Qt 6.4 has no announcement request, so the announcement is an accessibility alert on the
// application's object carrying the words and a polite (medium) priority: an AnnouncementEvent
// given to QAccessible::updateAccessibility. Qt passes it on only while its accessibility is
// active, which is the case while a screen reader listens.
//
// The question goes over the process's shared session-bus connection (platform::BusConnection) on
// `executor`. Made after the QCoreApplication, on the main thread, and used there only. An answer
// that comes after the announcer is gone is dropped.

#include <VossaBreathing/SessionPorts.h>

#include <Foundation/MainExecutor.h>

#include <QAccessibleEvent>
#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vossa::platform {
class BusConnection;
}

namespace vossa::breathing {

enum class AnnouncementPriority { low, medium, high };

// An alert on the application's accessible object that carries the words to speak.
class AnnouncementEvent final : public QAccessibleEvent {
 public:
  AnnouncementEvent(QObject* object, QString message, AnnouncementPriority priority)
      : QAccessibleEvent(object, QAccessible::Alert), message_(std::move(message)), priority_(priority) {}
  const QString& message() const { return message_; }
  AnnouncementPriority priority() const { return priority_; }

 private:
  QString message_;
  AnnouncementPriority priority_;
};

// Posts sentences as announcements on the application's object: at once, or only once the
// accessibility bus answers that a screen reader runs (asked as above, any failure meaning no).
// The phase announcer below and the sentences of the pause's steps both speak through it. An
// answer that comes after the announcer is gone is dropped.
class ScreenReaderAnnouncer final {
 public:
  // How long the question to the accessibility bus may take, in milliseconds.
  static constexpr int statusTimeoutMs = 2000;

  explicit ScreenReaderAnnouncer(MainExecutor& executor);
  ~ScreenReaderAnnouncer();
  ScreenReaderAnnouncer(const ScreenReaderAnnouncer&) = delete;
  ScreenReaderAnnouncer& operator=(const ScreenReaderAnnouncer&) = delete;

  // Posts `text` at `priority`; with `whileScreenReaderRuns`, only if a screen reader runs. Empty
  // text posts nothing.
  void say(const QString& text, AnnouncementPriority priority, bool whileScreenReaderRuns);
  // Asks whether a screen reader runs and calls `answer` once with the result, later on the main
  // loop, or at once with false when the bus cannot be asked. Dropped with the announcer.
  void ask(std::function<void(bool runs)> answer);

 private:
  struct Question;

  MainExecutor& executor_;
  std::shared_ptr<platform::BusConnection> bus_;
  std::list<Question> questions_;  // the questions on their way; their answers are dropped with them
};

class VoiceOverAnnouncer final : public PhaseAnnouncer {
 public:
  using Words = std::function<std::string(BreathCue)>;
  static constexpr int statusTimeoutMs = ScreenReaderAnnouncer::statusTimeoutMs;

  VoiceOverAnnouncer(MainExecutor& executor, Words words);

  void announce(BreathCue cue) override;

 private:
  ScreenReaderAnnouncer announcer_;
  Words words_;
};

}  // namespace vossa::breathing
