#pragma once
// The per-user folder for sockets, locks and other files that live only while the user is
// logged in: $XDG_RUNTIME_DIR/app.vossa.Vossa, else /tmp/app.vossa.Vossa-<uid>.

#include <Foundation/Expected.h>

#include <string>

namespace vossa::platform {

// Makes the folder (mode 700) when it is missing and gives its path (no trailing "/"). Refuses
// with the reason a path that is a symbolic link or not a folder, a folder of another user, and
// one that group or others may enter: where anyone else can place files, sockets and locks in
// it cannot be trusted. An XDG_RUNTIME_DIR that is unset, empty or relative is not used.
Expected<std::string, std::string> runtimeFolder();

// The same checks for any folder: makes `path` (mode 700) when missing, then refuses it unless
// it is a real folder of this user closed to everyone else.
Expected<std::string, std::string> privateFolder(const std::string& path);

}  // namespace vossa::platform
