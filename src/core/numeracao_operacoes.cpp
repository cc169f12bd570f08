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
    bool registradas = false; // those of the attempt are in OPERACOES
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
    const bool registra = TemTabelaOperacoes();
    if (registra) {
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
    if (numeracao) {
        numeracao->gravado.insert(codigoCedente, numero);
        numeracao->registradas = registra;
    }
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

namespace {

// "a operação nº 3 do cedente 7 foi gravada", "as operações nº 3 do cedente
// 7, nº 1 do cedente 9 foram gravadas".
QString operacoesGravadas(const QMap<int, int> &operacoes)
{
    QStringList quais;
    for (auto it = operacoes.cbegin(); it != operacoes.cend(); ++it)
        quais << QStringLiteral("nº %1 do cedente %2").arg(it.value()).arg(it.key());
    return (quais.size() == 1 ? QStringLiteral("a operação ") : QStringLiteral("as operações "))
           + quais.join(QStringLiteral(", "))
           + (quais.size() == 1 ? QStringLiteral(" foi gravada") : QStringLiteral(" foram gravadas"));
}

// Whether the save of the transaction `transacao`, which registered
// `operacoes`, was committed. Its rows in OPERACOES tell, where the
// database has the table (no program changes them once written), else its
// titles. The operation's number alone would not do: once the save was
// rolled back, another desk may store the same number for the assignor;
// the rows of this very transaction carry its number, which the database
// never gives twice. One operation tells for all: they were committed
// together or not at all.
Confirmacao operacoesConfirmadas(qint64 transacao, const QMap<int, int> &operacoes, bool registradas)
{
    return ConfirmacaoDaTransacao(transacao,
                                  registradas ? QStringLiteral("OPERACOES") : QStringLiteral("MOVIMENTO_GERAL"),
                                  QStringLiteral("CODIGO_CEDENTE = ? AND NO_ADITIVO = ?"),
                                  {operacoes.firstKey(), operacoes.first()});
}

} // namespace

bool ExecutaGravacaoNumerada(const std::function<void()> &work, GravacaoDaLista *lista)
{
    if (EmTransacao())
        return false;
    GravacaoDaLista propria;
    GravacaoDaLista &gravacao = lista ? *lista : propria;
    gravacao.m_gravadas.clear();
    const auto retrato = [&gravacao] { return gravacao.m_retrato ? gravacao.m_retrato() : QByteArray(); };

    // An earlier save of this list whose commit got no answer is settled
    // first: never stored twice.
    if (gravacao.m_duvida) {
        const GravacaoDaLista::Duvida duvida = *gravacao.m_duvida;
        const Confirmacao confirmacao =
            operacoesConfirmadas(duvida.transacao, duvida.operacoes, duvida.registradas);
        if (confirmacao == Confirmacao::SemResposta) {
            MessageDlg(MensagemConfirmacao(confirmacao, QString(), true), mtError, mbOK, 0);
            return false;
        }
        gravacao.m_duvida.reset();
        if (confirmacao == Confirmacao::Feita) {
            if (retrato() == duvida.retrato) {
                gravacao.m_gravadas = duvida.operacoes;
                Informacao(MensagemConfirmacao(confirmacao, operacoesGravadas(duvida.operacoes), true));
                return true;
            }
            MessageDlg(QStringLiteral("A gravação anterior desta lista, que ficou sem resposta quando a conexão com o "
                                      "servidor do banco de dados caiu, foi concluída: %1 com os títulos que a lista "
                                      "tinha então.\nA lista foi alterada depois disso e não foi gravada de novo: "
                                      "retire dela os títulos já gravados antes de gravá-la.")
                           .arg(operacoesGravadas(duvida.operacoes)),
                       mtWarning, mbOK, 0);
            return false;
        }
        // Not made: nothing of it is stored, and the list is saved now.
    }

    Numeracao numeracao;
    struct Atual {
        Numeracao *antes;
        explicit Atual(Numeracao *n) : antes(numeracaoAtual()) { numeracaoAtual() = n; }
        ~Atual() { numeracaoAtual() = antes; }
    } atual(&numeracao);
    // The attempts together wait for records other desks hold about as long
    // as one write waits.
    const EsperaDaGravacao espera;

    // The transaction whose commit got no answer (0: none).
    qint64 semResposta = 0;
    for (int tentativa = 1;; ++tentativa) {
        numeracao.gravado.clear();
        numeracao.registradas = false;
        // What the titles of this attempt refer to, held before it commits.
        ReferenciasDaGravacao referencias;
        const ReferenciasDaGravacao::DaGravacaoEmCurso emCurso(referencias);
        try {
            IniciaTransacao();
            work();
            referencias.Conclui();
            // What tells, should the commit get no answer, whether it was made.
            const qint64 transacao = numeracao.gravado.isEmpty() ? 0 : TransacaoAtual();
            try {
                ConfirmaTransacao();
            } catch (const ConfirmacaoSemResposta &) {
                if (transacao == 0)
                    throw;
                semResposta = transacao;
            }
            break;
        } catch (const GravacaoARepetir &e) {
            // Nothing of this attempt stays; the next one draws anew and sees
            // what the other desk did. A number another desk holds is
            // skipped even when the wait is used up: the next one is free of
            // that wait, and the attempt waits only the least.
            const QString message = e.message();
            CancelaTransacao();
            if (tentativa < kTentativasNumeracao
                && (!espera.Esgotada() || dynamic_cast<const OperacaoOcupada *>(&e)))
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
    if (semResposta != 0) {
        // Asked of the database at once, connecting again if the server answers.
        const Confirmacao confirmacao =
            operacoesConfirmadas(semResposta, numeracao.gravado, numeracao.registradas);
        if (confirmacao != Confirmacao::Feita) {
            const bool guarda = confirmacao == Confirmacao::SemResposta && lista;
            if (guarda)
                gravacao.m_duvida =
                    GravacaoDaLista::Duvida{semResposta, numeracao.gravado, numeracao.registradas, retrato()};
            MessageDlg(confirmacao == Confirmacao::SemResposta && !lista
                           ? platform::lostConnectionMessage(platform::LostWork::Unconfirmed)
                           : MensagemConfirmacao(confirmacao, QString(), false),
                       mtError, mbOK, 0);
            return false;
        }
        avisos << MensagemConfirmacao(confirmacao, operacoesGravadas(numeracao.gravado), false);
    }
    gravacao.m_gravadas = numeracao.gravado;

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
