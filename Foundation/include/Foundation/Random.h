#pragma once
// Random bytes from the kernel (getrandom), the one source for identifiers, tokens and fresh names.

#include <cstddef>

namespace vossa {

// Fills `size` bytes at `buffer` with secure random bytes, waiting at boot until the kernel's
// source is ready. Ends the process when the kernel refuses: identifiers and secrets made from
// these bytes must never be guessable. Any thread.
void randomBytes(void* buffer, std::size_t size);

// Bytes for a fresh file name, never a secret: random where the kernel gives them, else made from
// the process id and a counter of this process (the caller still creates the file exclusively).
// Any thread.
void freshNameBytes(void* buffer, std::size_t size);

}  // namespace vossa
