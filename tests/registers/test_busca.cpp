// The search windows: what each criterion searches, the buttons, and the
// answer they give the window that opened them.

#include "ambiente.h"
#include "chamadora.h"
#include "dead_keys.h"

#include "controls/date_edit.h"
#include "core/chamador.h"
#include "core/utils.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/ui/application.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/mdi.h"
#include "platform/ui/modal.h"
#include "registers/bus_ban.h"
#include "registers/bus_ced.h"
#include "registers/bus_fer.h"
#include "registers/bus_pra.h"
#include "registers/bus_sac.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QWheelEvent>

using platform::ScriptedDialogs;

namespace {

// Fills every table a search reads. The names differ in case, quotes and shared words, so the LIKE
// filtering and ORDER BY of each search show up in the rows found.
void preenche(TestDb &db)
{
    // Each entry holds the values of the first eighteen columns, ending with TIPOCALCULO. The
    // INSERT below appends 'N', 'N', 1, 1 for the last four columns. The three TIPOCALCULO values,
    // '1', '0' and NULL, are the three cases entradaDeTitulos checks.
    const char *cedentes[] = {
        "1, 'D''AVILA COMERCIO', 'RUA A', 'CENTRO', 'SANTOS', 'SP', '11000-000', '11222333000181', '1333', "
        "1.5, 2, 0.0041, 0.38, 10, 5, 2, 3.25, '1'",
        "2, 'ALFA LTDA', 'RUA B', 'BELA VISTA', 'SAO PAULO', 'SP', '01000-000', '12345678909', '1144', "
        "0, 0, 0, 0, 0, 0, 0, 4, '0'",
        "3, 'BETA SA', 'RUA C', 'CENTRO', 'CAMPINAS', 'SP', '13000-000', '98765432100', '1955', "
        "0, 0, 0, 0, 0, 0, 0, 5, NULL",
    };
    for (const char *c : cedentes) {
        db.exec(QStringLiteral("INSERT INTO CEDENTES (CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, CGC, "
                               "TELEFONE, ADVALOREM, ISS, IOF, IOF_AD, DESP_OPE, DESP_SER, VLFLOAT, FATOR, "
                               "TIPOCALCULO, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, CODIGO_NATUREZA) "
                               "VALUES (%1, 'N', 'N', 1, 1)")
                    .arg(QString::fromUtf8(c)));
    }
    db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (1, 'JOSE DA SILVA', '12345678909')");
    db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (2, 'MARIA SOUZA', '11222333000181')");
    // This debtor's document fails its check digits, so documentoDoSacado can show that an invalid
    // document still finds its row.
    db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (3, 'PEDRO SEM DOCUMENTO', '12345678900')");
    db.exec("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (1, 'Natal', '2013-12-25')");
    // A second holiday holds the same word in capitals; the expected results show the description
    // search matches case exactly.
    db.exec("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (2, 'NATAL ANTECIPADO', '2013-12-24')");
    db.exec("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (3, 'Ano Novo', '2014-01-01')");
    db.exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (1, 'Sao Paulo')");
    db.exec("INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (2, 'SAO BERNARDO')");
    db.exec("INSERT INTO BANCOS (CODIGO, NOME_BANCO, COD_BANCO) VALUES (1, 'Banco do Brasil', '001')");
    db.exec("INSERT INTO BANCOS (CODIGO, NOME_BANCO, COD_BANCO) VALUES (2, 'BANCO ITAU', '341')");
}

// Maps the short names the data rows use to the search windows; any other text opens the bank
// search.
TBusBase *abre(const QString &janela)
{
    if (janela == "Ced")
        return platform::OpenChildWindow<TBus_Ced>();
    if (janela == "Sac")
        return platform::OpenChildWindow<TBus_Sac>();
    if (janela == "Fer")
        return platform::OpenChildWindow<TBus_Fer>();
    if (janela == "Pra")
        return platform::OpenChildWindow<TBus_Pra>();
    return platform::OpenChildWindow<TBus_Ban>();
}

// The texts of one column of the grid, top to bottom.
QStringList coluna(TBusBase *busca, const QString &field)
{
    // The column comes from the model's field mapping, so the checks do not depend on the column
    // order of the query.
    const int col = busca->GridModel->columnOfField(field);
    QStringList out;
    for (int row = 0; row < busca->GridModel->rowCount(); ++row)
        out << busca->GridModel->index(row, col).data().toString();
    return out;
}

// Edit1 and BtB1 belong to TBusBase, so this one helper drives the first criterion of every search
// window.
void pesquisa(TBusBase *busca, const QString &texto)
{
    substitui(busca->Edit1, texto);
    clica(busca->BtB1);
}

} // namespace

class TestBusca : public QObject {
    Q_OBJECT
private slots:
    void primeiroCriterio_data();
    void primeiroCriterio();
    void botaoOkSegueResultado();
    void segundoCriterio();
    void documentoDoCedenteSoAceitaDigitos();
    void documentoDoSacado_data();
    void documentoDoSacado();
    void entradaDeTitulos_data();
    void entradaDeTitulos();
    void respostaPorTag_data();
    void respostaPorTag();
    void fecharLiberaChamadorSemResposta();
    void doisChamadoresEsperasAninhadas();
    void enterEDuploCliqueConfirmam();
    void rodaDoMouseViraSetas();
};

// Each row pairs the typed text with the exact SQL the window must build and the values found, in
// order. For assignors and debtors the text goes in capitals with quotes doubled. For holidays,
// places and banks it stays as typed. An empty text becomes '%%', which lists every row.
void TestBusca::primeiroCriterio_data()
{
    QTest::addColumn<QString>("janela");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QStringList>("achados");

    const QString selectCed = "SELECT CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, CGC, TELEFONE, advalorem, "
                              "iss, desp_ope, iof, iof_ad, desp_ser, vlfloat, fator, TIPOCALCULO  FROM CEDENTES  WHERE ";
    QTest::newRow("cedente com aspa") << "Ced" << "d'avila"
                                      << selectCed + " NOME LIKE '%D''AVILA%' ORDER BY NOME" << "NOME"
                                      << QStringList{"D'AVILA COMERCIO"};
    QTest::newRow("cedente vazio lista todos") << "Ced" << "" << selectCed + " NOME LIKE '%%' ORDER BY NOME"
                                               << "NOME"
                                               << QStringList{"ALFA LTDA", "BETA SA", "D'AVILA COMERCIO"};
    // The underscore reaches LIKE unescaped, so it stands for any one letter and matches the L of
    // ALFA.
    QTest::newRow("cedente com curinga") << "Ced" << "a_fa" << selectCed + " NOME LIKE '%A_FA%' ORDER BY NOME"
                                         << "NOME" << QStringList{"ALFA LTDA"};
    QTest::newRow("sacado em minusculas")
        << "Sac" << "silva"
        << "SELECT CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, CGC, TELEFONE FROM SACADOS  WHERE  NOME LIKE "
           "'%SILVA%' ORDER BY NOME"
        << "NOME" << QStringList{"JOSE DA SILVA"};
    QTest::newRow("feriado como digitado")
        << "Fer" << "Natal"
        << "Select Codigo, Descricao, Data from Feriados where Descricao Like '%Natal%' order By Descricao"
        << "DESCRICAO" << QStringList{"Natal"};
    QTest::newRow("praca como digitada")
        << "Pra" << "Sao" << "Select Codigo, Descricao from Pracas where Descricao Like '%Sao%' order By Descricao"
        << "DESCRICAO" << QStringList{"Sao Paulo"};
    QTest::newRow("banco como digitado")
        << "Ban" << "BANCO"
        << "select CODIGO, NOME_BANCO, COD_BANCO from BANCOS where NOME_BANCO Like '%BANCO%' order by NOME_BANCO"
        << "NOME_BANCO" << QStringList{"BANCO ITAU"};
    // The all-capitals name sorts before the mixed-case one, since capitals come first in the
    // database's ordering of these names.
    QTest::newRow("banco vazio lista todos")
        << "Ban" << "" << "select CODIGO, NOME_BANCO, COD_BANCO from BANCOS where NOME_BANCO Like '%%' order by NOME_BANCO"
        << "NOME_BANCO" << QStringList{"BANCO ITAU", "Banco do Brasil"};
}

void TestBusca::primeiroCriterio()
{
    QFETCH(QString, janela);
    QFETCH(QString, texto);
    QFETCH(QString, sql);
    QFETCH(QString, campo);
    QFETCH(QStringList, achados);
    Ambiente amb;
    preenche(amb.db());
    ScriptedDialogs dialogs;
    TBusBase *busca = abre(janela);
    // Before any search the grid is empty and OK is disabled; OK is enabled only after a search
    // returns rows.
    QVERIFY(coluna(busca, campo).isEmpty());
    QVERIFY(!busca->BtOk->isEnabled());
    pesquisa(busca, texto);
    QCOMPARE(busca->TextoPesquisa(), sql);
    QCOMPARE(coluna(busca, campo), achados);
    QVERIFY(busca->BtOk->isEnabled());
    VERIFY_DIALOGS(dialogs);
}

// Checks that OK follows the most recent search in both directions, and that the two windows
// differ in where they leave the focus.
void TestBusca::botaoOkSegueResultado()
{
    Ambiente amb;
    preenche(amb.db());
    ScriptedDialogs dialogs;

    // The assignor search moves to the grid; leaving the name puts it in
    // upper case.
    auto *ced = platform::OpenChildWindow<TBus_Ced>();
    QCOMPARE(ced->windowTitle(), QString("Busca de Cedentes"));
    pesquisa(ced, "alfa");
    QVERIFY(ced->BtOk->isEnabled());
    QCOMPARE(foco(), ced->DBGrid1);
    QCOMPARE(ced->Edit1->text(), QString("ALFA"));
    // A search that finds nothing disables OK again, empties the grid and sends the focus back to
    // the criterion edit.
    pesquisa(ced, "nada disso");
    QVERIFY(!ced->BtOk->isEnabled());
    QVERIFY(coluna(ced, "NOME").isEmpty());
    QCOMPARE(foco(), ced->Edit1);

    // The debtor search leaves the focus where it is.
    auto *sac = platform::OpenChildWindow<TBus_Sac>();
    pesquisa(sac, "maria");
    QVERIFY(sac->BtOk->isEnabled());
    QCOMPARE(foco(), sac->Edit1);
    // The typed text keeps its case here, unlike in the assignor search.
    QCOMPARE(sac->Edit1->text(), QString("maria"));
    pesquisa(sac, "ninguem");
    QVERIFY(!sac->BtOk->isEnabled());
    VERIFY_DIALOGS(dialogs);
}

// The second criterion compares with '=' instead of LIKE, and orders by the searched column.
void TestBusca::segundoCriterio()
{
    Ambiente amb;
    preenche(amb.db());
    ScriptedDialogs dialogs;

    auto *fer = platform::OpenChildWindow<TBus_Fer>();
    // The date is typed day first but appears in the SQL month first, and the grid shows it day
    // first again. The expected SQL is compared character for character, spacing included.
    digita(fer->DateEdit1, "25/12/2013");
    clica(fer->BtB2);
    QCOMPARE(fer->TextoPesquisa(),
             QString("Select Codigo, Descricao, Data from Feriados where Data ='12/25/2013'order By Data"));
    QCOMPARE(coluna(fer, "DESCRICAO"), QStringList{"Natal"});
    QCOMPARE(coluna(fer, "DATA"), QStringList{"25/12/2013"});
    QVERIFY(fer->BtOk->isEnabled());

    auto *ban = platform::OpenChildWindow<TBus_Ban>();
    digita(ban->Edit2, "341");
    clica(ban->BtB2);
    QCOMPARE(ban->TextoPesquisa(),
             QString("select CODIGO, NOME_BANCO, COD_BANCO from BANCOS where COD_BANCO ='341'order By COD_BANCO"));
    QCOMPARE(coluna(ban, "NOME_BANCO"), QStringList{"BANCO ITAU"});
    // Leaving the bank number puts the bank name in upper case.
    digita(ban->Edit1, "itau");
    // Typing nothing still clicks Edit2 and takes the focus from Edit1, so leaving Edit1 is what
    // puts its text in capitals; the Tab after it changes nothing more.
    digita(ban->Edit2, "");
    QCOMPARE(ban->Edit1->text(), QString("ITAU"));
    tecla(Qt::Key_Tab);
    QCOMPARE(ban->Edit1->text(), QString("ITAU"));
    VERIFY_DIALOGS(dialogs);
}

// The mask edit drops letters, slashes and dashes but keeps digits and dots. Typed "1a/-1.x2B"
// leaves "11.2". The dead-key "ã" is dropped too and the "3" after it kept, giving "11.23".
void TestBusca::documentoDoCedenteSoAceitaDigitos()
{
    Ambiente amb;
    preenche(amb.db());
    ScriptedDialogs dialogs;
    auto *ced = platform::OpenChildWindow<TBus_Ced>();
    digita(ced->MaskEdit2, "1a/-1.x2B");
    TypeWithDeadKeys(ced->MaskEdit2, "ã3");
    QCOMPARE(ced->MaskEdit2->Text(), QString("11.23"));
    substitui(ced->MaskEdit2, "11222333000181");
    clica(ced->BtB3);
    QVERIFY(ced->TextoPesquisa().endsWith("WHERE    CGC = '11222333000181' ORDER BY NOME"));
    QCOMPARE(coluna(ced, "NOME"), QStringList{"D'AVILA COMERCIO"});
    QCOMPARE(coluna(ced, "CGC"), QStringList{"11222333000181"});
    // Typed with its dots, the document is compared digit for digit.
    substitui(ced->MaskEdit2, "11.222.333/0001-81");
    // The slash and dash are dropped while the dots stay, yet the SQL built from this text
    // compares only the digits.
    QCOMPARE(ced->MaskEdit2->Text(), QString("11.222.333000181"));
    clica(ced->BtB3);
    QVERIFY(ced->TextoPesquisa().endsWith("WHERE    CGC = '11222333000181' ORDER BY NOME"));
    QCOMPARE(coluna(ced, "NOME"), QStringList{"D'AVILA COMERCIO"});
    VERIFY_DIALOGS(dialogs);
}

// Each row gives the digits typed, the message expected when the check digits fail (empty for
// none), the text the mask shows afterwards and the names found. The four-digit row gets neither a
// check nor a mask.
void TestBusca::documentoDoSacado_data()
{
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<QStringList>("achados");
    QTest::newRow("cpf invalido ainda busca") << "12345678900" << "CPF Inválido!" << "123.456.789-00"
                                              << QStringList{"PEDRO SEM DOCUMENTO"};
    QTest::newRow("cpf valido") << "12345678909" << "" << "123.456.789-09" << QStringList{"JOSE DA SILVA"};
    QTest::newRow("cnpj valido") << "11222333000181" << "" << "11.222.333/0001-81" << QStringList{"MARIA SOUZA"};
    QTest::newRow("cnpj invalido") << "11222333000182" << "CNPJ Inválido!" << "11.222.333/0001-82" << QStringList{};
    QTest::newRow("outro tamanho sem conferencia") << "1234" << "" << "1234" << QStringList{};
    // An older installation stored the document with its punctuation.
    QTest::newRow("cpf gravado com pontuacao") << "52998224725" << "" << "529.982.247-25"
                                               << QStringList{"ANA PONTUADA"};
}

void TestBusca::documentoDoSacado()
{
    QFETCH(QString, documento);
    QFETCH(QString, mensagem);
    QFETCH(QString, mostrado);
    QFETCH(QStringList, achados);
    Ambiente amb;
    preenche(amb.db());
    // Stores a document with dots and a dash, for the last data row.
    amb.db().exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (4, 'ANA PONTUADA', '529.982.247-25')");
    ScriptedDialogs dialogs;
    auto *sac = platform::OpenChildWindow<TBus_Sac>();
    // The second round presses search again without retyping. It must show the same text, message
    // and rows, so the masked text maps back to the same document.
    for (int vez = 0; vez < 2; ++vez) {
        // The second search runs with the mask the first one set.
        if (!mensagem.isEmpty())
            dialogs.expect(mtCustom, mensagem);
        if (vez == 0)
            digita(sac->edt_cpf_cnpj, documento);
        clica(sac->BtB2);
        QCOMPARE(sac->edt_cpf_cnpj->EditText(), mostrado);
        QCOMPARE(coluna(sac, "NOME"), achados);
        // OK is enabled exactly when the search found rows.
        QCOMPARE(sac->BtOk->isEnabled(), !achados.isEmpty());
        VERIFY_DIALOGS(dialogs);
    }
    // Entering the edit again lets a document of the other kind be typed.
    substitui(sac->edt_cpf_cnpj, "11222333000181");
    // Text() gives the bare digits of the new document, not the masked form from the earlier
    // round.
    QCOMPARE(sac->edt_cpf_cnpj->Text(), QString("11222333000181"));
}

// Each name picks the assignor whose TIPOCALCULO is '1', '0' or NULL. The box starts in the
// opposite state, so a change proves that the answer set it.
void TestBusca::entradaDeTitulos_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("marcadoAntes");
    QTest::addColumn<bool>("juros");
    QTest::newRow("tipo 1 marca") << "D'AVILA" << false << true;
    QTest::newRow("tipo 0 desmarca") << "ALFA" << true << false;
    QTest::newRow("tipo vazio desmarca") << "BETA" << true << false;
}

void TestBusca::entradaDeTitulos()
{
    QFETCH(QString, nome);
    QFETCH(bool, marcadoAntes);
    QFETCH(bool, juros);
    Ambiente amb;
    preenche(amb.db());
    ScriptedDialogs dialogs;
    auto *chamadora = new Chamadora;
    platform::ShowChildWindow(chamadora);
    chamadora->chkJuros->setChecked(marcadoAntes);

    bool desabilitada = false;
    // The hook runs when the search window is shown, while BuscaCedente is still waiting for it to
    // close. The search is driven from inside the hook, so the checks after the call see the
    // finished exchange.
    platform::ScopedShownHook hook([&](QWidget *w) {
        auto *busca = qobject_cast<TBus_Ced *>(w);
        QVERIFY(busca);
        // Read while the search is open: the caller stays disabled for the whole wait and is
        // enabled again after it.
        desabilitada = !chamadora->frame()->isEnabled();
        pesquisa(busca, nome);
        clica(busca->BtOk);
    });
    QVERIFY(registers::BuscaCedente(chamadora, core::TagEntradaTitulos));
    QVERIFY(desabilitada);
    QVERIFY(chamadora->frame()->isEnabled());
    // Concluido is inherited from a base class; one finished wait is expected to raise it to 1.
    QCOMPARE(chamadora->Concluido, 1);
    QCOMPARE(chamadora->respostas, 1);
    QCOMPARE(chamadora->chkJuros->isChecked(), juros);
    // Only assignor 1 has nonzero rates, so the field-by-field check is made for it alone.
    if (nome == "D'AVILA") {
        const core::CedenteEscolhido &c = chamadora->cedente;
        QCOMPARE(c.Codigo, 1);
        QCOMPARE(c.Nome, QString("D'AVILA COMERCIO"));
        QCOMPARE(c.Cgc, QString("11222333000181"));
        QCOMPARE(c.AdValorem, 1.5);
        QCOMPARE(c.Iss, 2.0);
        QCOMPARE(c.Iof, 0.0041);
        QCOMPARE(c.IofAdicional, 0.38);
        QCOMPARE(c.DespOperacao, 10.0);
        QCOMPARE(c.DespServico, 5.0);
        QCOMPARE(c.Float, 2.0);
        QCOMPARE(c.Fator, 3.25);
        QCOMPARE(c.TipoCalculo, QString("1"));
    }
    VERIFY_DIALOGS(dialogs);
}

// The tag decides which method gets the chosen code. A "Cadastro" tag of the matching window sets
// CodigoBusca. "Consulta de Titulos" sets CodigoCedente or CodigoSacado. "Oper" sets
// CodigoCedente. Tags are matched exactly: a lower-case one, or one meant for another window, gets
// no answer and every code stays zero.
void TestBusca::respostaPorTag_data()
{
    QTest::addColumn<QString>("janela");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("codigoBusca");
    QTest::addColumn<int>("codigoCedente");
    QTest::addColumn<int>("codigoSacado");
    QTest::newRow("cadastro cedente") << "Ced" << "Cadastro Cedente" << "BETA" << 3 << 0 << 0;
    QTest::newRow("consulta cedente") << "Ced" << "Consulta de Titulos" << "BETA" << 0 << 3 << 0;
    QTest::newRow("operacoes") << "Ced" << "Oper" << "ALFA" << 0 << 2 << 0;
    QTest::newRow("cedente tag desconhecida") << "Ced" << "cadastro cedente" << "BETA" << 0 << 0 << 0;
    QTest::newRow("cadastro sacado") << "Sac" << "Cadastro Sacado" << "MARIA" << 2 << 0 << 0;
    QTest::newRow("consulta sacado") << "Sac" << "Consulta de Titulos" << "MARIA" << 0 << 0 << 2;
    QTest::newRow("sacado tag de cedente") << "Sac" << "Oper" << "MARIA" << 0 << 0 << 0;
    QTest::newRow("feriado") << "Fer" << "Cadastro Feriado" << "Ano" << 3 << 0 << 0;
    QTest::newRow("feriado tag desconhecida") << "Fer" << "Cadastro Pracas" << "Ano" << 0 << 0 << 0;
    QTest::newRow("praca") << "Pra" << "Cadastro Pracas" << "BERNARDO" << 2 << 0 << 0;
    QTest::newRow("banco") << "Ban" << "Cadastro Bancos" << "Brasil" << 1 << 0 << 0;
}

void TestBusca::respostaPorTag()
{
    QFETCH(QString, janela);
    QFETCH(QString, tag);
    QFETCH(QString, texto);
    QFETCH(int, codigoBusca);
    QFETCH(int, codigoCedente);
    QFETCH(int, codigoSacado);
    Ambiente amb;
    preenche(amb.db());
    ScriptedDialogs dialogs;
    auto *chamadora = new Chamadora;
    platform::ShowChildWindow(chamadora);
    platform::ScopedShownHook hook([&](QWidget *w) {
        auto *busca = qobject_cast<TBusBase *>(w);
        QVERIFY(busca);
        // The tag reaches the window unchanged, even the ones it does not answer.
        QCOMPARE(busca->Chamador, tag);
        pesquisa(busca, texto);
        clica(busca->BtOk);
    });
    bool confirmado = false;
    if (janela == "Ced")
        confirmado = registers::BuscaCedente(chamadora, tag);
    else if (janela == "Sac")
        confirmado = registers::BuscaSacado(chamadora, tag);
    else if (janela == "Fer")
        confirmado = registers::BuscaFeriado(chamadora, tag);
    else if (janela == "Pra")
        confirmado = registers::BuscaPracas(chamadora, tag);
    else
        confirmado = registers::BuscaBancos(chamadora, tag);
    QVERIFY(confirmado);
    QCOMPARE(chamadora->CodigoBusca, codigoBusca);
    QCOMPARE(chamadora->CodigoCedente, codigoCedente);
    QCOMPARE(chamadora->CodigoSacado, codigoSacado);
    // The conditional applies to the whole sum: one answer is expected when any code is nonzero,
    // none otherwise.
    QCOMPARE(chamadora->respostas, codigoBusca + codigoCedente + codigoSacado ? 1 : 0);
    // Whatever the tag, the caller is released.
    QVERIFY(chamadora->frame()->isEnabled());
    QCOMPARE(chamadora->Concluido, 1);
    VERIFY_DIALOGS(dialogs);
}

// Closing the search with BitBtn2 must make the call return false. The caller keeps its preset
// code and gets no answer, but its wait is still counted and it is enabled again.
void TestBusca::fecharLiberaChamadorSemResposta()
{
    Ambiente amb;
    preenche(amb.db());
    ScriptedDialogs dialogs;
    auto *chamadora = new Chamadora;
    platform::ShowChildWindow(chamadora);
    chamadora->CodigoBusca = 7;
    QPointer<TBusBase> aberta;
    platform::ScopedShownHook hook([&](QWidget *w) {
        aberta = qobject_cast<TBusBase *>(w);
        // Concluido is still zero while the search is open, so it counts only finished waits.
        QCOMPARE(chamadora->Concluido, 0);
        pesquisa(aberta, "");
        clica(aberta->BitBtn2);
    });
    QVERIFY(!registers::BuscaCedente(chamadora, core::TagCadastroCedente));
    QCOMPARE(chamadora->CodigoBusca, 7);
    QCOMPARE(chamadora->respostas, 0);
    QCOMPARE(chamadora->Concluido, 1);
    QVERIFY(chamadora->frame()->isEnabled());
    // QTRY_VERIFY keeps the event loop running until the deferred deletion of the search window
    // has run.
    QTRY_VERIFY(aberta.isNull()); // the search window is freed
    VERIFY_DIALOGS(dialogs);
}

// The hook runs twice. The first call, for A's search, opens B's search and waits inside it. The
// second call, for B's search, answers both, A's first. The order list proves that B's call
// returns before A's.
void TestBusca::doisChamadoresEsperasAninhadas()
{
    Ambiente amb;
    preenche(amb.db());
    ScriptedDialogs dialogs;
    auto *a = new Chamadora("A");
    auto *b = new Chamadora("B");
    platform::ShowChildWindow(a);
    platform::ShowChildWindow(b);

    QStringList ordem;
    TBusBase *primeira = nullptr;
    platform::ScopedShownHook hook([&](QWidget *w) {
        auto *busca = qobject_cast<TBusBase *>(w);
        QVERIFY(busca);
        if (!primeira) {
            // While A waits, B opens a search of its own and waits too.
            primeira = busca;
            // Does not return until B's search closes, which happens in the second call of this
            // same hook.
            registers::BuscaCedente(b, core::TagCadastroCedente);
            ordem << "B";
            return;
        }
        // A's search is answered and closed first; A still waits for B.
        pesquisa(primeira, "ALFA");
        clica(primeira->BtOk);
        QCOMPARE(a->CodigoBusca, 2);
        // A already holds its code, but its wait cannot finish while B's nested wait is still
        // running, so Concluido stays zero.
        QCOMPARE(a->Concluido, 0);
        pesquisa(busca, "BETA");
        clica(busca->BtOk);
    });
    registers::BuscaCedente(a, core::TagCadastroCedente);
    ordem << "A";
    QCOMPARE(ordem, (QStringList{"B", "A"}));
    QCOMPARE(a->CodigoBusca, 2);
    QCOMPARE(b->CodigoBusca, 3);
    QVERIFY(a->frame()->isEnabled());
    QVERIFY(b->frame()->isEnabled());
    VERIFY_DIALOGS(dialogs);
}

// Return on a grid row and a double click on a row each confirm the search, as OK does.
void TestBusca::enterEDuploCliqueConfirmam()
{
    Ambiente amb;
    preenche(amb.db());
    ScriptedDialogs dialogs;
    auto *chamadora = new Chamadora;
    platform::ShowChildWindow(chamadora);

    // Enter in the assignor grid.
    {
        platform::ScopedShownHook hook([&](QWidget *w) {
            auto *busca = qobject_cast<TBusBase *>(w);
            pesquisa(busca, "");
            QCOMPARE(foco(), busca->DBGrid1);
            // The empty search lists the three assignors by name with the first one current; Down
            // makes the second current.
            tecla(Qt::Key_Down);
            tecla(Qt::Key_Return);
        });
        QVERIFY(registers::BuscaCedente(chamadora, core::TagCadastroCedente));
        QCOMPARE(chamadora->CodigoBusca, 3); // the second row: BETA SA
    }
    // A double click on a row of the bank grid.
    {
        platform::ScopedShownHook hook([&](QWidget *w) {
            auto *busca = qobject_cast<TBusBase *>(w);
            pesquisa(busca, "");
            // Row 1 of the name-ordered bank list is the mixed-case name, because the all-capitals
            // name sorts first.
            const QModelIndex second = busca->GridModel->index(1, 1);
            const QRect r = busca->DBGrid1->visualRect(second);
            // A single click first makes the row current; the double click on the same point then
            // confirms it.
            QTest::mouseClick(busca->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
            QTest::mouseDClick(busca->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        });
        QVERIFY(registers::BuscaBancos(chamadora));
        QCOMPARE(chamadora->CodigoBusca, 1); // "Banco do Brasil", second by name
    }
    VERIFY_DIALOGS(dialogs);
}

// A wheel step over the grid moves the current record by one, like an arrow key, instead of
// scrolling. -120 moves down a record, +120 moves up one.
void TestBusca::rodaDoMouseViraSetas()
{
    Ambiente amb;
    preenche(amb.db());
    ScriptedDialogs dialogs;
    auto *ced = platform::OpenChildWindow<TBus_Ced>();
    pesquisa(ced, "");
    QCOMPARE(foco(), ced->DBGrid1);
    auto roda = [&](int delta) {
        const QPointF pos = ced->DBGrid1->viewport()->rect().center();
        // Only the angle delta is set; 120 is one standard notch. The event goes straight to the
        // viewport, whatever widget has the focus.
        QWheelEvent wheel(pos, ced->DBGrid1->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(ced->DBGrid1->viewport(), &wheel);
    };
    QCOMPARE(ced->CDS->RecNo(), 1);
    roda(-120); // towards the user
    QCOMPARE(ced->CDS->RecNo(), 2);
    roda(-120);
    QCOMPARE(ced->CDS->RecNo(), 3);
    roda(120); // away from the user
    QCOMPARE(ced->CDS->RecNo(), 2);
    // The same holds for the focused control of any window.
    auto *chamadora = new Chamadora;
    platform::ShowChildWindow(chamadora);
    QVERIFY(foco() != ced->DBGrid1);
    roda(-120);
    // With the focus in another window, the grid ignores the wheel and stays on record 2.
    QCOMPARE(ced->CDS->RecNo(), 2);
    VERIFY_DIALOGS(dialogs);
}

int main(int argc, char *argv[])
{
    // The application object must exist before any widget is made; qExec then runs the private
    // slots in the order they are declared.
    platform::Application app(argc, argv);
    TestBusca test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_busca.moc"
