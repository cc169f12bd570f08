#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: apt is skipped when everything is already present.
set -euo pipefail

# firebird-dev: the Firebird client's C header (ibase.h), for the look-ups
# that run on the client library directly (src/platform/data/lookup.cpp).
# qt6-base-private-dev: the interface of Qt's queue of window-system events
# (qpa/qwindowsysteminterface.h), for the letters composed with dead keys
# that must take their place among the keys typed with them
# (src/platform/ui/composed_text.cpp); headers only, nothing at run time.
# libxcb1-dev: the X11 client header and library, for the keys typed around a
# message box under X (src/platform/ui/key_handoff.cpp); libxcb-xinput-dev:
# the layout of the mouse events Qt reads (XInput 2), for the clicks that
# wait their turn behind those keys (a header only: nothing linked).
# openbox, libxcb-xtest0-dev: the window manager of the X stage of CI and the
# XTest extension its test types with (scripts/ci-x11.sh, tests/x11).
PACKAGES=(
  build-essential cmake ninja-build
  qt6-base-dev qt6-base-private-dev libqt6sql6-ibase libgl-dev
  firebird3.0-server-core libfbclient2 firebird3.0-utils firebird-dev
  libcups2-dev
  libxcb1-dev libxcb-xinput-dev libxcb-xtest0-dev
  fonts-liberation fonts-dejavu-core
  xvfb xauth openbox poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
