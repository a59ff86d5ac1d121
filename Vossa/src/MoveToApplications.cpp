/*
 * Offers to put the running bundle into an Applications folder, and on a yes copies it there,
 * starts the copy and ends this process. The installed hook first finishes the registrations noted
 * by an earlier move, then checks the place and the remembered refusal before asking. A yes goes
 * through the targets in order: the copy is staged beside the target and renamed into place, then
 * opened. The old and the new process share the user defaults, where one key remembers a refusal
 * and another carries the registrations across the move. The role of primary must be given up
 * before the copy starts.
 */
#include "MoveToApplications.h"

#include "AppDelegate.h"
#include "SingleInstance.h"
#include "WindowActivation.h"

#include <Foundation/Bundle.h>
#include <Foundation/Files.h>
#include <Platform/Spawn.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/SystemSetup.h>
#include <VossaCopy/Copy.h>

#include <VossaIdentity.h>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

namespace fs = std::filesystem;

std::string errorText(int error) { return std::strerror(error); }

// The path with every link resolved; as written (made plain) when it cannot be resolved.
std::string resolved(const std::string& path) {
  // canonical() fails for a path that does not exist, such as a target not yet filled. The
  // fallback works on the text alone: "/a/../b" becomes "/b" without looking at the disk.
  std::error_code error;
  auto real = fs::canonical(path, error);
  return error ? fs::path(path).lexically_normal().string() : real.string();
}

// Whether the volume that holds `path` is known to be writable: false when it is read-only or
// cannot be read.
bool volumeIsWritable(const std::string& path) {
  struct statvfs volume {};
  if (::statvfs(path.c_str(), &volume) != 0) return false;
  return (volume.f_flag & ST_RDONLY) == 0;
}

// The settings of this session the copy needs to reach the same desktop, bus and folders; the
// user manager's own environment may lack them.
const char* const sessionVariables[] = {"DISPLAY",
                                        "WAYLAND_DISPLAY",
                                        "XAUTHORITY",
                                        "DBUS_SESSION_BUS_ADDRESS",
                                        "XDG_DATA_HOME",
                                        "XDG_CONFIG_HOME",
                                        "XDG_STATE_HOME",
                                        "XDG_CACHE_HOME",
                                        "XDG_CURRENT_DESKTOP",
                                        "XDG_SESSION_TYPE",
                                        "QT_QPA_PLATFORM",
                                        "LANG",
                                        "LANGUAGE",
                                        "LC_ALL"};

// A modal alert of the application with its message and informative text; it comes forward with
// the application when it runs.
void prepareAlert(QMessageBox& alert, const char* name, const std::string& message, const std::string& detail) {
  alert.setObjectName(QString::fromLatin1(name));
  alert.setIcon(QMessageBox::NoIcon);
  alert.setWindowTitle(QString::fromStdString(copy::Copy::Menus::vossa()));
  alert.setText(QString::fromStdString(message));
  alert.setInformativeText(QString::fromStdString(detail));
  alert.setWindowModality(Qt::ApplicationModal);
  // The zero timer fires once exec() runs its event loop, when the box can be raised. With the
  // alert as context, the call is dropped if the box is destroyed first, so the captured reference
  // cannot dangle.
  QTimer::singleShot(0, &alert, [&alert] { activateAndRaise(&alert); });
}

class QtMoveAlerts final : public MoveAlerts {
 public:
  MoveOfferAnswer offer() override {
    QMessageBox alert;
    prepareAlert(alert, "moveToApplications", copy::Copy::Shell::moveTitle(), copy::Copy::Shell::moveDetail());
    QPushButton* move =
        alert.addButton(QString::fromStdString(copy::Copy::Shell::moveButton()), QMessageBox::AcceptRole);
    QPushButton* notNow = alert.addButton(QString::fromStdString(copy::Copy::Shell::notNow()), QMessageBox::RejectRole);
    alert.setDefaultButton(move);
    alert.setEscapeButton(notNow);
    // setCheckBox() gives the box to the alert, so it must be read before the alert leaves scope.
    auto* box = new QCheckBox(QString::fromStdString(copy::Copy::Shell::dontAskAgain()));
    alert.setCheckBox(box);
    alert.exec();
    // The two answers are independent: the tick counts whichever button was pressed. Escape stands
    // for the reject button, so it gives move = false.
    return {alert.clickedButton() == move, box->isChecked()};
  }

  void manualMove() override {
    QMessageBox alert;
    prepareAlert(alert, "moveFailed", copy::Copy::Shell::moveFailedTitle(), copy::Copy::Shell::moveFailedDetail());
    QPushButton* ok = alert.addButton(QString::fromStdString(copy::Copy::Shell::ok()), QMessageBox::AcceptRole);
    alert.setDefaultButton(ok);
    alert.setEscapeButton(ok);
    alert.exec();
  }
};

}  // namespace VOSSA_FILE
}  // namespace

std::unique_ptr<MoveAlerts> makeQtMoveAlerts() { return std::make_unique<VOSSA_FILE::QtMoveAlerts>(); }

// Starts the executable as a transient unit when a user manager runs and systemd-run is found,
// otherwise as a detached process. The choice is made once: a failure of systemd-run is returned
// as the error and the detached start is not tried after it.
Expected<void, std::string> startMovedCopy(const std::string& executable) {
  if (platform::userManagerRuns() && platform::isOnPath("systemd-run")) {
    platform::TransientUnit unit{.systemdRun = "systemd-run", .waitForExec = true};
    // A variable that is not set here is left out, not passed on as empty, since many programs
    // treat the two differently.
    for (const char* name : VOSSA_FILE::sessionVariables)
      if (const char* value = std::getenv(name)) unit.environment.push_back(std::string(name) + "=" + value);
    auto ran = platform::runAndWait(platform::systemdRunCommand(unit, {executable}));
    if (!ran) return unexpected(ran.error());
    // A result in `ran` only means that systemd-run itself ran; its exit status must be 0 as well.
    // The second part of the result goes into the message.
    if (ran->first != 0) return unexpected("systemd-run could not start " + executable + ": " + ran->second);
    return {};
  }
  auto started = platform::spawnDetached({executable});
  if (!started) return unexpected(started.error());
  return {};
}

MoveToApplications::MoveToApplications(UserDefaults& defaults, Places places, Ports ports)
    : defaults_(defaults),
      places_(std::move(places)),
      ports_(std::move(ports)),
      log_(std::string(identity::appBundleID), "MoveToApplications") {
  // Empty places are filled from the running process. The bundle is derived from the executable,
  // so the executable must be settled first.
  if (places_.home.empty()) places_.home = homeDirectory();
  if (places_.executable.empty()) places_.executable = executablePath();
  if (places_.bundle.empty()) places_.bundle = bundlePlacesOf(places_.executable).bundle;
}

// The order is the order of preference: with the root "/" the shared /Applications/Vossa.app is
// tried first, then the one in the home folder.
std::vector<std::string> MoveToApplications::targets() const {
  return {joinPath(places_.root, "Applications/Vossa.app"), joinPath(places_.home, "Applications/Vossa.app")};
}

// The slash after "Applications" keeps a sibling from matching: "/Applications/Vossa.app" is
// inside, "/Applications Old/Vossa.app" is not.
bool MoveToApplications::isInApplicationsFolder(const std::string& bundle) const {
  const std::string path = VOSSA_FILE::resolved(bundle);
  // The root is resolved like the bundle (it is "/" in the application; tests give a folder).
  if (path.starts_with(joinPath(VOSSA_FILE::resolved(places_.root), "Applications") + "/")) return true;
  return path.starts_with(joinPath(places_.home, "Applications") + "/");
}

void MoveToApplications::moveToApplicationsIfNeeded() {
  if (isInApplicationsFolder(places_.bundle)) return;
  if (defaults_.boolean(moveDeclinedKey)) return;
  const MoveOfferAnswer answer = ports_.alerts->offer();
  // The tick is stored before any move and also with a yes, so a move that then fails is not
  // offered again at the next start.
  if (answer.dontAskAgain) defaults_.set(moveDeclinedKey, true);
  if (answer.move) moveIntoApplications(places_.bundle);
}

// Leaves a full copy of the bundle at the target, or returns the reason as text. Each failure
// after the staging folder is made removes that folder again.
Expected<void, std::string> MoveToApplications::placeCopy(const std::string& bundle, const std::string& target) const {
  namespace fs = std::filesystem;
  const std::string parent = parentPath(target);
  if (auto made = createDirectories(parent, 0755)) return unexpected("cannot make " + parent + ": " + made.message());
  // The bundle itself is never its own replacement.
  if (VOSSA_FILE::resolved(target) == VOSSA_FILE::resolved(bundle))
    return unexpected(target + " is the running bundle");

  // The copy is made in a hidden folder beside the target, so a copy cut short never stands at the
  // target and never leaves the older copy without a replacement.
  std::string pattern = parent + "/.Vossa.app.XXXXXX";
  // mkdtemp() writes the real name over the X's in `pattern`, so the name is read only afterwards.
  // Being in the target's parent, the folder normally shares its file system, which the later
  // rename needs.
  if (::mkdtemp(pattern.data()) == nullptr)
    return unexpected("cannot make a folder in " + parent + ": " + VOSSA_FILE::errorText(errno));
  const std::string temporary = pattern;
  const std::string copy = temporary + "/Vossa.app";
  // For the failure paths only. After a successful rename the folder is empty, and a plain rmdir
  // is enough.
  auto discard = [&temporary] {
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
  };
  std::error_code error;
  // Links inside the bundle are copied as links, not as what they point to. As `copy` does not
  // exist yet, it becomes the bundle folder itself and does not receive the bundle as a subfolder.
  fs::copy(bundle, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (error) {
    discard();
    return unexpected("cannot copy " + bundle + " to " + parent + ": " + error.message());
  }
  // The bundle folder keeps its own mode.
  struct stat source {};
  // The mask drops the file type bits and keeps the permissions: 040755 becomes 0755.
  if (::stat(bundle.c_str(), &source) == 0) ::chmod(copy.c_str(), source.st_mode & 07777);

  // An older copy at the target goes into the Bin, and comes back when the new one cannot take
  // its place.
  std::optional<std::string> trashed;
  struct stat existing {};
  // lstat() looks at the entry itself, so a link whose destination is gone also counts as an older
  // copy. Left in place, it would make the rename below fail.
  if (::lstat(target.c_str(), &existing) == 0) {
    auto moved = platform::moveToTrash(target, places_.trash);
    if (!moved) {
      discard();
      return unexpected("cannot move the older " + target + " to the Bin: " + moved.error());
    }
    trashed = *moved;
  }
  // With RENAME_NOREPLACE, something that appeared at the target since the check makes the rename
  // fail and is not overwritten.
  if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    // Kept at once, because restoring and discarding make system calls that may change errno.
    const int renameError = errno;
    if (trashed && !platform::restoreFromTrash(*trashed, target))
      log_.error("The older copy stays in the Bin at %{public}s", *trashed);
    discard();
    return unexpected("cannot put the copy at " + target + ": " + VOSSA_FILE::errorText(renameError));
  }
  ::rmdir(temporary.c_str());
  return {};
}

// The first target that takes the copy ends the search, even if opening it then fails. The manual
// instructions show here only when no target could be filled.
void MoveToApplications::moveIntoApplications(const std::string& bundle) {
  for (const std::string& target : targets()) {
    auto placed = placeCopy(bundle, target);
    if (placed) {
      openMovedCopy(target, bundle);
      return;
    }
    log_.notice("Not moved to %{public}s: %{public}s", target, placed.error());
  }
  ports_.alerts->manualMove();
}

void MoveToApplications::openMovedCopy(const std::string& target, const std::string& replacing) {
  // The copy's executable lies where this one lies in its bundle.
  std::string inside = places_.executable.substr(std::min(places_.executable.size(), places_.bundle.size()));
  // For the bundle "/opt/Vossa.app" and the executable "/opt/Vossa.app/bin/Vossa", `inside` is
  // "/bin/Vossa". An executable outside the bundle has no such remainder, so the fixed path is
  // used.
  if (!places_.executable.starts_with(places_.bundle + "/")) inside = "/Contents/MacOS/Vossa";
  const std::string executable = target + inside;

  const std::vector<std::string> on = ports_.registrationsOn ? ports_.registrationsOn() : std::vector<std::string>{};
  // Written before the start, so the new copy finds the note as soon as it looks. An empty list
  // clears what an earlier move may have left.
  if (on.empty()) {
    defaults_.remove(moveReregisterKey);
  } else {
    defaults_.set(moveReregisterKey, on);
  }
  // The copy must find no primary, or it would hand over to this process and end.
  ports_.giveUpPrimary();
  // When the start fails this process goes on, so the steps above are undone: the note is removed
  // and the role of primary taken back.
  if (auto started = ports_.start(executable); !started) {
    log_.error("The moved copy did not start: %{public}s", started.error());
    defaults_.remove(moveReregisterKey);
    if (!ports_.takeBackPrimary()) log_.error("Could not take back being the primary after a failed move");
    ports_.alerts->manualMove();
    return;
  }
  log_.notice("Moved to %{public}s", target);
  // The old bundle goes to the Bin only after the new copy has started, and is left alone on a
  // read-only volume such as a mounted image. A failure here is only logged, as the move itself is
  // done.
  if (VOSSA_FILE::volumeIsWritable(replacing) && replacing.find("/AppTranslocation/") == std::string::npos) {
    if (auto trashed = platform::moveToTrash(replacing, places_.trash); !trashed)
      log_.notice("The old copy stays at %{public}s: %{public}s", replacing, trashed.error());
  }
  ports_.endProcess();
}

// Run in the moved copy: switches on again what the old process noted. Without a note it does
// nothing, and what is not named in the note is left as it is.
void reregisterAfterMove(UserDefaults& defaults, appcore::SystemSetup& setup) {
  if (!defaults.contains(moveReregisterKey)) return;
  auto noted = defaults.stringArray(moveReregisterKey);
  // Removed before the work starts, so a note is acted on once, whatever becomes of the
  // registrations.
  defaults.remove(moveReregisterKey);
  if (!noted || noted->empty()) return;
  static const Logger log(std::string(identity::appBundleID), "MoveToApplications");
  std::string names;
  for (const auto& name : *noted) names += (names.empty() ? "" : " ") + name;
  log.notice("Registering again after the move: %{public}s", names);
  auto has = [&](std::string_view name) { return std::find(noted->begin(), noted->end(), name) != noted->end(); };
  if (has(reregisterLoginItem)) setup.setLoginItem(true, [](blocking::LoginItemState) {});
  if (has(reregisterKeepAliveAgent)) setup.setKeepAliveAgent(true, [] {});
}

// Connects the mover to the delegate and sets the delegate's hook. The lambdas hold the delegate
// and the defaults by reference, so both must live as long as the hook can run.
void installMoveToApplications(AppDelegate& delegate, UserDefaults& defaults, MoveToApplications::Places places,
                               std::unique_ptr<MoveAlerts> alerts) {
  MoveToApplications::Ports ports;
  ports.alerts = alerts ? std::move(alerts) : makeQtMoveAlerts();
  ports.start = startMovedCopy;
  ports.giveUpPrimary = [&delegate] {
    if (delegate.singleInstance) delegate.singleInstance->giveUp();
  };
  // Without a single-instance object there is no role to regain, which counts as success.
  ports.takeBackPrimary = [&delegate] {
    return delegate.singleInstance == nullptr || delegate.singleInstance->takeBack();
  };
  // Asked during the move and not at installation, so the list shows the state at that moment.
  // Without a model it is empty.
  ports.registrationsOn = [&delegate] {
    std::vector<std::string> on;
    if (!delegate.model) return on;
    if (delegate.model->opensAtLogin()) on.emplace_back(reregisterLoginItem);
    if (delegate.model->env().setup &&
        delegate.model->env().setup->keepAliveAgentState() == blocking::LoginItemState::enabled)
      on.emplace_back(reregisterKeepAliveAgent);
    return on;
  };
  ports.endProcess = [] { QCoreApplication::exit(0); };
  // Shared ownership lets the hook below keep the mover alive after this function returns.
  auto move = std::make_shared<MoveToApplications>(defaults, std::move(places), std::move(ports));
  delegate.moveToApplicationsIfNeeded = [&delegate, &defaults, move] {
    // This comes before the offer: in a moved copy the offer returns at once, and a further move
    // would overwrite or clear the note.
    if (delegate.model && delegate.model->env().setup) reregisterAfterMove(defaults, *delegate.model->env().setup);
    move->moveToApplicationsIfNeeded();
  };
}

}  // namespace vossa::app
