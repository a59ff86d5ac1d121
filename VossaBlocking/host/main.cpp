// vossa-browser-host: the native-messaging host that our browser extension connects to. The
// browser starts it with the extension's origin as its argument (ignored: the application names
// the browser after this process's parent, never after anything said here).

#include <VossaBlocking/BrowserHost.h>

#include <cstdio>

int main() {
  auto socket = vossa::blocking::browserSocketPath();
  if (!socket) {
    std::fprintf(stderr, "vossa-browser-host: %s\n", socket.error().c_str());
    return 1;
  }
  return vossa::blocking::runBrowserHost(0, 1, *socket);
}
