/*
 * Fills buffers with bytes from the kernel's random source. When the kernel refuses, randomBytes
 * ends in fatal(), while freshNameBytes falls back to bytes that are distinct but predictable, fit
 * for names and not for secrets.
 */
#include <Foundation/Random.h>

#include <Foundation/Fatal.h>

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace vossa {

namespace {
namespace VOSSA_FILE {

// False when the kernel refuses (no getrandom, a system-call filter); the bytes are then unset.
bool kernelRandomBytes(void* buffer, std::size_t size, int* error) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = getrandom(out + done, size - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    // getrandom may deliver fewer bytes than asked, so the loop continues after those already
    // written.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace VOSSA_FILE
}  // namespace

void randomBytes(void* buffer, std::size_t size) {
  int error = 0;
  if (!VOSSA_FILE::kernelRandomBytes(buffer, size, &error)) fatal(std::string("getrandom failed: ") + std::strerror(error));
}

void freshNameBytes(void* buffer, std::size_t size) {
  int error = 0;
  if (VOSSA_FILE::kernelRandomBytes(buffer, size, &error)) return;
  static std::atomic<unsigned> counter{0};
  // Process id above, counter below; the atomic increment gives concurrent calls different values.
  unsigned long long mix = (static_cast<unsigned long long>(getpid()) << 32) | ++counter;
  auto* out = static_cast<unsigned char*>(buffer);
  for (std::size_t i = 0; i < size; ++i) {
    out[i] = static_cast<unsigned char>(mix & 0xff);
    // Rotating rather than shifting repeats the eight bytes in longer buffers instead of running
    // into zeros.
    mix = mix >> 8 | mix << 56;
  }
}

}  // namespace vossa
