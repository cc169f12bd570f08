#include "core/sacado.h"

#include "core/utils.h"
#include "core/valores_linha.h"
#include "platform/text/error.h"
#include "platform/text/format.h"

void TSacado::busca(const QString &condicao)
{
    try {
        QSqlQuery query(Conexao());
        query.setForwardOnly(true);
        SelectSQL(query, QStringLiteral("SELECT %1 FROM SACADOS WHERE %2")
                             .arg(QLatin1String(core_linha::ColunasPessoa), condicao));
        CarregaCampos(query);
    } catch (...) {
        throw platform::Error(MensagemExcecao(std::current_exception()));
    }
}

void TSacado::BuscaCodigo()
{
    busca(QStringLiteral("CODIGO = ") + QuotedStr(IntToStr(Codigo)));
}

void TSacado::BuscaCgc()
{
    busca(QStringLiteral("CGC = ") + QuotedStr(Cgc));
}

void TSacado::CarregaCampos(QSqlQuery &query)
{
    core_linha::carregaPessoa(*this, query);
}
