#pragma once
// Another X client on the test's display, standing for some other application: it grabs keys
// (so a test can see whether a grab of ours exists, or take keys before us) and forces the screen
// saver on and off. Each request is waited for, so the server has handled it on return.

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vossa::testsupport {

class OtherXClient {
 public:
  // Connects to DISPLAY.
  OtherXClient();
  ~OtherXClient();
  OtherXClient(const OtherXClient&) = delete;
  OtherXClient& operator=(const OtherXClient&) = delete;

  bool isConnected() const;
  // Grabs the key on the root window; gives the X error code (10 is BadAccess: someone else
  // holds it) or 0 when the grab is ours.
  int grabKey(std::uint8_t keycode, std::uint16_t modifiers);
  // Whether another client holds exactly this combination: tries the grab and lets it go again.
  bool isHeldElsewhere(std::uint8_t keycode, std::uint16_t modifiers);
  // Releases every grab this client made.
  void ungrabAll();
  // Turns the screen saver on (true) or resets it (false).
  void forceScreenSaver(bool on);
  // Asks the window manager to close a window, as its close button does (_NET_CLOSE_WINDOW).
  void closeThroughWindowManager(std::uint32_t window);

 private:
  void sync();
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  std::vector<std::pair<std::uint8_t, std::uint16_t>> grabs_;
};

// Runs a program found on PATH (argv[0]) and waits for it; true when it exited with 0.
bool runProgram(std::vector<std::string> argv);
// runProgram with xdotool and these arguments.
inline bool xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProgram(std::move(argv));
}

}  // namespace vossa::testsupport
