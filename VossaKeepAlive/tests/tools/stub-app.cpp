// The keep-alive tests' stand-in for the application. Placed at <bundle>/Contents/MacOS/Vossa, it
// writes its arguments (one per line) to $VOSSA_STUB_RECORDS/start-<pid>, then waits until it is
// killed.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* folder = std::getenv("VOSSA_STUB_RECORDS");
  if (folder != nullptr) {
    std::string text;
    for (int i = 1; i < argc; ++i) text += std::string(argv[i]) + "\n";
    std::string path = std::string(folder) + "/start-" + std::to_string(::getpid());
    std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      (void)!::write(fd, text.data(), text.size());
      ::close(fd);
      ::rename(temporary.c_str(), path.c_str());
    }
  }
  for (;;) ::pause();
}
