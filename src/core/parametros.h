#pragma once

// The keys of the settings file with the default each reader uses. Values
// are texts, read without surrounding blanks or enclosing quotes; a switch is
// on only when its value equals the expected letter exactly ("S", not "s"
// nor "Sim"). Every read goes to the file: nothing is
// cached.
//
//   if (LeParametro(parametros::cbSisCobranca) == QLatin1String("S")) ...

#include "core/utils.h"

struct Parametro {
    const char *chave;
    const char *padrao;
};

namespace parametros {

// Section "Inicio" (read with LeInicio at start-up).
inline constexpr Parametro Base_Dados{"Base_Dados", ""};
inline constexpr Parametro USER_NAME{"USER_NAME", ""};
inline constexpr Parametro PASSWORD{"PASSWORD", ""};

// Section "Parametros do Sistema".
// "S" = collection mode.
inline constexpr Parametro cbSisCobranca{"cbSisCobranca", "N"};
// "P" = purchase-entry window; the titles entry reads it with "P"...
inline constexpr Parametro TIP_ENT_TITULOS{"TIP_ENT_TITULOS", "P"};
// ...the title reports and the debtor register with an empty default...
inline constexpr Parametro TIP_ENT_TITULOS_Relatorios{"TIP_ENT_TITULOS", ""};
// ...and the main window's double click, which toggles it, with "1".
inline constexpr Parametro TIP_ENT_TITULOS_Alterna{"TIP_ENT_TITULOS", "1"};
// "N" = the day count stretches the term over weekends and holidays.
inline constexpr Parametro D0_Compensacao{"D0_Compensacao", "N"};
// Read by the ad valorem calculation; no value changes its result.
inline constexpr Parametro Forma_Calculo{"Forma_Calculo", "N"};
inline constexpr Parametro Prazo_Medio_Prorrata{"Prazo_Medio_Prorrata", "N"};
inline constexpr Parametro Prazo_Medio_Menor_30_Dias{"Prazo_Medio_Menor_30_Dias", "N"};
// "N" = no ISS is charged.
inline constexpr Parametro Cobranca_ISS{"Cobranca_ISS", "C"};
// Passed as the mode of CalculaISS.
inline constexpr Parametro ISS_TOTAL{"ISS_TOTAL", "N"};
inline constexpr Parametro Proposta_Float{"Proposta_Float", "N"};
inline constexpr Parametro Aplicar_Fator_Proposta{"Aplicar_Fator_Proposta", "N"};
inline constexpr Parametro FocoCheque{"FocoCheque", "N"};
// "1" = preview that document of a saved operation.
inline constexpr Parametro IMP_ADITIVO{"IMP_ADITIVO", "0"};
inline constexpr Parametro IMP_BORDERO1{"IMP_BORDERO1", "0"};
inline constexpr Parametro IMP_BORDERO2{"IMP_BORDERO2", "0"};
inline constexpr Parametro IMP_RECIBO{"IMP_RECIBO", "0"};
inline constexpr Parametro IMP_PROMOSSORIA{"IMP_PROMOSSORIA", "0"};
// The installation's city: the place on the aditivo, the promissory note
// and the receipt.
inline constexpr Parametro Cidade{"Cidade", "São Paulo"};
// Matrix proposal.
inline constexpr Parametro Nome_rel_cc{"Nome_rel_cc", "N"};
inline constexpr Parametro cbImpostos{"cbImpostos", "N"};
inline constexpr Parametro cb2viaProposta{"cb2viaProposta", "N"};
inline constexpr Parametro Despesas_Embutidas{"Despesas_Embutidas", "N"};
inline constexpr Parametro cbPrazoMedio{"cbPrazoMedio", "N"};
inline constexpr Parametro Mostrar_Ass_Proposta{"Mostrar_Ass_Proposta", "N"};
// Matrix printer (integers without a usable default).
inline constexpr Parametro Zoom{"Zoom", ""};
inline constexpr Parametro Linhas{"Linhas", ""};
inline constexpr Parametro Envio{"Envio", "S"};
inline constexpr Parametro Metodo{"Metodo", "S"};
inline constexpr Parametro Gerenciador{"Gerenciador", "S"};
inline constexpr Parametro Porta{"Porta", "S"};
inline constexpr Parametro Impressora{"Impressora", ""};

} // namespace parametros

// The key of "Parametros do Sistema" with its default.
QString LeParametro(const Parametro &parametro);
// The key of "Inicio" with its default.
QString LeInicio(const Parametro &parametro);

// The entry window's menu toggle: "N" (also when missing) becomes "S",
// any other value "N". Returns the value written.
QString AlternaFocoCheque();
// The main window's double click: "1" (default) becomes "P", any other
// value "1". Returns the value written.
QString AlternaTipoEntradaTitulos();
