# Sourced by scripts/test before the tests run.
# The helper's reopen-as-user tests run programs as two ordinary users, uid 4242 and 4243
# (each with a group of the same number). Creating them needs root; without root the tests that
# need them skip and say why. Idempotent and quiet; a failure never stops the test run.
if [ "$(id -u)" -eq 0 ]; then
  for _vossa_uid in 4242 4243; do
    getent passwd "$_vossa_uid" >/dev/null 2>&1 && continue
    if ! getent group "$_vossa_uid" >/dev/null 2>&1; then
      groupadd -g "$_vossa_uid" "vossatest$_vossa_uid" >/dev/null 2>&1 || true
    fi
    useradd -u "$_vossa_uid" -g "$_vossa_uid" -M -d "/nonexistent" -s /usr/sbin/nologin \
      "vossatest$_vossa_uid" >/dev/null 2>&1 || true
  done
  unset _vossa_uid
fi
