#pragma once
// Reading the events of an inotify descriptor that watches one folder, for whoever follows one
// file in it (a file that is replaced by a rename is followed through its folder).

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace vossa {

// Reads every pending event of a non-blocking inotify descriptor; true when one of them concerned
// the entry `name` in the watched folder, the folder itself (moved, removed, no longer watched),
// or when events were lost.
inline bool readFolderEvents(int inotifyFD, std::string_view name) {
  alignas(inotify_event) char buffer[4096];
  bool concerned = false;
  for (;;) {
    const ssize_t length = ::read(inotifyFD, buffer, sizeof buffer);
    if (length <= 0) {
      if (length < 0 && errno == EINTR) continue;
      break;
    }
    for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      const std::string_view entry = event->len ? std::string_view(event->name) : std::string_view();
      if (entry == name || (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW | IN_IGNORED))) concerned = true;
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return concerned;
}

}  // namespace vossa
