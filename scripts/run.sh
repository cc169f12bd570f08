#!/usr/bin/env bash
# Installs what is missing, builds, creates the embedded database and the
# settings file when they are missing, then starts the program.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target factoring

export ISC_USER="${ISC_USER:-SYSDBA}"
db="$here/data/factoring.fdb"
if [ ! -e "$db" ]; then
  echo "Creating $db"
  bash scripts/create-db.sh "$db"
  # EMPRESA="RAZAO SOCIAL" scripts/run.sh names the company of a new database.
  if [ -n "${EMPRESA:-}" ]; then
    bash scripts/empresa.sh "$EMPRESA" "$db"
  fi
fi

exe_dir="$here/build/src/app"
ini="$exe_dir/Brimtal.ini"
if [ ! -e "$ini" ]; then
  echo "Creating $ini"
  bash scripts/create-settings.sh "$ini" "$db"
fi

exec "$exe_dir/factoring" "$@"
