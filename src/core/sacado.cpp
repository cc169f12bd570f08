#include "core/sacado.h"

#include "core/consulta.h"
#include "core/utils.h"
#include "core/valores_linha.h"
#include "platform/text/error.h"
#include "platform/text/format.h"

void TSacado::busca(const QString &coluna, const QVariant &valor)
{
    try {
        std::optional<QVariantList> linha;
        try {
            linha = ConsultaLinha(QStringLiteral("SELECT %1 FROM SACADOS WHERE %2 = ?")
                                      .arg(QLatin1String(core_linha::ColunasPessoa), coluna),
                                  {valor});
        } catch (...) {
            RelancaUtil(QStringLiteral("SelectSQL")); // as every query of the shared routines
        }
        core_linha::carregaPessoa(*this, linha);
    } catch (...) {
        throw platform::Error(MensagemExcecao(std::current_exception()));
    }
}

void TSacado::BuscaCodigo()
{
    busca(QStringLiteral("CODIGO"), Codigo);
}

void TSacado::BuscaCgc()
{
    // Through the index on the document's digits.
    busca(DocumentoEmDigitosSQL(QStringLiteral("CGC")), SoNumeros(Cgc));
}

void TSacado::CarregaCampos(QSqlQuery &query)
{
    core_linha::carregaPessoa(*this, query);
}
