#pragma once
// Who is on the other end of a connection to `browsers.sock`: the peer's user, and the name of the
// process that started it (the browser that runs the native-messaging host).
//
// The peer's process is held through a pidfd (SO_PEERPIDFD, else pidfd_open of the SO_PEERCRED
// pid), so its /proc entries are read only while it is known to be that process: after the reads
// the pidfd must still show it alive, and its parent must still be the one whose name was read (a
// parent that died meanwhile would have handed the peer to another process). Nothing the peer
// sends takes part.

#include <Foundation/Expected.h>

#include <sys/types.h>

#include <string>

namespace vossa::blocking::browser_peer {

struct Peer {
  uid_t uid = 0;
  pid_t pid = 0;
  pid_t parentPID = 0;
  std::string parentName;  // the parent's command name from /proc/<pid>/stat
};

// The peer of a connected Unix stream socket; refused with the reason when its process cannot be
// read safely (gone, or changed while it was read).
Expected<Peer, std::string> identify(int socketFD);

// The parent's pid and the command name in the text of a /proc/<pid>/stat file; none when the
// text is not of that shape. The name may hold spaces and parentheses: it runs from the first "("
// to the last ")".
struct StatFields {
  std::string name;
  pid_t parentPID = 0;
};
Expected<StatFields, std::string> parseStat(std::string_view text);

}  // namespace vossa::blocking::browser_peer
