# Sourced by scripts/test before the tests run.
# The helper's reopen-as-user tests run programs as two ordinary users, uid 4242 and 4243 (each
# with a group of the same number, named vossatest4242 and vossatest4243). They are never added
# to the machine: as root, the tests run in a mount namespace of their own in which copies of
# /etc/passwd and /etc/group that add the two users are bind-mounted over the real ones, so the
# machine's files stay as they were. Without root the tests that need the users skip and say why.
# A failure here never stops the test run: those tests then report it.
_vossa_test_users_start() {
  [ "$(id -u)" -eq 0 ] || return 0
  command -v unshare >/dev/null 2>&1 || { echo "test users: unshare missing" >&2; return 0; }
  VOSSA_TEST_USERS_DIR=$(mktemp -d /tmp/vossa-testusers-XXXXXX) || return 0
  cp /etc/passwd /etc/group "$VOSSA_TEST_USERS_DIR/" || return 0
  local uid
  for uid in 4242 4243; do
    getent group "$uid" >/dev/null 2>&1 || echo "vossatest$uid:x:$uid:" >>"$VOSSA_TEST_USERS_DIR/group"
    getent passwd "$uid" >/dev/null 2>&1 ||
      echo "vossatest$uid:x:$uid:$uid::/nonexistent:/usr/sbin/nologin" >>"$VOSSA_TEST_USERS_DIR/passwd"
  done
  chmod 644 "$VOSSA_TEST_USERS_DIR/passwd" "$VOSSA_TEST_USERS_DIR/group"
  # Inside the namespace: the copies over the real files, and an empty name-service cache folder
  # so that lookups read them rather than a running nscd's answers; then the tests.
  VOSSA_TEST_WRAPPER+=(unshare --mount --propagation private -- sh -c '
    if mount --bind "$0/passwd" /etc/passwd && mount --bind "$0/group" /etc/group; then
      for d in /run/nscd /var/run/nscd; do [ -d "$d" ] && mount -t tmpfs none "$d" 2>/dev/null; done
    else
      echo "test users: could not bind-mount the copies of /etc/passwd and /etc/group" >&2
    fi
    exec "$@"' "$VOSSA_TEST_USERS_DIR")
}

_vossa_test_users_stop() {
  [ -n "${VOSSA_TEST_USERS_DIR:-}" ] && rm -rf "$VOSSA_TEST_USERS_DIR"
  return 0
}

_vossa_test_users_start
VOSSA_CLEANUP+=(_vossa_test_users_stop)
