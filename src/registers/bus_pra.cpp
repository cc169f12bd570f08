/*
 * Clearing-place search window with only the description criterion; the confirmed row's code is
 * handed back only to the clearing-place register.
 */
#include "registers/bus_pra.h"

#include "core/chamador.h"

TBus_Pra::TBus_Pra(QWidget *parent) : TBusBase(parent)
{
    setObjectName(QStringLiteral("Bus_Pra"));
    DefineTitulo(QStringLiteral("Busca de Praças"));
    DefinePrimeiroCriterio(QStringLiteral("Descrição:"));
    DefineColunas({{QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 246}});
    DefineTextoInicial(QStringLiteral("Select Codigo, Descricao from Pracas where Codigo = -1"));
    // The window is at least 380 by 340, and larger when its contents need it.
    resize(sizeHint().expandedTo(QSize(380, 340)));
    AbrirTabelas();
}

QString TBus_Pra::SqlPrimeiroCriterio(const QString &texto) const
{
    return QStringLiteral("Select Codigo, Descricao from Pracas where Descricao Like ") + PadraoBusca(texto)
           + QStringLiteral(" order By Descricao");
}

void TBus_Pra::Responde()
{
    // Another tag, or a caller lacking ChamadorCodigoBusca, gets no answer.
    if (Chamador == core::TagCadastroPracas) {
        if (auto *caller = CallerAs<core::ChamadorCodigoBusca>())
            caller->DefineCodigoBusca(CodigoAtual());
    }
}

namespace registers {
bool BuscaPracas(platform::Form *caller, const QString &tag)
{
    return AbreBusca<TBus_Pra>(caller, tag);
}
} // namespace registers
