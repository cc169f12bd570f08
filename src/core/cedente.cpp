/*
 * Loads one assignor by code: BuscaCodigo selects the shared person columns from CEDENTES and
 * hands the query to CarregaCampos, which fills the fields through the common person loader.
 */
#include "core/cedente.h"

#include "core/utils.h"
#include "core/valores_linha.h"
#include "platform/text/error.h"
#include "platform/text/format.h"

void TCedente::BuscaCodigo()
{
    try {
        QSqlQuery query(Conexao());
        query.setForwardOnly(true);
        SelectSQL(query, QStringLiteral("SELECT %1 FROM CEDENTES WHERE CODIGO = ")
                                 .arg(QLatin1String(core_linha::ColunasPessoa))
                             + QuotedStr(IntToStr(Codigo)));
        CarregaCampos(query);
    } catch (...) {
        // Any failure, whether in the query or in loading, leaves as a platform::Error carrying
        // its message.
        throw platform::Error(MensagemExcecao(std::current_exception()));
    }
}

void TCedente::CarregaCampos(QSqlQuery &query)
{
    core_linha::carregaPessoa(*this, query);
}
