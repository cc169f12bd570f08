// The rights scripts/grant-rights.sh gives each kind of clerk, each a
// database user of its own, through the windows: the reading clerk may not
// save a purchase (told which right is missing), the purchase clerk types
// one with a new debtor and saves it, the settling clerk settles its
// titles, the registers clerk registers a clearing place and deletes an
// assignor, and may not delete one that titles refer to. Through the
// embedded engine and (scripts/ci-server.sh) a Firebird server.

#include "cedente_acme.h"
#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "core/utils.h"
#include "entry/proposta_simples.h"
#include "movements/baixa_titulos.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/edit_base.h"
#include "ambiente.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>

using platform::ScriptedDialogs;

namespace {

// The statements scripts/grant-rights.sh gives a kind of clerk.
QStringList direitos(const QString &tipo, const QString &usuario)
{
    QProcess script;
    script.start(QStringLiteral("bash"), {QStringLiteral(FACTORING_SOURCE_DIR "/scripts/grant-rights.sh"),
                                          QStringLiteral("--sql"), tipo, usuario});
    if (!script.waitForFinished(60000) || script.exitCode() != 0)
        return {};
    QStringList comandos;
    for (QString linha : QString::fromUtf8(script.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        linha = linha.trimmed();
        if (linha.endsWith(u';'))
            linha.chop(1);
        if (linha.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) != 0)
            comandos << linha;
    }
    return comandos;
}

// A desk logged in as a user of the database: its connection is Conexao
// while it lives.
class Balcao {
public:
    Balcao(TestDb &db, const TestDb::User &usuario) : m_db(db)
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("balcao"));
        Conecta(c, db.databaseName(), usuario.name, usuario.password);
    }
    ~Balcao()
    {
        // The windows closed go first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefineConexao(m_db.connection());
        QSqlDatabase::database(QStringLiteral("balcao"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("balcao"));
    }

private:
    TestDb &m_db;
};

const QDate kEntrada(2013, 3, 4);

// The purchase entry with the assignor as its search answers and a title
// of 1.000,00 for the debtor of the document (a new one named as given).
TfPropostaSimples *compraListada(ScriptedDialogs &dialogs, const QString &documento, const QString &nome)
{
    TfPropostaSimples *compra = AbrePropostaSimples();
    compra->RecebeCedente(CedenteAcme());
    compra->RadioGroup1->SetItemIndex(1);
    compra->DTEntrada->SetDate(kEntrada);
    compra->EdtFator->SetValue(3);
    compra->DTVencimento->SetDate(QDate(2013, 4, 18));
    compra->EdtValor->SetValue(1000);
    compra->edt_cpf_cnpj->SetText(documento);
    compra->edt_cpf_cnpjExit();
    if (!compra->edt_NomeSacado->isReadOnly())
        compra->edt_NomeSacado->setText(nome);
    dialogs.expect(mtConfirmation, "Deseja incluir o titulo.", mrYes);
    compra->BitBtn9Click();
    return compra;
}

} // namespace

class TestPerfis : public QObject {
    Q_OBJECT
private slots:
    void cadaPerfilFazOSeuTrabalho();
};

void TestPerfis::cadaPerfilFazOSeuTrabalho()
{
    Ambiente amb;
    TestDb &db = amb.db();
    db.exec("INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
            "CODIGO_NATUREZA, FATOR, VLFLOAT, TIPOCALCULO) VALUES (7, 'ACME FOMENTO LTDA', '11222333000181', "
            "'N', 'N', 1, 1, 3, 0, '0')");
    db.exec("INSERT INTO CEDENTES (CODIGO, NOME, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
            "CODIGO_NATUREZA) VALUES (8, 'SEM TITULOS', 'N', 'N', 1, 1)");
    db.exec("INSERT INTO SACADOS (CODIGO, NOME, CGC) VALUES (5, 'ROSA MARIA', '39053344705')");
    QMap<QString, TestDb::User> usuarios;
    for (const QString tipo : {"leitura", "compras", "baixas", "cadastros"}) {
        usuarios[tipo] = db.restrictedUser();
        const QStringList comandos = direitos(tipo, usuarios[tipo].name);
        QVERIFY(!comandos.isEmpty());
        for (const QString &comando : comandos)
            db.exec(comando);
    }
    ScriptedDialogs dialogs;

    {
        // Reading only: the purchase is refused, nothing saved.
        Balcao balcao(db, usuarios["leitura"]);
        TfPropostaSimples *compra = compraListada(dialogs, "39053344705", QString());
        dialogs.expect(mtError, "Este usuário do banco de dados não tem permissão de inclusão (INSERT) na tabela "
                                "OPERACOES.\nPeça ao responsável pelo banco de dados que lhe dê essa permissão.");
        compra->SalvarProposta();
        VERIFY_DIALOGS(dialogs);
        QCOMPARE(compra->CDS.RecordCount(), 1);
        dialogs.expect(mtConfirmation, "Deseja salvar proposta?", mrNo);
        compra->Close();
        VERIFY_DIALOGS(dialogs);
    }
    QCOMPARE(db.value("SELECT COUNT(*) FROM MOVIMENTO_GERAL").toInt(), 0);

    {
        // Entering purchases: a new debtor registered on listing, the
        // purchase saved.
        Balcao balcao(db, usuarios["compras"]);
        TfPropostaSimples *compra = compraListada(dialogs, "12345678909", "MARIA DAS DORES");
        compra->SalvarProposta();
        VERIFY_DIALOGS(dialogs);
        QCOMPARE(compra->CDS.RecordCount(), 0);
        compra->Close();
    }
    QCOMPARE(db.rows("SELECT S.NOME, M.NO_ADITIVO, M.STATUS FROM MOVIMENTO_GERAL M "
                     "JOIN SACADOS S ON S.CODIGO = M.SACADOS"),
             (QList<QVariantList>{{"MARIA DAS DORES", 1, "A"}}));

    {
        // Settling: the title settled in full.
        Balcao balcao(db, usuarios["baixas"]);
        T_frmBaixaTitulos *baixa = movements::AbreBaixaTitulos();
        double recebido = 0;
        baixa->ReciboHook = [&](const QString &, double v) { recebido = v; };
        baixa->DateEdit3->SetDate(QDate(2013, 4, 18));
        baixa->DateEdit1->SetDate(QDate(2013, 4, 1));
        baixa->DateEdit2->SetDate(QDate(2013, 4, 30));
        baixa->ComboBox1->setCurrentIndex(0); // Baixa Total
        baixa->SpeedButton1Click();
        QCOMPARE(baixa->GridModel->rowCount(), 1);
        baixa->DBGrid1CellClick(0, "BAIXA");
        baixa->SpeedButton2Click();
        VERIFY_DIALOGS(dialogs);
        QCOMPARE(recebido, 1000.0);
        baixa->Close();
    }
    QCOMPARE(db.value("SELECT STATUS FROM MOVIMENTO_GERAL").toString(), QString("L"));

    {
        // Keeping the registers: a clearing place registered, the assignor
        // without titles deleted, the one with a title kept.
        Balcao balcao(db, usuarios["cadastros"]);
        TEditCadastro *pracas = abreCadastro("Pracas");
        clica(pracas->_sbtnIncluir);
        digita(foco(), "SANTOS");
        clica(pracas->_sbtnSalvar);
        QVERIFY(sai(pracas));
        TEditCadastro *cedentes = abreCadastro("Cedente");
        QVERIFY(cedentes->ClientDataSet1->Locate("CODIGO", 8, {}));
        dialogs.expect(mtConfirmation, "Deseja realmente excluir o registro.", mrYes);
        clica(cedentes->_sbtnExcluir);
        QVERIFY(cedentes->ClientDataSet1->Locate("CODIGO", 7, {}));
        dialogs.expect(mtError, "O cedente ACME FOMENTO LTDA (código 7) não pode ser excluído: 1 título se refere a "
                                "ele.\nNada foi excluído.");
        clica(cedentes->_sbtnExcluir);
        QVERIFY(sai(cedentes));
        VERIFY_DIALOGS(dialogs);
    }
    QCOMPARE(db.rows("SELECT CODIGO, DESCRICAO FROM PRACAS"), (QList<QVariantList>{{1, "SANTOS"}}));
    QCOMPARE(db.rows("SELECT CODIGO FROM CEDENTES"), (QList<QVariantList>{{7}}));
}

QTEST_MAIN(TestPerfis)
#include "test_perfis.moc"
