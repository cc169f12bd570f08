#!/usr/bin/env bash
# Runs the tests of several desks (CTest label "desks") and those of older
# databases in Windows-1252 (label "server") a second time, with every
# connection going through a Firebird server on loopback instead of the
# embedded engine, as desks on several machines work.
#
# The server is started here with a configuration of its own (a private
# engine root, port, lock folder and security database with a password made
# for this run), listens on 127.0.0.1 only, runs as the "firebird" user, and
# is stopped on exit: nothing of the machine's own Firebird set-up is read or
# changed, and a system server already running is left alone.
#
# The tests may stop the server and start it again (a server restarted under
# the desks): FACTORING_TEST_SERVER_CONTROL names a script of this run that
# takes "stop" (returns once the server has ended) or "start" (returns once
# it listens again). The test that does so runs alone (CTest RUN_SERIAL).
#
# Usage: scripts/ci-server.sh [BUILD_DIR [CTEST_ARGS...]]
#   (default build/, already built; CTEST_ARGS choose other tests than the
#   labels "desks" and "server", e.g. -R test_app_servidor_reiniciado)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
shift || true

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

if ! installed firebird3.0-server; then
  SUDO=""
  if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
  # The package starts the system's service when it is installed; this run
  # needs only its files, so services are kept from starting meanwhile.
  policy=/usr/sbin/policy-rc.d
  made_policy=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod 755 "$policy"
    made_policy=1
  fi
  echo "Installing: firebird3.0-server"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends firebird3.0-server || status=$?
  if [ -n "$made_policy" ]; then $SUDO rm -f "$policy"; fi
  [ "${status:-0}" = 0 ] || exit "$status"
fi

engine=""
for d in /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0; do
  if [ -e "$d/plugins/libEngine12.so" ]; then engine="$d"; break; fi
done
[ -n "$engine" ] || { echo "no Firebird 3 engine found" >&2; exit 1; }
server_bin=/usr/sbin/firebird
[ -x "$server_bin" ] || { echo "$server_bin is missing" >&2; exit 1; }

# A free port of loopback.
port=""
for p in $(seq 30550 30649); do
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port=$p; break; fi
done
[ -n "$port" ] || { echo "no free port for the test server" >&2; exit 1; }

work="$(mktemp -d /tmp/factoring-server.XXXXXX)"
# The process whose command line is the one the server is started with.
server_process() {
  local want="$server_bin -e $work/root -el $work/lock " cmd p
  for p in /proc/[0-9]*; do
    # A process may end while it is looked at: its lines are not ours to show.
    cmd="$( { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null || true)"
    if [ "$cmd" = "$want" ]; then echo "${p#/proc/}"; return; fi
  done
}
# Still running (a stopped process left to a parent that does not reap it
# counts as gone).
alive() { [ -e "/proc/$1" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null; }
as_server() {
  setpriv --reuid=firebird --regid=firebird --init-groups \
    env -u ISC_PASSWORD -u ISC_USER FIREBIRD="$work/root" FIREBIRD_LOCK="$work/lock" "$@"
}
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
# Starts the server and returns once it listens (bounded: 30 s). The server
# may put itself in the background (a new process); either way its process
# is the one started with this run's own root folder.
start_server() {
  as_server "$server_bin" -e "$work/root" -el "$work/lock" >>"$work/server.log" 2>&1 </dev/null &
  local pid=""
  for _ in $(seq 300); do
    pid="$(server_process)"
    if [ -n "$pid" ] && listening; then return 0; fi
    sleep 0.1
  done
  cat "$work/server.log" >&2
  echo "the test server did not start on 127.0.0.1/$port" >&2
  return 1
}
# Stops the server (looked up by its command line, also when it was
# restarted or stopped before it was seen to listen) and returns once it
# has ended.
stop_process() {
  local pid
  pid="$(server_process || true)"
  if [ -n "$pid" ] && alive "$pid"; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do alive "$pid" || break; sleep 0.1; done
    if alive "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
    for _ in $(seq 50); do alive "$pid" || break; sleep 0.1; done
  fi
}
stop_server() {
  if [ -n "${server_bin:-}" ]; then stop_process; fi
  rm -rf "$work"
}
trap stop_server EXIT
chmod 755 "$work"
mkdir -p "$work/root" "$work/lock" "$work/data"
for f in "$engine"/*; do
  case "$(basename "$f")" in
    firebird.conf | intl) ;;
    *) ln -s "$f" "$work/root/$(basename "$f")" ;;
  esac
done
# The character-set module is a copy: the engine refuses one reached through
# a link (and then knows no WIN1252); its configuration is linked.
mkdir "$work/root/intl"
for f in "$engine"/intl/*; do
  case "$f" in
    *.so) cp "$f" "$work/root/intl/" ;;
    *) ln -s "$(readlink -f "$f")" "$work/root/intl/$(basename "$f")" ;;
  esac
done
cat > "$work/root/firebird.conf" <<CONF
ServerMode = Super
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
SecurityDatabase = $work/security3.fdb
CONF
chown -R firebird:firebird "$work/lock"
chown firebird:firebird "$work"
# The tests (this user) make their databases here; the server opens them.
chmod 1777 "$work/data"

# The security database of this server alone, with SYSDBA's password of this run.
password="$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"
sec="$work/security3.fdb"
echo "create database '$sec';" | as_server timeout 120 isql-fb -q >/dev/null
as_server timeout 120 isql-fb -q -user SYSDBA -i /usr/share/firebird/3.0/security.sql "$sec" >/dev/null
echo "create user SYSDBA password '$password';" | as_server timeout 120 isql-fb -q -user SYSDBA "$sec" >/dev/null

start_server
# What the tests run to stop the server and start it again.
{
  echo '#!/usr/bin/env bash'
  echo 'set -euo pipefail'
  declare -p server_bin work port
  declare -f server_process alive as_server listening start_server stop_process
  echo 'case "${1:-}" in stop) stop_process ;; start) start_server ;; *) echo "usage: $0 stop|start" >&2; exit 2 ;; esac'
} >"$work/server-control"
chmod 700 "$work/server-control"
echo "Firebird server on 127.0.0.1/$port (pid $(server_process))"

export QT_QPA_PLATFORM=offscreen
if [ "$#" -eq 0 ]; then set -- -L '^(desks|server)$'; fi
FACTORING_TEST_SERVER="127.0.0.1/$port" FACTORING_TEST_SERVER_DIR="$work/data" ISC_PASSWORD="$password" \
  FACTORING_TEST_SERVER_CONTROL="$work/server-control" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
