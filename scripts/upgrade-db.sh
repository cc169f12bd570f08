#!/usr/bin/env bash
# Brings a database made before the table of operations up to date: adds
# OPERACOES (as db/schema.sql defines it) and registers in it every
# operation already stored in MOVIMENTO_GERAL, without rates (their
# documents keep using the rates on the window). Running it again changes
# nothing. A local path is opened embedded; "host:/path" through the server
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
# The table exactly as a new database gets it.
ddl=$(sed -n '/^CREATE TABLE OPERACOES (/,/^);/p' "$here/db/schema.sql" | tr '\n' ' ')
if [ -z "$ddl" ]; then
  echo "db/schema.sql has no table OPERACOES" >&2
  exit 1
fi
ddl=${ddl%;*}
escaped=${target//\'/\'\'}
tmp=$(mktemp)
trap 'rm -f "$tmp" "$tmp.out"' EXIT
cat > "$tmp" <<SQL
SET SQL DIALECT 3;
CONNECT '$escaped';
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'OPERACOES')) THEN
    EXECUTE STATEMENT '${ddl//\'/\'\'}';
END^
SET TERM ; ^
COMMIT;
INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO, DATA_GRAVACAO)
  SELECT DISTINCT M.CODIGO_CEDENTE, M.NO_ADITIVO, CAST(NULL AS TIMESTAMP)
  FROM MOVIMENTO_GERAL M
  WHERE M.CODIGO_CEDENTE IS NOT NULL AND M.NO_ADITIVO IS NOT NULL
    AND NOT EXISTS (SELECT 1 FROM OPERACOES O
                    WHERE O.CODIGO_CEDENTE = M.CODIGO_CEDENTE AND O.NO_ADITIVO = M.NO_ADITIVO);
COMMIT;
SQL
if ! isql-fb -q -b -e -i "$tmp" > "$tmp.out" 2>&1; then
  cat "$tmp.out" >&2
  exit 1
fi
