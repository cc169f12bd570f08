#!/usr/bin/env bash
# Creates an empty embedded Firebird database at PATH from db/schema.sql.
# Usage: scripts/create-db.sh PATH
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 PATH" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")/.." && pwd)"
target="$1"
case "$target" in /*) ;; *) target="$PWD/$target" ;; esac
if [ -e "$target" ]; then
  echo "$target already exists" >&2
  exit 1
fi
mkdir -p "$(dirname "$target")"
export ISC_USER="${ISC_USER:-SYSDBA}"
# Embedded access needs no server and no password.
unset ISC_PASSWORD
escaped=${target//\'/\'\'}
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
  echo "SET SQL DIALECT 3;"
  echo "CREATE DATABASE '$escaped' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;"
  cat "$here/db/schema.sql"
  echo "COMMIT;"
} > "$tmp"
if ! isql-fb -q -b -e -i "$tmp" > "$tmp.out" 2>&1; then
  cat "$tmp.out" >&2
  rm -f "$tmp.out" "$target"
  exit 1
fi
rm -f "$tmp.out"
