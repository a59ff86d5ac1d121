/*
 * Finds the device the PulseAudio server plays to by default, as a bus name and a port kind. Each
 * read opens its own connection on its own loop: a ready connection asks for the server's details,
 * their answer asks for the default sink, and the sink's description fills in the result. These
 * callbacks run inside the loop's iterations on the calling thread, so the flags they share with
 * the waiting code need no lock. A failure along the way leaves the result empty.
 */
#include <VossaBreathing/LiveAudio.h>

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <cstring>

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
    // A type not listed above becomes other, not unknown, and this matters in sinkInfo: only
    // unknown lets the sink's form factor decide.
    default: return OutputPortKind::other;
  }
}

// One read: a private connection on its own loop, asked for the server's default sink and then
// that sink's description. Gives up after a few seconds (a timer of the loop's own), so a stuck
// server answers "no device".
struct RouteRead {
  static constexpr pa_usec_t patience = 5 * PA_USEC_PER_SEC;

  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = nullptr;
  bool finished = false;
  bool gaveUp = false;
  std::optional<OutputDevice> device;

  ~RouteRead() {
    // The context has its events on the loop, so it must go before the loop does. Disconnecting a
    // live context calls state once more, which is harmless here because the members still exist.
    if (context) {
      pa_context_disconnect(context);
      pa_context_unref(context);
    }
    pa_mainloop_free(loop);
  }

  static void sinkInfo(pa_context*, const pa_sink_info* info, int last, void* self) {
    auto* read = static_cast<RouteRead*>(self);
    // PulseAudio calls this once with the sink and last at 0, then once more with last nonzero to
    // mark the end of the list or an error. Only that closing call finishes the read, after the
    // device was stored.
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
      // Dropping the operation's reference does not cancel the request, so serverInfo is still
      // called with the answer.
      pa_operation* operation = pa_context_get_server_info(context, &serverInfo, self);
      if (!operation) read->finished = true;
      else pa_operation_unref(operation);
    } else if (!PA_CONTEXT_IS_GOOD(now)) {
      read->finished = true;
    }
  }

  static void timeUp(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    static_cast<RouteRead*>(self)->gaveUp = true;
  }

  std::optional<OutputDevice> run() {
    if (!loop) return std::nullopt;
    pa_mainloop_api* api = pa_mainloop_get_api(loop);
    context = pa_context_new(api, "Vossa route");
    if (!context) return std::nullopt;
    pa_context_set_state_callback(context, &state, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return std::nullopt;
    // The limit is a moment on PulseAudio's own clock, not a span: now plus 5,000,000
    // microseconds.
    pa_time_event* limit = pa_context_rttime_new(context, pa_rtclock_now() + patience, &timeUp, this);
    if (!limit) return std::nullopt;
    // Each turn waits for the server's answer or the limit, whichever comes first.
    bool broken = false;
    while (!finished && !gaveUp && !broken) broken = pa_mainloop_iterate(loop, 1, nullptr) < 0;
    api->time_free(limit);
    // An answer that arrives in the same turn as the limit still counts, since finished alone
    // decides.
    if (!finished) return std::nullopt;
    return device;
  }
};

}  // namespace VOSSA_FILE
}  // namespace

std::optional<OutputDevice> PulseRouteReader::defaultOutputDevice() const {
  // Nothing is kept between calls, so a changed default sink shows on the next call, which may
  // block for the whole patience.
  VOSSA_FILE::RouteRead read;
  return read.run();
}

namespace LiveAudio {

Parts soundServer() {
  return {[] { return makePulseAudioEngine(); }, std::make_shared<PulseRouteReader>()};
}

}  // namespace LiveAudio

}  // namespace vossa::breathing
