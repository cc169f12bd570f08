// The documents of a saved purchase printed from the entry window (F6): the
// chooser of the operation, the settings that pick the documents, the
// totals every document prints, the borderôs' counts and the promissory
// note; and what F6 and F8 do without an assignor or in collection mode.

#include "entry_fixture.h"

#include "controls/calc_edit.h"
#include "controls/currency_edit.h"
#include "core/utils.h"
#include "entry/consulta_aditivos.h"
#include "entry/proposta_documentos.h"
#include "entry/proposta_simples.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "reports/recibo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <functional>

namespace {

// The name CedenteAcme carries, which the chooser's label, the aditivo and the receipt must show.
const QString NomeAcme = QStringLiteral("ACME FOMENTO LTDA");

void Configura(const char *chave, const QString &valor)
{
    GravaParametro(QString::fromLatin1(chave), valor);
}

void TodosOsDocumentos(const QString &valor = QStringLiteral("1"))
{
    for (const char *chave : {"IMP_ADITIVO", "IMP_BORDERO1", "IMP_BORDERO2", "IMP_RECIBO", "IMP_PROMOSSORIA"})
        Configura(chave, valor);
}

// The assignor with its address, for the documents that print it.
void Cedente(TestDb &db, int codigo, const QString &nome)
{
    // No rate columns are stored, so documents prepared for this assignor take their rates from
    // the TaxasDocumento passed in; the city and state come out on the note as "CAMPINAS/SP".
    db.exec(QStringLiteral("INSERT INTO CEDENTES (CODIGO, NOME, CGC, ENDERECO, BAIRRO, CIDADE, ESTADO, SIMPLES, "
                           "NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA) VALUES (%1, '%2', "
                           "'11222333000181', 'RUA DAS FLORES 10', 'CENTRO', 'CAMPINAS', 'SP', 'N', 'N', 0, 1)")
                .arg(codigo)
                .arg(nome));
}

// One stored title of an operation.
void Titulo(TestDb &db, int cedente, int aditivo, int sacado, const QString &numero, int dias, double valor,
            double liquido, const QString &tipo)
{
    // The due date is Entrada plus `dias`; VENCIMENTO_ORIGINAL repeats it and SALDO repeats the
    // face. The factor is always 3 and COMPENSACAO 0. `tipo` goes to SUB_TIP_TITULO, where borderô
    // 2 counts "C" as a cheque and "D" as a duplicata.
    const QDate vencimento = Entrada.addDays(dias);
    db.exec(QStringLiteral("INSERT INTO MOVIMENTO_GERAL (AREA, NO_BORDERO, TIP_TITULOS, TIP_COBRANCA, "
                           "TIP_LOCALIZACAO, NO_ADITIVO, SACADOS, CODIGO_CEDENTE, DATA_ENTRADA, NUM_TITULO, "
                           "DATA_VENCIMENTO, VENCIMENTO_ORIGINAL, VALOR_TITULO, SALDO, FATOR, DIAS, LIQUIDO, "
                           "COMPENSACAO, SUB_TIP_TITULO, STATUS, BAIXA) VALUES (1, 1, 1, 1, 1, %1, %2, %3, "
                           "'%4', '%5', '%6', '%6', %7, %7, 3, %8, %9, 0, '%10', 'A', 'N')")
                .arg(aditivo)
                .arg(sacado)
                .arg(cedente)
                .arg(DataSQL(Entrada), numero, DataSQL(vencimento))
                .arg(ValorSQL(valor))
                .arg(dias)
                .arg(ValorSQL(liquido))
                .arg(tipo));
}

// 1 % ad valorem, 5 % ISS, 0,38 % IOF adicional, 0,01 % IOF a day, a
// service fee of 2,50 per title and an operation fee of 10,00.
TaxasDocumento TaxasTeste()
{
    // With PorTitulo set, three titles pay 3 × 2,50 + 10,00 = 17,50 in fees; IOF is 3500 × 0,01 %
    // × 30 = 10,50 and ISS is 5 % of the 35,00 ad valorem = 1,75.
    TaxasDocumento t;
    t.Taxas.AdValorem = 1;
    t.Taxas.Iss = 5;
    t.Taxas.IofAdicional = 0.38;
    t.Taxas.Iof = 0.01;
    t.Taxas.Servico = 2.5;
    t.Taxas.Operacao = 10;
    t.PorTitulo = true;
    return t;
}

void DigitaTaxas(TfPropostaSimples *w, const TaxasDocumento &t)
{
    // Sets the edits directly rather than by typing; EdtPCpmf takes the IOF adicional.
    w->EdtPAdv->SetValue(t.Taxas.AdValorem);
    w->EdtPIss->SetValue(t.Taxas.Iss);
    w->EdtPCpmf->SetValue(t.Taxas.IofAdicional);
    w->EdtPIof->SetValue(t.Taxas.Iof);
    w->EdtSer->SetValue(t.Taxas.Servico);
    w->EdtOperacao->SetValue(t.Taxas.Operacao);
    w->CheckBox1->setChecked(t.PorTitulo);
}

// Face 3.500,00 in 30 days: 1.000 and 500 in cheques, 2.000 in a duplicata,
// bought for 3.395,00. With TaxasTeste: ad valorem 35,00, ISS 1,75, IOF
// 10,50, IOF adicional 13,30, fees 17,50; net to pay 3.316,95.
const QString LiquidoEsperado = QStringLiteral("3.316,95");

// Nets follow factor 3 over 30 days: 1000 → 970, 500 → 485, 2000 → 1940, 3395 in all.
void OperacaoTeste(TestDb &db, int cedente, int aditivo)
{
    Titulo(db, cedente, aditivo, 1, QStringLiteral("101"), 30, 1000, 970, QStringLiteral("C"));
    Titulo(db, cedente, aditivo, 1, QStringLiteral("102"), 30, 500, 485, QStringLiteral("C"));
    Titulo(db, cedente, aditivo, 1, QStringLiteral("103"), 30, 2000, 1940, QStringLiteral("D"));
}

// The chooser and the receipt as the operator answers them.
struct Operador {
    // When false, the chooser is closed with BitBtn2, which cancelarNaoImprime shows prints
    // nothing.
    bool confirma = true;
    int consultas = 0;
    // -1 until a chooser is seen, so a test can tell a chooser never shown from an empty one.
    int linhasConsulta = -1;
    QString nomeConsulta;
    QList<int> aditivosListados;
    int recibos = 0;
    QString pagador, assinante, referencia;
    // -1 likewise marks a receipt never shown.
    double valorRecibo = -1;

    std::unique_ptr<platform::ScopedShownHook> hook;

    void atende()
    {
        hook = std::make_unique<platform::ScopedShownHook>([this](QWidget *janela) {
            if (auto *c = qobject_cast<TfrmConsultaAditivos *>(janela)) {
                ++consultas;
                linhasConsulta = c->ClientDataSet1->RecordCount();
                nomeConsulta = c->Label1->text();
                aditivosListados.clear();
                // Walks the whole dataset to record the listed operations, then rewinds so the
                // confirmed choice is the first row.
                for (c->ClientDataSet1->First(); !c->ClientDataSet1->Eof(); c->ClientDataSet1->Next())
                    aditivosListados << c->ClientDataSet1->FieldByName("NO_ADITIVO")->AsInteger();
                c->ClientDataSet1->First();
                (confirma ? c->BitBtn1 : c->BitBtn2)->click();
            } else if (auto *r = qobject_cast<TfrmRecibo *>(janela)) {
                ++recibos;
                pagador = r->Edit1->text();
                assinante = r->Edit10->text();
                referencia = r->Label6->text();
                valorRecibo = r->edit2->Value();
                // Reads the prefilled fields, then closes the receipt with no further input.
                r->Botao_Fechar->click();
            }
        });
    }
};

QString Texto(const platform::ReportDocument &d, const QString &nome)
{
    const QStringList t = d.textOf(nome);
    // An element the document lacks yields "<ausente>" rather than an empty string, so a check
    // that expects empty text cannot pass by accident.
    return t.isEmpty() ? QStringLiteral("<ausente>") : t.first();
}

QString Cabecalho(const platform::ReportDocument &d)
{
    // QRLabel1 holds a report's heading.
    return Texto(d, QStringLiteral("QRLabel1"));
}

} // namespace

// Every slot except textoDasConsultas builds its own Ambiente, so each starts with a new database,
// settings file and search responder.
class TestDocumentos : public QObject {
    Q_OBJECT

private slots:
    void semCedenteF6EF8();
    void aposSalvarImprimeAOperacaoSalva();
    void documentosPelasConfiguracoes_data();
    void documentosPelasConfiguracoes();
    void cancelarNaoImprime();
    void enterNaGradeEscolhe_data();
    void enterNaGradeEscolhe();
    void consultaSemOperacoes();
    void textoDasConsultas();
    void borderosSemAditivoTrazemOsTotais();
    void operacaoAntigaUsaAsTaxasDigitadas();
    void reimpressaoNumaNovaJanela_data();
    void reimpressaoNumaNovaJanela();
    void promissoria();
    void cidadeDaInstalacao_data();
    void cidadeDaInstalacao();
    void documentoDoSacado();
    void tituloSemSacado();
    void modoCobranca();
    void linhasDaSimulacao();
    void simulacao();
};

void TestDocumentos::semCedenteF6EF8()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    // Focus goes to a button so Tecla has a target; with no assignor chosen, F6 shows only the
    // message.
    w->BitBtn4->setFocus();
    platform::PreviewRecorder previews;
    amb.dialogs.expect(mtCustom, QStringLiteral("Informe um cedente"));
    Tecla(Qt::Key_F6);
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(amb.dialogs.last().kind, platform::DialogKind::ShowMessage);
    QCOMPARE(previews.count(), 0);
}

// Right after a save, F6 offers only the operation just saved, prints that
// operation's titles with the rates it was saved with, and forgets it.
void TestDocumentos::aposSalvarImprimeAOperacaoSalva()
{
    Ambiente amb;
    TodosOsDocumentos();
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    // An earlier operation of the assignor and one of another assignor.
    Cedente(amb.db, 8, QStringLiteral("OUTRO CEDENTE"));
    Titulo(amb.db, 7, 1, 1, QStringLiteral("900"), 10, 700, 693, QStringLiteral("C"));
    Titulo(amb.db, 8, 2, 1, QStringLiteral("901"), 10, 800, 792, QStringLiteral("C"));
    DigitaTaxas(w, TaxasTeste());
    ListaTitulo(w, Entrada.addDays(30), 1000, CpfJose, "C", "101");
    ListaTitulo(w, Entrada.addDays(30), 500, CpfJose, "C", "102");
    ListaTitulo(w, Entrada.addDays(30), 2000, CpfJose, "D", "103");
    Tecla(Qt::Key_F5);
    VERIFY_DIALOGS(amb.dialogs);
    // Assignor 7 already holds operation 1, so the save takes 2; operation 2 of assignor 8 would
    // have made it 3 had it counted.
    QCOMPARE(w->NumeroAditivo, 2);
    QCOMPARE(w->EdtPAdv->Value(), 0.0); // the save empties the rates

    Operador op;
    op.atende();
    platform::PreviewRecorder previews;
    w->BitBtn6->click();
    VERIFY_DIALOGS(amb.dialogs);

    QCOMPARE(op.consultas, 1);
    // Only the operation just saved is offered, although operation 1 of the same assignor exists.
    QCOMPARE(op.aditivosListados, QList<int>{2});
    QCOMPARE(op.nomeConsulta, NomeAcme);

    // Aditivo, borderô 1, borderô 2, then the receipt, then the note.
    QCOMPARE(previews.count(), 4);
    const auto &aditivo = previews.at(0);
    QCOMPARE(Cabecalho(aditivo), QString("ADITIVO"));
    QCOMPARE(Texto(aditivo, "QRExpr1"),
             QString("TERMO DE ADITIVO NO. 2. AO CONTRATO DE FORMENTO MERCANTIL NO. NO_BORDERO,"));
    QCOMPARE(Texto(aditivo, "QRDBText1"), NomeAcme);
    QCOMPARE(Texto(aditivo, "QrEmpresa"), Nomeempresa());
    // Diferencial 105,00 = 3500 − 3395; net to pay 3395 − 35,00 − 1,75 − 10,50 − 13,30 − 17,50 =
    // 3316,95.
    const QList<QPair<const char *, const char *>> linhas{
        {"qrtitulos", "3"},         {"qrPrzMedio", "30,00"},   {"qrVlFace", "3.500,00"},   {"QrVlDif", "105,00"},
        {"QrVlCompra", "3.395,00"}, {"QrVlAdv", "35,00"},      {"QrVloutras", "0,00"},     {"QrVlImp", "1,75"},
        {"QrVlDespiof", "10,50"},   {"QrvlIofAd", "13,30"},    {"QrVlTot", "3.473,05"},    {"QrVlApagar", "3.316,95"}};
    for (const auto &[nome, valor] : linhas)
        QCOMPARE(Texto(aditivo, nome), QString(valor));
    QCOMPARE(Texto(aditivo, "QrTit2"),
             "FIRMADO EM " + QDate::currentDate().toString("dd/MM/yyyy") + ", DO QUAL PASSA A FAZER PARTE INTEGRANTE.");

    const auto &b1 = previews.at(1);
    QCOMPARE(Cabecalho(b1), QString("BORDERÔ"));
    // Titles of equal term come in no particular order.
    auto ordenados = [](QStringList l) {
        l.sort();
        return l;
    };
    // Discounts per title at factor 3 over 30 days: 3 % of 500, 1000 and 2000.
    QCOMPARE(ordenados(b1.textOf("QRDBText3")), (QStringList{"101", "102", "103"}));
    QCOMPARE(ordenados(b1.textOf("qrDesagio")), (QStringList{"15,00", "30,00", "60,00"}));
    QCOMPARE(Texto(b1, "lblCPF_CNPJ"), QString("11.222.333/0001-81"));
    QCOMPARE(Texto(b1, "lblSomaFace"), QString("3.500,00"));
    QCOMPARE(Texto(b1, "lblSomaDesagio"), QString("105,00"));
    QCOMPARE(Texto(b1, "lblSomaCompra"), QString("3.395,00"));
    QCOMPARE(Texto(b1, "lblTarOper"), QString("17,50"));
    // 183,05 is the difference plus every charge: 105,00 + 35,00 + 1,75 + 10,50 + 13,30 + 17,50.
    QCOMPARE(Texto(b1, "lblTotal"), QString("183,05"));
    QCOMPARE(Texto(b1, "QRExpr2"), QString("3"));
    QCOMPARE(Texto(b1, "lblLiquidoFinal"), "Liquido a Pagar.:R$ " + LiquidoEsperado);

    const auto &b2 = previews.at(2);
    QCOMPARE(Cabecalho(b2), QString("Ravaduz Odivozozi ri Dazudovar"));
    QCOMPARE(Texto(b2, "qrAditivo"), QString("2"));
    // Two titles of type "C" and one of type "D".
    QCOMPARE(Texto(b2, "qrCheques"), QString("2"));
    QCOMPARE(Texto(b2, "qrDuplicatas"), QString("1"));
    QCOMPARE(b2.textOf("qrDocumentoSacado"), QStringList(3, CpfJose));
    QCOMPARE(Texto(b2, "lblDiferencial2"), QString("105,00"));
    QCOMPARE(Texto(b2, "lblLiquidoFinal2"), "Liquido a Pagar.:R$ " + LiquidoEsperado);

    QCOMPARE(op.recibos, 1);
    QCOMPARE(op.pagador, Nomeempresa());
    QCOMPARE(op.assinante, NomeAcme);
    QCOMPARE(op.referencia, QString());
    // The receipt is prefilled with the net to pay.
    QCOMPARE(op.valorRecibo, 3316.95);

    // On the note, QRLabel111 carries the operation number and QRLabel112 the net.
    QCOMPARE(Texto(previews.at(3), "QRLabel111"), QString("2"));
    QCOMPARE(Texto(previews.at(3), "QRLabel112"), LiquidoEsperado);

    // Printed: the next F6 offers every operation of the assignor.
    QCOMPARE(w->NumeroAditivo, 0);
    previews.clear();
    w->BitBtn6->click();
    QCOMPARE(op.aditivosListados, (QList<int>{1, 2}));
}

void TestDocumentos::documentosPelasConfiguracoes_data()
{
    QTest::addColumn<QStringList>("ligados");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QStringList>("impressos");
    QTest::addColumn<int>("recibos");

    // No document chosen: a message says which settings choose them.
    QTest::newRow("nenhum") << QStringList() << "1" << QStringList() << 0;
    // Every key set to "S" counts as no document chosen and gets the same message.
    QTest::newRow("todos, mas com S") << QStringList{"IMP_ADITIVO", "IMP_BORDERO1", "IMP_BORDERO2", "IMP_RECIBO",
                                                     "IMP_PROMOSSORIA"}
                                      << "S" << QStringList() << 0;
    QTest::newRow("aditivo") << QStringList{"IMP_ADITIVO"} << "1" << QStringList{"ADITIVO"} << 0;
    QTest::newRow("borderô 2 e promissória")
        << QStringList{"IMP_PROMOSSORIA", "IMP_BORDERO2"} << "1"
        << QStringList{"Ravaduz Odivozozi ri Dazudovar", "Nota Promissória"} << 0;
    // The receipt is a dialog, not a preview, so only the receipt count moves.
    QTest::newRow("recibo") << QStringList{"IMP_RECIBO"} << "1" << QStringList() << 1;
}

void TestDocumentos::documentosPelasConfiguracoes()
{
    QFETCH(QStringList, ligados);
    QFETCH(QString, valor);
    QFETCH(QStringList, impressos);
    QFETCH(int, recibos);

    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    OperacaoTeste(amb.db, 7, 1);
    for (const QString &chave : ligados)
        Configura(chave.toLatin1().constData(), valor);
    const bool nenhum = impressos.isEmpty() && recibos == 0;
    if (nenhum)
        amb.dialogs.expect(mtInformation, DocumentosProposta::MensagemSemDocumentos(), mrOk);

    Operador op;
    op.atende();
    platform::PreviewRecorder previews;
    w->setFocus();
    Tecla(Qt::Key_F6);
    VERIFY_DIALOGS(amb.dialogs);
    // With nothing chosen the operation is not even asked for.
    QCOMPARE(op.consultas, nenhum ? 0 : 1);
    if (nenhum) {
        const QString texto = amb.dialogs.last().text;
        // The message must name each key followed by " (", and the settings file's path in native
        // separators.
        for (const char *chave : {"IMP_ADITIVO", "IMP_BORDERO1", "IMP_BORDERO2", "IMP_RECIBO", "IMP_PROMOSSORIA"})
            QVERIFY2(texto.contains(QString::fromLatin1(chave) + " ("), qPrintable(texto));
        QVERIFY(texto.contains(QDir::toNativeSeparators(ArquivoParametros())));
    }
    QStringList vistos;
    for (const auto &d : previews.documents())
        vistos << (d.textOf("QRLabel1").isEmpty() ? Texto(d, "QRLabel100") : Cabecalho(d));
    QCOMPARE(vistos, impressos);
    QCOMPARE(op.recibos, recibos);
}

void TestDocumentos::cancelarNaoImprime()
{
    Ambiente amb;
    TodosOsDocumentos();
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    ListaTitulo(w, Entrada.addDays(30), 1000, CpfJose, "C", "101");
    // Saved directly, without F5 and its dialogs.
    w->SalvarProposta();
    QCOMPARE(w->NumeroAditivo, 1);

    Operador op;
    op.confirma = false;
    op.atende();
    platform::PreviewRecorder previews;
    w->BitBtn6->click();
    QCOMPARE(op.consultas, 1);
    QCOMPARE(previews.count(), 0);
    QCOMPARE(op.recibos, 0);
    // Cancelling keeps the saved operation remembered, unlike printing, which sets NumeroAditivo
    // back to 0.
    QCOMPARE(w->NumeroAditivo, 1);
}

// In the chooser's grid, the arrows pick the operation and Enter takes it
// as "Ok" does; Esc leaves it as "Cancela" does.
void TestDocumentos::enterNaGradeEscolhe_data()
{
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("impresso"); // 0: nothing printed
    QTest::newRow("enter") << int(Qt::Key_Return) << 2;
    QTest::newRow("enter do teclado numérico") << int(Qt::Key_Enter) << 2;
    QTest::newRow("esc") << int(Qt::Key_Escape) << 0;
}

void TestDocumentos::enterNaGradeEscolhe()
{
    QFETCH(int, tecla);
    QFETCH(int, impresso);
    Ambiente amb;
    Configura("IMP_BORDERO1", "1");
    OperacaoTeste(amb.db, 7, 1);
    // A second operation with one title, so the chooser has two rows and Down moves off the first.
    Titulo(amb.db, 7, 2, 1, QStringLiteral("201"), 30, 800, 776, QStringLiteral("D"));
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    int consultas = 0;
    platform::ScopedShownHook hook([&](QWidget *janela) {
        auto *c = qobject_cast<TfrmConsultaAditivos *>(janela);
        QVERIFY(c);
        // A failed check leaves no chooser open.
        const auto fecha = qScopeGuard([c] {
            if (c->isVisible())
                c->BitBtn2->click();
        });
        ++consultas;
        QCOMPARE(c->ClientDataSet1->RecordCount(), 2);
        // Activating the chooser lets the focus check see its grid and lets the key clicks reach
        // it.
        QApplication::setActiveWindow(c);
        QCOMPARE(QApplication::focusWidget(), c->DBGrid1);
        QTest::keyClick(c->DBGrid1, Qt::Key_Down);
        // The keypad Enter is sent with KeypadModifier, as a keyboard sends it.
        QTest::keyClick(c->DBGrid1, Qt::Key(tecla), tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(!c->isVisible());
    });
    platform::PreviewRecorder previews;
    w->BitBtn6->click();
    QCOMPARE(consultas, 1);
    QCOMPARE(previews.count(), impresso ? 1 : 0);
    if (impresso) {
        // Down picked operation 2, so only its title 201 prints.
        QCOMPARE(w->Documentos->AditivoImpressao, impresso);
        QCOMPARE(previews.at(0).textOf("QRDBText3"), QStringList{"201"});
    }
}

// An assignor without operations: Ok on the empty chooser prints the
// documents of no title, with nothing to charge.
void TestDocumentos::consultaSemOperacoes()
{
    Ambiente amb;
    Configura("IMP_BORDERO1", "1");
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    Operador op;
    op.atende();
    platform::PreviewRecorder previews;
    w->BitBtn6->click();
    QCOMPARE(op.linhasConsulta, 0);
    QCOMPARE(w->Documentos->AditivoImpressao, 0);
    QCOMPARE(previews.count(), 1);
    QVERIFY(previews.at(0).textOf("QRDBText3").isEmpty());
    QCOMPARE(Texto(previews.at(0), "lblSomaFace"), QString("0,00"));
}

void TestDocumentos::textoDasConsultas()
{
    const QString base =
        " SELECT  C.NOME AS CEDENTE, C.ENDERECO, C.BAIRRO, C.CIDADE, C.ESTADO, C.CEP, C.CGC, S.NOME AS SACADO,"
        " M.NOSSO_NUMERO, M.DATA_ENTRADA, M.NO_BORDERO, M.NO_ADITIVO, M.NUM_TITULO, M.DATA_VENCIMENTO,"
        " M.VENCIMENTO_ORIGINAL, M.VALOR_TITULO, M.SALDO, M.FATOR, M.DIAS, M.LIQUIDO, M.STATUS, M.COMPENSACAO,"
        " M.COMP, M.COD_BANCO, M.COD_AGENCIA, M.CONTA, M.SUB_TIP_TITULO, M.SACADOS, M.CODIGO_CEDENTE, M.AREA,"
        " M.TIP_TITULOS, M.TIP_COBRANCA, M.TIP_LOCALIZACAO, M.BAIXA FROM MOVIMENTO_GERAL M INNER JOIN CEDENTES C ON"
        " (C.CODIGO = M.CODIGO_CEDENTE) LEFT JOIN SACADOS S ON (S.CODIGO = M.SACADOS) WHERE 1 = 1";
    // An operation number selects its titles, and 0 drops the NO_ADITIVO filter, leaving only the
    // assignor's; both codes go in as quoted text, and rows come ordered by days.
    QCOMPARE(DocumentosProposta::TextoAditivo(7, 3),
             base + "  AND M.CODIGO_CEDENTE ='7'  AND M.NO_ADITIVO ='3' ORDER BY Dias ");
    QCOMPARE(DocumentosProposta::TextoAditivo(7, 0), base + "  AND M.CODIGO_CEDENTE ='7' ORDER BY Dias ");

    TfrmConsultaAditivos c;
    // The filters are text; MontaSQL puts the assignor code into the query unquoted.
    c.CedenteFiltro = "7";
    const QString consulta =
        "select no_aditivo, codigo_cedente, c.nome,data_entrada, sum(valor_titulo) As Valor, count(*) As titulos  "
        "from movimento_geral m, cedentes c  where m.codigo_cedente = c.codigo  and m.codigo_cedente = 7";
    const QString agrupa = " group by no_aditivo, codigo_cedente, c.nome, data_entrada ";
    // Without AditivoFiltro the query groups all of the assignor's operations; a number adds one
    // clause before the grouping.
    QCOMPARE(c.MontaSQL(), consulta + agrupa);
    c.AditivoFiltro = "12";
    QCOMPARE(c.MontaSQL(), consulta + " and m.no_aditivo = 12" + agrupa);
    // A filter that is no number never reaches the query text.
    c.AditivoFiltro = "1 or 1=1";
    QVERIFY_THROWS_EXCEPTION(platform::Error, c.MontaSQL());
}

// The borderôs and the note print the operation's own totals even when the
// aditivo, which used to compute them, is not printed.
void TestDocumentos::borderosSemAditivoTrazemOsTotais()
{
    Ambiente amb;
    Cedente(amb.db, 7, NomeAcme);
    OperacaoTeste(amb.db, 7, 1);
    DocumentosProposta docs;
    // Prepara is called on a DocumentosProposta of its own, with no window; the borderôs render
    // their totals from the stored titles and the rates passed in.
    docs.Prepara(7, 1, TaxasTeste());
    const auto b1 = docs.QuickRep1->render();
    QCOMPARE(Texto(b1, "lblAdValorem"), QString("35,00"));
    QCOMPARE(Texto(b1, "lblISS"), QString("1,75"));
    QCOMPARE(Texto(b1, "lblIOF"), QString("10,50"));
    QCOMPARE(Texto(b1, "lblIOFAd"), QString("13,30"));
    QCOMPARE(Texto(b1, "lblDiferencial"), QString("105,00"));
    // QRExpr3 is the average term; all three titles fall 30 days out.
    QCOMPARE(Texto(b1, "QRExpr3"), QString("30,00"));
    const auto b2 = docs.QuickRep2->render();
    QCOMPARE(Texto(b2, "lblTotal2"), QString("183,05"));
    QCOMPARE(Texto(docs.QuickRep4->render(), "QRLabel112"), LiquidoEsperado);
}

// An operation saved before this window keeps no rates: the documents take
// those in the edits (the assignor's, once chosen).
void TestDocumentos::operacaoAntigaUsaAsTaxasDigitadas()
{
    Ambiente amb;
    Configura("IMP_BORDERO1", "1");
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    OperacaoTeste(amb.db, 7, 1);
    TaxasDocumento t = TaxasTeste();
    t.Taxas.AdValorem = 2;
    DigitaTaxas(w, t);
    Operador op;
    op.atende();
    platform::PreviewRecorder previews;
    w->BitBtn6->click();
    QCOMPARE(previews.count(), 1);
    // 2 % instead of 1 %: 3500 × 2 % / 30 × 30 = 70,00.
    QCOMPARE(Texto(previews.at(0), "lblAdValorem"), QString("70,00"));
}

// The rates and "Por Título" of a save go with the operation: a later F6
// from another window prints what was paid, whatever that window holds. A
// database without the table of operations keeps saving, and its documents
// take the rates on the window.
void TestDocumentos::reimpressaoNumaNovaJanela_data()
{
    QTest::addColumn<bool>("tabela");
    QTest::addColumn<QString>("tarifas");
    QTest::addColumn<QString>("liquido");
    QTest::newRow("rates stored with the operation") << true << "17,50" << LiquidoEsperado;
    // The assignor's rates as the search loads them, "Por Título" cleared.
    QTest::newRow("database without the table") << false << "12,50" << "3.328,14";
}

void TestDocumentos::reimpressaoNumaNovaJanela()
{
    QFETCH(bool, tabela);
    QFETCH(QString, tarifas);
    QFETCH(QString, liquido);
    Ambiente amb;
    // Dropped before the window opens, so the save below runs against a database with no OPERACOES
    // table.
    if (!tabela)
        amb.db.exec("DROP TABLE OPERACOES");
    Configura("IMP_BORDERO1", "1");
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    DigitaTaxas(w, TaxasTeste());
    ListaTitulo(w, Entrada.addDays(30), 1000, CpfJose, "C", "101");
    ListaTitulo(w, Entrada.addDays(30), 500, CpfJose, "C", "102");
    ListaTitulo(w, Entrada.addDays(30), 2000, CpfJose, "D", "103");
    Tecla(Qt::Key_F5);
    QCOMPARE(w->NumeroAditivo, 1);
    // The titles are still written under operation 1.
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL WHERE NO_ADITIVO = 1").toInt(), 3);
    w->BitBtn8->click();
    // Runs pending deferred deletions, so whatever BitBtn8 scheduled for deletion is gone before
    // the second window opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TfPropostaSimples *outra = AbreJanela();
    EscolheCedente(outra);
    // The search loads the assignor's rates but leaves "Por Título" unchecked, so this window
    // differs from what was saved.
    QVERIFY(!outra->CheckBox1->isChecked());
    Operador op;
    op.atende();
    platform::PreviewRecorder previews;
    outra->BitBtn6->click();
    VERIFY_DIALOGS(amb.dialogs);
    QCOMPARE(op.aditivosListados, QList<int>{1});
    QCOMPARE(previews.count(), 1);
    // Without the table the assignor's rates apply: fees of 2,50 once + 10,00 = 12,50, IOF 3500 ×
    // 0,0041 % × 30 = 4,31, and a net of 3395 − 35,00 − 1,75 − 13,30 − 4,31 − 12,50 = 3328,14.
    QCOMPARE(Texto(previews.at(0), "lblTarOper"), tarifas);
    QCOMPARE(Texto(previews.at(0), "lblLiquidoFinal"), "Liquido a Pagar.:R$ " + liquido);
}

void TestDocumentos::promissoria()
{
    Ambiente amb;
    Cedente(amb.db, 7, NomeAcme);
    // The longest term falls due last: 15 May 2013.
    Titulo(amb.db, 7, 4, 1, QStringLiteral("1"), 72, 1000, 930, QStringLiteral("D"));
    Titulo(amb.db, 7, 4, 1, QStringLiteral("2"), 10, 1000, 990, QStringLiteral("D"));
    DocumentosProposta docs;
    TaxasDocumento semTaxas;
    // With no rates, the note's amount is the plain sum of the nets, 930 + 990 = 1920.
    docs.Prepara(7, 4, semTaxas);
    const auto nota = docs.QuickRep4->render();
    // Two titles still make a single note.
    QCOMPARE(nota.pageCount(), 1);
    QCOMPARE(Texto(nota, "QrDia"), QString("15 de Maio de 2013, pagarei por única via de esta NOTA PROMISSÓRIA à "));
    QCOMPARE(Texto(nota, "QRLabel110"), QString("15/05/2013"));
    QCOMPARE(Texto(nota, "QRLabel111"), QString("4"));
    // Figures and words tell the same amount.
    QCOMPARE(Texto(nota, "QRLabel112"), QString("1.920,00"));
    QCOMPARE(Texto(nota, "QrValorExtenco"), "(" + reports::ValorPorExtenso(1920) + ")");
    QCOMPARE(Texto(nota, "QRLabel109"), QString("CAMPINAS/SP"));
    QCOMPARE(Texto(nota, "QrNomeemitente"), NomeAcme);
    QCOMPARE(Texto(nota, "QrNomeEmpresa"), Nomeempresa());
    // The place and date line starts with the configured city, a comma and two spaces.
    QVERIFY(Texto(nota, "QrData").startsWith(DocumentosProposta::Cidade() + ",  "));
}

// The city of the date lines and of the place of payment is the
// installation's setting.
void TestDocumentos::cidadeDaInstalacao_data()
{
    QTest::addColumn<QString>("configurada");
    QTest::addColumn<QString>("cidade");
    QTest::newRow("sem a chave") << QString() << "São Paulo";
    QTest::newRow("Campinas") << "Campinas" << "Campinas";
    // Quotes around the value are stripped.
    QTest::newRow("entre aspas") << "\"Ribeirão Preto\"" << "Ribeirão Preto";
}

void TestDocumentos::cidadeDaInstalacao()
{
    QFETCH(QString, configurada);
    QFETCH(QString, cidade);
    Ambiente amb;
    // A null entry leaves the key unwritten, so the default applies.
    if (!configurada.isNull())
        Configura("Cidade", configurada);
    Cedente(amb.db, 7, NomeAcme);
    OperacaoTeste(amb.db, 7, 1);
    DocumentosProposta docs;
    docs.Prepara(7, 1, TaxasTeste());
    QCOMPARE(Texto(docs.QuickRep3->render(), "QrDataExtenso"), cidade + ", " + DataExtenso(QDate::currentDate()));
    const auto nota = docs.QuickRep4->render();
    QVERIFY(Texto(nota, "QrData").startsWith(cidade + ",  "));
    QCOMPARE(Texto(nota, "QRLabel104"), "ou à sua ordem, em " + cidade + ", a quantia de ");
    TfrmRecibo recibo;
    // The receipt dialog opens with the city already in Edit4.
    QCOMPARE(recibo.Edit4->text(), cidade);
}

void TestDocumentos::documentoDoSacado()
{
    Ambiente amb;
    Cedente(amb.db, 7, NomeAcme);
    // Debtor 2 has only a CPF; debtor 3 has both documents.
    amb.db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC, CPF) VALUES (2, 'SEM CGC', '', '39053344705')");
    amb.db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC, CPF) VALUES (3, 'COM OS DOIS', '11444777000161', "
                "'39053344705')");
    Titulo(amb.db, 7, 1, 2, QStringLiteral("1"), 10, 100, 99, QStringLiteral("C"));
    Titulo(amb.db, 7, 1, 3, QStringLiteral("2"), 20, 100, 98, QStringLiteral("C"));
    DocumentosProposta docs;
    docs.Prepara(7, 1, TaxasDocumento());
    // Rows come by days, 10 then 20: debtor 2 shows its CPF, and debtor 3 its CNPJ, which wins
    // over the CPF.
    QCOMPARE(docs.QuickRep2->render().textOf("qrDocumentoSacado"), (QStringList{"39053344705", "11444777000161"}));
}

// A title stored without a debtor (none typed, or none registered, as the
// collection mode saves it) belongs to its operation in every document.
void TestDocumentos::tituloSemSacado()
{
    Ambiente amb;
    Cedente(amb.db, 7, NomeAcme);
    TodosOsDocumentos();
    Titulo(amb.db, 7, 1, 1, QStringLiteral("1"), 30, 1000, 970, QStringLiteral("D"));
    // Debtors 0 and 99 are not in SACADOS, where only debtor 1 is stored; the query's LEFT JOIN
    // keeps their rows.
    Titulo(amb.db, 7, 1, 0, QStringLiteral("2"), 30, 500, 485, QStringLiteral("D"));
    Titulo(amb.db, 7, 1, 99, QStringLiteral("3"), 30, 2000, 1940, QStringLiteral("C"));
    DocumentosProposta docs;
    docs.Prepara(7, 1, TaxasDocumento());
    const platform::ReportDocument aditivo = docs.QuickRep3->render();
    // All three titles count in the totals: 3500 face, bought for 3395 at factor 3 over 30 days.
    QCOMPARE(Texto(aditivo, "qrtitulos"), QString("3"));
    QCOMPARE(Texto(aditivo, "qrVlFace"), QString("3.500,00"));
    QCOMPARE(Texto(aditivo, "QrVlCompra"), QString("3.395,00"));
    const platform::ReportDocument b1 = docs.QuickRep1->render();
    QStringList numeros = b1.textOf("QRDBText3");
    numeros.sort();
    QCOMPARE(numeros, (QStringList{"1", "2", "3"}));
    QCOMPARE(Texto(b1, "lblSomaFace"), QString("3.500,00"));
    const platform::ReportDocument b2 = docs.QuickRep2->render();
    // One "C" title and two "D" titles.
    QCOMPARE(Texto(b2, "qrCheques"), QString("1"));
    QCOMPARE(Texto(b2, "qrDuplicatas"), QString("2"));
    // The two without a debtor show an empty debtor and document (titles of
    // equal term come in no particular order).
    QStringList sacados = b1.textOf("QRDBText7"), documentos = b2.textOf("qrDocumentoSacado");
    sacados.sort();
    documentos.sort();
    QCOMPARE(sacados, (QStringList{"", "", "JOSE DA SILVA"}));
    QCOMPARE(documentos, (QStringList{"", "", CpfJose}));
}

void TestDocumentos::modoCobranca()
{
    Ambiente amb;
    Configura("cbSisCobranca", "S");
    TfPropostaSimples *w = AbreJanela();
    // In collection mode BitBtn4 is hidden and the report labels change; F8 then opens no preview,
    // even with an assignor chosen.
    QVERIFY(w->BitBtn4->isHidden());
    QCOMPARE(w->Documentos->QRLabel20->caption(), QString("Tx. Serviço.:"));
    QCOMPARE(w->Documentos->QRLabel22->caption(), QString("Float 1"));
    QCOMPARE(w->Documentos->QRLabel23->caption(), QString("Float 2"));
    EscolheCedente(w);
    platform::PreviewRecorder previews;
    Tecla(Qt::Key_F8);
    QCOMPARE(previews.count(), 0);
}

// The simulation prints the listed titles as the proposal report's rows.
void TestDocumentos::linhasDaSimulacao()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    // Factor 3, float 2 and comp 18: the row shows 32 days (30 plus the float), COMPENSACAO 2 and
    // COMP 18.
    ListaTitulo(w, Entrada.addDays(30), 1000, "529.982.247-25", "C", "101", 3, 2, 18);
    ListaTitulo(w, Entrada.addDays(15), 500, CnpjNovo, "D", "102");
    // LinhasSimulacao reads the list and the assignor labels the window shows; the rows keep the
    // list's order.
    const auto linhas = LinhasSimulacao(w->CDS, w->lbl_Cedente->text(), w->lbl_cnpj->text());
    QCOMPARE(linhas.size(), 2);
    const QVariantMap &a = linhas.at(0);
    QCOMPARE(a.value("CEDENTE").toString(), NomeAcme);
    QCOMPARE(a.value("CGC").toString(), QString("CNPJ: 11.222.333/0001-81"));
    // The punctuated CPF still finds the debtor stored with digits only.
    QCOMPARE(a.value("SACADO").toString(), NomeJose);
    QCOMPARE(a.value("NUM_TITULO").toString(), QString("101"));
    QCOMPARE(a.value("VENCIMENTO_ORIGINAL").toDateTime().date(), Entrada.addDays(30));
    QCOMPARE(a.value("VALOR_TITULO").toDouble(), 1000.0);
    QCOMPARE(a.value("SALDO").toDouble(), 1000.0);
    QCOMPARE(a.value("DIAS").toDouble(), 32.0);
    QCOMPARE(a.value("COMPENSACAO").toDouble(), 2.0);
    QCOMPARE(a.value("COMP").toDouble(), 18.0);
    QCOMPARE(a.value("COD_BANCO").toString(), QString("237"));
    QCOMPARE(a.value("STATUS").toString(), QString("A"));
    QCOMPARE(a.value("BAIXA").toString(), QString("N"));
    // Unsaved rows carry operation 0, title type 1 and no address.
    QCOMPARE(a.value("NO_ADITIVO").toInt(), 0);
    QCOMPARE(a.value("TIP_TITULOS").toInt(), 1);
    QCOMPARE(a.value("ENDERECO").toString(), QString());
    // A debtor not stored prints without a name.
    QCOMPARE(linhas.at(1).value("SACADO").toString(), QString());
}

// F8 previews the proposal of the unsaved list with the rates typed; the
// stored titles of any operation stay out of it.
void TestDocumentos::simulacao()
{
    Ambiente amb;
    TfPropostaSimples *w = AbreJanela();
    EscolheCedente(w);
    DigitaTaxas(w, TaxasTeste());
    ListaTitulo(w, Entrada.addDays(30), 1000, CpfJose, "C", "101");
    ListaTitulo(w, Entrada.addDays(30), 500, CpfJose, "C", "102");
    ListaTitulo(w, Entrada.addDays(30), 2000, CpfJose, "D", "103");
    // Another assignor's first operation, entered today.
    Cedente(amb.db, 8, QStringLiteral("OUTRO CEDENTE"));
    // Stored today as operation 1 of assignor 8; the preview must not include its title 999.
    amb.db.exec(QStringLiteral("INSERT INTO MOVIMENTO_GERAL (NO_ADITIVO, SACADOS, CODIGO_CEDENTE, DATA_ENTRADA, "
                               "NUM_TITULO, VALOR_TITULO, LIQUIDO, DIAS, STATUS) VALUES (1, 1, 8, '%1', '999', "
                               "100, 99, 10, 'A')")
                    .arg(DataSQL(QDate::currentDate())));

    platform::PreviewRecorder previews;
    // F8 is sent from the grid, which holds the focus.
    w->DBGrid1->setFocus();
    Tecla(Qt::Key_F8);
    QCOMPARE(previews.count(), 1);
    const auto &p = previews.at(0);
    QCOMPARE(Cabecalho(p), QString("PROPOSTA"));
    QStringList numeros = p.textOf("QRDBText8");
    numeros.sort();
    QCOMPARE(numeros, (QStringList{"101", "102", "103"}));
    QCOMPARE(Texto(p, "lblCPF_CNPJ"), QString("11.222.333/0001-81"));
    // The rates and titles are those of the saved operation in aposSalvarImprimeAOperacaoSalva, so
    // the totals match it: 183,05 and 3316,95.
    QCOMPARE(Texto(p, "lblTotal"), QString("183,05"));
    QCOMPARE(Texto(p, "lblLiquidoFinal"), "Liquido a Pagar.:R$ " + LiquidoEsperado);
    QCOMPARE(w->CDS.RecordCount(), 3); // the list stays
    // Previewing saves nothing: only the other assignor's row is stored.
    QCOMPARE(amb.db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 1);

    // Saved, the assignor is forgotten: the proposal of the empty list
    // shows none of the other assignor's titles.
    w->SalvarProposta();
    previews.clear();
    w->BitBtn4->click();
    QCOMPARE(previews.count(), 1);
    QVERIFY(previews.at(0).textOf("QRDBText8").isEmpty());
}

// QTEST_MAIN creates a full QApplication, which the windows here need; the totals test runs
// without one.
QTEST_MAIN(TestDocumentos)
#include "test_documentos.moc"
