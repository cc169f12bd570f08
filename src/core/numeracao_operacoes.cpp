#include "core/numeracao_operacoes.h"

#include "core/atualizacao_banco.h"
#include "core/conexao.h"
#include "core/gerador_titulos.h"
#include "core/referencias.h"
#include "core/transacao.h"
#include "core/utils.h"
#include "platform/data/dberror.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "platform/ui/dialogs.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString textoOperacao(int codigoCedente)
{
    return QStringLiteral("SELECT MAX(NO_Aditivo) Aditivo From Movimento_Geral where Codigo_Cedente =")
           + QuotedStr(IntToStr(codigoCedente));
}

// The assignor's largest operation number: of its titles and, where the
// table exists, of its registered operations (an operation may have lost
// its titles, but its number stays taken).
int maiorOperacao(int codigoCedente)
{
    int maior = PrimeiroValor(textoOperacao(codigoCedente)).toInt();
    if (TemTabelaOperacoes()) {
        const QVariant registrada = PrimeiroValor(
            QStringLiteral("SELECT MAX(NO_ADITIVO) FROM OPERACOES WHERE CODIGO_CEDENTE =") + QuotedStr(IntToStr(codigoCedente)));
        if (!registrada.isNull())
            maior = qMax(maior, registrada.toInt());
    }
    return maior;
}

// The numbers of the save under way (ExecutaGravacaoNumerada), by assignor:
// the one first drawn, the ones refused, and those of the current attempt.
struct Numeracao {
    QMap<int, int> primeiro;
    QMap<int, int> recusado;
    QMap<int, int> gravado;
};

Numeracao *&numeracaoAtual()
{
    static Numeracao *atual = nullptr;
    return atual;
}

// How many times a save is repeated when other desks keep taking its number.
constexpr int kTentativasNumeracao = 10;

} // namespace

int ProximaOperacao(int codigoCedente)
{
    try {
        return maiorOperacao(codigoCedente) + 1;
    } catch (...) {
        RelancaUtil(QStringLiteral("ProximaOperacao"));
    }
}

int UltimaOperacao(int codigoCedente)
{
    try {
        return maiorOperacao(codigoCedente);
    } catch (...) {
        RelancaUtil(QStringLiteral("UltimaOperacao"));
    }
}

int ReservaOperacao(int codigoCedente, const TaxasOperacao *taxas)
{
    Numeracao *numeracao = numeracaoAtual();
    int numero = ProximaOperacao(codigoCedente);
    // A number refused in an earlier attempt of this save is never drawn again.
    if (numeracao && numeracao->recusado.contains(codigoCedente))
        numero = qMax(numero, numeracao->recusado.value(codigoCedente) + 1);
    if (numero < 1)
        return numero;
    if (numeracao && !numeracao->primeiro.contains(codigoCedente))
        numeracao->primeiro.insert(codigoCedente, numero);
    if (TemTabelaOperacoes()) {
        QSqlQuery query(Conexao());
        // A right the user lacks is refused as the statement is prepared.
        if (!query.prepare(QStringLiteral("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO, ADVALOREM, ISS, IOF, "
                                          "IOF_AD, DESP_OPE, DESP_SER, POR_TITULO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")))
            throw platform::Error(MensagemBanco(query.lastError()));
        const QVariant nulo(QMetaType(QMetaType::Double));
        auto taxa = [&](double valor) { return taxas ? QVariant(valor) : nulo; };
        query.addBindValue(codigoCedente);
        query.addBindValue(numero);
        query.addBindValue(taxa(taxas ? taxas->Taxas.AdValorem : 0));
        query.addBindValue(taxa(taxas ? taxas->Taxas.Iss : 0));
        query.addBindValue(taxa(taxas ? taxas->Taxas.Iof : 0));
        query.addBindValue(taxa(taxas ? taxas->Taxas.IofAdicional : 0));
        query.addBindValue(taxa(taxas ? taxas->Taxas.Operacao : 0));
        query.addBindValue(taxa(taxas ? taxas->Taxas.Servico : 0));
        query.addBindValue(taxas ? QVariant(taxas->PorTitulo ? QStringLiteral("S") : QStringLiteral("N"))
                                 : QVariant(QMetaType(QMetaType::QString)));
        if (!query.exec()) {
            const platform::DbFailure tipo = platform::classifyDbError(query.lastError());
            if (tipo != platform::DbFailure::Conflict && tipo != platform::DbFailure::DuplicateKey)
                throw platform::Error(MensagemBanco(query.lastError()));
            // The key refused the number, or waited for the desk holding it:
            // another desk stored this operation number.
            if (numeracao)
                numeracao->recusado.insert(codigoCedente, numero);
            throw OperacaoOcupada(
                platform::conflictMessage(
                    QStringLiteral("a operação nº %1 do cedente %2").arg(numero).arg(codigoCedente)),
                codigoCedente, numero);
        }
    }
    if (numeracao)
        numeracao->gravado.insert(codigoCedente, numero);
    return numero;
}

std::optional<TaxasOperacao> TaxasDaOperacao(int codigoCedente, int numero)
{
    if (!TemTabelaOperacoes())
        return std::nullopt;
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT ADVALOREM, ISS, IOF, IOF_AD, DESP_OPE, DESP_SER, POR_TITULO FROM "
                                      "OPERACOES WHERE CODIGO_CEDENTE = ? AND NO_ADITIVO = ?")))
        throw platform::Error(MensagemBanco(query.lastError()));
    query.addBindValue(codigoCedente);
    query.addBindValue(numero);
    if (!query.exec())
        throw platform::Error(MensagemBanco(query.lastError()));
    // An operation registered without its rates (by the upgrade of an old
    // database, or by a window that has none) has its flag empty.
    if (!query.next() || query.value(6).isNull())
        return std::nullopt;
    TaxasOperacao taxas;
    taxas.Taxas.AdValorem = query.value(0).toDouble();
    taxas.Taxas.Iss = query.value(1).toDouble();
    taxas.Taxas.Iof = query.value(2).toDouble();
    taxas.Taxas.IofAdicional = query.value(3).toDouble();
    taxas.Taxas.Operacao = query.value(4).toDouble();
    taxas.Taxas.Servico = query.value(5).toDouble();
    taxas.PorTitulo = query.value(6).toString() == QLatin1String("S");
    return taxas;
}

bool ExecutaGravacaoNumerada(const std::function<void()> &work)
{
    if (EmTransacao())
        return false;
    Numeracao numeracao;
    struct Atual {
        Numeracao *antes;
        explicit Atual(Numeracao *n) : antes(numeracaoAtual()) { numeracaoAtual() = n; }
        ~Atual() { numeracaoAtual() = antes; }
    } atual(&numeracao);

    for (int tentativa = 1;; ++tentativa) {
        numeracao.gravado.clear();
        // What the titles of this attempt refer to, held before it commits.
        ReferenciasDaGravacao referencias;
        const ReferenciasDaGravacao::DaGravacaoEmCurso emCurso(referencias);
        try {
            IniciaTransacao();
            work();
            referencias.Conclui();
            ConfirmaTransacao();
            break;
        } catch (const GravacaoARepetir &e) {
            // Nothing of this attempt stays; the next one draws anew and sees
            // what the other desk did.
            const QString message = e.message();
            CancelaTransacao();
            if (tentativa < kTentativasNumeracao)
                continue;
            MessageDlg(message, mtError, mbOK, 0);
            return false;
        } catch (const NumeroDoTituloOcupado &e) {
            CancelaTransacao();
            QString message = e.message();
            try {
                AvancaGerador(e);
                if (tentativa < kTentativasNumeracao)
                    continue;
            } catch (const platform::Error &falha) {
                message = falha.message();
            }
            MessageDlg(message, mtError, mbOK, 0);
            return false;
        } catch (...) {
            QString message = MensagemExcecao(std::current_exception());
            CancelaTransacao();
            // A conflict met while writing the operation's titles names it.
            if (message == platform::conflictMessage(QString()) && !numeracao.gravado.isEmpty()) {
                QStringList operacoes;
                for (auto it = numeracao.gravado.cbegin(); it != numeracao.gravado.cend(); ++it)
                    operacoes << QStringLiteral("nº %1 do cedente %2").arg(it.value()).arg(it.key());
                message = platform::conflictMessage(QStringLiteral("a operação ")
                                                    + operacoes.join(QStringLiteral(", ")));
            }
            MessageDlg(message, mtError, mbOK, 0);
            return false;
        }
    }

    QStringList avisos;
    for (auto it = numeracao.gravado.cbegin(); it != numeracao.gravado.cend(); ++it) {
        const int primeiro = numeracao.primeiro.value(it.key());
        if (primeiro != it.value())
            avisos << QStringLiteral("Outra estação gravou ao mesmo tempo a operação nº %1 do cedente %2.\n"
                                     "Esta operação foi gravada com o número %3.")
                          .arg(primeiro)
                          .arg(it.key())
                          .arg(it.value());
    }
    if (!avisos.isEmpty())
        Informacao(avisos.join(QStringLiteral("\n\n")));
    return true;
}
