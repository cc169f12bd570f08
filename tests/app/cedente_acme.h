#pragma once

// The assignor the app tests' purchases are made for, as its search answers:
// code 7, factor 3, simple interest.

#include "core/chamador.h"

inline core::CedenteEscolhido CedenteAcme()
{
    core::CedenteEscolhido cedente;
    cedente.Codigo = 7;
    cedente.Nome = QStringLiteral("ACME FOMENTO LTDA");
    cedente.Cgc = QStringLiteral("11222333000181");
    cedente.Fator = 3;
    cedente.TipoCalculo = QStringLiteral("0");
    return cedente;
}
