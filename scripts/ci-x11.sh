#!/usr/bin/env bash
# Runs the tests that type through a real X server (CTest label "x11"): an
# Xvfb server of this run's own (a free display it picks itself, local
# connections only, a cookie made for the run) with the openbox window
# manager, so that the program's windows are shown, framed and given the
# focus as on a desktop. The keys are typed through the X server (XTest),
# at full speed. Both servers are stopped on exit.
#
# Usage: scripts/ci-x11.sh [BUILD_DIR]   (default build/, already built)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
bash "$here/scripts/setup.sh"

work="$(mktemp -d /tmp/factoring-x11.XXXXXX)"
xvfb_pid=""
wm_pid=""
finish() {
  # Only the processes started here, by their ids.
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# The server reads the cookie from its file at start whatever display it
# takes; the clients' file names the display once it is known.
cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
touch "$work/server.auth" "$work/client.auth"
xauth -q -f "$work/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"

# Xvfb writes its display number to the pipe once it accepts clients.
# A short autorepeat delay lets the held-key test see repeats soon.
mkfifo "$work/display"
Xvfb -displayfd 3 -auth "$work/server.auth" -nolisten tcp -screen 0 1280x1024x24 \
  -ardelay 250 -arinterval 30 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=""
read -r -t 60 number <"$work/display" || true
if [ -z "$number" ]; then
  cat "$work/xvfb.log" >&2
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$number"
export XAUTHORITY="$work/client.auth"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"

# The tests wait for the window manager themselves (its check window and its
# answer to a request) before they show anything.
openbox --sm-disable >"$work/openbox.log" 2>&1 </dev/null &
wm_pid=$!
echo "Xvfb on $DISPLAY (pid $xvfb_pid), openbox (pid $wm_pid)"

status=0
FACTORING_X11_DISPLAY="$DISPLAY" ctest --test-dir "$build" -L '^x11$' --no-tests=error --output-on-failure \
  || status=$?
if [ "$status" != 0 ]; then
  echo "--- openbox" >&2
  cat "$work/openbox.log" >&2 || true
fi
exit "$status"
