#!/usr/bin/env bash
# Brings a database made by an older installation up to date with what
# several desks rely on (db/upgrade.sql): adds OPERACOES, GUARDA_DOCUMENTOS
# and ATUALIZACOES as db/schema.sql defines them, the indexes on the digits
# of the debtors' documents, the column MOVIMENTO_GERAL.SALDO_BAIXADO, the
# procedure that holds the records titles refer to (SEGURA_REGISTROS, with
# its rights), and
# registers in OPERACOES every operation stored in MOVIMENTO_GERAL without a
# row there, without rates (their
# documents keep using the rates on the window). Each step changes nothing
# once done: running it again, or after an upgrade that was stopped midway,
# finishes what is missing. The program does the same by itself at start
# when the database is not up to date and the user may change it. A local
# path is opened embedded; "host:/path" through the server with ISC_USER and
# ISC_PASSWORD.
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
