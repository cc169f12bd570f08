#include "core/gerador_titulos.h"

#include "core/conexao.h"
#include "core/utils.h"
#include "platform/data/dberror.h"
#include "platform/text/error.h"

#include <QSqlError>
#include <QSqlQuery>

void FalhaInsercaoTitulo(const QSqlError &error)
{
    if (platform::classifyDbError(error) == platform::DbFailure::DuplicateKey) {
        // The keys the trigger of MOVIMENTO_GERAL fills from its generators.
        static const struct {
            const char *chave, *gerador, *coluna, *nome;
        } chaves[] = {
            {"IX_MOVIMENTO_NOSSO_NUMERO", "GEN_MOVIMENTO_NOSSO_NUMERO", "NOSSO_NUMERO", "nosso número"},
            {"PK_MOVIMENTO_GERAL", "GEN_MOVIMENTO_SEQUENCIAL", "SEQUENCIAL", "número sequencial"},
        };
        const QString chave = platform::duplicateKeyName(error);
        for (const auto &c : chaves)
            if (chave.compare(QLatin1String(c.chave), Qt::CaseInsensitive) == 0)
                throw NumeroDoTituloOcupado(
                    QStringLiteral("O banco de dados deu a um título um %1 que já pertence a outro título gravado: "
                                   "o gerador %2 está atrás dos títulos gravados (por exemplo, depois de uma "
                                   "importação).\nNada foi gravado; os títulos continuam na lista.")
                        .arg(QLatin1String(c.nome), QLatin1String(c.gerador)),
                    QLatin1String(c.gerador), QLatin1String(c.coluna));
    }
    throw platform::Error(MensagemBanco(error));
}

// Moves the generator past the largest number its column holds (never
// back: another desk may have moved it further meanwhile). A statement of
// its own: a generator does not follow transactions.
void AvancaGerador(const NumeroDoTituloOcupado &ocupado)
{
    QSqlQuery query(Conexao());
    if (!query.exec(QStringLiteral("SELECT GEN_ID(%1, MAXVALUE(0, (SELECT COALESCE(MAX(%2), 0) FROM MOVIMENTO_GERAL) "
                                   "- GEN_ID(%1, 0))) FROM RDB$DATABASE")
                        .arg(ocupado.Gerador, ocupado.Coluna)))
        throw platform::Error(ocupado.message() + QStringLiteral("\nO gerador não pôde ser avançado: ")
                              + MensagemBanco(query.lastError()));
}
