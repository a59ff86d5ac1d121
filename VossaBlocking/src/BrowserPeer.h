#pragma once
// Who is on the other end of a connection to `browsers.sock`: the peer's user, and the process that
// started it (the browser that runs the native-messaging host): its name, and the executable it
// runs, which unlike the name cannot be changed by the process itself.
//
// The peer's process is held through a pidfd (SO_PEERPIDFD, else pidfd_open of the SO_PEERCRED
// pid), so its /proc entries are read only while it is known to be that process: after the reads
// the pidfd must still show it alive, and its parent must still be the one whose name was read (a
// parent that died meanwhile would have handed the peer to another process). Nothing the peer
// sends takes part.

#include <Foundation/Expected.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace vossa::blocking::browser_peer {

struct Peer {
  uid_t uid = 0;
  pid_t pid = 0;
  pid_t parentPID = 0;
  std::string parentName;  // the parent's command name from /proc/<pid>/stat
  // The parent's executable: the path /proc/<pid>/exe reads (with " (deleted)" after it when the
  // file was replaced since), and that file's device, inode and owner.
  std::string parentExecutable;
  dev_t parentExecutableDevice = 0;
  ino_t parentExecutableInode = 0;
  uid_t parentExecutableOwner = 0;
};

// Whether the peer's parent runs the executable installed at `path`: the same file (device and
// inode), or, when the browser was updated while it ran, the file that was at `path` and is now
// deleted, owned by root (nobody else can have replaced an installed browser).
bool parentRuns(const Peer& peer, const std::string& path);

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
