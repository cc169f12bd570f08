#pragma once

// The assignor the app tests' purchases are made for, as its search answers:
// code 7, factor 3, simple interest.

#include "core/chamador.h"
#include "movements/edit_operacao.h"
#include "platform/ui/mdi.h"

#include <QDate>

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

// The title editor opened, as the operations list opens it, on the
// assignor's operation nº 1 entered on 06/05/2031.
inline T_frmEditOperacao *AbreOperacaoDaAcme()
{
    auto *w = new T_frmEditOperacao;
    w->Chamador = QStringLiteral("Operacoes");
    w->NoAditivo = 1;
    w->CodigoCedente = CedenteAcme().Codigo;
    w->NomeCedente = CedenteAcme().Nome;
    w->DataEntrada = QDate(2031, 5, 6);
    w->MostrarCabecalho();
    platform::ShowChildWindow(w);
    return w;
}
