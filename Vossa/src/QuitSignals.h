#pragma once
// The quit requests that come as signals: SIGTERM, SIGINT and SIGHUP.
//
// The program blocks the three in main() before the QApplication or any other thread exists, so
// every thread inherits the block and none of them is ever interrupted by one; a signalfd then
// reads them on the main thread, where the quit path answers them like any other quit request.
// Children the program starts reset their signal mask (Platform's spawning does), so the block
// stays this process's own.
//
// When the quit path refuses (a commitment holds), a signal ends the process at once, as the
// signal itself would have: no clean keep-alive state is written, so the keep-alive agent sees a
// killed application and starts it again.

#include <Foundation/MainExecutor.h>

#include <array>
#include <functional>

namespace vossa::app {

inline constexpr std::array<int, 3> quitSignals{15, 2, 1};  // SIGTERM, SIGINT, SIGHUP

// Blocks the quit signals in the calling thread (and every thread it starts later). Call it first
// thing in main().
void blockQuitSignals();

// Ends the process now by `signal` with its default action (termination), skipping every
// destructor and exit handler; should the signal not end it, exits with 128 + signal.
[[noreturn]] void endAsKilledBy(int signal);

// Reads the quit signals blocked in the calling thread through a signalfd watched on the main
// executor, and hands each to `received` on the main thread. A quit signal that is not blocked is
// not watched (its default action still ends the process). Watches from construction until
// destruction; main thread only.
class QuitSignalWatch {
 public:
  QuitSignalWatch(MainExecutor& executor, std::function<void(int signal)> received);
  ~QuitSignalWatch();
  QuitSignalWatch(const QuitSignalWatch&) = delete;
  QuitSignalWatch& operator=(const QuitSignalWatch&) = delete;

  // Whether any quit signal is watched.
  bool isWatching() const { return fd_ >= 0; }

 private:
  void readAll();

  std::function<void(int)> received_;
  int fd_ = -1;
  WatchHandle watch_;
};

}  // namespace vossa::app
