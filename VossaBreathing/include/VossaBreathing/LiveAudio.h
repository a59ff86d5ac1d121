#pragma once
// The session's sound on the sound server (PulseAudio): the audio engine that plays the three
// nodes through one playback stream on the default sink, and the route reader that describes the
// default sink. A program that plays breaths takes LiveAudio::soundServer() once at start and hands
// its parts to what plays and asks the route.

#include <VossaBreathing/AudioRoute.h>

#include <Platform/AudioEngine.h>

#include <functional>
#include <memory>

namespace vossa::breathing {

// The output format the engine mixes and plays in.
inline constexpr int liveOutputRate = 48000;
inline constexpr int liveOutputChannels = 2;

// A new live engine; it connects to the server when started.
std::shared_ptr<platform::AudioEngine> makePulseAudioEngine();

// Reads the default sink's bus, form factor and active port; nothing without a server or sink.
class PulseRouteReader final : public AudioRouteReader {
 public:
  std::optional<OutputDevice> defaultOutputDevice() const override;
};

namespace LiveAudio {

using EngineMaker = std::function<std::shared_ptr<platform::AudioEngine>()>;

// What breaths play through and ask the output route of.
struct Parts {
  EngineMaker engine = nullptr;                             // empty: breaths have no sound
  std::shared_ptr<const AudioRouteReader> route = nullptr;  // none: always speakers
};

// The sound server's: a new PulseAudio engine for each breath, and the PulseRouteReader.
Parts soundServer();

}  // namespace LiveAudio

// The mixer's inner step, shared by the engine's write callback and its benchmark: adds `frames`
// frames of a looped interleaved buffer at `sourceRate`, from fractional position `position`
// (advanced and wrapped), scaled by `volume`, into the stereo output. Allocates nothing.
void mixLoop(float* out, std::size_t frames, const float* samples, std::size_t sourceFrames, int sourceChannels,
             double sourceRate, double& position, float volume);
// Adds `frames` stereo frames from `in`, scaled by `volume`, into `out`.
void mixFrames(float* out, const float* in, std::size_t frames, float volume);

}  // namespace vossa::breathing
