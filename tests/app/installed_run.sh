#!/usr/bin/env bash
# installed_run.sh SOURCE BUILD CMAKE [colleague], on a virtual display (xvfb-run).
# Installs the build into a prefix of the test's own as `cmake --install` installs it for
# every user, and starts the installed zendavo command through the PATH with a fresh HOME
# and nothing else of the test's environment, until its main window shows; then ends it as
# the session does (SIGTERM). The user's drive root is then in their own data folder with
# the sample's workbooks in it, and neither the install nor the build tree gained or lost
# anything. The desktop entry passes desktop-file-validate and starts the installed command.
# With `colleague`, the program is started by another user of the machine (an uid with no
# account) with their own HOME and XDG_DATA_HOME, on an install that they cannot write to.
set -euo pipefail
source_dir=$1
build=$2
cmake=$3
user=${4:-owner}
colleague=4321

if [ "$user" = colleague ]; then
  [ "$(id -u)" -eq 0 ] || {
    echo "installed_run: skipped: only root can start the program as another user"
    exit 77
  }
  command -v setpriv >/dev/null || {
    echo "installed_run: skipped: setpriv (util-linux) is missing"
    exit 77
  }
fi

source "$source_dir/tests/app/desktop.sh"
unset ZENDAVO_DRIVE_ROOT # the command makes the user's own

# The component, all that the project installs, names the list of installed files that
# cmake --install leaves in the build tree: not install_manifest.txt, which an earlier
# `sudo cmake --install build` leaves to root.
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" --strip --component Unspecified \
  >"$work/installed" 2>&1 || fail "cmake --install failed: $(cat "$work/installed")"

entry=$prefix/share/applications/zendavo.desktop
if [ "$user" = owner ]; then
  if ! said=$(desktop-file-validate "$entry" 2>&1) || grep -qE '(error|warning):' <<<"$said"; then
    fail "the desktop entry is not valid: $said"
  fi
  grep -qxF "Exec=\"$prefix/bin/zendavo\" %f" "$entry" ||
    fail "the desktop entry does not start the installed command: $(grep '^Exec=' "$entry")"
fi

home=$work/home
mkdir -m 700 "$home" "$home/runtime"
cp "$XAUTHORITY" "$home/.Xauthority"
environment=(PATH="$prefix/bin:/usr/bin:/bin" HOME="$home" XDG_RUNTIME_DIR="$home/runtime"
  DISPLAY="$DISPLAY" XAUTHORITY="$home/.Xauthority" QT_QPA_PLATFORM=xcb)
for sanitizer in ASAN_OPTIONS UBSAN_OPTIONS; do
  [ -z "${!sanitizer-}" ] || environment+=("$sanitizer=${!sanitizer}")
done
as_user=()
root=$home/.local/share/zendavo/drive-root
if [ "$user" = colleague ]; then
  chmod 711 "$work" # the colleague may pass through to their own home, and read the install
  chown -R "$colleague:$colleague" "$home"
  as_user=(setpriv --reuid "$colleague" --regid "$colleague" --clear-groups)
  environment+=(XDG_DATA_HOME="$home/data")
  root=$home/data/zendavo/drive-root
fi

# listing FOLDER: every file under it with its kind, mode, owner, size and time.
listing() {
  find "$1" -printf '%P %y %m %u %g %s %T@\n' | sort
}
listing "$prefix" >"$work/prefix.before"
touch "$work/started"

"${as_user[@]}" env -i "${environment[@]}" zendavo >"$work/said" 2>&1 &
program=$!
window '^Zendavo   [|]   Zendavo$' >/dev/null ||
  fail "the main window did not appear: $(cat "$work/said")"
kill -TERM "$program"
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/said")"

[ "$(ls -A "$root" 2>&1)" = "$(printf 'zendavo.xlsm\nzendhavo.xlsm')" ] ||
  fail "the drive root $root holds $(ls -A "$root" 2>&1 | tr '\n' ' ')"
for sample in zendavo.xlsm zendhavo.xlsm; do
  cmp -s "$prefix/share/zendavo/examples/$sample" "$root/$sample" ||
    fail "$sample in the drive root is not the sample's"
  [ "$user" = owner ] || [ "$(stat -c %u "$root/$sample")" = "$colleague" ] ||
    fail "$sample in the drive root does not belong to the colleague"
done
listing "$prefix" | diff "$work/prefix.before" - >&2 || fail "the install was changed"
# What the other tests and CTest itself write (they may run meanwhile) is left out.
gained=$(find "$build" \( -path "$build/tests" -o -path "$build/Testing" \) -prune -o \
  -newer "$work/started" -print)
[ -z "$gained" ] || fail "the build tree gained $gained"
echo "installed_run: the installed command made the $user's own drive root and wrote nothing else"
