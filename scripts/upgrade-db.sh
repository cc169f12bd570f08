#!/usr/bin/env bash
# Brings a database made before the tables of several desks up to date
# (db/upgrade.sql): adds OPERACOES and GUARDA_DOCUMENTOS, and the column
# MOVIMENTO_GERAL.SALDO_BAIXADO, as db/schema.sql defines them and registers in OPERACOES every operation already stored in
# MOVIMENTO_GERAL, without rates (their documents keep using the rates on
# the window). Running it again changes nothing. The program does the same
# by itself when it connects with the right to change the database. A local path is opened embedded; "host:/path" through the server
# with ISC_USER and ISC_PASSWORD.
# Usage: scripts/upgrade-db.sh PATH
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 PATH" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")/.." && pwd)"
target="$1"
case "$target" in
  /*) local=1 ;;
  ?:*|*:/*) local=0 ;;
  *) local=1; target="$PWD/$target" ;;
esac
export ISC_USER="${ISC_USER:-SYSDBA}"
if [ "$local" = 1 ]; then
  if [ ! -f "$target" ]; then
    echo "$target does not exist" >&2
    exit 1
  fi
  # Embedded access needs no server and no password.
  unset ISC_PASSWORD
fi
escaped=${target//\'/\'\'}
tmp=$(mktemp)
trap 'rm -f "$tmp" "$tmp.out"' EXIT
# The same statements the program runs when it connects with the right to
# change the database (db/upgrade.sql).
{
  echo "SET SQL DIALECT 3;"
  echo "CONNECT '$escaped';"
  cat "$here/db/upgrade.sql"
} > "$tmp"
if ! isql-fb -q -b -e -i "$tmp" > "$tmp.out" 2>&1; then
  cat "$tmp.out" >&2
  exit 1
fi
