#pragma once
// The offer to move the application into an Applications folder, run at the end of every start-up
// once the first run was completed.
//
// A bundle outside an Applications folder offers the move, unless the user declined for good
// ("Don’t ask again"). On consent the bundle is copied into the first target that works,
// "<root>/Applications/Vossa.app" then "~/Applications/Vossa.app": each copy is made in a hidden
// temporary folder beside the target, and only a complete copy takes the target's place (an older
// copy there goes to the Bin first; a failure leaves the older copy as it was and tries the next
// target). Then this process lets go of being the primary and starts the copy, with no argument,
// as a new instance that becomes the primary. Only when the copy started does the old bundle go to
// the Bin (unless its volume is read-only or unknown) and this process end with 0; otherwise it
// takes the lock back, keeps running from where it is, and asks the user to move it by hand.
//
// The registrations that name the bundle's path follow it: before starting the copy this process
// notes in the user defaults which of the login item and the keep-alive agent are on, and the copy
// registers them again for its own path when its start-up ends (reregisterAfterMove()).
//
// Main thread only.

#include <Foundation/Expected.h>
#include <Foundation/Logger.h>
#include <Foundation/UserDefaults.h>
#include <Platform/Trash.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::appcore {
class SystemSetup;
}

namespace vossa::app {

class AppDelegate;
class SingleInstance;

// true once the user ticked "Don’t ask again"; never cleared by the application.
inline constexpr std::string_view moveDeclinedKey = "vossa.moveToApplications.declined";
// The registrations a moved-away copy had on: ["loginItem", "keepAliveAgent"] or a part.
inline constexpr std::string_view moveReregisterKey = "vossa.moveToApplications.reregister";
inline constexpr std::string_view reregisterLoginItem = "loginItem";
inline constexpr std::string_view reregisterKeepAliveAgent = "keepAliveAgent";

// The user's choice in the offer: the button, and the suppression box.
struct MoveOfferAnswer {
  bool move = false;
  bool dontAskAgain = false;
};

// The two modal alerts: the offer ("Move Vossa to Applications?", "Move to Applications" then
// "Not Now", the "Don’t ask again" box) and the manual-move alert ("Vossa couldn’t move itself").
class MoveAlerts {
 public:
  virtual ~MoveAlerts() = default;
  // Activates the application and runs the offer.
  virtual MoveOfferAnswer offer() = 0;
  virtual void manualMove() = 0;
};

// The alerts as Qt message boxes, their texts from the text catalogue. Needs the QApplication.
std::unique_ptr<MoveAlerts> makeQtMoveAlerts();

// Starts the executable detached, with no argument: through `systemd-run --user` (which returns
// once the program was executed, or with the failure) where a user manager runs, else in a new
// session by posix_spawn (which reports a failed exec). Gives why it did not start.
Expected<void, std::string> startMovedCopy(const std::string& executable);

class MoveToApplications {
 public:
  struct Places {
    // The file-system root the first target lies in ("/").
    std::string root = "/";
    // The home folder; empty: the user's.
    std::string home;
    // The running bundle and its executable; empty: the running program's.
    std::string bundle;
    std::string executable;
    // The Bin the old copies go into.
    platform::TrashPlaces trash;
  };
  struct Ports {
    std::unique_ptr<MoveAlerts> alerts;
    // Starts the moved copy's executable (startMovedCopy).
    std::function<Expected<void, std::string>(const std::string& executable)> start;
    // Lets go of being the primary, and takes it back (false when that failed).
    std::function<void()> giveUpPrimary;
    std::function<bool()> takeBackPrimary;
    // The registrations that are on now (reregisterLoginItem, reregisterKeepAliveAgent).
    std::function<std::vector<std::string>()> registrationsOn;
    // Ends the process with status 0, without the quit path.
    std::function<void()> endProcess;
  };

  // `defaults` must outlive the move.
  MoveToApplications(UserDefaults& defaults, Places places, Ports ports);

  // The offer, when the bundle lies outside an Applications folder and the user has not declined.
  void moveToApplicationsIfNeeded();
  // The bundle's path, every link resolved, lies in "<root>/Applications/" or in the home
  // folder's "Applications/" (the home path as given).
  bool isInApplicationsFolder(const std::string& bundle) const;
  // Copies the bundle to the first target that takes it and opens the copy; the manual-move alert
  // when none did.
  void moveIntoApplications(const std::string& bundle);
  // Starts the copy at `target` as the new primary; on success puts `replacing` into the Bin
  // (unless its volume is read-only or cannot be read) and ends the process.
  void openMovedCopy(const std::string& target, const std::string& replacing);

  // The targets in the order they are tried.
  std::vector<std::string> targets() const;
  // Puts a complete copy of `bundle` at `target`, or says why not; nothing is changed then.
  Expected<void, std::string> placeCopy(const std::string& bundle, const std::string& target) const;

  const Places& places() const { return places_; }

 private:
  UserDefaults& defaults_;
  Places places_;
  Ports ports_;
  Logger log_;
};

// In a copy started by a move: registers again what the copy it replaced had on, each for this
// bundle's path, and removes the note. Nothing without a note.
void reregisterAfterMove(UserDefaults& defaults, appcore::SystemSetup& setup);

// The application's move at step 22 of its start-up: re-registers after a move, then the offer,
// over the delegate's model and lock. Places and alerts are the live ones unless given.
void installMoveToApplications(AppDelegate& delegate, UserDefaults& defaults, MoveToApplications::Places places = {},
                               std::unique_ptr<MoveAlerts> alerts = nullptr);

}  // namespace vossa::app
