# Sourced by scripts/test before the tests run.
# The secure store's live tests (label "dbus") need a Secret Service. This starts a private D-Bus
# session bus and an unlocked gnome-keyring on it, keeping its keyrings in a throw-away folder, so
# the tests never touch the user's own keyring. It exports DBUS_SESSION_BUS_ADDRESS and
# VOSSA_TEST_KEYRING=1 (the keyring is private, so the tests may use the real service name) and
# stops both daemons when scripts/test exits. A failure here never stops the test run: the live
# tests then report it.
_vossa_keyring_start() {
  command -v dbus-daemon >/dev/null 2>&1 || { echo "keyring: dbus-daemon missing" >&2; return 0; }
  command -v gnome-keyring-daemon >/dev/null 2>&1 || { echo "keyring: gnome-keyring-daemon missing" >&2; return 0; }
  VOSSA_KEYRING_DIR=$(mktemp -d /tmp/vossa-keyring-XXXXXX) || return 0
  mkdir -m 700 "$VOSSA_KEYRING_DIR/data" "$VOSSA_KEYRING_DIR/runtime"
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null) || {
    echo "keyring: could not start a D-Bus session bus" >&2; return 0; }
  VOSSA_KEYRING_BUS_PID=$(printf '%s\n' "$out" | sed -n 2p)
  export DBUS_SESSION_BUS_ADDRESS=$(printf '%s\n' "$out" | sed -n 1p)
  # Unlocking makes the "login" collection, the default one, with this throw-away password; an
  # empty password would leave no collection at all.
  printf '%s' "${VOSSA_TEST_KEYRING_PASSWORD:-vossa-test-keyring}" |
    XDG_DATA_HOME="$VOSSA_KEYRING_DIR/data" XDG_RUNTIME_DIR="$VOSSA_KEYRING_DIR/runtime" \
      gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  # Only the bus itself is asked whether the keyring has its name yet: a call sent to
  # org.freedesktop.secrets before then would have the bus start a second, locked gnome-keyring
  # from its service file, which takes the name and leaves no login collection for the tests.
  local i
  for i in $(seq 300); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
         org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' &&
       dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
         org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null | grep -q '/collection/login'; then
      VOSSA_KEYRING_PID=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
        sed -n 's/.*uint32 //p')
      export VOSSA_TEST_KEYRING=1
      return 0
    fi
    sleep 0.1
  done
  echo "keyring: gnome-keyring did not provide an unlocked login collection" >&2
}

_vossa_keyring_stop() {
  [ -n "${VOSSA_KEYRING_PID:-}" ] && kill "$VOSSA_KEYRING_PID" 2>/dev/null
  [ -n "${VOSSA_KEYRING_BUS_PID:-}" ] && kill "$VOSSA_KEYRING_BUS_PID" 2>/dev/null
  [ -n "${VOSSA_KEYRING_DIR:-}" ] && rm -rf "$VOSSA_KEYRING_DIR"
  return 0
}

_vossa_keyring_start
VOSSA_CLEANUP+=(_vossa_keyring_stop)
