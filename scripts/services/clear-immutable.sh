# Sourced by scripts/test before the tests run.
# The helper's tests set the immutable flag inside folders named vossa-helpertest-* in /tmp or
# /var/tmp and clear it in their teardown. A run that died before its teardown would leave them
# undeletable, so clear the flag on what is left; folders older than a few minutes (surely no
# longer in use) are removed too. Failures are ignored: this must never stop a test run.
for _vossa_stale in /tmp/vossa-helpertest-* /var/tmp/vossa-helpertest-*; do
  [ -e "$_vossa_stale" ] || continue
  chattr -R -i "$_vossa_stale" >/dev/null 2>&1 || true
  if [ -n "$(find "$_vossa_stale" -maxdepth 0 -mmin +5 2>/dev/null)" ]; then
    rm -rf "$_vossa_stale" >/dev/null 2>&1 || true
  fi
done
unset _vossa_stale
