# Sourced by scripts/test before the tests run.
# The audio tests (label "audio") play through a private PulseAudio daemon with a null sink, so
# they never touch the machine's own sound. Its runtime folder is a throw-away one of mode 700;
# clients reach it at the exported PULSE_SERVER (VOSSA_TEST_PULSE_SERVER says it is ours, so the
# tests may load sinks and change the default one). As root (CI), a client never autospawns a
# daemon, so it is started here; where user mode refuses root, it runs in system mode. Its stop
# joins VOSSA_CLEANUP. A failure here never stops the test run: the audio tests then report it.
_vossa_pulse_start() {
  command -v pulseaudio >/dev/null 2>&1 || { echo "pulseaudio: pulseaudio missing" >&2; return 0; }
  VOSSA_PULSE_DIR=$(mktemp -d /tmp/vossa-pulse-XXXXXX) || return 0
  chmod 700 "$VOSSA_PULSE_DIR"
  mkdir -m 700 "$VOSSA_PULSE_DIR/runtime" "$VOSSA_PULSE_DIR/home"
  local socket="$VOSSA_PULSE_DIR/native" mode
  for mode in user system; do
    local extra=()
    [ "$mode" = system ] && extra=(--system --disallow-module-loading=no)
    # Off the test session bus: a daemon there would claim the sound server's bus name.
    env -u DBUS_SESSION_BUS_ADDRESS HOME="$VOSSA_PULSE_DIR/home" XDG_RUNTIME_DIR="$VOSSA_PULSE_DIR/runtime" \
    XDG_CONFIG_HOME="$VOSSA_PULSE_DIR/home" PULSE_STATE_PATH="$VOSSA_PULSE_DIR/home/state" \
      pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --log-target=stderr \
        "${extra[@]}" \
        --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
        --load="module-null-sink sink_name=vossa_null" \
        >"$VOSSA_PULSE_DIR/log" 2>&1 &
    VOSSA_PULSE_PID=$!
    local i
    for i in $(seq 50); do
      if PULSE_SERVER="unix:$socket" pactl info >/dev/null 2>&1; then
        export PULSE_SERVER="unix:$socket"
        export VOSSA_TEST_PULSE_SERVER="$PULSE_SERVER"
        return 0
      fi
      kill -0 "$VOSSA_PULSE_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$VOSSA_PULSE_PID" 2>/dev/null
    wait "$VOSSA_PULSE_PID" 2>/dev/null
    VOSSA_PULSE_PID=
  done
  echo "pulseaudio: the private daemon did not start:" >&2
  tail -5 "$VOSSA_PULSE_DIR/log" >&2
}

_vossa_pulse_stop() {
  [ -n "${VOSSA_PULSE_PID:-}" ] && kill "$VOSSA_PULSE_PID" 2>/dev/null && wait "$VOSSA_PULSE_PID" 2>/dev/null
  [ -n "${VOSSA_PULSE_DIR:-}" ] && rm -rf "$VOSSA_PULSE_DIR"
  return 0
}

_vossa_pulse_start
VOSSA_CLEANUP+=(_vossa_pulse_stop)
