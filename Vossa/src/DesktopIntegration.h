#pragma once
// The application's desktop entry, which makes it the handler of its URL scheme: launchers and
// xdg-open start "<executable> <link>" for a link, and the window manager ties its windows to the
// entry through their WM_CLASS. The primary writes it on each start (only when it changed), makes
// it the user's default handler of "x-scheme-handler/<scheme>" in mimeapps.list, and refreshes the
// MIME cache of the folder when update-desktop-database is present.

#include <Foundation/Expected.h>

#include <optional>
#include <string>
#include <string_view>

namespace vossa::app {

// The class half of the WM_CLASS Qt gives the application's windows: the application name.
inline constexpr std::string_view windowClass = "Vossa";

// "app.vossa.Vossa.desktop": the entry's file name, which names the application by its bundle
// identifier wherever windows are matched to entries.
std::string desktopEntryID();

// The entry's text for the executable at `executable`, with the icon file when there is one.
// Refused, with the reason, for a path that cannot stand in an Exec line (a control character,
// invalid UTF-8).
Expected<std::string, std::string> schemeHandlerEntryText(const std::string& executable,
                                                          const std::optional<std::string>& icon);

// mimeapps.list text in which `entryID` is the first default application of `mimeType` (in the
// "[Default Applications]" group, made when missing); every other line stays as it was.
std::string withDefaultApplication(std::string_view mimeapps, std::string_view mimeType, std::string_view entryID);

struct DesktopPlaces {
  std::string dataHome;    // $XDG_DATA_HOME: the entry goes into its "applications" folder
  std::string configHome;  // $XDG_CONFIG_HOME: mimeapps.list
  static DesktopPlaces current();
};

// How long update-desktop-database may run: it can block for good (opening a FIFO named
// "*.desktop" in the folder).
inline constexpr double desktopDatabaseSeconds = 10;

// Runs update-desktop-database on `folder`, stopping it (and what it started) after `seconds`;
// gives the line to log: empty when it ended well and said nothing, else its status and what it
// printed, on one line and cut to 1 KiB, or why it did not run or that it was stopped.
std::string refreshDesktopDatabase(const std::string& folder, double seconds);

// Writes the entry and the default-handler line where they differ from what is there, then runs
// update-desktop-database on the folder (refreshDesktopDatabase, on a thread of its own, its line
// logged) when the entry was written and the program is present. Gives whether the entry was
// written, or why nothing could be.
Expected<bool, std::string> registerSchemeHandler(const std::string& executable, const std::optional<std::string>& icon,
                                                  const DesktopPlaces& places);

}  // namespace vossa::app
