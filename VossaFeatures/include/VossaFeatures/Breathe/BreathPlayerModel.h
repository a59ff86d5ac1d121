#pragma once
// One guided breath for whichever view shows it: the pause on a veil, the breathe window, the
// first-run flow and the ending and focus sheets each make one player per breath.
//
// Threading: main thread only; every entry asserts it, and so does each firing of the driver.
//
// Ownership and lifetime: players are made by `make` and always live in a std::shared_ptr. The
// owner holds one; `start()` arms the driver, a repeating 0.1 s timer of the app model's executor
// whose task holds another, so a started player lives until its session finishes (or until the
// executor goes), even when the owner lets go. The player owns its session; the session's finish
// callback holds the player weakly. The app model is held weakly too (through its lifetime): when
// it is gone by the finish, the breath is not logged, but `record` is still set and `onFinish`
// still called. The app model's executor must outlive the player (it lives for the whole run).
//
// Calling order expected of an owner: make the player, set `onFinish` if it wants the record, call
// `start()` once, let the views read `session()`, call `pause()`/`resume()` on request. To end a
// breath early the owner calls `session().end()`, which finishes it as not completed through the
// same finish handling as a natural end. A finished player is not started again.
//
// Finish handling, in this order: the driver stops, `record` is set (observers hear it), the breath
// is logged through AppModel::recordBreath, then `onFinish` runs: it already sees `record`,
// `completed` and the breath in the model's events, so it may update the same record (a mood).
//
// Names: init(key:entry:model:) is make(key, entry, model); cueLine(for:) is cueLine(session).

#include <VossaBreathing/BreathSession.h>

#include <DomainModel/BreathRecord.h>
#include <DomainModel/Breathing.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

class BreathPlayerModel : public std::enable_shared_from_this<BreathPlayerModel> {
  struct Made {};

 public:
  // Builds the session from the app model's settings and breathing factory: the pause variant of
  // the script for the entry `pause`, the standard one for every other entry; sound (an audio port
  // and the factory's announcer and now-playing centre) when the settings have a voice or an
  // ambience, else no audio port and a now-playing centre that shows nothing; captions as the
  // model says (a session without sound always shows them); the voice switched as the settings
  // say. Nothing runs yet.
  static std::shared_ptr<BreathPlayerModel> make(domain::SessionKey key, domain::BreathEntry entry,
                                                 appcore::AppModel& model);
  BreathPlayerModel(Made, domain::SessionKey key, domain::BreathEntry entry, appcore::AppModel& model);
  BreathPlayerModel(const BreathPlayerModel&) = delete;
  BreathPlayerModel& operator=(const BreathPlayerModel&) = delete;

  // Starts the session and (re)arms the driver: a second call leaves one timer. A session that is
  // already finished (or finishes at once) gets no driver.
  void start();
  // Forward to the session: pausing while counting in or running, resuming from paused (which
  // counts in again).
  void pause();
  void resume();
  // The pause button: resumes a paused breath, pauses one counting in or running; false, doing
  // nothing, when the breath is ready or finished.
  bool togglePause();

  breathing::BreathSession& session() const { return *session_; }
  const domain::SessionKey& key() const { return key_; }
  domain::BreathEntry entry() const { return entry_; }
  // None until the session finishes; then the finished breath.
  const std::optional<domain::BreathRecord>& record() const { return record_.get(); }
  Signal<std::optional<domain::BreathRecord>>& recordChanged() { return record_.changed; }
  bool isFinished() const { return session_->isFinished(); }
  // The record's flag; false while there is none.
  bool completed() const { return record_->has_value() && (*record_)->completed; }
  // Whether the driver is armed (started and not finished).
  bool isDriven() const { return driver_.isActive(); }
  // The app model's executor, which drives the player: views that redraw a breath time their
  // frames on it too.
  MainExecutor& executor() const { return executor_; }

  // Set by the owner after creation; called once with the finished breath.
  std::function<void(const domain::BreathRecord&)> onFinish;

 private:
  void finished(const domain::BreathRecord& record);

  domain::SessionKey key_;
  domain::BreathEntry entry_;
  appcore::AppModel* model_;
  std::weak_ptr<const void> modelAlive_;
  MainExecutor& executor_;
  std::unique_ptr<breathing::BreathSession> session_;
  Observed<std::optional<domain::BreathRecord>> record_;
  TimerHandle driver_;
};

// The cue line of a running breath, by the session's state: the paused text whatever paused it,
// the count-in number ("3", "2", "1"), the in, hold or out cue while running (none for a settling
// phase or a natural breath), none when ready or finished.
std::optional<std::string> cueLine(const breathing::BreathSession& session);

}  // namespace vossa::features
