// Saving a purchase (F5 in TfPropostaSimples): the list of N titles stored
// as one operation, against N inserts of the same values bound to one
// prepared statement in one transaction.

#include "bench_janela.h"

#include "core/chamador.h"
#include "core/utils.h"
#include "entry/proposta_simples.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mdi.h"

#include <QFont>
#include <QMdiArea>
#include <QtTest>

namespace {

// Answers every box with OK and counts it. A save is meant to show no box at all, and caixas is
// never reset, so one box makes that run and every later run throw, with its text kept in ultima
// for the message.
class Responde : public platform::DialogResponder {
public:
    int caixas = 0;
    QString ultima;
    int message(const platform::DialogRequest &request) override
    {
        ++caixas;
        ultima = request.text;
        return mrOk;
    }
    std::optional<QString> input(const platform::DialogRequest &) override { return std::nullopt; }
};

// One title of the purchase, built once and used both to fill the window's list and to bind the
// bare inserts, so both sides store the same values.
struct Linha {
    QDate vencimento;
    double valor;
    double liquido;
    int dias;
    int devedor;
    QString numero;
};

// Every value comes from i alone, so the same count always gives the same list. For i = 0: 10
// days, value 150.00, net 150 − 150 × 0.035 / 30 × 10 = 148.25, debtor 1, number "700000". Debtor
// numbers wrap at devedores, and the net is rounded to cents.
QList<Linha> linhas(int quantos, int devedores)
{
    QList<Linha> lista;
    const QDate hoje = QDate::currentDate();
    for (int i = 0; i < quantos; ++i) {
        const int dias = 10 + (i * 37) % 90;
        const double valor = double(15000 + (i * 7717) % 900000) / 100.0;
        lista << Linha{hoje.addDays(dias), valor, std::round((valor - valor * 0.035 / 30 * dias) * 100) / 100, dias,
                       1 + (i * 104729) % devedores, QString::number(700000 + i)};
    }
    return lista;
}

// The assignor the purchase is saved under: code 2, with the 3.5 factor and 2 float days that
// preenche also writes on every row.
core::CedenteEscolhido cedente()
{
    core::CedenteEscolhido c;
    c.Codigo = 2;
    c.Nome = QStringLiteral("CEDENTE 2 LTDA");
    c.Cgc = bench::cpfOf(2 * 104729);
    c.Fator = 3.5;
    c.Float = 2;
    c.TipoCalculo = QStringLiteral("1");
    return c;
}

// Rebuilds the list from nothing: Close and Open empty the dataset, and controls stay disabled
// while the rows go in. Then the assignor is set and the totals are recalculated, and events are
// processed so the window is drawn before the next save.
void preenche(TfPropostaSimples *w, const QList<Linha> &lista)
{
    w->CDS.Close();
    w->CDS.Open();
    w->CDS.DisableControls();
    const QDateTime entrada = QDate::currentDate().startOfDay();
    for (const Linha &l : lista) {
        w->CDS.Append();
        w->CDS.FieldByName("Dt_Entrada")->setAsDateTime(entrada);
        w->CDS.FieldByName("Dt_Vencimento")->setAsDateTime(l.vencimento.startOfDay());
        w->CDS.FieldByName("Valor")->setAsFloat(l.valor);
        w->CDS.FieldByName("Liquido")->setAsFloat(l.liquido);
        w->CDS.FieldByName("Fator")->setAsFloat(3.5);
        w->CDS.FieldByName("Float")->setAsFloat(2);
        w->CDS.FieldByName("Cpf_cnpj")->setAsString(
            FormataCpfCnpj(QStringLiteral("CPF"), bench::debtorDocument(l.devedor)));
        w->CDS.FieldByName("Nome")->setAsString(QStringLiteral("EMITENTE %1 DA SILVA").arg(l.devedor));
        w->CDS.FieldByName("Titulo")->setAsString(l.numero);
        w->CDS.FieldByName("Tipo")->setAsString(QStringLiteral("D"));
        w->CDS.FieldByName("Dias")->setAsFloat(l.dias);
        w->CDS.Post();
    }
    w->CDS.EnableControls();
    w->RecebeCedente(cedente());
    w->CedenteProposta = 2;
    w->MostraCedente();
    w->CalculaTotais();
    QCoreApplication::processEvents();
}

// All rows go in one transaction that is committed at the end, with the statement prepared once
// and executed again for each title.
void bare(QSqlDatabase db, const QList<Linha> &lista, int aditivo)
{
    {
        db.transaction();
        {
            QSqlQuery q(db);
            // the values a title can vary in are bound, as the window binds them
            q.prepare(QStringLiteral(
                "INSERT INTO MOVIMENTO_GERAL (AREA, NO_BORDERO, TIP_TITULOS, TIP_COBRANCA, TIP_LOCALIZACAO, "
                "NO_ADITIVO, SACADOS, CODIGO_CEDENTE, DATA_ENTRADA, NUM_TITULO, DATA_VENCIMENTO, "
                "VENCIMENTO_ORIGINAL, VALOR_TITULO, SALDO, FATOR, DIAS, LIQUIDO, COMPENSACAO, COMP, COD_BANCO, "
                "COD_AGENCIA, CONTA, SUB_TIP_TITULO, STATUS, BAIXA) VALUES ('1', '1', ?, '1', '1', ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A', 'N')"));
            const QDateTime entrada = QDate::currentDate().startOfDay();
            for (const Linha &l : lista) {
                const QDateTime vencimento = l.vencimento.startOfDay();
                // The nineteen values are bound in the order of the nineteen placeholders, so a
                // value out of place shifts every column after it.
                q.addBindValue(2);
                q.addBindValue(aditivo);
                q.addBindValue(l.devedor);
                q.addBindValue(3);
                q.addBindValue(entrada);
                q.addBindValue(l.numero);
                q.addBindValue(vencimento);
                q.addBindValue(vencimento);
                q.addBindValue(l.valor);
                q.addBindValue(l.valor);
                q.addBindValue(3.5);
                q.addBindValue(l.dias);
                q.addBindValue(l.liquido);
                q.addBindValue(2.0);
                // A null QVariant binds SQL NULL for COMP, unlike the empty strings bound after
                // it.
                q.addBindValue(QVariant());
                q.addBindValue(QStringLiteral(""));
                q.addBindValue(QStringLiteral(""));
                q.addBindValue(QStringLiteral(""));
                q.addBindValue(QStringLiteral("D"));
                // A failing insert throws with the driver's message before the commit is reached.
                if (!q.exec())
                    throw std::runtime_error(q.lastError().text().toStdString());
            }
        }
        db.commit();
    }
}

// Measures one size: a database of quantos titles and as many debtors, the window opened on it,
// and a second connection for the bare inserts.
void mede(int quantos)
{
    const QString path = bench::makeBenchDatabase(quantos, quantos);
    Responde responde;
    bench::JanelaEntrada entrada(path, &responde);
    TfPropostaSimples *w = entrada.janela;
    const QList<Linha> lista = linhas(quantos, quantos);
    // Each bare run takes the next aditivo number, 1001 first, so every run's rows sit under a
    // number of their own.
    int aditivoBare = 1000;
    QSqlDatabase bareDb = bench::openBenchConnection(path, QStringLiteral("bare-gravacao"));
    const auto r = bench::alternate(
        5,
        [&] {
            // F5 on the window is the save. It counts as done only if it emptied the list and
            // showed no box.
            QTest::keyClick(w, Qt::Key_F5);
            if (!w->CDS.IsEmpty() || responde.caixas > 0)
                throw std::runtime_error(
                    QStringLiteral("the save did not go through: %1").arg(responde.ultima).toStdString());
        },
        [&] { bare(bareDb, lista, ++aditivoBare); },
        [&] {
            // A save leaves the list empty, so it is refilled before the next run.
            if (w->CDS.IsEmpty())
                preenche(w, lista);
        });
    bench::printRow(QStringLiteral("saving a %1-title purchase (F5, db %1 titles)").arg(quantos), r.median,
                    r.bareMedian, bench::peakRssKb());
    // The handle is dropped before the connection is closed by name, because Qt wants no live
    // handle when a connection is removed.
    bareDb = QSqlDatabase();
    bench::closeBenchConnection(QStringLiteral("bare-gravacao"));
}

} // namespace

int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    QTemporaryDir pasta;
    // A fresh temporary directory serves as the system directory, so the settings start from their
    // defaults.
    DefineDiretorioSistema(pasta.path());
    // The MDI area must exist before any JanelaEntrada opens its window in it.
    bench::AreaMdi area;
    try {
        bench::printHeader();
        // BENCH_TRACE holds one size to measure alone; otherwise the three sizes run in turn.
        if (qEnvironmentVariableIsSet("BENCH_TRACE")) { // a look at one size alone
            mede(qEnvironmentVariableIntValue("BENCH_TRACE"));
            return 0;
        }
        for (int n : {100, 1000, 10000})
            mede(n);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_gravacao: %s\n", e.what());
        return 1;
    }
    return 0;
}
