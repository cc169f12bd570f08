#include "core/gerador_titulos.h"

#include "core/conexao.h"
#include "core/utils.h"
#include "platform/data/dberror.h"
#include "platform/text/error.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace {

// The largest number an INTEGER column holds: a generator moved there
// would give the next title a number its column refuses.
constexpr qint64 kMaiorNumero = std::numeric_limits<qint32>::max();

// "o título 2147483647 (nº 123) do cedente 8", by its nosso número.
QString tituloComNumero(const QString &coluna, qint64 numero)
{
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT FIRST 1 NOSSO_NUMERO, NUM_TITULO, CODIGO_CEDENTE FROM MOVIMENTO_GERAL "
                                 "WHERE %1 = ?")
                      .arg(coluna));
    query.addBindValue(numero);
    if (!query.exec() || !query.next())
        return QStringLiteral("o título gravado com esse número");
    QString nome = QStringLiteral("o título ") + query.value(0).toString();
    const QString numTitulo = query.value(1).toString().trimmed();
    if (!numTitulo.isEmpty())
        nome += QStringLiteral(" (nº ") + numTitulo + u')';
    if (!query.value(2).isNull())
        nome += QStringLiteral(" do cedente ") + query.value(2).toString();
    return nome;
}

} // namespace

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
                        .arg(QString::fromUtf8(c.nome), QLatin1String(c.gerador)),
                    QLatin1String(c.gerador), QLatin1String(c.coluna), QString::fromUtf8(c.nome));
    }
    throw platform::Error(MensagemBanco(error));
}

void AvancaGerador(const NumeroDoTituloOcupado &ocupado)
{
    // One statement, its row fetched (the engine works a select's
    // expressions out as it hands the row over): the generator moves by
    // what separates it from the largest stored number, never back. Two
    // desks doing it at once each add what they saw missing, so the
    // generator ends past the stored numbers either way. Nothing moves when
    // the largest number is the last one the column holds.
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    const bool feito = query.exec(
        QStringLiteral("SELECT M.MAIOR, GEN_ID(%1, IIF(M.MAIOR >= %3, 0, MAXVALUE(0, M.MAIOR - GEN_ID(%1, 0)))) "
                       "FROM (SELECT CAST(COALESCE(MAX(%2), 0) AS BIGINT) AS MAIOR FROM MOVIMENTO_GERAL) M")
            .arg(ocupado.Gerador, ocupado.Coluna)
            .arg(kMaiorNumero));
    if (!feito || !query.next())
        throw platform::Error(ocupado.message() + QStringLiteral("\nO gerador não pôde ser avançado: ")
                              + MensagemBanco(query.lastError()));
    const qint64 maior = query.value(0).toLongLong();
    const qint64 gerador = query.value(1).toLongLong();
    query.finish();
    if (maior >= kMaiorNumero)
        throw platform::Error(
            QStringLiteral("O banco de dados deu a um título um %1 que já pertence a outro título gravado: o gerador "
                           "%2 está atrás dos títulos gravados (por exemplo, depois de uma importação), e não pode "
                           "passar deles: %3 tem o %1 %4, o maior que o banco de dados aceita.\nNada foi gravado; os "
                           "títulos continuam na lista. Peça ao responsável pelo banco de dados que dê a esse título "
                           "um número menor.")
                .arg(ocupado.Nome, ocupado.Gerador, tituloComNumero(ocupado.Coluna, maior))
                .arg(maior));
    if (gerador < maior)
        throw platform::Error(ocupado.message() + QStringLiteral("\nO gerador não pôde ser avançado."));
}
