// The purchase entry: titles typed into TfPropostaSimples as an operator
// does (Qt Test keys, offscreen; "Deseja incluir o titulo." answered Yes),
// against the same look-ups done bare: the debtor by document and the
// holiday of every day the term looks at, prepared once, in one transaction.

#include "bench_janela.h"

#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "core/chamador.h"
#include "core/utils.h"
#include "entry/proposta_simples.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/mdi.h"
#include "platform/ui/radio_group.h"

#include <QFont>
#include <QLineEdit>
#include <QMdiArea>
#include <QtTest>

namespace {

// Answers Yes to "Deseja incluir o titulo."; any other box is a fault of
// the run and is counted.
class Responde : public platform::DialogResponder {
public:
    int inesperadas = 0;
    QString ultima;
    int message(const platform::DialogRequest &request) override
    {
        if (request.text != QLatin1String("Deseja incluir o titulo.")) {
            ++inesperadas;
            ultima = request.text;
            return mrOk;
        }
        return mrYes;
    }
    std::optional<QString> input(const platform::DialogRequest &) override { return std::nullopt; }
};

// Float days of the assignor: five, as the office measured the entry.
constexpr int Flutuacao = 5;

struct Titulo {
    QString numero;
    QDate vencimento;
    QString valor; // as typed
    QString documento;
};

// The titles typed in a run: debtors spread over the database, due dates
// 10 to 99 days after today.
QList<Titulo> titulos(int quantos, int devedores, int semente)
{
    QList<Titulo> lista;
    for (int i = 0; i < quantos; ++i) {
        const int k = semente * 7919 + i;
        lista << Titulo{QString::number(500000 + k % 400000), QDate::currentDate().addDays(10 + (k * 37) % 90),
                        QString::number(150 + (k * 7717) % 9000), bench::debtorDocument(1 + int((qint64(k) * 104729) % devedores))};
    }
    return lista;
}

void tecla(Qt::Key key)
{
    if (qEnvironmentVariableIntValue("BENCH_TRACE") == 1)
        std::fprintf(stderr, "key %d on %s\n", int(key),
                     QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "(none)");
    QTest::keyClick(QApplication::focusWidget(), key);
}

// One duplicata, from the title number to the confirmation.
void digita(TfPropostaSimples *w, const Titulo &t)
{
    QTest::keyClicks(QApplication::focusWidget(), t.numero); // Edit4
    tecla(Qt::Key_Return);
    w->DTVencimento->setCursorPosition(0);
    QTest::keyClicks(w->DTVencimento, t.vencimento.toString(QStringLiteral("ddMMyyyy")));
    tecla(Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), t.valor); // EdtValor
    tecla(Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), t.documento); // edt_cpf_cnpj
    tecla(Qt::Key_Return);  // leaves the document: the debtor is looked up
    tecla(Qt::Key_Return);  // the name (found, read-only) to the button
    tecla(Qt::Key_Return);  // "Salvar na Lista", confirmed
}

// The look-ups of those titles done bare.
class Bare {
public:
    explicit Bare(const QString &path) : m_db(bench::openBenchConnection(path, QStringLiteral("bare-entrada"))) {}
    ~Bare()
    {
        m_db = QSqlDatabase();
        bench::closeBenchConnection(QStringLiteral("bare-entrada"));
    }
    void run(const QList<Titulo> &lista, int flutuacao)
    {
        m_db.transaction();
        {
            QSqlQuery sacado(m_db), feriado(m_db);
            sacado.setForwardOnly(true);
            feriado.setForwardOnly(true);
            sacado.prepare(QStringLiteral("SELECT CODIGO, NOME FROM SACADOS WHERE CGC = ?"));
            feriado.prepare(QStringLiteral("SELECT CODIGO FROM FERIADOS WHERE DATA = ?"));
            auto ehFeriado = [&feriado](const QDate &d) {
                feriado.addBindValue(d.startOfDay());
                feriado.exec();
                return feriado.next();
            };
            for (const Titulo &t : lista) {
                sacado.addBindValue(t.documento);
                sacado.exec();
                if (!sacado.next())
                    throw std::runtime_error("debtor not found");
                ehFeriado(t.vencimento);
                QDate d = t.vencimento;
                for (int uteis = 0; uteis < flutuacao;) {
                    d = d.addDays(1);
                    if (d.dayOfWeek() >= 6 || ehFeriado(d))
                        continue;
                    ++uteis;
                }
            }
        }
        m_db.commit();
    }

private:
    QSqlDatabase m_db;
};

core::CedenteEscolhido cedente()
{
    core::CedenteEscolhido c;
    c.Codigo = 1;
    c.Nome = QStringLiteral("CEDENTE 1 LTDA");
    c.Cgc = bench::cpfOf(104729);
    c.AdValorem = 0.5;
    c.Iss = 5;
    c.IofAdicional = 0.38;
    c.Iof = 0.0041;
    c.DespOperacao = 10;
    c.DespServico = 2.5;
    c.Float = Flutuacao;
    c.Fator = 3.5;
    c.TipoCalculo = QStringLiteral("1");
    return c;
}

// Puts `quantos` titles in the list as typing would have (not timed).
void preenche(TfPropostaSimples *w, int quantos, int devedores)
{
    const QList<Titulo> lista = titulos(quantos, devedores, 99);
    w->CDS.DisableControls();
    for (const Titulo &t : lista) {
        w->CDS.Append();
        w->CDS.FieldByName("Dt_Entrada")->setAsDateTime(QDate::currentDate().startOfDay());
        w->CDS.FieldByName("Dt_Vencimento")->setAsDateTime(t.vencimento.startOfDay());
        w->CDS.FieldByName("Valor")->setAsFloat(t.valor.toDouble());
        w->CDS.FieldByName("Liquido")->setAsFloat(t.valor.toDouble() * 0.9);
        w->CDS.FieldByName("Fator")->setAsFloat(3.5);
        w->CDS.FieldByName("Float")->setAsFloat(Flutuacao);
        w->CDS.FieldByName("Cpf_cnpj")->setAsString(FormataCpfCnpj(QStringLiteral("CPF"), t.documento));
        w->CDS.FieldByName("Nome")->setAsString(QStringLiteral("EMITENTE"));
        w->CDS.FieldByName("Titulo")->setAsString(t.numero);
        w->CDS.FieldByName("Tipo")->setAsString(QStringLiteral("D"));
        w->CDS.FieldByName("Dias")->setAsFloat(30);
        w->CDS.Post();
    }
    w->CDS.EnableControls();
    w->CalculaTotais();
}

// One database: the window opened on it, `digitados` titles typed into a
// list of `antes` titles, alternating with the bare look-ups.
void mede(const QString &rotulo, int titulosBanco, int devedores, int antes, int digitados)
{
    const QString path = bench::makeBenchDatabase(titulosBanco, devedores);
    Responde responde;
    bench::JanelaEntrada entrada(path, &responde);
    TfPropostaSimples *w = entrada.janela;
    w->RecebeCedente(cedente());
    w->CedenteProposta = 1;
    w->MostraCedente();
    w->RadioGroup1->SetItemIndex(1); // duplicatas
    {
        Bare bare(path);
        int semente = 0;
        QList<Titulo> lista;
        const auto r = bench::alternate(
            7, // typing is the noisiest of the measures: a few more runs
            [&] {
                for (const Titulo &t : lista)
                    digita(w, t);
                if (w->CDS.RecordCount() != antes + digitados || responde.inesperadas > 0)
                    throw std::runtime_error(QStringLiteral("the typed titles did not all reach the list (%1 rows, "
                                                            "%2 unexpected boxes, last: %3)")
                                                 .arg(w->CDS.RecordCount())
                                                 .arg(responde.inesperadas)
                                                 .arg(responde.ultima)
                                                 .toStdString());
            },
            [&] { bare.run(lista, Flutuacao); },
            [&] {
                // before each run: the list as it was, new titles to type
                w->CDS.Close();
                w->CDS.Open();
                if (antes > 0)
                    preenche(w, antes, devedores);
                w->CalculaTotais();
                lista = titulos(digitados, devedores, ++semente);
                w->Edit4->setFocus();
                QCoreApplication::processEvents();
            });
        bench::printRow(rotulo, r.median, r.bareMedian, bench::peakRssKb());
        bench::printNote(QStringLiteral("%1 ms a title typed, %2 ms bare")
                             .arg(r.median / digitados, 0, 'f', 2)
                             .arg(r.bareMedian / digitados, 0, 'f', 3));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")});
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QTemporaryDir pasta;
    DefineDiretorioSistema(pasta.path()); // default settings: holidays and float days counted

    bench::AreaMdi area;

    try {
        bench::printHeader();
        if (qEnvironmentVariableIsSet("BENCH_TRACE")) { // a look at one area alone
            // BENCH_TRACE=titles typed; BENCH_TRACE_LIST=titles in the list and the database before
            const int lista = qEnvironmentVariableIntValue("BENCH_TRACE_LIST");
            mede(QStringLiteral("trace"), lista > 0 ? lista : 1000, lista > 0 ? lista : 1000, lista,
                 qEnvironmentVariableIntValue("BENCH_TRACE"));
            return 0;
        }
        mede(QStringLiteral("typing 500 titles (100,000 titles and debtors)"), 100000, 100000, 0, 500);
        for (int n : {100, 1000, 10000})
            mede(QStringLiteral("typing 100 titles into a list of %1 (db %1 titles)").arg(n), n, n, n, 100);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_entrada: %s\n", e.what());
        return 1;
    }
    return 0;
}
