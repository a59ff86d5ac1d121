#pragma once
// The application's Focus filter: while a Focus that carries it is on, the chosen app lists are
// kept quiet, gently or firmly. Performing it hands the filter's values to the app model, which
// keeps only existing lists (none left: the filter is cleared), never lets a firm filter weaken or
// narrow, keeps the start of the filter in force, and reconciles only when the filter changed.
//
// This desktop has no system Focus that carries an application's filter. Its stand-in is a small
// file the command-line client writes when a Focus with this filter turns on and removes when it
// turns off (FocusFilterFile), plus a perform over the session bus; at launch the application
// reads the file itself (IntentServices::applyCurrentFocusFilter).
//
//   perform(executor, done)   waits for the intent services, then applies; answers the empty
//                             result, or IntentNotReady / IntentCancelled, exactly once
//   perform(services)         the same once the services exist
//   perform(services, ids, mode) / perform(executor, ids, mode, done): the same from plain values

#include <VossaIntents/IntentAnswer.h>
#include <VossaIntents/IntentEntities.h>
#include <VossaIntents/IntentOptions.h>

#include <Foundation/Expected.h>
#include <Foundation/JSON.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/UUID.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace vossa::app {

class IntentServices;

struct VossaFocusFilter {
  static constexpr std::string_view title = "Keep Lists quiet";
  static constexpr std::string_view listsTitle = "Keep these Lists quiet";
  static constexpr std::string_view modeTitle = "How firm";

  std::optional<std::vector<ListEntity>> lists;
  FocusModeOption mode = FocusModeOption::gentle;

  // What the Focus settings show for the filter: the lists' names joined with the catalogue's list
  // separator (no lists: "No Lists"), " · ", then "Gentle" or "Firm"; no subtitle, no image.
  // Computed from the values alone.
  DisplayRepresentation displayRepresentation() const;

  using Done = std::function<void(Expected<EmptyIntentResult, IntentFailure>)>;
  Waiting perform(MainExecutor& executor, Done done) const;
  void perform(IntentServices& services) const;
  static Waiting perform(MainExecutor& executor, std::vector<UUID> listIDs, FocusModeOption mode, Done done);
  static void perform(IntentServices& services, const std::vector<UUID>& listIDs, FocusModeOption mode);
};

// The filter of the Focus that is on now, as the stand-in file holds it:
//   {"lists": ["<UUID>", ...], "mode": "gentle" | "firm"}
// Both keys are required; other keys are ignored.
struct FocusFilterValue {
  std::vector<UUID> lists;
  FocusModeOption mode = FocusModeOption::gentle;

  bool operator==(const FocusFilterValue&) const = default;
  static FocusFilterValue fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

// The stand-in file: $XDG_CONFIG_HOME/app.vossa.Vossa/focus-filter.json, written only by the
// command-line client (atomically, mode 600, its folder made with mode 700) and read by the
// application at launch.
struct FocusFilterFile {
  // A longer file is not read.
  static constexpr std::size_t maxBytes = 64 * 1024;

  // No file: no Focus with this filter is on.
  struct NotFound {
    bool operator==(const NotFound&) const = default;
  };
  // A file that cannot be read, is too long, or does not decode; says why.
  struct Unreadable {
    std::string reason;
    bool operator==(const Unreadable&) const = default;
  };
  using ReadError = std::variant<NotFound, Unreadable>;

  static std::string standardPath();
  static Expected<FocusFilterValue, ReadError> read(const std::string& path);
  static Expected<FocusFilterValue, ReadError> read() { return read(standardPath()); }
  static std::error_code write(const FocusFilterValue& value, const std::string& path);
  static std::error_code write(const FocusFilterValue& value) { return write(value, standardPath()); }
  // Removes the file; a missing file is no error.
  static std::error_code remove(const std::string& path);
  static std::error_code remove() { return remove(standardPath()); }
};

}  // namespace vossa::app
