// A register record that stored titles refer to is never deleted: "Excluir"
// says how many titles refer to it, and the titles stay in the settlement
// and the operations lists. Also when another desk saves titles for the
// record at the moment it is deleted, in either order: that desk works on a
// connection of its own and keeps its transaction open until this desk
// waits for it (HeldDesk). A new debtor whose document another desk or
// program keeps held is refused after one wait, naming the document.

#include "cedente_acme.h"
#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "core/referencias.h"
#include "core/transacao.h"
#include "core/utils.h"
#include "entry/proposta_simples.h"
#include "movements/baixa_titulos.h"
#include "movements/edit_operacao.h"
#include "movements/operacoes.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/mdi.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/edit_bancos.h"
#include "registers/edit_cedente.h"
#include "registers/edit_feriado.h"
#include "registers/edit_pracas.h"
#include "registers/edit_sacado.h"
#include "ambiente.h"
#include "held_desk.h"

#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>

#include <stdexcept>

using platform::ScriptedDialogs;

namespace {

const QDate kVencimento(2031, 6, 20);

// An assignor (7, and 8 without titles), a debtor, a clearing place, two
// banks of one number, another bank and a holiday.
void semeia(TestDb &db)
{
    for (const char *sql :
         {"INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
          "CODIGO_NATUREZA, FATOR, VLFLOAT, TIPOCALCULO) VALUES (7, 'ACME FOMENTO LTDA', '11222333000181', "
          "'N', 'N', 1, 1, 3, 0, '0')",
          "INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
          "CODIGO_NATUREZA) VALUES (8, 'SEM TITULOS', 'N', 'N', 1, 1)",
          "INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (5, 'MARIA DAS DORES', '12345678909')",
          "INSERT INTO PRACAS (CODIGO, DESCRICAO) VALUES (3, 'SANTOS')",
          "INSERT INTO BANCOS (CODIGO, NOME_BANCO, COD_BANCO) VALUES (4, 'BRADESCO', '237')",
          "INSERT INTO BANCOS (CODIGO, NOME_BANCO, COD_BANCO) VALUES (6, 'BRADESCO S/A', '237')",
          "INSERT INTO BANCOS (CODIGO, NOME_BANCO, COD_BANCO) VALUES (9, 'ITAU', '341')",
          "INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (1, 'NATAL', '2031-12-25')"})
        db.exec(QString::fromLatin1(sql));
}

// A title of 700,00 of assignor 7 and debtor 5, with its bank number and
// clearing place.
QString titulo(const QString &banco, const QString &praca)
{
    return QStringLiteral("INSERT INTO MOVIMENTO_GERAL (NO_ADITIVO, CODIGO_CEDENTE, SACADOS, PRACAS, COD_BANCO, "
                          "NUM_TITULO, DATA_ENTRADA, DATA_VENCIMENTO, VENCIMENTO_ORIGINAL, VALOR_TITULO, SALDO, "
                          "STATUS, BAIXA) VALUES (1, 7, 5, %1, '%2', '1001', '2031-05-06', '%3', '%3', 700, "
                          "700, 'A', 'N')")
        .arg(praca, banco, kVencimento.toString(Qt::ISODate));
}

// One statement of the other desk, in its transaction.
void executa(QSqlDatabase &banco, const QString &sql)
{
    QSqlQuery q(banco);
    if (!q.exec(sql))
        throw std::runtime_error((sql + QLatin1Char('\n') + q.lastError().text()).toStdString());
}

// The open titles the settlement window lists for the due date, and the
// operations the operations window lists.
int naBaixa()
{
    T_frmBaixaTitulos *baixa = movements::AbreBaixaTitulos();
    baixa->DateEdit1->SetDate(kVencimento.addDays(-1));
    baixa->DateEdit2->SetDate(kVencimento.addDays(1));
    baixa->SpeedButton1Click();
    const int linhas = baixa->GridModel->rowCount();
    baixa->Close();
    return linhas;
}

int nasOperacoes()
{
    T_frmOperacoes *operacoes = movements::AbreOperacoes();
    operacoes->SpeedButton1Click();
    const int linhas = operacoes->CDS->RecordCount();
    operacoes->Close();
    return linhas;
}

} // namespace

class TestCadastroEmUso : public QObject {
    Q_OBJECT
private slots:
    void excluir_data();
    void excluir();
    void exclusaoEsperaACompraDeOutraMesa();
    void exclusaoVerificadaQualquerQueSejaOTratamentoDaJanela();
    void alteracaoEsperaACompraDeOutraMesa();
    void compraEsperaAExclusaoDeOutraMesa();
    void compraDeCedenteJaExcluido();
    void muitosRegistrosNumaGravacao();
    void tituloIncluidoParaEmitenteExcluido();
    void documentoDeEmitentePreso_data();
    void documentoDeEmitentePreso();
};

void TestCadastroEmUso::excluir_data()
{
    QTest::addColumn<QString>("janela");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("recusa"); // empty: deleted
    QTest::newRow("cedente") << "Cedente" << 7 << "CEDENTES"
                             << "O cedente ACME FOMENTO LTDA (código 7) não pode ser excluído: 2 títulos se referem a "
                                "ele.\nNada foi excluído.";
    QTest::newRow("cedente sem títulos") << "Cedente" << 8 << "CEDENTES" << QString();
    QTest::newRow("emitente") << "Sacado" << 5 << "SACADOS"
                              << "O emitente MARIA DAS DORES (código 5) não pode ser excluído: 2 títulos se referem a "
                                 "ele.\nNada foi excluído.";
    QTest::newRow("praça") << "Pracas" << 3 << "PRACAS"
                           << "A praça SANTOS (código 3) não pode ser excluída: 1 título se refere a ela.\n"
                              "Nada foi excluído.";
    // The titles keep their bank by its number: the bank that is left of
    // two with one number may not go, either of them may.
    QTest::newRow("banco com o número de outro") << "Bancos" << 4 << "BANCOS" << QString();
    QTest::newRow("feriado") << "Feriado" << 1 << "FERIADOS" << QString();
    QTest::newRow("banco sem títulos") << "Bancos" << 9 << "BANCOS" << QString();
}

void TestCadastroEmUso::excluir()
{
    QFETCH(QString, janela);
    QFETCH(int, codigo);
    QFETCH(QString, tabela);
    QFETCH(QString, recusa);
    Ambiente amb;
    semeia(amb.db());
    amb.db().exec(titulo("237", "3"));
    amb.db().exec(titulo("237", "NULL"));
    ScriptedDialogs dialogs;
    TEditCadastro *w = abreCadastro(janela);
    QVERIFY(w->ClientDataSet1->Locate("CODIGO", codigo, {}));
    if (recusa.isEmpty())
        dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
    else
        dialogs.expect(mtError, recusa);
    clica(w->_sbtnExcluir);
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(w->ClientDataSet1->ChangeCount(), recusa.isEmpty() ? 1 : 0);
    if (!recusa.isEmpty())
        QCOMPARE(w->ClientDataSet1->FieldByName("CODIGO")->AsInteger(), codigo);
    QVERIFY(sai(w));
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(amb.db().value(QString("SELECT COUNT(*) FROM %1 WHERE CODIGO = %2").arg(tabela).arg(codigo)).toInt(),
             recusa.isEmpty() ? 0 : 1);
    QCOMPARE(amb.db().value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 2);

    // The other bank of number 237 is now the last one: it stays.
    if (janela == "Bancos" && codigo == 4) {
        w = abreCadastro(janela);
        QVERIFY(w->ClientDataSet1->Locate("CODIGO", 6, {}));
        dialogs.expect(mtError, "O banco BRADESCO S/A, número 237 (código 6) não pode ser excluído: 2 títulos se "
                                "referem a ele.\nNada foi excluído.");
        clica(w->_sbtnExcluir);
        QVERIFY(sai(w));
        VERIFY_DIALOGS(dialogs);
        QCOMPARE(amb.db().value("SELECT COUNT(*) FROM BANCOS WHERE COD_BANCO = '237'").toInt(), 1);
    }
}

// Another desk is saving a title for the assignor when this desk deletes
// it (this desk asked when no title was stored yet): the deletion waits for
// that desk, then counts its title and is refused; the assignor and its
// title stay, listed for settlement and in the operations.
void TestCadastroEmUso::exclusaoEsperaACompraDeOutraMesa()
{
    Ambiente amb;
    semeia(amb.db());
    ScriptedDialogs dialogs;
    TEditCadastro *w = registers::AbreCadastroCedente();
    QVERIFY(w->ClientDataSet1->Locate("CODIGO", 7, {}));
    dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
    clica(w->_sbtnExcluir);
    {
        HeldDesk outra(amb.db(), "SEGURA_REGISTROS", [](QSqlDatabase &banco) {
            ReferenciasDaGravacao(banco).Reserva(7, 5, QVariant(), "237");
            executa(banco, titulo("237", "NULL"));
        });
        QVERIFY2(outra.error().isEmpty(), qPrintable(outra.error()));
        dialogs.expect(mtError, "O cedente ACME FOMENTO LTDA (código 7) não pode ser excluído: 1 título se refere a "
                                "ele.\nNada foi excluído.");
        QVERIFY(sai(w));
        QVERIFY(outra.sawWait());
    }
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(amb.db().value("SELECT NOME FROM CEDENTES WHERE CODIGO = 7").toString(), QString("ACME FOMENTO LTDA"));
    QCOMPARE(amb.db().value("SELECT COUNT(*) FROM MOVIMENTO_GERAL WHERE CODIGO_CEDENTE = 7").toInt(), 1);
    QCOMPARE(naBaixa(), 1);
    QCOMPARE(nasOperacoes(), 1);
    VERIFY_DIALOGS(dialogs);
}

// A register window may set its own handler of the rows it writes after it
// opened (or before): a deletion is still checked inside the transaction
// that deletes the record. Another desk stored a title of the clearing
// place after this desk asked: the deletion is refused, the praça stays.
void TestCadastroEmUso::exclusaoVerificadaQualquerQueSejaOTratamentoDaJanela()
{
    Ambiente amb;
    semeia(amb.db());
    ScriptedDialogs dialogs;
    TEditCadastro *w = registers::AbreCadastroPracas();
    QStringList gravados;
    w->ClientDataSet1->BeforeUpdateRecord = [&gravados](platform::UpdateStatus, const QVariantMap &registro) {
        gravados << registro.value("DESCRICAO").toString();
    };
    QVERIFY(w->ClientDataSet1->Locate("CODIGO", 3, {}));
    dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
    clica(w->_sbtnExcluir);
    amb.db().exec(titulo("237", "3"));
    dialogs.expect(mtError, "A praça SANTOS (código 3) não pode ser excluída: 1 título se refere a ela.\n"
                            "Nada foi excluído.");
    QVERIFY(sai(w));
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(amb.db().value("SELECT DESCRICAO FROM PRACAS WHERE CODIGO = 3").toString(), QString("SANTOS"));
    QVERIFY(gravados.isEmpty());
}

// Another desk is saving a title for the assignor when this desk saves a
// change of the assignor's name: that desk changed nothing of the assignor,
// so the change is written once that desk has ended.
void TestCadastroEmUso::alteracaoEsperaACompraDeOutraMesa()
{
    Ambiente amb;
    semeia(amb.db());
    ScriptedDialogs dialogs;
    TEditCadastro *w = registers::AbreCadastroCedente();
    QVERIFY(w->ClientDataSet1->Locate("CODIGO", 7, {}));
    clica(w->_sbtnAlterar);
    auto *nome = w->findChild<QLineEdit *>("DBEdit2");
    nome->selectAll();
    QTest::keyClicks(nome, "ACME FOMENTO MERCANTIL");
    {
        HeldDesk outra(amb.db(), "UPDATE CEDENTES", [](QSqlDatabase &banco) {
            ReferenciasDaGravacao(banco).Reserva(7, 5, QVariant(), QVariant());
            executa(banco, titulo("237", "NULL"));
        });
        QVERIFY2(outra.error().isEmpty(), qPrintable(outra.error()));
        clica(w->_sbtnSalvar);
        QVERIFY(outra.sawWait());
    }
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(w->ClientDataSet1->ChangeCount(), 0);
    QCOMPARE(amb.db().value("SELECT NOME FROM CEDENTES WHERE CODIGO = 7").toString(),
             QString("ACME FOMENTO MERCANTIL"));
    QCOMPARE(amb.db().value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 1);
}

namespace {

// The purchase entry with the assignor as its search answers and one title
// of debtor 5 listed.
TfPropostaSimples *compraListada(ScriptedDialogs &dialogs)
{
    TfPropostaSimples *compra = AbrePropostaSimples();
    compra->RecebeCedente(CedenteAcme());
    compra->RadioGroup1->SetItemIndex(1);
    compra->DTEntrada->SetDate(QDate(2031, 5, 6));
    compra->EdtFator->SetValue(3);
    compra->DTVencimento->SetDate(kVencimento);
    compra->EdtValor->SetValue(700);
    compra->edt_cpf_cnpj->SetText("12345678909");
    compra->edt_cpf_cnpjExit();
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    compra->BitBtn9Click();
    return compra;
}

const QString kCedenteExcluido = QStringLiteral("O cedente de código 7 não está cadastrado; outra estação pode tê-lo "
                                                "excluído.\nNada foi gravado.");

} // namespace

// Another desk is deleting the assignor (it found no title) when this desk
// saves a purchase for it: the save waits for that desk, then finds the
// assignor gone and stores nothing; the list stays.
void TestCadastroEmUso::compraEsperaAExclusaoDeOutraMesa()
{
    Ambiente amb;
    semeia(amb.db());
    ScriptedDialogs dialogs;
    TfPropostaSimples *compra = compraListada(dialogs);
    QCOMPARE(compra->CDS.RecordCount(), 1);
    {
        HeldDesk outra(amb.db(), "SEGURA_REGISTROS", [](QSqlDatabase &banco) {
            const QVariantMap cedente{{"CODIGO", 7}, {"NOME", "ACME FOMENTO LTDA"}};
            VerificaExclusao(CadastroReferido::Cedente, cedente, banco);
            executa(banco, "DELETE FROM CEDENTES WHERE CODIGO = 7");
        });
        QVERIFY2(outra.error().isEmpty(), qPrintable(outra.error()));
        dialogs.expect(mtError, kCedenteExcluido);
        compra->SalvarProposta();
        QVERIFY(outra.sawWait());
    }
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(amb.db().value("SELECT COUNT(*) FROM CEDENTES WHERE CODIGO = 7").toInt(), 0);
    QCOMPARE(amb.db().value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 0);
    QCOMPARE(amb.db().value("SELECT COUNT(*) FROM OPERACOES").toInt(), 0);
    QCOMPARE(compra->CDS.RecordCount(), 1);
}

// A save of many titles holds every record they refer to, in as many
// statements as it takes, and names the one that is not stored, however far
// down the list.
void TestCadastroEmUso::muitosRegistrosNumaGravacao()
{
    Ambiente amb;
    semeia(amb.db());
    amb.db().exec("EXECUTE BLOCK AS DECLARE I INTEGER = 100000; BEGIN WHILE (I < 102000) DO BEGIN "
                  "INSERT INTO SACADOS (CODIGO, NOME) VALUES (:I, 'EMITENTE'); I = I + 1; END END");
    QSqlDatabase banco = amb.db().anotherConnection();
    for (const int ausente : {0, 123456789}) {
        QVERIFY(banco.transaction());
        ReferenciasDaGravacao referencias(banco);
        for (int codigo = 100000; codigo < 102000; ++codigo)
            referencias.Anota(7, codigo, 3, codigo % 2 ? "237" : "1");
        if (ausente)
            referencias.Anota(7, ausente, QVariant(), "341");
        try {
            referencias.Conclui();
            QVERIFY(!ausente);
        } catch (const platform::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("O emitente de código 123456789 não está cadastrado; outra estação "
                                                 "pode tê-lo excluído.\nNada foi gravado."));
        }
        banco.rollback();
    }
}

// The assignor was deleted before the save began (its window still shows
// it): nothing is stored.
void TestCadastroEmUso::compraDeCedenteJaExcluido()
{
    Ambiente amb;
    semeia(amb.db());
    ScriptedDialogs dialogs;
    TfPropostaSimples *compra = compraListada(dialogs);
    amb.db().exec("DELETE FROM CEDENTES WHERE CODIGO = 7");
    dialogs.expect(mtError, kCedenteExcluido);
    compra->SalvarProposta();
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(amb.db().value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 0);
    QCOMPARE(compra->CDS.RecordCount(), 1);
}

// A title added in the title editor is written when the window closes: its
// debtor, deleted meanwhile by another desk, leaves it unwritten.
void TestCadastroEmUso::tituloIncluidoParaEmitenteExcluido()
{
    Ambiente amb;
    semeia(amb.db());
    ScriptedDialogs dialogs;
    amb.db().exec(titulo("237", "NULL"));
    amb.db().exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (6, 'JOAO', '52998224725')");
    auto *w = AbreOperacaoDaAcme();
    w->EdtFloat->SetValue(1);
    w->EdtFator->SetValue(3);
    w->DTVencimento->SetDate(kVencimento);
    w->EdtValor->SetValue(300);
    w->edt_cpf_cnpj->SetText("52998224725");
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    w->edt_cpf_cnpjExit();
    QCOMPARE(w->CDS->ChangeCount(), 1);
    amb.db().exec("DELETE FROM SACADOS WHERE CODIGO = 6");
    dialogs.expect(mtConfirmation,
                   "O emitente de código 6 não está cadastrado; outra estação pode tê-lo excluído.\n"
                   "Nada foi gravado.\n\nFechar a janela mesmo assim? As alterações não gravadas serão perdidas.",
                   mrYes);
    w->_btnFecharClick();
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(amb.db().value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 1);
}

void TestCadastroEmUso::documentoDeEmitentePreso_data()
{
    QTest::addColumn<bool>("compra");   // the purchase entry; else the debtors' register
    QTest::addColumn<bool>("guardado"); // the document was held once before (its row stays)
    QTest::newRow("entrada de títulos") << true << false;
    QTest::newRow("entrada de títulos, documento já guardado") << true << true;
    QTest::newRow("cadastro de emitentes") << false << false;
    QTest::newRow("cadastro de emitentes, documento já guardado") << false << true;
}

// Another desk registering a debtor with the same document hangs before it
// commits (or another program keeps its change open): registering it here
// waits as long as one write waits (2 seconds here) and is refused naming
// the document, whichever window registers it; nothing is stored. Once that
// desk lets go, it is registered.
void TestCadastroEmUso::documentoDeEmitentePreso()
{
    QFETCH(bool, compra);
    QFETCH(bool, guardado);
    Ambiente amb;
    semeia(amb.db());
    ScriptedDialogs dialogs;
    const QString documento = "52998224725";
    if (guardado)
        amb.db().exec("INSERT INTO GUARDA_DOCUMENTOS (CGC) VALUES ('" + documento + "')");
    const int espera = EsperaPorRegistro();
    DefineEsperaPorRegistro(2);
    const auto restaura = qScopeGuard([espera] { DefineEsperaPorRegistro(espera); });

    TfPropostaSimples *entrada = nullptr;
    TEditCadastro *cadastro = nullptr;
    if (compra) {
        entrada = AbrePropostaSimples();
        entrada->RecebeCedente(CedenteAcme());
        entrada->DTEntrada->SetDate(QDate(2031, 5, 6));
        entrada->DTVencimento->SetDate(kVencimento);
        entrada->EdtValor->SetValue(700);
        entrada->edt_cpf_cnpj->SetText(documento);
        entrada->edt_cpf_cnpjExit();
        QVERIFY(!entrada->edt_NomeSacado->isReadOnly());
        entrada->edt_NomeSacado->setText("NOVO EMITENTE");
    } else {
        cadastro = registers::AbreCadastroSacado();
        clica(cadastro->_sbtnIncluir);
        digita(cadastro->findChild<QLineEdit *>("DBEdit9"), documento);
        digita(cadastro->findChild<QLineEdit *>("DBEdit2"), "novo emitente");
    }
    const QString preso = "O CPF/CNPJ 52998224725 está preso por outra estação ou outro programa, que não o liberou em "
                          "2 segundos (uma gravação em andamento ou interrompida, uma alteração não confirmada).\n"
                          "Nada foi gravado. Tente de novo em instantes.";
    {
        HeldDesk outra(amb.db(), [documento](QSqlDatabase &banco) {
            executa(banco, "UPDATE OR INSERT INTO GUARDA_DOCUMENTOS (CGC) VALUES ('" + documento + "') MATCHING (CGC)");
        });
        QVERIFY2(outra.error().isEmpty(), qPrintable(outra.error()));
        if (compra) {
            dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
            dialogs.expect(mtError, preso);
            clica(entrada->BitBtn9);
        } else {
            dialogs.expect(mtError, "Não foi possível gravar o registro de código 6.\n" + preso);
            clica(cadastro->_sbtnSalvar);
        }
        VERIFY_DIALOGS(dialogs);
        QCOMPARE(amb.db().value("SELECT COUNT(*) FROM SACADOS").toInt(), 1);
        if (compra)
            QCOMPARE(entrada->CDS.RecordCount(), 0);
        outra.release();
    }
    // Tried again (the register writes what it keeps pending as it closes).
    if (compra) {
        dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
        clica(entrada->BitBtn9);
    } else {
        QVERIFY(sai(cadastro));
    }
    VERIFY_DIALOGS(dialogs);
    QCOMPARE(amb.db().rows("SELECT CODIGO, NOME, CGC FROM SACADOS WHERE CODIGO = 6"),
             (QList<QVariantList>{{6, "NOVO EMITENTE", documento}}));
    if (compra)
        QCOMPARE(entrada->CDS.RecordCount(), 1);
}

QTEST_MAIN(TestCadastroEmUso)
#include "test_cadastro_em_uso.moc"
