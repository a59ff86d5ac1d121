/*
 * Hands a Focus filter, the chosen lists and a mode, to the model, and reads and writes the same
 * filter as a JSON file. A perform waits for the shared services and then sets the filter. The
 * launch path reads the file in a later turn of the executor and sets, clears or keeps the filter.
 * That choice rests on FocusFilterFile::read telling an absent file apart from one it cannot use.
 */
#include <VossaIntents/VossaFocusFilter.h>

#include <VossaIntents/IntentServices.h>

#include <DomainModel/RawValue.h>
#include <Foundation/Files.h>
#include <Foundation/Logger.h>
#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Generated/Copy.FocusFilter.h>

#include <VossaIdentity.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include <sys/stat.h>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

const Logger& focusFilterLog() {
  static const Logger logger(std::string(identity::appBundleID), "FocusFilter");
  return logger;
}

std::string describe(const FocusFilterFile::ReadError& error) {
  if (const auto* unreadable = std::get_if<FocusFilterFile::Unreadable>(&error)) return unreadable->reason;
  return "no file";
}

// The ids of the chosen lists in their order; none for an absent value.
std::vector<UUID> ids(const std::optional<std::vector<ListEntity>>& lists) {
  std::vector<UUID> out;
  if (lists) {
    for (const auto& list : *lists) out.push_back(list.id);
  }
  return out;
}

// Whether nothing is at the path (rather than something that cannot be read).
bool nothingAt(const std::string& path) {
  // lstat does not follow links, so a dangling symbolic link counts as something there. errno is
  // tested only after a failure, where it has a meaning; a refusal such as EACCES gives false.
  struct stat info {};
  return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- The filter ------------------------------------------------------------------------------------

DisplayRepresentation VossaFocusFilter::displayRepresentation() const {
  std::string names;
  // Absent and empty lists read the same. Otherwise the separator goes in once names has text, so
  // A and B give A, separator, B.
  if (lists && !lists->empty()) {
    for (const auto& list : *lists) {
      if (!names.empty()) names += copy::Copy::listSeparator();
      names += list.name;
    }
  } else {
    names = copy::Copy::FocusFilter::nothingQuiet();
  }
  const std::string& modeText =
      mode == FocusModeOption::firm ? copy::Copy::FocusFilter::firm() : copy::Copy::FocusFilter::gentle();
  return {copy::Copy::FocusFilter::summary(names, modeText), std::nullopt, std::nullopt};
}

void VossaFocusFilter::perform(IntentServices& services, const std::vector<UUID>& listIDs, FocusModeOption mode) {
  services.model.setFocusFilter(listIDs, app::mode(mode));
}

void VossaFocusFilter::perform(IntentServices& services) const { perform(services, VOSSA_FILE::ids(lists), mode); }

Waiting VossaFocusFilter::perform(MainExecutor& executor, std::vector<UUID> listIDs, FocusModeOption mode, Done done) {
  // The callback owns the ids and done, since it can run after this call has returned.
  return IntentServices::awaitShared(
      executor, [listIDs = std::move(listIDs), mode, done = std::move(done)](IntentServices::SharedAnswer answer) {
        // A cancelled wait, or services that did not come in time, pass their error on and the
        // model stays untouched.
        if (!answer) return done(unexpected(answer.error()));
        perform(**answer, listIDs, mode);
        done(EmptyIntentResult{});
      });
}

Waiting VossaFocusFilter::perform(MainExecutor& executor, Done done) const {
  // Only the ids and the mode go into the wait, so this filter need not outlive it.
  return perform(executor, VOSSA_FILE::ids(lists), mode, std::move(done));
}

// ---- The stand-in file -------------------------------------------------------------------------------

FocusFilterValue FocusFilterValue::fromJSON(const json::Decoder& d) {
  if (!d.isObject()) d.fail("Expected to decode a dictionary but found " + d.dump());
  FocusFilterValue value;
  value.lists = d.decode<std::vector<UUID>>("lists");
  value.mode = d.decode<FocusModeOption>("mode");
  return value;
}

void FocusFilterValue::toJSON(json::Encoder& e) const {
  e.encode("lists", lists);
  e.encode("mode", mode);
}

std::string FocusFilterFile::standardPath() {
  return joinPath(joinPath(configDirectory(), identity::appBundleID), "focus-filter.json");
}

Expected<FocusFilterValue, FocusFilterFile::ReadError> FocusFilterFile::read(const std::string& path) {
  auto text = readFile(path, maxBytes);
  if (!text) {
    // Gone (or never written) is the one answer that means no Focus with the filter is on.
    if (VOSSA_FILE::nothingAt(path)) return unexpected(ReadError(NotFound{}));
    // The failed read gives no cause here, so one reason covers both a file that cannot be read
    // and one over maxBytes.
    return unexpected(
        ReadError(Unreadable{path + " can't be read, or is longer than " + std::to_string(maxBytes) + " bytes"}));
  }
  auto value = json::decode<FocusFilterValue>(*text, json::DateStrategy::iso8601);
  // Bad JSON counts as unreadable, not as absent, so a damaged file does not clear the filter at
  // launch.
  if (!value) return unexpected(ReadError(Unreadable{path + ": " + value.error().description()}));
  return *value;
}

std::error_code FocusFilterFile::write(const FocusFilterValue& value, const std::string& path) {
  auto text = json::encode(value, json::DateStrategy::iso8601, json::Formatting::pretty);
  if (!text) return std::make_error_code(std::errc::invalid_argument);
  // Creates the parent directory when the path names one: /a/b/f.json makes /a/b, while f.json (no
  // slash) and /f.json (slash at 0) skip this step.
  if (const auto slash = path.rfind('/'); slash != std::string::npos && slash > 0) {
    if (auto error = createDirectories(path.substr(0, slash), 0700)) return error;
  }
  return writeFileAtomically(path, *text + "\n", 0600);
}

std::error_code FocusFilterFile::remove(const std::string& path) {
  // A file already missing counts as success, so a second removal gives no error; other failures
  // return errno.
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) return {errno, std::generic_category()};
  return {};
}

// ---- At launch ---------------------------------------------------------------------------------------

void IntentServices::applyCurrentFocusFilter(std::shared_ptr<IntentServices> services, MainExecutor& executor) {
  applyCurrentFocusFilter(std::move(services), executor, FocusFilterFile::standardPath());
}

void IntentServices::applyCurrentFocusFilter(std::shared_ptr<IntentServices> services, MainExecutor& executor,
                                             std::string path) {
  // Without services, or in a seeded environment, nothing is posted and the file is not read.
  if (!services || services->model.env().isSeeded) return;
  // Held weakly: the services only reach the model by reference, and whoever ends them (the
  // delegate, the model's owner) may end the model before this turn comes.
  executor.post([weak = std::weak_ptr<IntentServices>(services), path = std::move(path)] {
    const std::shared_ptr<IntentServices> services = weak.lock();
    if (!services) return;
    // Read in this turn, not at the call, so a write or removal made in between counts.
    auto current = FocusFilterFile::read(path);
    if (current) {
      VossaFocusFilter::perform(*services, current->lists, current->mode);
    } else if (std::holds_alternative<FocusFilterFile::NotFound>(current.error())) {
      // Only a missing file clears the filter; a file with empty lists takes the branch above and
      // is performed with no lists.
      services->model.clearFocusFilter();
    } else {
      // The filter loaded from the store stays as it is.
      VOSSA_FILE::focusFilterLog().error("The current Focus filter wasn't applied: %{public}s",
                                         VOSSA_FILE::describe(current.error()));
    }
  });
}

}  // namespace vossa::app
