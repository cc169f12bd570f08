#!/usr/bin/env bash
# Writes the settings file of a new installation (Windows line ends, UTF-8):
# the database login and working values for every operating and printing
# option. scripts/run.sh calls it when build/src/app/Brimtal.ini is missing.
# Usage: scripts/create-settings.sh INI_PATH DATABASE
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 INI_PATH DATABASE" >&2
  exit 2
fi
ini="$1"
db="$2"
if [ -e "$ini" ]; then
  echo "$ini already exists" >&2
  exit 1
fi
mkdir -p "$(dirname "$ini")"
tmp="$ini.$$.tmp"
trap 'rm -f "$tmp"' EXIT
{
  echo "[Inicio]"
  echo "Base_Dados=$db"
  echo "USER_NAME=SYSDBA"
  echo "PASSWORD="
  echo
  echo "[Parametros do Sistema]"
  echo "; cbSisCobranca S: sistema de cobranca; TIP_ENT_TITULOS P: entrada de compra"
  echo "cbSisCobranca=N"
  echo "TIP_ENT_TITULOS=P"
  echo "; calculos e titulos digitados (valores padrao; ver README, Settings)"
  echo "D0_Compensacao=N"
  echo "Prazo_Medio_Prorrata=N"
  echo "Prazo_Medio_Menor_30_Dias=N"
  echo "Cobranca_ISS=C"
  echo "ISS_TOTAL=N"
  echo "Forma_Calculo=N"
  echo "Proposta_Float=N"
  echo "Aplicar_Fator_Proposta=N"
  echo "FocoCheque=N"
  echo "; proposta matricial (S: liga)"
  echo "Nome_rel_cc=N"
  echo "cbImpostos=N"
  echo "Despesas_Embutidas=N"
  echo "cbPrazoMedio=N"
  echo "Mostrar_Ass_Proposta=N"
  echo "cb2viaProposta=N"
  echo "; cidade impressa no aditivo, na nota promissoria e no recibo"
  echo "Cidade=São Paulo"
  echo "; documentos que o F6 imprime de uma proposta salva (1: imprime)"
  echo "IMP_ADITIVO=1"
  echo "IMP_BORDERO1=1"
  echo "IMP_BORDERO2=0"
  echo "IMP_RECIBO=1"
  echo "IMP_PROMOSSORIA=1"
  echo "; impressora matricial (F6 e F8 do sistema de cobranca)"
  echo "Zoom=100"
  echo "Linhas=66"
  echo "Envio=S"
  echo "Metodo=S"
  echo "Gerenciador=S"
  echo "Porta=N"
  echo "Impressora=Linha Epson 9 e 24 agulhas/Jato/Laser"
} | sed 's/$/\r/' > "$tmp"
mv "$tmp" "$ini"
trap - EXIT
