/*
 * Holiday search window. The description criterion searches with a LIKE pattern, and the date edit
 * searches for one exact date. The confirmed row's code goes back only to the holiday register.
 */
#include "registers/bus_fer.h"

#include "controls/date_edit.h"
#include "core/chamador.h"
#include "core/utils.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"

#include <QToolButton>

TBus_Fer::TBus_Fer(QWidget *parent) : TBusBase(parent)
{
    setObjectName(QStringLiteral("Bus_Fer"));
    DefineTitulo(QStringLiteral("Busca de Feriados"));
    DefinePrimeiroCriterio(QStringLiteral("Descrição:"));
    DateEdit1 = new TDateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    // The date edit becomes the second criterion; its button BtB2 runs BtB2Click once it is
    // connected below.
    BtB2 = DefineSegundoCriterio(QStringLiteral("Data:"), DateEdit1, QStringLiteral("BtB2"));
    DefineColunas({{QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 246},
                   {QStringLiteral("DATA"), QStringLiteral("Data"), 66, Qt::AlignHCenter}});
    DefineTextoInicial(QStringLiteral("Select Codigo, Descricao, Data from Feriados where Codigo = -1"));

    connect(BtB2, &QToolButton::clicked, this, platform::Guard([this] { BtB2Click(); }));
    // The window is at least 420 by 360, and larger when the laid-out contents ask for more.
    resize(sizeHint().expandedTo(QSize(420, 360)));
    AbrirTabelas();
}

QString TBus_Fer::SqlPrimeiroCriterio(const QString &texto) const
{
    return QStringLiteral("Select Codigo, Descricao, Data from Feriados where Descricao Like ") + PadraoBusca(texto)
           + QStringLiteral(" order By Descricao");
}

void TBus_Fer::BtB2Click()
{
    // The date is turned into text by DataSQL and quoted, so Data is compared with a quoted value.
    Pesquisa(QStringLiteral("Select Codigo, Descricao, Data from Feriados where Data =")
             + QuotedStr(DataSQL(DateEdit1->Date())) + QStringLiteral("order By Data"));
}

void TBus_Fer::Responde()
{
    // Any other tag, or a caller without ChamadorCodigoBusca, gets nothing from the confirmed row.
    if (Chamador == core::TagCadastroFeriado) {
        if (auto *caller = CallerAs<core::ChamadorCodigoBusca>())
            caller->DefineCodigoBusca(CodigoAtual());
    }
}

namespace registers {
bool BuscaFeriado(platform::Form *caller, const QString &tag)
{
    return AbreBusca<TBus_Fer>(caller, tag);
}
} // namespace registers
