#include <VossaBreathing/LiveAudio.h>

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstring>
#include <mutex>

namespace vossa::breathing {

namespace {
namespace VOSSA_FILE {

OutputPortKind portKind(const pa_sink_port_info* port) {
  if (!port) return OutputPortKind::unknown;
  switch (port->type) {
    case PA_DEVICE_PORT_TYPE_SPEAKER: return OutputPortKind::speaker;
    case PA_DEVICE_PORT_TYPE_HEADPHONES: return OutputPortKind::headphones;
    case PA_DEVICE_PORT_TYPE_HEADSET:
    case PA_DEVICE_PORT_TYPE_HANDSET:
    case PA_DEVICE_PORT_TYPE_EARPIECE: return OutputPortKind::headset;
    case PA_DEVICE_PORT_TYPE_HDMI: return OutputPortKind::hdmi;
    case PA_DEVICE_PORT_TYPE_LINE: return OutputPortKind::lineOut;
    case PA_DEVICE_PORT_TYPE_UNKNOWN: return OutputPortKind::unknown;
    default: return OutputPortKind::other;
  }
}

// One read: a private connection on its own loop, asked for the server's default sink and then
// that sink's description. Gives up after a few seconds, so a stuck server answers "no device".
struct RouteRead {
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = nullptr;
  bool finished = false;
  std::optional<OutputDevice> device;

  ~RouteRead() {
    if (context) {
      pa_context_disconnect(context);
      pa_context_unref(context);
    }
    pa_mainloop_free(loop);
  }

  static void sinkInfo(pa_context*, const pa_sink_info* info, int last, void* self) {
    auto* read = static_cast<RouteRead*>(self);
    if (last != 0 || !info) {
      read->finished = true;
      return;
    }
    OutputDevice device;
    if (const char* bus = pa_proplist_gets(info->proplist, PA_PROP_DEVICE_BUS)) device.bus = bus;
    device.activePort = portKind(info->active_port);
    if (device.activePort == OutputPortKind::unknown) {
      // Without a typed port, the sink's form factor says whether it is worn.
      if (const char* form = pa_proplist_gets(info->proplist, PA_PROP_DEVICE_FORM_FACTOR)) {
        if (std::strcmp(form, "headphone") == 0) device.activePort = OutputPortKind::headphones;
        else if (std::strcmp(form, "headset") == 0 || std::strcmp(form, "handset") == 0) device.activePort = OutputPortKind::headset;
        else if (std::strcmp(form, "speaker") == 0 || std::strcmp(form, "internal") == 0) device.activePort = OutputPortKind::speaker;
      }
    }
    read->device = device;
  }

  static void serverInfo(pa_context* context, const pa_server_info* info, void* self) {
    auto* read = static_cast<RouteRead*>(self);
    if (!info || !info->default_sink_name) {
      read->finished = true;
      return;
    }
    pa_operation* operation = pa_context_get_sink_info_by_name(context, info->default_sink_name, &sinkInfo, self);
    if (!operation) read->finished = true;
    else pa_operation_unref(operation);
  }

  static void state(pa_context* context, void* self) {
    auto* read = static_cast<RouteRead*>(self);
    const auto now = pa_context_get_state(context);
    if (now == PA_CONTEXT_READY) {
      pa_operation* operation = pa_context_get_server_info(context, &serverInfo, self);
      if (!operation) read->finished = true;
      else pa_operation_unref(operation);
    } else if (!PA_CONTEXT_IS_GOOD(now)) {
      read->finished = true;
    }
  }

  std::optional<OutputDevice> run() {
    if (!loop) return std::nullopt;
    context = pa_context_new(pa_mainloop_get_api(loop), "Vossa route");
    if (!context) return std::nullopt;
    pa_context_set_state_callback(context, &state, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
      if (pa_mainloop_prepare(loop, 100000) < 0 || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
        return std::nullopt;
    }
    if (!finished) return std::nullopt;
    return device;
  }
};

std::mutex makerMutex;
LiveAudio::EngineMaker installedMaker;

}  // namespace VOSSA_FILE
}  // namespace

std::optional<OutputDevice> PulseRouteReader::defaultOutputDevice() const {
  VOSSA_FILE::RouteRead read;
  return read.run();
}

namespace LiveAudio {

void install() {
  AudioRoute::installReader(std::make_shared<PulseRouteReader>());
  std::lock_guard lock(VOSSA_FILE::makerMutex);
  VOSSA_FILE::installedMaker = [] { return makePulseAudioEngine(); };
}

EngineMaker engineMaker() {
  std::lock_guard lock(VOSSA_FILE::makerMutex);
  return VOSSA_FILE::installedMaker;
}

}  // namespace LiveAudio

}  // namespace vossa::breathing
