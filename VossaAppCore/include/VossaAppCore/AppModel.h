#pragma once
// The application's one state object: every piece of the user's data and of the running state,
// the operations on them, the reconcile pass that recomputes the Block plan and pushes it outward,
// and the answers the blocking service asks for as its policy.
//
// Observed fields are `ModelValue`s: everybody reads them and subscribes to their `changed`
// signal; only the model assigns them, through a setter that compares first, so an equal value
// wakes nobody (in-place edits of an array always notify). `toast` alone is writable by everyone.
// Besides the per-field signals, `changed` is emitted once after every action and every pass.
//
// The model reaches the outside only through its environment and its executor. Callbacks it gives
// to the blocking service, the setup and the sampler, its timers and its posted calls hold its
// lifetime token, never the model, so a late call after its destruction does nothing. Main thread
// only: every entry asserts it.
//
// Names: init(env:) is AppModel(env, executor); start(relaunchedAfterQuit:) is start(bool);
// record(_:) is record(event); block(_:) and list(_:) take an id. The shell's resting-view field
// is `restingContentFactory`, apart from the policy operation `restingContent`.
#include <VossaAppCore/AppEnvironment.h>
#include <VossaAppCore/AppModelState.h>
#include <VossaAppCore/EditRefusal.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaAppCore/Notifier.h>
#include <VossaAppCore/ShortcutRefusal.h>
#include <VossaAppCore/WidgetFeed.h>

#include <SharedState/KeepAliveState.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/BlockingService.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/BlockInput.h>
#include <DomainModel/BlockPlan.h>
#include <DomainModel/BreathRecord.h>
#include <DomainModel/DayCounts.h>
#include <DomainModel/EmergencyExit.h>
#include <DomainModel/EndedOccurrence.h>
#include <DomainModel/FocusFilter.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/Insights.h>
#include <DomainModel/PauseContext.h>
#include <DomainModel/QuitPolicy.h>
#include <DomainModel/ScreenTime.h>
#include <DomainModel/StatusResolver.h>
#include <DomainModel/TrustedTime.h>
#include <DomainModel/UltraHardPolicy.h>
#include <DomainModel/UltraHardRun.h>
#include <DomainModel/UnlockGrant.h>
#include <DomainModel/UnlockWindow.h>

#include <Foundation/MainExecutor.h>
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::appcore {

class AppModel;
class AppModelTestAccess;

// An observed field of the model: readable and observable by all, assigned by the model alone.
template <class T>
class ModelValue {
 public:
  ModelValue() = default;  // a value-initialised T (none for an optional)
  explicit ModelValue(T initial) : value_(std::move(initial)) {}
  const T& get() const { return value_.get(); }
  const T& operator*() const { return value_.get(); }
  const T* operator->() const { return &value_.get(); }
  // Emitted with the new value after each real change (and after every in-place edit).
  Signal<T>& changed() { return value_.changed; }

 private:
  friend class AppModel;
  friend class AppModelTestAccess;
  Observed<T> value_;
};

class AppModel final : public blocking::BlockingPolicy, public WidgetSnapshotSource {
 public:
  // What the shell shows over a reach, and inside a resting veil.
  using PauseContent = std::function<platform::AnyView(const blocking::Reach&)>;
  using RestingContent = std::function<platform::AnyView(const blocking::AppIdentity&, const blocking::BlockDecision&,
                                                         blocking::BlockDecision::Resting)>;

  // Reads the wall clock and the blocking service's health, nothing else: no store, no keychain,
  // no timer, no registration.
  AppModel(AppEnvironment env, MainExecutor& executor);
  ~AppModel() override;
  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  const AppEnvironment& env() const { return env_; }
  // The executor the model runs on, for the view models that run beside it.
  MainExecutor& executor() const { return executor_; }
  // Expires when the model is destroyed: work that may outlive a view but not the model (a report
  // after a wait) holds it and checks it before calling in.
  std::weak_ptr<const void> lifetime() const { return alive_.weak(); }

  // Loads the stored state, registers with the services, runs the first pass and arms the
  // heartbeat. Only the first call does anything.
  void start(bool relaunchedAfterQuit);
  // One last pass, the keep-alive state marked clean, the blocking service stopped.
  void prepareToQuit();
  // The reconcile pass.
  void refresh();
  // Arms the boundary timer for a change less than a minute away; the last step but one of a pass.
  void scheduleNextTick();
  // Both timers' callback: one pass.
  void tick();
  // Appends the event to the store, then to `events`.
  void record(const domain::ActivityEvent& event);

  // Derived views, computed afresh on every read.
  domain::BlockInput blockInput() const;
  domain::NowStatus nowStatus() const;
  std::map<UUID, domain::BlockStatus> blockStatuses() const;
  std::vector<domain::Block> sortedBlocks() const;
  domain::AppListsByID listsByID() const;
  std::optional<domain::Block> block(const UUID& id) const;
  std::optional<domain::AppList> list(const UUID& id) const;
  int emergencyExitsLeft() const;
  domain::DayCounts today() const;
  TimeInterval screenTimeToday() const;
  domain::QuitDecision quitDecision() const;
  domain::InsightsSummary insights(domain::InsightsRange range) const;

  // The blocking service's questions.
  std::optional<blocking::BlockDecision> decision(const blocking::AppIdentity& app) override;
  std::optional<blocking::BlockDecision> decision(const std::string& host, const blocking::KnownBrowser& browser) override;
  void didReach(const blocking::Reach& reach) override;
  platform::AnyView veilContent(const blocking::Reach& reach) override;
  platform::AnyView restingContent(const blocking::AppIdentity& app, const blocking::BlockDecision& decision,
                                   blocking::BlockDecision::Resting situation) override;

  // Helper synchronisation (AppModelHelper.cpp). The asynchronous operations answer exactly once,
  // on the main thread; setUpHelper answers the state after installing, turnHelperOff whether it
  // removed the helper.
  std::optional<UltraHardHold> ultraHardHold() const;
  // The hold wanted for a plan at a wall date: until the latest end of its Ultra Hard sources still
  // ahead, started at the cap minus a day (else the earliest source start), or at `wall` when later.
  static std::optional<UltraHardHold> ultraHardHold(const domain::BlockPlan& plan, Date wall);
  bool guardsItself() const;
  bool isAdministrator() const;
  bool canTurnHelperOff() const;
  HelperState checkHelper();
  void setUpHelper(std::function<void(HelperState)> done);
  void turnHelperOff(std::function<void(bool)> done);
  void sessionIsEnding();
  void stepHelperSync();
  const HelperSync& helperSync() const { return helperSync_; }

  // The pause flow and its history (AppModelPause.cpp, AppModelPauseHistory.cpp). Hosts from a
  // reach are normalised before the plan is asked.
  domain::UnlockTarget target(const blocking::Reach& reach) const;
  domain::PauseContext pauseContext(const blocking::Reach& reach) const;
  domain::CheckInOptions checkInOptions(const blocking::Reach& reach, bool completed) const;
  // Records the stay-off; ends the reach when the setting says so or it stands on the tab page.
  void stayOff(const blocking::Reach& reach, domain::StayedOffSource source);
  // Grants an unlock and ends the reach open: only for a gentle reach with a target that has not
  // been ended already.
  void open(const blocking::Reach& reach, domain::UnlockWindow window);
  // Records the breath, its seconds held within the session's length.
  void recordBreath(const domain::BreathRecord& record);
  void setMood(std::optional<domain::Mood> mood, const domain::BreathRecord& record);
  bool captionsOn() const;
  domain::BreathLength lastPauseLength() const;
  std::optional<domain::UnlockGrant> unlockJustEnded(const blocking::Reach& reach) const;

  // Block and list actions (AppModelEditing.cpp); focus, ending early and emergency exits (AppModelFocus.cpp).
  EditResult save(const domain::Block& block);
  EditResult setEnabled(const UUID& id, bool enabled);
  EditResult deleteBlock(const UUID& id);
  std::optional<domain::Block> duplicate(const UUID& id);
  bool isGuarded(const domain::Block& block) const;
  bool isReadOnly(const domain::Block& block) const;
  std::optional<domain::UltraHardPolicy::TurnOff> turnUltraHardOff(const UUID& id);
  EditResult turnUltraHardOn(const UUID& id);
  EditResult save(const domain::AppList& list);
  EditResult deleteList(const UUID& id);
  domain::AppList readyMadeList(domain::ReadyMadeListID id);
  void update(const std::function<void(MacSettings&)>& change);
  domain::FocusSetup focusSetup() const;
  // Changes nothing while the current focus blocks firm or Ultra Hard in the plan.
  void startFocus(const domain::FocusSetup& setup);
  void stopGentleFocus();
  void endEarly(const domain::ActiveSource& source);
  bool useEmergencyExit(const domain::ActiveSource& source);
  // "at 09:00", "tomorrow at 09:00" or "on Friday at 09:00", against the wall date of `now`.
  std::string relativePhrase(Date date) const;

  // Notifications, screen time and the breathe-break reminder. name(of:) is name(target);
  // handleSamplerEvent(_:) is the private step `sampled`, which start hands the sampler.
  static constexpr std::string_view breatheBreakNotification = "breatheBreak";
  // The breath a tap on the breathe-break reminder opens: one minute in the chosen style.
  domain::SessionKey breatheBreakSession() const;
  // The first Sunday 18:00 after the wall date of `now`, in the environment's calendar.
  std::optional<Date> nextRecapDate() const;
  // What the user calls an unlock target: a website's host; an app's installed name, else its name
  // in the first list that holds it, else its bundle identifier.
  std::string name(const domain::UnlockTarget& target) const;
  // The planned notifications this run last handed the notifier, by identifier.
  const std::map<std::string, VossaNotification>& scheduledNotifications() const { return scheduledNotifications_; }

  // The quit refusal in words (AppModelFocusFilter.cpp): the Focus filter's open-ended text, else
  // the holding source's name and end time; none while quitting is allowed.
  std::optional<std::string> quitRefusalText() const;
  // The launch check on the previous run's keep-alive state, and one look at the login items and
  // the helper (AppModelLoginItems.cpp). The shell calls them at start-up and on becoming active.
  void noticeHowLastRunEnded(const std::optional<shared::KeepAliveState>& previous, bool relaunchedByAgent);
  void lookAtLoginItems();
  // Keeps the hot keys' registration outcomes when they differ (AppModelSetup.cpp).
  void noteShortcutRegistrations(const ShortcutRegistrations& registrations);

  // The keep-alive record, the relaunch notice and the login-items watch (AppModelKeepAlive.cpp,
  // AppModelLoginItems.cpp). noticeHowLastRunEnded(relaunchedByAgent:) is the one-argument overload,
  // notedForCurrentHold(_:) takes an optional date.
  static constexpr std::string_view relaunchNotification = "relaunch";
  static constexpr std::string_view switchedOffNotification = "loginItems.switchedOff";
  // The launch check on the state the shared keep-alive file holds; nothing in seeded runs.
  void noticeHowLastRunEnded(bool relaunchedByAgent);
  // The helper was seen enabled during the hold and now waits for approval.
  bool helperSwitchedOff() const;
  // Opens the login-items pane of the system settings.
  void turnBackOnInLoginItems();
  // A date at or after the start of the wanted hold, or within the last day when none is wanted.
  bool notedForCurrentHold(std::optional<Date> date) const;
  const SwitchWatch& switchWatch() const { return switchWatch_; }

  // Main-window figures and operations (AppModelFigures.cpp) and the widget snapshot (AppModelWidget.cpp).
  // screenTime(on:) is screenTimeOn; add(list:to:), add(app:to:) and add(website:to:) are add().
  std::optional<Date> firstUseDate() const { return firstUse_; }
  bool isLoaded() const { return firstUse_.has_value(); }
  // Calendar days from the day of first use to today, both counted; 0 before the first use.
  int daysOfUse() const;
  bool isFirstDay() const { return daysOfUse() == 1; }
  // The last 7 or 30 calendar days, today included: from midnight six (or 29) days ago to the
  // next midnight.
  DateInterval rollingInterval(domain::InsightsRange range) const;
  // The summary of the events in the rolling interval, with only its last 7 or 30 days.
  domain::InsightsSummary rollingInsights(domain::InsightsRange range) const;
  // The plan's first source of the Block when one is given, else of the focus session.
  std::optional<domain::ActiveSource> runningSource(const std::optional<UUID>& blockID,
                                                    const std::optional<UUID>& focusID) const;
  // When the used emergency exits are forgotten: the end of the ledger's current month.
  Date emergencyExitsReset() const;
  // When a running Block starts again after its current occurrence; none for other sources.
  std::optional<std::string> nextStartPhrase(const domain::ActiveSource& source) const;
  // Seconds of screen time on the date's day; none when that day was not measured.
  std::optional<double> screenTimeOn(Date date) const;
  std::vector<domain::AppTime> screenTimeAppsToday() const;
  // The mean over the measured days among the seven before today; none when none was measured.
  std::optional<double> screenTimeRecentAverage() const;
  const std::vector<BrowserCoverage>& browsers() const { return health->browsers; }
  bool isAccessibilityTrusted() const;
  // Success with nothing changed when the Block or list is missing or already holds the item.
  EditResult add(const UUID& listID, const UUID& blockID);
  EditResult add(const domain::AppRef& app, const UUID& listID);
  // The text is cleaned to a domain first; text that gives none changes nothing. A list already
  // holding Websites::cap websites refuses another with tooManyWebsites.
  EditResult add(const std::string& website, const UUID& listID);
  // Restarts the blocking service, re-checks its health and runs a pass.
  void retryBlocking();
  // Registers the login item again, opening the startup apps' settings when that does not enable it.
  void turnLoginItemBackOn();
  void askForAccessibility();
  // The current trust; asks for a health re-check when it differs from the health's.
  bool checkAccessibility();
  // Asks for consent to script the browser, re-checks the health, then answers the state.
  void allow(const KnownBrowser& browser, std::function<void(BrowserCoverage::State)> done);
  // How far ahead the widget snapshot's phases reach.
  static constexpr TimeInterval widgetHorizon = 86'400;
  // The snapshot the widgets read; the planner is stepped on copies, so no field changes.
  shared::WidgetSnapshot widgetSnapshot(bool isRunning) override;
  Signal<>& modelChanged() override { return changed; }
  // What the status widget shows for a plan made at a moment.
  shared::WidgetSnapshot::State widgetState(const domain::BlockPlan& plan, const domain::Moment& moment) const;
  // The seven days ending today, oldest first.
  std::vector<shared::WidgetSnapshot::Day> widgetDays() const;

  // The Focus filter, intents and setup (AppModelFocusFilter.cpp, AppModelShortcuts.cpp,
  // AppModelSetup.cpp). Names: setFocusFilter(listIDs:mode:) is setFocusFilter(ids, mode);
  // focusDuration(minutes:) is focusDuration(n); startFocusFromShortcut(minutes:listIDs:mode:),
  // endFocus(from:) and setBlockFromShortcut(_:on:) take their arguments in order. The asynchronous
  // setup operations answer once, on the main thread, and not at all once the model is gone.
  // Keeps the lists that exist; a firm filter keeps its lists and mode, and any filter its start.
  void setFocusFilter(const std::vector<UUID>& listIDs, domain::Mode mode);
  void clearFocusFilter();
  // The focus session the plan runs now; a stored session the plan no longer runs is none.
  std::optional<domain::FocusSession> runningFocus() const;
  // The session length nearest to the minutes; a tie goes to the shorter.
  static domain::FocusSession::Duration focusDuration(std::int64_t minutes);
  Expected<domain::FocusSession, ShortcutRefusal> startFocusFromShortcut(std::int64_t minutes,
                                                                        const std::vector<UUID>& listIDs,
                                                                        domain::Mode mode);
  // True when a gentle focus was ended, false when none ran; a firm one is refused.
  Expected<bool, ShortcutRefusal> endFocus(ShortcutSurface from);
  // endFocus from the Controls window; a refusal is also shown as a toast, and its message answered.
  std::optional<std::string> focusControlOff();
  // The sentence to say, or why the Block stays as it is.
  Expected<std::string, ShortcutRefusal> setBlockFromShortcut(const UUID& id, bool on);
  // Whether that Block (with none, any Block) is running; focus and the Focus filter never count.
  bool isBlockRunning(const std::optional<UUID>& id) const;
  std::string blockRunningLine(const std::optional<UUID>& id) const;
  std::string todaysNumbersLine() const;
  // The known browsers of the health whose tabs are not watched yet, in the health's order.
  std::vector<blocking::KnownBrowser> uncoveredBrowsers() const;
  bool opensAtLogin() const;
  // Switching off is left undone while quitting is refused; either way the health is re-checked.
  void setOpenAtLogin(bool on, std::function<void()> done = {});
  void askForNotifications(std::function<void(NotificationPermission)> done = {});
  void recheckNotifications(std::function<void()> done = {});
  void openSystemSettings(SystemSettingsPane pane);
  void openLink(const std::string& url);
  // The strictest firm or Ultra Hard source running, the later end among equals; it locks the
  // settings that could loosen a commitment.
  std::optional<domain::ActiveSource> settingsLock() const;
  void completeFirstRun();
  // Erases the user's data and settings; false, with nothing changed, while settingsLock is set.
  bool resetAllData();

  // Observed fields, in declaration order.
  ModelValue<std::vector<domain::Block>> blocks{{}};
  ModelValue<std::vector<domain::AppList>> lists{{}};
  ModelValue<std::optional<domain::FocusSession>> focus;
  ModelValue<std::vector<domain::UnlockGrant>> grants{{}};
  ModelValue<std::vector<domain::EndedOccurrence>> endedOccurrences{{}};
  ModelValue<std::vector<domain::UltraHardRun>> runs{{}};
  ModelValue<domain::BlockPlan> plan{domain::BlockPlan::empty()};
  ModelValue<domain::Moment> now;
  ModelValue<std::vector<domain::ActivityEvent>> events{{}};
  ModelValue<domain::ScreenTime> screenTime{domain::ScreenTime{}};
  ModelValue<MacSettings> settings{MacSettings{}};
  ModelValue<blocking::BlockingHealth> health;
  ModelValue<domain::EmergencyExitLedger> ledger{domain::EmergencyExitLedger{}};
  ModelValue<domain::FocusMemory> focusMemory{domain::FocusMemory({}, domain::FocusSession::Duration::medium, true)};
  ModelValue<domain::UnlockWindow> lastUnlockWindow{domain::UnlockWindow::ten};
  ModelValue<NotificationPermission> notificationPermission{NotificationPermission::notAsked};
  // The one observed field anybody may assign.
  Observed<std::optional<Toast>> toast;
  ModelValue<bool> relaunchedAfterQuit{false};
  ModelValue<std::optional<domain::FocusFilter>> focusFilter;
  ModelValue<ShortcutRegistrations> shortcutRegistrations{ShortcutRegistrations{}};
  ModelValue<HelperState> helper{HelperState::notRegistered};
  ModelValue<std::optional<SwitchedOffNotice>> switchedOff;

  // Set by the shell.
  PauseContent pauseContent;
  RestingContent restingContentFactory;
  std::function<void()> onRefresh;

  // Once after every action and every pass.
  Signal<> changed;

 private:
  // Start's steps, in order.
  void loadStoredState();
  void loadLedger();
  void pruneAndLoadEvents();
  void registerWithServices();
  void armHeartbeat();
  void askNotificationPermission();
  // Whether the wall clock runs so far ahead of the loaded checkpoint's boot session that pruning
  // by it would delete real history.
  bool wallClockFarAhead(Date wall) const;

  // Pass steps.
  domain::TrustedStep advanceTrustedTime();
  void tidyCommitments(const domain::BlockPlan& next);
  void noticeLedgerDate();
  void assignPlan(domain::BlockPlan next);

  // Steps owned by other operations of the model, each in its own source file.
  void writeKeepAlive(bool clean);                    // AppModelKeepAlive.cpp
  void announceRelaunch();                            // AppModelKeepAlive.cpp
  void noteBypassUnlessNoted();                       // AppModelLoginItems.cpp
  void planNotifications();                           // AppModelNotifications.cpp
  void recordScreenTime(const std::optional<domain::ScreenTimeEvent>& event);  // AppModelScreenTime.cpp
  void sampled(const blocking::ActivitySampler::Event& event);                  // AppModelScreenTime.cpp
  void checkBreatheBreak();                           // AppModelBreatheBreak.cpp

  // Helper synchronisation steps (AppModelHelper.cpp).
  void armHelperHeartbeat();
  void kickHelperSync();
  void runHelperTask(std::uint64_t task);
  void syncHelperOnce(std::function<void()> done);
  void sendHelperHeartbeat(std::function<void()> done);
  void beginHelperHold(const UltraHardHold& hold, std::function<void()> done);
  void leaveHelperFallback();
  void enterHelperFallback(const std::string& reason);
  void resetHelperSync();
  // Wraps a helper answer so that it runs once, and only while the model exists.
  template <class T>
  std::function<void(T)> whileAlive(std::function<void(T)> apply);
  // Counts the sync tasks started and the resets; a pass that finds another number when its answer
  // arrives no longer owns the stepping flag.
  std::uint64_t helperTask_ = 0;

  // Reaches this model ended through the blocking service (AppModelPause.cpp).
  std::set<UUID> endedReaches_;

  // Ends a Block occurrence or the focus now, for endEarly and useEmergencyExit (AppModelFocus.cpp).
  void endSource(const domain::ActiveSource& source);

  // Notifications, screen time and the breathe-break reminder.
  void startScreenTime();                                        // AppModelScreenTime.cpp
  std::vector<VossaNotification> wantedNotifications() const;    // AppModelNotifications.cpp

  // The keep-alive record and the login-items watch (AppModelKeepAlive.cpp, AppModelLoginItems.cpp).
  // The refused quit in the words of one catalogue pair: `openEnded` while only the Focus filter
  // holds, else `timed` with the holding source's name, its Ultra Hard flag and its end as a short
  // time; none while quitting is allowed.
  using TimedRefusalWords = std::function<std::string(const std::string&, bool, const std::string&)>;
  std::optional<std::string> refusalWords(const std::function<std::string()>& openEnded,
                                          const TimedRefusalWords& timed) const;
  void armSwitchWatch();
  BackgroundItems readBackgroundItems(bool noteHelper);
  void switchedOffWhileRunning();
  void switchedBackOn();
  std::string switchedOffSubject() const;
  void noteUltraHardBypass();

  AppEnvironment env_;
  MainExecutor& executor_;
  // Plain fields.
  std::optional<domain::TrustedCheckpoint> checkpoint_;
  TimerHandle timer_;      // the boundary timer
  TimerHandle heartbeat_;  // every 60 s from the end of start
  bool started_ = false;
  std::optional<Date> firstUse_;
  std::optional<shared::KeepAliveState> lastKeepAlive_;
  std::optional<Date> bypassNotedAt_;
  std::optional<Date> switchNotifiedAt_;
  SwitchWatch switchWatch_;
  std::map<std::string, VossaNotification> scheduledNotifications_;
  Date lastScreenTimeSave_ = Date::distantPast();
  BreatheBreakTracker breatheBreak_;
  HelperSync helperSync_;
  // Ends every callback, timer and posted call the model handed out.
  LifetimeToken alive_;

  friend class AppModelTestAccess;
};

}  // namespace vossa::appcore
