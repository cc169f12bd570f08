#!/usr/bin/env bash
# Grants a database user the rights one kind of clerk needs (the table in
# README.md, "Rights of the database users"):
#   leitura    reads everything: registers, lists, reports, documents
#   compras    leitura, and enters purchases (the purchase, collection and
#              titles entries, the title editor), registering new debtors
#   baixas     leitura, and settles titles (settlement, partial settlement,
#              extension, late interest, undo)
#   cadastros  leitura, and keeps the registers (assignors, debtors,
#              holidays, clearing places, banks)
# Give a clerk who does several kinds of work each of them (run it once per
# kind). The holds a save takes on the registers' records need no right on
# the registers: the database's procedures take them with their own.
#
# Usage: scripts/grant-rights.sh KIND USER [DATABASE]
#        scripts/grant-rights.sh --sql KIND USER     (prints the statements)
# DATABASE defaults to data/factoring.fdb; a server database is written
# host:/path and takes ISC_USER and ISC_PASSWORD (a user who may grant:
# SYSDBA or the database's owner) from the environment. The user must exist
# on the server (gsec, or CREATE USER); embedded, any name serves.
set -euo pipefail
usage() {
  echo "usage: $0 [--sql] leitura|compras|baixas|cadastros USER [DATABASE]" >&2
  exit 2
}
print=0
if [ "${1:-}" = "--sql" ]; then
  print=1
  shift
fi
[ $# -ge 2 ] && [ $# -le $((3 - print)) ] || usage
kind="$1"
user="$2"
# A plain name only: it goes into the statements as it is.
[[ "$user" =~ ^[A-Za-z][A-Za-z0-9_$]*$ ]] || { echo "invalid user name: $user" >&2; exit 2; }
user="${user^^}"

grant() { echo "GRANT $1 TO USER $user;"; }
reading() {
  for table in MOVIMENTO_GERAL CEDENTES SACADOS FERIADOS PRACAS BANCOS EMPRESA TITULOS OPERACOES; do
    grant "SELECT ON $table"
  done
}
statements() {
  case "$kind" in
    leitura)
      reading ;;
    compras)
      reading
      grant "SELECT, INSERT, UPDATE, DELETE ON MOVIMENTO_GERAL"
      grant "INSERT ON OPERACOES"
      grant "INSERT ON SACADOS"
      grant "SELECT, INSERT, UPDATE ON GUARDA_DOCUMENTOS"
      grant "USAGE ON GENERATOR GEN_MOVIMENTO_SEQUENCIAL"
      grant "USAGE ON GENERATOR GEN_MOVIMENTO_NOSSO_NUMERO" ;;
    baixas)
      reading
      grant "UPDATE ON MOVIMENTO_GERAL" ;;
    cadastros)
      reading
      for table in CEDENTES SACADOS FERIADOS PRACAS BANCOS; do
        grant "INSERT, UPDATE, DELETE ON $table"
      done
      grant "SELECT, INSERT, UPDATE ON GUARDA_DOCUMENTOS" ;;
    *)
      usage ;;
  esac
  echo "COMMIT;"
}

if [ "$print" = 1 ]; then
  statements
  exit 0
fi
here="$(cd "$(dirname "$0")/.." && pwd)"
db="${3:-$here/data/factoring.fdb}"
export ISC_USER="${ISC_USER:-SYSDBA}"
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
statements > "$tmp"
isql-fb -q -b -e -i "$tmp" "$db"
echo "Rights of '$kind' granted to $user."
