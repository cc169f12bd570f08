#!/usr/bin/env bash
# Prints the engine's plan of the statements the windows run most (the
# look-ups of the entry, a debtor by the digits of its document, the check
# at start that the database is up to date, the next codes, the searches and
# reports by each "search by" choice) on a database: an INDEX in the plan means the engine
# goes straight to the rows, NATURAL that it reads the whole table.
# Usage: scripts/plans.sh [PATH.fdb]   (default: a new empty database from db/schema.sql)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
export ISC_USER="${ISC_USER:-SYSDBA}"
unset ISC_PASSWORD
db="${1:-}"
tmpdir=$(mktemp -d)
trap 'rm -rf "$tmpdir"' EXIT
if [ -z "$db" ]; then
  db="$tmpdir/plans.fdb"
  bash "$here/scripts/create-db.sh" "$db"
fi
statements=(
  "SELECT CODIGO FROM FERIADOS WHERE DATA = '03/05/2013'"
  "SELECT CODIGO, NOME, CGC, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, TELEFONE FROM SACADOS WHERE REPLACE(REPLACE(REPLACE(REPLACE(CGC, '.', ''), '-', ''), '/', ''), ' ', '') = '52998224725'"
  "SELECT CODIGO FROM SACADOS WHERE REPLACE(REPLACE(REPLACE(REPLACE(CPF, '.', ''), '-', ''), '/', ''), ' ', '') = '52998224725'"
  "SELECT 1 FROM RDB\$DATABASE WHERE EXISTS (SELECT 1 FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'OPERACOES') AND EXISTS (SELECT 1 FROM ATUALIZACOES WHERE ETAPA = 'OPERACOES REGISTRADAS') AND EXISTS (SELECT 1 FROM RDB\$INDICES WHERE RDB\$INDEX_NAME = 'IX_SACADOS_CGC_DIGITOS')"
  "SELECT CODIGO, NOME, CGC, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, TELEFONE FROM SACADOS WHERE CODIGO = 1"
  "SELECT MAX(CODIGO) FROM SACADOS"
  "SELECT MAX(CODIGO) as codigo FROM CEDENTES"
  "SELECT MAX(CODIGO) FROM FERIADOS"
  "SELECT MAX(CODIGO) FROM PRACAS"
  "SELECT MAX(CODIGO) FROM Bancos"
  "SELECT MAX(NO_Aditivo) Aditivo From Movimento_Geral where Codigo_Cedente ='1'"
  "SELECT * FROM MOVIMENTO_GERAL M WHERE M.CODIGO_CEDENTE = '1' AND M.NO_ADITIVO = '1'"
  "SELECT * FROM MOVIMENTO_GERAL M WHERE M.NOSSO_NUMERO = '1'"
  "SELECT * FROM MOVIMENTO_GERAL M WHERE 1 = 1 AND M.STATUS = 'A' AND M.DATA_VENCIMENTO >='03/01/2013' AND M.DATA_VENCIMENTO <='03/31/2013'"
  "SELECT * FROM MOVIMENTO_GERAL M WHERE 1 = 1 AND M.STATUS = 'L' AND M.DATA_PAGAMENTO >='03/01/2013' AND M.DATA_PAGAMENTO <='03/31/2013'"
  "SELECT * FROM MOVIMENTO_GERAL M WHERE 1 = 1 AND M.DATA_ENTRADA >='03/01/2013' AND M.DATA_ENTRADA <='03/31/2013'"
  "SELECT * FROM MOVIMENTO_GERAL M WHERE 1 = 1 AND M.DATA_DEVOLUCAO >='03/01/2013' AND M.DATA_DEVOLUCAO <='03/31/2013' AND M.DEVOLVIDO = 'S'"
  "SELECT * FROM MOVIMENTO_GERAL M WHERE 1 = 1 AND M.STATUS = 'A'"
  "SELECT * FROM MOVIMENTO_GERAL M WHERE 1 = 1 AND M.SACADOS = '1'"
  "SELECT * FROM MOVIMENTO_GERAL M WHERE 1 = 1 AND M.CODIGO_CEDENTE = '1'"
  "SELECT * FROM SACADOS WHERE NOME LIKE '%SILVA%'"
)
{
  echo "SET PLANONLY ON;"
  for s in "${statements[@]}"; do echo "$s;"; done
} > "$tmpdir/plans.sql"
# isql prints each plan after the statement's echo
isql-fb -q -e -i "$tmpdir/plans.sql" "$db" 2>&1 | grep -v '^$'
