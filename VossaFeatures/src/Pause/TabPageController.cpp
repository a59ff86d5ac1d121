/*
 * Serves the pause that appears as a page in the browser, through three callbacks set on the
 * watcher owner: one for the markup, one for events and one for resources. A finished breath
 * becomes a record that is held under the reach's id and given to the model; mood and open events
 * look it up there, so they do nothing unless a finished event came first. Resource paths lead to
 * a session timeline, a font, a stored audio file or a loop decoded to WAV. A request that matches
 * nothing, or whose file cannot be read, yields no response.
 */
#include <VossaFeatures/Pause/TabPageController.h>
#include <VossaFeatures/Pause/TabPageRenderer.h>

#include <VossaAppCore/AppModel.h>
#include <VossaBreathing/AudioDecoder.h>
#include <VossaDesign/LanguageType.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/RawValue.h>
#include <DomainModel/UnlockWindow.h>
#include <Foundation/Bundle.h>
#include <Foundation/JSON.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <variant>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

using Response = blocking::TabPageServer::Response;

constexpr std::string_view pauseSuffix = "-pause";
constexpr std::string_view featuresBundle = "VossaKit_VossaFeatures.bundle";
constexpr std::string_view japaneseFontPrefix = "MPLUSRounded1c-";

// The lengths the page offers, as the breath lengths they are.
std::optional<domain::BreathLength> offeredLength(std::int64_t minutes) {
  switch (minutes) {
    case 1: return domain::BreathLength::one;
    case 3: return domain::BreathLength::three;
    case 5: return domain::BreathLength::five;
    default: return std::nullopt;
  }
}

// The minutes come from the page's event, so a number outside the three cases, such as 60, gives
// none and the caller opens nothing.
std::optional<domain::UnlockWindow> offeredWindow(std::int64_t minutes) {
  switch (minutes) {
    case 5: return domain::UnlockWindow::five;
    case 10: return domain::UnlockWindow::ten;
    case 15: return domain::UnlockWindow::fifteen;
    default: return std::nullopt;
  }
}

// The whole file, or none when it cannot be opened or read.
std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  // An empty file sets the fail bit on bytes, which is not checked, so it comes back as an empty
  // string rather than none.
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

std::optional<Response> fileAnswer(const std::optional<std::string>& path, std::string_view type) {
  if (!path) return std::nullopt;
  auto bytes = readFile(*path);
  if (!bytes) return std::nullopt;
  return Response{200, std::string(type), std::move(*bytes)};
}

// The pointer leads into the query map and lasts only as long as that entry does. A field that is
// present but empty gives a pointer to an empty string, not null.
const std::string* field(const std::map<std::string, std::string>& query, const std::string& name) {
  auto it = query.find(name);
  return it == query.end() ? nullptr : &it->second;
}

// A font file name as the page asks for it: no folder part, no hidden file, no control character.
bool isFontName(std::string_view name) {
  // The leading-dot test also turns away "..".
  if (name.empty() || name.front() == '.') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // the cast lets UTF-8 names through.
    const auto u = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || u < 0x20 || u == 0x7F;
  });
}

std::optional<Response> font(std::string_view name, const TabPageController::ResourcePlaces& places) {
  if (!isFontName(name)) return std::nullopt;
  const std::string file(name);
  if (name.starts_with(japaneseFontPrefix) && name.ends_with(".ttf")) {
    // A miss here falls through, but a .ttf name cannot match the .woff2 test below, so it ends
    // without an answer.
    if (auto answer = fileAnswer(places.applicationFonts + "/" + file, "font/ttf")) return answer;
  }
  if (name.ends_with(".woff2")) return fileAnswer(places.featureFonts + "/" + file, "font/woff2");
  return std::nullopt;
}

std::optional<Response> timeline(const std::map<std::string, std::string>& query,
                                 const TabPageController::ResourcePlaces& places) {
  const std::string* name = field(query, "session");
  auto session = name ? TabPageController::session(*name) : std::nullopt;
  if (!session) return std::nullopt;
  const breathing::SessionScript script = places.sessions.script(session->first, session->second);
  auto json = json::encodeWith(json::DateStrategy::secondsSince2001, json::Formatting::compact,
                               [&](json::Encoder& e) { script.toJSON(e); });
  if (!json) return std::nullopt;
  return Response{200, "application/json", std::move(*json)};
}

std::optional<Response> audio(std::string_view name, const std::map<std::string, std::string>& query,
                              const TabPageController::ResourcePlaces& places) {
  // Ambience comes first because it belongs to no session; the other sounds need a valid session
  // field.
  if (name == "ambience") {
    const std::string* raw = field(query, "name");
    auto ambience = raw ? domain::fromRawValue<domain::Ambience>(std::string_view(*raw)) : std::nullopt;
    if (!ambience) return std::nullopt;
    auto path = places.sessions.ambienceURL(*ambience);
    if (!path) return std::nullopt;
    // The loop is decoded and sent as WAV, while tones and voice go out with the bytes of their
    // files.
    auto wav = TabPageController::wavFile(*path);
    if (!wav) return std::nullopt;
    return Response{200, "audio/wav", std::move(*wav)};
  }
  const std::string* sessionName = field(query, "session");
  auto session = sessionName ? TabPageController::session(*sessionName) : std::nullopt;
  if (!session) return std::nullopt;
  // The tones depend on the session key alone, so a "-pause" suffix in the query changes nothing
  // here, though it does select the voice file's variant.
  if (name == "tones") return fileAnswer(places.sessions.tonesURL(session->first), "audio/mp4");
  if (name == "voice") {
    const std::string* raw = field(query, "voice");
    auto voice = raw ? domain::fromRawValue<domain::Voice>(std::string_view(*raw)) : std::nullopt;
    if (!voice) return std::nullopt;
    return fileAnswer(places.sessions.voiceURL(session->first, *voice, session->second), "audio/mp4");
  }
  return std::nullopt;
}

// Writes the low byte first, whatever the host's byte order: 44100 (0xAC44) in four bytes becomes
// 44 AC 00 00. Bits above the given width are dropped.
void putLE(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace VOSSA_FILE
}  // namespace

TabPageController::TabPageController(appcore::AppModel& model, blocking::BrowserWatcherOwner& blocking)
    : model_(model) {
  blocking.tabPageHTML = guarded(alive_, [this](const blocking::Reach& reach, const blocking::TabPageLinks& links) {
    return TabPageRenderer::html(reach, links, model_);
  });
  blocking.onTabPageEvent = guarded(alive_, [this](const blocking::Reach& reach, const blocking::TabPageEvent& event) {
    handle(reach, event);
  });
  // Needs no tie to alive_, since it captures nothing and calls a static lookup.
  blocking.tabPageResource = [](const std::string& path, const std::map<std::string, std::string>& query) {
    return resource(path, query);
  };
}

// The pointer leads into breaths_, so use it before the next hold or release, which may move or
// erase the record.
const domain::BreathRecord* TabPageController::heldBreath(const UUID& reach) const {
  auto it = std::find_if(breaths_.begin(), breaths_.end(), [&](const auto& item) { return item.first == reach; });
  return it == breaths_.end() ? nullptr : &it->second;
}

void TabPageController::hold(const UUID& reach, const domain::BreathRecord& record) {
  // Releasing first keeps one record per reach and moves a repeated reach to the back, so the
  // front is the oldest. It also frees a place, so a repeat at the limit does not push out another
  // reach's breath.
  release(reach);
  if (breaths_.size() >= maxHeldBreaths) breaths_.erase(breaths_.begin());
  breaths_.emplace_back(reach, record);
}

std::optional<domain::BreathRecord> TabPageController::release(const UUID& reach) {
  auto it = std::find_if(breaths_.begin(), breaths_.end(), [&](const auto& item) { return item.first == reach; });
  if (it == breaths_.end()) return std::nullopt;
  domain::BreathRecord record = std::move(it->second);
  breaths_.erase(it);
  return record;
}

void TabPageController::handle(const blocking::Reach& reach, const blocking::TabPageEvent& event) {
  using Event = blocking::TabPageEvent;
  if (const auto* e = event.as<Event::Finished>()) return finished(reach, *e);
  if (const auto* e = event.as<Event::StayOff>()) {
    // With the record dropped, a later mood or open event for this reach has no effect until
    // another breath finishes.
    release(reach.id);
    model_.stayOff(reach, e->fromCheckIn ? domain::StayedOffSource::checkIn : domain::StayedOffSource::picker);
    return;
  }
  if (const auto* e = event.as<Event::Mood>()) {
    const domain::BreathRecord* held = heldBreath(reach.id);
    auto mood = domain::fromRawValue<domain::Mood>(std::string_view(e->mood));
    // The record stays held after a mood, so the page can still open a window afterwards.
    if (held && mood) model_.setMood(*mood, *held);
    return;
  }
  if (const auto* e = event.as<Event::Open>()) {
    // The page offers lengths only after a completed breath; anything else opens nothing.
    auto held = release(reach.id);
    // The breath is already released by now, so an open event uses it up even if the minutes fit
    // no window or the breath was not completed.
    auto window = VOSSA_FILE::offeredWindow(e->minutes);
    if (held && held->completed && window) model_.open(reach, *window);
    return;
  }
}

void TabPageController::finished(const blocking::Reach& reach, const blocking::TabPageEvent::Finished& event) {
  auto length = VOSSA_FILE::offeredLength(event.minutes);
  if (!length) return;
  // The page reports the time, so NaN, infinite and negative values count as 0, and the next line
  // caps the rest at the chosen length: 500 seconds reported for 3 minutes become 180.
  double seconds = std::isfinite(event.seconds) && event.seconds > 0 ? event.seconds : 0;
  seconds = std::min(seconds, static_cast<double>(event.minutes) * 60);
  const domain::BreathRecord record(UUID(), domain::SessionKey{domain::BreathStyle::calm, *length},
                                    domain::BreathEntry::pause, model_.env().clocks->now() - seconds, seconds,
                                    event.completed, std::nullopt);
  hold(reach.id, record);
  model_.recordBreath(record);
}

// ---- Resources ----

const TabPageController::ResourcePlaces& TabPageController::ResourcePlaces::process() {
  // Built on the first call and kept for the life of the process, so the folders are looked up
  // once.
  static const ResourcePlaces places{
      breathing::SessionLibrary::resources(),
      design::LanguageType::bundleFontsFolder().value_or(std::string()),
      findResourceBundle(VOSSA_FILE::featuresBundle, resourceFolderCandidates()).value_or(std::string()) + "/Fonts",
  };
  return places;
}

std::optional<std::pair<domain::SessionKey, breathing::SessionVariant>> TabPageController::session(
    std::string_view name) {
  auto variant = breathing::SessionVariant::standard;
  // The suffix selects the variant and is cut off before the comparison, because file stems are
  // matched whole. The result carries a known key, never the text of the request.
  if (name.ends_with(VOSSA_FILE::pauseSuffix)) {
    name.remove_suffix(VOSSA_FILE::pauseSuffix.size());
    variant = breathing::SessionVariant::pause;
  }
  for (const domain::SessionKey& key : domain::SessionKey::all())
    if (key.fileStem() == name) return std::pair{key, variant};
  return std::nullopt;
}

std::optional<blocking::TabPageServer::Response> TabPageController::resource(
    const std::string& path, const std::map<std::string, std::string>& query) {
  return resource(path, query, ResourcePlaces::process());
}

std::optional<blocking::TabPageServer::Response> TabPageController::resource(
    const std::string& path, const std::map<std::string, std::string>& query, const ResourcePlaces& places) {
  const std::string_view p(path);
  if (p == "/timeline") return VOSSA_FILE::timeline(query, places);
  // Both "/audio/" and "/fonts/" are seven characters long, hence the same offset here and below.
  if (p.starts_with("/audio/")) return VOSSA_FILE::audio(p.substr(7), query, places);
  if (p.starts_with("/fonts/")) return VOSSA_FILE::font(p.substr(7), places);
  return std::nullopt;
}

// ---- WAV ----

std::optional<std::string> TabPageController::wavHeader(std::uint64_t frames, int channels, double rate) {
  constexpr std::uint64_t limit = 0xFFFFFFFFull;
  if (channels <= 0 || channels > 65535) return std::nullopt;
  // Written as negated comparisons so that NaN, which fails every comparison, is refused as well.
  if (!(rate > 0) || !(rate < 4294967296.0)) return std::nullopt;
  const auto c = static_cast<std::uint64_t>(channels);
  const auto r = static_cast<std::uint64_t>(rate);
  // Dividing the limit avoids multiplying a huge frame count past 64 bits. The check after it
  // makes room for the 36 header bytes: in stereo, 1073741823 frames pass here but are refused
  // there, and 1073741814 is the most that fits.
  if (frames > limit / (c * 2)) return std::nullopt;
  const std::uint64_t data = frames * c * 2;
  if (data + 36 > limit || r * c * 2 > limit) return std::nullopt;
  std::string h;
  h.reserve(44);
  h += "RIFF";
  // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes, so 1000 bytes
  // of samples give 1036.
  VOSSA_FILE::putLE(h, data + 36, 4);
  h += "WAVEfmt ";
  // The format chunk is 16 bytes long: format 1 (integer PCM), channels, rate, bytes per second,
  // bytes per frame and bits per sample. Stereo at 48000 gives 192000 bytes per second and 4 per
  // frame.
  VOSSA_FILE::putLE(h, 16, 4);
  VOSSA_FILE::putLE(h, 1, 2);
  VOSSA_FILE::putLE(h, c, 2);
  VOSSA_FILE::putLE(h, r, 4);
  VOSSA_FILE::putLE(h, r * c * 2, 4);
  VOSSA_FILE::putLE(h, c * 2, 2);
  VOSSA_FILE::putLE(h, 16, 2);
  h += "data";
  VOSSA_FILE::putLE(h, data, 4);
  return h;
}

// Scales by 32767 on both sides, so 0.5 becomes 16384 and anything at or below -1 becomes -32767;
// -32768 is not produced. NaN is caught first because lround has no defined result for it.
std::int16_t TabPageController::wavSample(float x) {
  if (std::isnan(x)) return 0;
  if (x >= 1.0f) return 32767;
  return static_cast<std::int16_t>(std::lround(std::max(x, -1.0f) * 32767.0f));
}

void TabPageController::appendWAVSamples(std::span<const float> samples, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + samples.size() * 2);
  char* to = out.data() + start;
  for (float x : samples) {
    // The unsigned form makes the shift below plain for negative samples: -32767 is 0x8001 and is
    // written as 01 80.
    const auto v = static_cast<std::uint16_t>(wavSample(x));
    *to++ = static_cast<char>(v & 0xFF);
    *to++ = static_cast<char>(v >> 8);
  }
}

std::optional<std::string> TabPageController::wavFile(const std::string& path) {
  auto opened = breathing::AudioDecoder::open(path);
  if (!opened) return std::nullopt;
  breathing::AudioDecoder& decoder = **opened;
  const int channels = decoder.channels();
  const double rate = decoder.sampleRate();
  const std::int64_t expected = decoder.frameCount();
  // Tries the header with the announced count before any memory is taken. This refuses loops too
  // long for WAV and bad channel counts, which the sizes below rely on.
  if (expected < 0 || !wavHeader(static_cast<std::uint64_t>(expected), channels, rate)) return std::nullopt;

  // Converted a block at a time straight into the answer, so the loop is never held as floats.
  std::string out(44, '\0');
  out.reserve(44 + static_cast<std::size_t>(expected) * static_cast<std::size_t>(channels) * 2);
  constexpr std::size_t blockFrames = 16384;
  std::vector<float> block(blockFrames * static_cast<std::size_t>(channels));
  std::uint64_t frames = 0;
  // read counts frames, not samples, so the span is got times the channels. Zero ends the loop at
  // the end of the file and on an error alike, which is why failed is asked afterwards.
  while (std::size_t got = decoder.read(block.data(), blockFrames)) {
    appendWAVSamples(std::span<const float>(block.data(), got * static_cast<std::size_t>(channels)), out);
    frames += got;
  }
  if (decoder.failed()) return std::nullopt;
  // The sizes come from the frames really decoded, which may differ from the announced count, and
  // the header then replaces the 44 zero bytes kept for it at the front.
  auto header = wavHeader(frames, channels, rate);
  if (!header) return std::nullopt;
  std::copy(header->begin(), header->end(), out.begin());
  return out;
}

}  // namespace vossa::features
