/*
 * Lets a test drive a LiveSystemSetup by hand and see what it asked for. ports() supplies fakes
 * and lambdas that note requests in the fixture's fields and answer from others, which a test may
 * change between calls. Setups from make() share those records. Background work stays queued until
 * runBackground() runs it and drains the executor. The lambdas and the helper link refer to the
 * fixture, so it must stay in place and outlive the setups it makes.
 */
#pragma once
// A live system setup over recording fakes of every port, on virtual time.

#include <VossaAppCore/LiveSystemSetup.h>

#include <Foundation/InfoDictionary.h>
#include <Foundation/ManualExecutor.h>
#include <Foundation/UserDefaults.h>
#include <Platform/FakeWorkspace.h>
#include <Platform/ServiceManager.h>
#include <VossaBlocking/UserDatabase.h>
#include <support/TempFolder.h>

#include <memory>
#include <string>
#include <vector>

namespace vossa::appcore::testing {

inline const std::string daemonSocket = "app.vossa.Vossa.helper.socket";
inline const std::string loginItemEntry = "app.vossa.Vossa.desktop";

// Records every request; answers with `reply` before the call returns unless `holdAnswers`, in
// which case the answers wait in `pending`.
class RecordingHelperLink final : public LiveSystemSetup::HelperLink {
 public:
  // The log belongs to the caller and is not copied, so the records remain after the link is
  // destroyed.
  explicit RecordingHelperLink(std::vector<std::string>& log) : requests(log) {}

  void begin(const std::string& appPath, Date until, Date started, SystemSetup::Answer<HelperReply> answer) override {
    // std::to_string gives a floating-point number six decimals, so 2000 seconds reads
    // "2000.000000" in the expected text.
    requests.push_back("begin " + appPath + " " + std::to_string(until.timeIntervalSinceReferenceDate()) + " " +
                       std::to_string(started.timeIntervalSinceReferenceDate()));
    // The request is recorded first, so whatever the answer sets off is logged after it.
    answerWith(std::move(answer));
  }
  void heartbeat(bool sessionEnding, SystemSetup::Answer<HelperReply> answer) override {
    requests.push_back(sessionEnding ? "heartbeat ending" : "heartbeat");
    answerWith(std::move(answer));
  }
  void end(SystemSetup::Answer<HelperReply> answer) override {
    requests.push_back("end");
    answerWith(std::move(answer));
  }
  void sessionEnding() override { requests.push_back("sessionEnding"); }

  std::vector<std::string>& requests;
  HelperReply reply = HelperReply::holding;
  bool holdAnswers = false;
  // The test must call these itself, with a reply of its choice; `reply` is not applied to them.
  std::vector<SystemSetup::Answer<HelperReply>> pending;

 private:
  void answerWith(SystemSetup::Answer<HelperReply> answer) {
    if (holdAnswers) return pending.push_back(std::move(answer));
    answer(reply);
  }
};

// Members are initialised in the order they are declared, so `folder`, `executor` and `defaults`
// must stay above `appGuard`, which is built from them.
struct LiveSetupFixture {
  ManualExecutor executor{100};
  testsupport::TempFolder folder;
  std::shared_ptr<platform::FakeWorkspace> workspace = std::make_shared<platform::FakeWorkspace>();
  std::shared_ptr<platform::FakeServiceManager> services = std::make_shared<platform::FakeServiceManager>();
  std::shared_ptr<blocking::FakeUserDatabase> users = std::make_shared<blocking::FakeUserDatabase>();
  UserDefaults defaults{folder / "defaults.json"};
  std::shared_ptr<blocking::AppBundleGuard> appGuard =
      std::make_shared<blocking::AppBundleGuard>(folder / "Vossa.app", 2.0, defaults, executor, [] { return Date(0); });

  // What the ports were asked, in order.
  std::vector<SystemSettingsPane> panesOpened;
  std::vector<std::string> consentAsked;  // "<bundle id> prompt|quiet"
  std::vector<std::string> helperRequests;
  int helperLinksMade = 0;
  bool prompted = false;

  // What the ports answer.
  bool trusted = true;
  blocking::AutomationConsent consent = blocking::AutomationConsent::granted();
  bool hasHelper = true;
  // Background tasks wait here until runBackground() (none run on their own).
  std::vector<std::function<void()>> background;
  // The latest link made, owned by the setup. It is null until the first one and must not be used
  // after the setup lets go of it.
  RecordingHelperLink* link = nullptr;

  LiveSystemSetup::Ports ports() {
    LiveSystemSetup::Ports p;
    p.workspace = workspace;
    p.services = services;
    p.openSettings = [this](SystemSettingsPane pane) { panesOpened.push_back(pane); };
    p.accessibilityGranted = [this] { return trusted; };
    p.promptAccessibility = [this] { prompted = true; };
    p.automationConsent = [this](const std::string& id, bool prompt) {
      consentAsked.push_back(id + (prompt ? " prompt" : " quiet"));
      return consent;
    };
    p.runInBackground = [this](std::function<void()> task) { background.push_back(std::move(task)); };
    p.users = users;
    p.appGuard = appGuard;
    p.makeHelperLink = [this]() -> std::unique_ptr<LiveSystemSetup::HelperLink> {
      // Counted before the check for a helper, so attempts that give no link are included.
      ++helperLinksMade;
      if (!hasHelper) return nullptr;
      auto made = std::make_unique<RecordingHelperLink>(helperRequests);
      link = made.get();
      return made;
    };
    p.info = InfoDictionary::parse(R"({"CFBundleIdentifier":"app.vossa.Vossa","VossaTeamID":"Q3R7HX5K8N"})");
    return p;
  }

  std::unique_ptr<LiveSystemSetup> make() {
    return std::make_unique<LiveSystemSetup>("app.vossa.Vossa", executor, ports());
  }

  // Runs the queued background tasks, then what they posted.
  void runBackground() {
    // The queue is moved out first, so a task may queue another without disturbing the loop. The
    // new one waits for the next call.
    auto tasks = std::move(background);
    background.clear();
    for (auto& task : tasks) task();
    executor.runUntilIdle();
  }
};

}  // namespace vossa::appcore::testing
