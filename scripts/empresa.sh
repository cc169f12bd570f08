#!/usr/bin/env bash
# Sets the company name (EMPRESA.RAZAO_SOCIAL, up to 60 characters) that the
# receipts, the aditivo, the borderô and the promissory note print.
# Usage: scripts/empresa.sh "RAZAO SOCIAL" [DATABASE]
# DATABASE defaults to data/factoring.fdb; a server database is written
# host:/path and takes ISC_USER and ISC_PASSWORD from the environment.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ -z "$1" ]; then
  echo "usage: $0 \"RAZAO SOCIAL\" [DATABASE]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")/.." && pwd)"
name="$1"
db="${2:-$here/data/factoring.fdb}"
export ISC_USER="${ISC_USER:-SYSDBA}"
quote() { printf "'%s'" "${1//\'/\'\'}"; }
isql() { isql-fb -q -b "$@"; }
# A database of character set NONE keeps its texts as Windows-1252 bytes.
charset=$(printf 'SET HEADING OFF;\nSELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE;\n' \
  | isql -ch UTF8 "$db" | tr -d ' \r\n')
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
sql="DELETE FROM EMPRESA;
INSERT INTO EMPRESA (RAZAO_SOCIAL) VALUES ($(quote "$name"));
COMMIT;"
case "${charset:-NONE}" in
  NONE|"<null>")
    printf '%s\n' "$sql" | iconv -f UTF-8 -t WINDOWS-1252 > "$tmp"
    isql -ch WIN1252 -i "$tmp" "$db" ;;
  *)
    printf '%s\n' "$sql" > "$tmp"
    isql -ch UTF8 -i "$tmp" "$db" ;;
esac
echo "Company name set to: $name"
