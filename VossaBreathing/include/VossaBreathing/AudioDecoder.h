#pragma once
// Reads an audio file (AAC in ".m4a", PCM in ".caf", anything FFmpeg reads) as interleaved 32-bit
// float frames, either at the file's own rate and channels or converted to a fixed output format.
// Frame positions (seek, frameCount) are always counted at the file's own rate. One decoder is
// used by one thread at a time.

#include <Foundation/Expected.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vossa::breathing {

class AudioDecoder {
 public:
  // Opens the file and its first audio stream; `outRate`/`outChannels` of 0 keep the file's own.
  static Expected<std::unique_ptr<AudioDecoder>, std::string> open(const std::string& path, int outRate = 0,
                                                                   int outChannels = 0);
  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  double sampleRate() const;
  int channels() const;
  int outputRate() const;
  int outputChannels() const;
  // The file's length in frames at its own rate (from its header, or counted by decoding when the
  // header has none).
  std::int64_t frameCount() const { return frameCount_; }

  // Goes to a frame of the file (at its own rate); the next read starts exactly there.
  Expected<void, std::string> seek(std::int64_t frame);
  // Reads up to `maxFrames` output frames into `out`; 0 at the end of the file or on a decoding
  // error (then `failed()` is true).
  std::size_t read(float* out, std::size_t maxFrames);
  bool failed() const { return failed_; }

 private:
  struct State;
  explicit AudioDecoder(std::unique_ptr<State> state);
  bool decodeMore();
  std::int64_t countFrames();

  std::unique_ptr<State> state_;
  std::int64_t frameCount_ = 0;
  bool failed_ = false;
};

}  // namespace vossa::breathing
