/*
 * Bank search window. It fills the shared search base with a name criterion, a bank-number
 * criterion with its own button, two grid columns, and a starting statement that matches no
 * CODIGO. The name search goes through the base's first-criterion button and SqlPrimeiroCriterio.
 * The number search builds its statement from Edit2. On confirmation only the bank register's tag
 * receives an answer: the row's code.
 */
#include "registers/bus_ban.h"

#include "core/chamador.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"

#include <QLineEdit>
#include <QToolButton>

TBus_Ban::TBus_Ban(QWidget *parent) : TBusBase(parent)
{
    setObjectName(QStringLiteral("Bus_Ban"));
    DefineTitulo(QStringLiteral("Busca de Bancos"));
    DefinePrimeiroCriterio(QStringLiteral("Nome do Banco:"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    BtB2 = DefineSegundoCriterio(QStringLiteral("Banco:"), Edit2, QStringLiteral("BtB2"));
    DefineColunas({{QStringLiteral("COD_BANCO"), QStringLiteral("Banco"), 50},
                   {QStringLiteral("NOME_BANCO"), QStringLiteral("Nome do Banco"), 246}});
    DefineTextoInicial(QStringLiteral("select CODIGO, NOME_BANCO, COD_BANCO from BANCOS where CODIGO = -1"));

    connect(BtB2, &QToolButton::clicked, this, platform::Guard([this] { BtB2Click(); }));
    onExit(Edit2, [this] { Edit2Exit(); });
    resize(sizeHint().expandedTo(QSize(420, 340)));
    // This comes last because it binds the connection and opens the data set on the starting text
    // set just above.
    AbrirTabelas();
}

QString TBus_Ban::SqlPrimeiroCriterio(const QString &texto) const
{
    // PadraoBusca wraps the text in "%" so the name may match anywhere: "BRA" searches '%BRA%'.
    return QStringLiteral("select CODIGO, NOME_BANCO, COD_BANCO from BANCOS where NOME_BANCO Like ")
           + PadraoBusca(texto) + QStringLiteral(" order by NOME_BANCO");
}

void TBus_Ban::BtB2Click()
{
    Pesquisa(QStringLiteral("select CODIGO, NOME_BANCO, COD_BANCO from BANCOS where COD_BANCO =")
             + QuotedStr(Edit2->text()) + QStringLiteral("order By COD_BANCO"));
}

void TBus_Ban::Edit2Exit()
{
    Edit1Exit();
}

void TBus_Ban::Responde()
{
    // With any other tag nothing is written, though BtOkClick still confirms and closes the
    // window.
    if (Chamador == core::TagCadastroBancos) {
        if (auto *caller = CallerAs<core::ChamadorCodigoBusca>())
            caller->DefineCodigoBusca(CodigoAtual());
    }
}

namespace registers {
bool BuscaBancos(platform::Form *caller, const QString &tag)
{
    return AbreBusca<TBus_Ban>(caller, tag);
}
} // namespace registers
