/*
 * Decodes the audio stream of a file into interleaved float samples at a chosen rate and channel
 * count, using FFmpeg libraries opened at run time. open() sets up demuxer, codec and resampler,
 * decodes the stream once to count its frames and then rewinds with seek(0). After that read()
 * copies out of a buffer of converted samples and calls decodeMore() whenever it is empty.
 * Positions for seek() and frameCount_ count frames at the file's rate, while read() and outLeft
 * count them at the output rate.
 */
#include <VossaBreathing/AudioDecoder.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace vossa::breathing {

namespace {
namespace VOSSA_FILE {

// FFmpeg is opened with the first decoder, not with the program: its libraries bring some hundred
// more (video codecs, network protocols) that every start would load and relocate and that would
// stay resident, while only a breath with sound reads a file. The functions below are all the
// decoder calls; the libraries are those its headers were written for, and stay open for the
// process's life.
#define VOSSA_FFMPEG_FUNCTIONS(X) \
  X(avutil, av_channel_layout_copy) \
  X(avutil, av_channel_layout_default) \
  X(avutil, av_channel_layout_uninit) \
  X(avutil, av_frame_alloc) \
  X(avutil, av_frame_free) \
  X(avutil, av_frame_unref) \
  X(avutil, av_get_bytes_per_sample) \
  X(avutil, av_log_set_level) \
  X(avutil, av_rescale_q) \
  X(avutil, av_sample_fmt_is_planar) \
  X(avutil, av_strerror) \
  X(avcodec, av_packet_alloc) \
  X(avcodec, av_packet_free) \
  X(avcodec, av_packet_unref) \
  X(avcodec, avcodec_alloc_context3) \
  X(avcodec, avcodec_flush_buffers) \
  X(avcodec, avcodec_free_context) \
  X(avcodec, avcodec_open2) \
  X(avcodec, avcodec_parameters_to_context) \
  X(avcodec, avcodec_receive_frame) \
  X(avcodec, avcodec_send_packet) \
  X(avformat, av_find_best_stream) \
  X(avformat, av_read_frame) \
  X(avformat, av_seek_frame) \
  X(avformat, avformat_close_input) \
  X(avformat, avformat_find_stream_info) \
  X(avformat, avformat_open_input) \
  X(avformat, avformat_seek_file) \
  X(swresample, swr_alloc_set_opts2) \
  X(swresample, swr_close) \
  X(swresample, swr_convert) \
  X(swresample, swr_free) \
  X(swresample, swr_get_out_samples) \
  X(swresample, swr_init)

// One pointer for each function in the list, typed from its header declaration and bearing its
// name, so calls read like direct ones. A function must be in the list before it can be called
// here.
struct FFmpeg {
#define VOSSA_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
  VOSSA_FFMPEG_FUNCTIONS(VOSSA_FFMPEG_MEMBER)
#undef VOSSA_FFMPEG_MEMBER
};

// The functions, or why they cannot be had. Loaded once, by the first caller on any thread.
const Expected<FFmpeg, std::string>& loadedFFmpeg() {
  // A failure is kept as well: later callers get the same error, and loading is not tried again.
  static const Expected<FFmpeg, std::string> loaded = []() -> Expected<FFmpeg, std::string> {
    void* avutil = nullptr;
    void* avcodec = nullptr;
    void* avformat = nullptr;
    void* swresample = nullptr;
    // The file names carry the major version of the headers compiled against. This code reads
    // fields of FFmpeg's structs directly, and their layout may differ in another major version.
    for (auto [handle, name] : {std::pair{&avutil, "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)},
                                {&avcodec, "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)},
                                {&avformat, "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)},
                                {&swresample, "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR)}}) {
      *handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (!*handle) {
        const char* why = ::dlerror();
        return unexpected("The audio decoder cannot be loaded: " + std::string(why ? why : name));
      }
    }
    FFmpeg functions;
// The first argument names one of the local handles above; the second is both the field and the
// symbol to look up. One missing symbol fails the whole load, so code holding a loaded table need
// not check single pointers.
#define VOSSA_FFMPEG_LOAD(library, name)                                                        \
  functions.name = reinterpret_cast<decltype(functions.name)>(::dlsym(library, #name));         \
  if (!functions.name) return unexpected(std::string("The audio decoder's libraries lack " #name));
    VOSSA_FFMPEG_FUNCTIONS(VOSSA_FFMPEG_LOAD)
#undef VOSSA_FFMPEG_LOAD
    // FFmpeg's notes (a length estimated from the bit rate, ...) are no errors of ours.
    functions.av_log_set_level(AV_LOG_ERROR);
    return functions;
  }();
  return loaded;
}
#undef VOSSA_FFMPEG_FUNCTIONS

// The loaded functions; only once loadedFFmpeg() succeeded.
const FFmpeg& ff() { return *loadedFFmpeg(); }

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  // For a code it does not know, av_strerror still writes a generic text.
  ff().av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace VOSSA_FILE
}  // namespace

// Owns the FFmpeg objects of one decoder and its position in the stream. The pointers start as
// null and are filled step by step in open(), so a State may be destroyed half built.
struct AudioDecoder::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  int outRate = 0;
  int outChannels = 0;
  bool inputDone = false;    // the demuxer is at its end and the decoder was drained
  bool flushed = false;      // the resampler's delay was emptied too
  std::optional<std::int64_t> seekTarget;  // frames to drop until the first decoded frame says where it is
  std::int64_t skip = 0;                   // input frames still to drop
  // Interleaved, outChannels floats to a frame; pendingOffset has to be multiplied by outChannels
  // to index it.
  std::vector<float> pending;              // converted frames not yet read
  std::size_t pendingOffset = 0;           // in frames
  std::int64_t outLeft = INT64_MAX;        // output frames before the file's stated end

  // FFmpeg's free functions accept pointers that are still null, which covers each early return of
  // open(). ff() can be used because a State is made only after the libraries were loaded.
  ~State() {
    const auto& av = VOSSA_FILE::ff();
    av.av_frame_free(&frame);
    av.av_packet_free(&packet);
    av.swr_free(&resampler);
    av.avcodec_free_context(&codec);
    av.avformat_close_input(&format);
  }

  // Valid only once open() has chosen the stream; before that the index is -1.
  AVStream* audio() const { return format->streams[stream]; }
  double rate() const { return codec->sample_rate; }
};

AudioDecoder::AudioDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is a complete type, because the unique_ptr must be able to delete it.
AudioDecoder::~AudioDecoder() = default;

// An outRate or outChannels of 0 or less keeps the file's own value. On an early return the
// unique_ptr releases whatever was set up so far.
Expected<std::unique_ptr<AudioDecoder>, std::string> AudioDecoder::open(const std::string& path, int outRate,
                                                                        int outChannels) {
  const auto& loaded = VOSSA_FILE::loadedFFmpeg();
  if (!loaded) return unexpected(loaded.error());
  const auto& av = *loaded;
  auto state = std::make_unique<State>();
  if (const int error = av.avformat_open_input(&state->format, path.c_str(), nullptr, nullptr); error < 0)
    return unexpected(VOSSA_FILE::avError(error));
  if (const int error = av.avformat_find_stream_info(state->format, nullptr); error < 0)
    return unexpected(VOSSA_FILE::avError(error));
  const AVCodec* codec = nullptr;
  state->stream = av.av_find_best_stream(state->format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (state->stream < 0 || !codec) return unexpected(std::string("The file holds no audio"));
  state->codec = av.avcodec_alloc_context3(codec);
  if (!state->codec) return unexpected(std::string("Out of memory"));
  av.avcodec_parameters_to_context(state->codec, state->audio()->codecpar);
  if (const int error = av.avcodec_open2(state->codec, codec, nullptr); error < 0) return unexpected(VOSSA_FILE::avError(error));
  if (state->codec->sample_rate <= 0 || state->codec->ch_layout.nb_channels <= 0)
    return unexpected(std::string("The file's audio format is unknown"));
  state->outRate = outRate > 0 ? outRate : state->codec->sample_rate;
  state->outChannels = outChannels > 0 ? outChannels : state->codec->ch_layout.nb_channels;

  AVChannelLayout outLayout{};
  av.av_channel_layout_default(&outLayout, state->outChannels);
  // Some streams state only a number of channels, not which speakers they belong to; these get the
  // default layout for that number.
  AVChannelLayout inLayout{};
  if (state->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av.av_channel_layout_default(&inLayout, state->codec->ch_layout.nb_channels);
  else
    av.av_channel_layout_copy(&inLayout, &state->codec->ch_layout);
  // AV_SAMPLE_FMT_FLT is the packed float format, so all channels come out interleaved in one
  // buffer, as read() copies them. The resampler keeps its own copies of the layouts, which are
  // released right after.
  const int made = av.swr_alloc_set_opts2(&state->resampler, &outLayout, AV_SAMPLE_FMT_FLT, state->outRate, &inLayout,
                                       state->codec->sample_fmt, state->codec->sample_rate, 0, nullptr);
  av.av_channel_layout_uninit(&inLayout);
  av.av_channel_layout_uninit(&outLayout);
  if (made < 0 || av.swr_init(state->resampler) < 0) return unexpected(std::string("The audio cannot be converted"));
  state->packet = av.av_packet_alloc();
  state->frame = av.av_frame_alloc();
  if (!state->packet || !state->frame) return unexpected(std::string("Out of memory"));

  std::unique_ptr<AudioDecoder> decoder(new AudioDecoder(std::move(state)));
  // The count has to be stored before seek() runs, which clamps to it and derives outLeft from it.
  decoder->frameCount_ = decoder->countFrames();
  if (decoder->failed_ || decoder->frameCount_ <= 0) return unexpected(std::string("The file's audio does not decode"));
  // The decoder keeps the encoder's padding after the last frame; the container's length (its
  // edit list) leaves it out.
  const AVStream* audio = decoder->state_->audio();
  if (audio->duration != AV_NOPTS_VALUE && audio->duration > 0) {
    // The stated duration is in the stream's time base: 90000 units of 1/90000 s at 48000 Hz make
    // 48000 frames. If decoding counted 48640, the smaller 48000 is kept; a stated length beyond
    // the decoded one changes nothing.
    const std::int64_t stated =
        av.av_rescale_q(audio->duration, audio->time_base, AVRational{1, decoder->state_->codec->sample_rate});
    if (stated > 0) decoder->frameCount_ = std::min(decoder->frameCount_, stated);
  }
  // Counting has left the demuxer at its end and the codec drained, so nothing could be read
  // without this rewind.
  if (auto rewound = decoder->seek(0); !rewound) return unexpected(rewound.error());
  return decoder;
}

// These two describe the file, the next two what read() delivers. Positions given to seek() count
// at this rate, not at outputRate().
double AudioDecoder::sampleRate() const { return state_->rate(); }
int AudioDecoder::channels() const { return state_->codec->ch_layout.nb_channels; }
int AudioDecoder::outputRate() const { return state_->outRate; }
int AudioDecoder::outputChannels() const { return state_->outChannels; }

std::int64_t AudioDecoder::countFrames() {
  const auto& av = VOSSA_FILE::ff();
  // Decoding the whole stream once gives the exact count (encoder priming and padding are already
  // cut by the decoder); headers round or leave the length out. Nothing is kept.
  std::int64_t frames = 0;
  // Takes frames until the codec asks for input (EAGAIN), feeds it one packet and starts again.
  // The loop ends at the codec's end of stream or at an error, which sets failed_.
  for (;;) {
    const int received = av.avcodec_receive_frame(state_->codec, state_->frame);
    if (received == 0) {
      frames += state_->frame->nb_samples;
      av.av_frame_unref(state_->frame);
      continue;
    }
    if (received == AVERROR_EOF) return frames;
    if (received != AVERROR(EAGAIN)) {
      failed_ = true;
      return frames;
    }
    const int read = av.av_read_frame(state_->format, state_->packet);
    if (read < 0) {
      // A null packet tells the codec that no more input follows. It then hands out the frames it
      // still holds and finally reports AVERROR_EOF.
      av.avcodec_send_packet(state_->codec, nullptr);
      continue;
    }
    if (state_->packet->stream_index == state_->stream) {
      const int sent = av.avcodec_send_packet(state_->codec, state_->packet);
      // A damaged packet (AVERROR_INVALIDDATA) is passed over and decoding goes on with the next
      // one; other errors give up.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) failed_ = true;
    }
    av.av_packet_unref(state_->packet);
    if (failed_) return frames;
  }
}

// Moves to a frame counted at the file's rate, clamped to 0 through frameCount_. At frameCount_
// itself outLeft becomes 0, so read() returns nothing. Here only the demuxer is moved; the exact
// position is reached in decodeMore(), by dropping frames.
Expected<void, std::string> AudioDecoder::seek(std::int64_t frame) {
  const auto& av = VOSSA_FILE::ff();
  frame = std::clamp<std::int64_t>(frame, 0, frameCount_);
  const AVRational base = state_->audio()->time_base;
  const std::int64_t timestamp = av.av_rescale_q(frame, AVRational{1, state_->codec->sample_rate}, base);
  // The backward flag asks for a point at or before the target, since surplus frames can be
  // dropped but missing ones cannot be regained. If that fails, the next line goes back to
  // timestamp 0 or earlier, and more frames are dropped.
  int error = av.av_seek_frame(state_->format, state_->stream, timestamp, AVSEEK_FLAG_BACKWARD);
  if (error < 0) error = av.avformat_seek_file(state_->format, state_->stream, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD);
  if (error < 0) return unexpected(VOSSA_FILE::avError(error));
  // Flushing discards frames from the old position and also ends the codec's drained state,
  // without which it would take no packets after the end was reached.
  av.avcodec_flush_buffers(state_->codec);
  // Closing and initialising again empties the samples the resampler held back and keeps its
  // settings; otherwise sound from the old position would run into the new one.
  av.swr_close(state_->resampler);
  av.swr_init(state_->resampler);
  state_->inputDone = false;
  state_->flushed = false;
  state_->pending.clear();
  state_->pendingOffset = 0;
  state_->seekTarget = frame;
  // At 44100 Hz in and 48000 Hz out, 100 remaining frames give 108.84, rounded up to 109. Taking
  // off 1e-9 first keeps a tiny rounding error above a whole number from adding a frame.
  state_->outLeft = static_cast<std::int64_t>(
      std::ceil(static_cast<double>(frameCount_ - frame) * state_->outRate / state_->rate() - 1e-9));
  state_->skip = 0;
  failed_ = false;
  return {};
}

// Decodes until pending holds unread frames and then returns true. False means the end of the
// stream or an error; only the error sets failed_.
bool AudioDecoder::decodeMore() {
  const auto& av = VOSSA_FILE::ff();
  State& s = *state_;
  for (;;) {
    // Once the codec has been drained it is not asked again; the call goes straight to the end
    // branch.
    const int received = s.inputDone ? AVERROR_EOF : av.avcodec_receive_frame(s.codec, s.frame);
    if (received == 0) {
      AVFrame& f = *s.frame;
      if (s.seekTarget) {
        // Where this frame starts, at the file's rate; frames before the target are dropped.
        const std::int64_t pts = f.best_effort_timestamp != AV_NOPTS_VALUE ? f.best_effort_timestamp : f.pts;
        const std::int64_t at =
            pts == AV_NOPTS_VALUE ? 0 : av.av_rescale_q(pts, s.audio()->time_base, AVRational{1, s.codec->sample_rate});
        // With target 10000 and a first frame that starts at 9216, 784 frames are to be dropped. A
        // first frame that starts after the target drops none.
        s.skip = std::max<std::int64_t>(0, *s.seekTarget - at);
        s.seekTarget.reset();
      }
      const int total = f.nb_samples;
      // The amount to drop may span several decoded frames: 1500 with frames of 1024 takes all of
      // the first and 476 of the second.
      const int dropped = static_cast<int>(std::min<std::int64_t>(s.skip, total));
      s.skip -= dropped;
      const int count = total - dropped;
      if (count > 0) {
        const int bytes = av.av_get_bytes_per_sample(static_cast<AVSampleFormat>(f.format));
        const bool planar = av.av_sample_fmt_is_planar(static_cast<AVSampleFormat>(f.format));
        const int channels = f.ch_layout.nb_channels;
        const uint8_t* in[AV_NUM_DATA_POINTERS] = {};
        const int planes = planar ? channels : 1;
        // Planar audio has one buffer per channel, packed audio a single one with the channels
        // interleaved. Dropping 784 stereo frames of 4-byte samples moves each planar pointer by
        // 3136 bytes, or the one packed pointer by 6272.
        for (int p = 0; p < planes && p < AV_NUM_DATA_POINTERS; ++p)
          in[p] = f.extended_data[p] + static_cast<std::size_t>(dropped) * bytes * (planar ? 1 : channels);
        // This is an upper bound that includes what the resampler still holds. The buffer grows to
        // it and is then cut to the frames really written; a failed conversion counts as none.
        const int room = av.swr_get_out_samples(s.resampler, count);
        const std::size_t before = s.pending.size();
        s.pending.resize(before + static_cast<std::size_t>(room) * s.outChannels);
        auto* out = reinterpret_cast<uint8_t*>(s.pending.data() + before);
        const int converted = av.swr_convert(s.resampler, &out, room, in, count);
        s.pending.resize(before + static_cast<std::size_t>(std::max(converted, 0)) * s.outChannels);
      }
      av.av_frame_unref(s.frame);
      // The resampler may hold back all of a short input, and a frame may be dropped whole; then
      // decoding goes on.
      if (s.pending.size() > s.pendingOffset * s.outChannels) return true;
      continue;
    }
    if (received == AVERROR_EOF) {
      s.inputDone = true;
      if (s.flushed) return false;
      // Set before the flush, so that the next call returns false instead of flushing again.
      s.flushed = true;
      const int room = av.swr_get_out_samples(s.resampler, 0);
      if (room <= 0) return false;
      const std::size_t before = s.pending.size();
      s.pending.resize(before + static_cast<std::size_t>(room) * s.outChannels);
      auto* out = reinterpret_cast<uint8_t*>(s.pending.data() + before);
      // Null input makes the resampler give out its delayed samples, the last bit of sound when
      // the rate is converted.
      const int converted = av.swr_convert(s.resampler, &out, room, nullptr, 0);
      s.pending.resize(before + static_cast<std::size_t>(std::max(converted, 0)) * s.outChannels);
      return converted > 0;
    }
    if (received != AVERROR(EAGAIN)) {
      failed_ = true;
      return false;
    }
    const int read = av.av_read_frame(s.format, s.packet);
    if (read < 0) {
      av.avcodec_send_packet(s.codec, nullptr);
      continue;
    }
    if (s.packet->stream_index == s.stream) {
      const int sent = av.avcodec_send_packet(s.codec, s.packet);
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
        av.av_packet_unref(s.packet);
        failed_ = true;
        return false;
      }
    }
    av.av_packet_unref(s.packet);
  }
}

// Writes up to maxFrames interleaved frames, so out needs room for maxFrames times
// outputChannels() floats. A smaller result means the end of the audio or a decoding error.
std::size_t AudioDecoder::read(float* out, std::size_t maxFrames) {
  State& s = *state_;
  std::size_t done = 0;
  // Cuts the request at the end that seek() worked out, so padding the codec decodes after it is
  // not delivered.
  maxFrames = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(maxFrames), s.outLeft));
  while (done < maxFrames) {
    std::size_t available = s.pending.size() / s.outChannels - s.pendingOffset;
    // The buffer is cleared only when it has been read completely; until then pendingOffset
    // advances and no samples have to be shifted.
    if (available == 0) {
      s.pending.clear();
      s.pendingOffset = 0;
      if (!decodeMore()) break;
      continue;
    }
    const std::size_t take = std::min(available, maxFrames - done);
    std::memcpy(out + done * s.outChannels, s.pending.data() + s.pendingOffset * s.outChannels,
                take * s.outChannels * sizeof(float));
    s.pendingOffset += take;
    s.outLeft -= static_cast<std::int64_t>(take);
    done += take;
  }
  return done;
}

}  // namespace vossa::breathing
