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
    // A document stored as its digits (as this program stores it) through
    // the index on CGC; one stored with punctuation (by an older
    // installation) through the index on its digits. A debtor stored as the
    // digits comes first, as in the save's look-up of many documents.
    const QString digitos = SoNumeros(Cgc);
    busca(QStringLiteral("CGC"), digitos);
    if (!Encontrado)
        busca(DocumentoEmDigitosSQL(QStringLiteral("CGC")), digitos);
}

void TSacado::CarregaCampos(QSqlQuery &query)
{
    core_linha::carregaPessoa(*this, query);
}
