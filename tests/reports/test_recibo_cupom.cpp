// The receipt coupon: "&Cupom" lays the two copies of the receipt out on a
// 50-column matrix page and previews it. The tests read the page buffer and
// the plain-text export while the engine's preview shows; a printing layer
// of the test stands in for the operating system's, so nothing ever reaches
// a printer or a port.

#include "controls/currency_edit.h"
#include "matrixprint/kolvane.h"
#include "matrixprint/kv_sistema.h"
#include "matrixprint/kvprevi.h"
#include "platform/ui/modal.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/recibo.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// No printers, no ports: whatever would print fails instead of writing.
class SemImpressoras : public matrixprint::SistemaImpressao {
public:
    SemImpressoras() { matrixprint::DefineSistemaImpressao(this); }
    ~SemImpressoras() override { matrixprint::DefineSistemaImpressao(nullptr); }
    QStringList Impressoras() override { return {}; }
    QString ImpressoraAtual() override { return {}; }
    void DefineImpressoraAtual(const QString &) override {}
    QString PortaDe(const QString &) override { return {}; }
    int AbreJob(const QString &, const QString &, const QString &) override { return 5; }
    bool EscreveJob(const QByteArray &) override { return false; }
    void FechaJob() override {}
    int AbrePorta(const QString &) override { return 5; }
    int EscrevePorta(const QByteArray &) override { return 101; }
    int FechaPorta() override { return 0; }
    int StatusPorta(int) override { return -1; }
    void Espera(int) override {}
    std::unique_ptr<QPrinter> ImpressoraGrafica() override { return nullptr; }
};

// One buffer item: page 1, line, column, stored attribute, kind, text.
QString item(int linha, int coluna, const char *atributo, const QString &texto, QChar tipo = u'T')
{
    return QStringLiteral("0001%1%2%3").arg(linha, 3, 10, QChar(u'0')).arg(coluna, 3, 10, QChar(u'0'))
        .arg(QLatin1String(atributo)) + tipo + texto;
}

const QString kHifens(50, u'-');
const QString kFecho = QStringLiteral("Razão pelo qual firmamos o presente Recibo em duas Vias de igual teor e forma.");

// What the coupon laid out while its preview showed.
struct Cupom {
    bool previa = false;
    QString titulo;
    QStringList buffer;
    QByteArray texto; // the .TXT export
    int linhas = 0, colunas = 0, passo = 0;
};

// Fills the window with a sample receipt dated 17 de maio de 2024.
void preenche(TfrmRecibo &w, const QString &pagador, double valor, const QString &assinante)
{
    w.Edit1->setText(pagador);
    w.edit2->SetValue(valor);
    w.Edit10->setText(assinante);
    w.Edit4->setText(QStringLiteral("São Paulo"));
    w.Edit5->setText(QStringLiteral("17"));
    w.ComboBox1->setEditText(QStringLiteral("maio"));
    w.Edit6->setText(QStringLiteral("2024"));
}

// Runs the "&Cupom" handler and reads the coupon from the preview, which is then closed.
Cupom imprime(TfrmRecibo &w, const QString &arquivoTxt = QString())
{
    Cupom c;
    platform::ScopedShownHook hook([&](QWidget *janela) {
        auto *previa = qobject_cast<TDFMPrevi *>(janela);
        if (!previa || c.previa)
            return;
        c.previa = true;
        c.titulo = previa->windowTitle();
        c.buffer = TKolvane::Buffer();
        c.linhas = w.kvrCupom->TamanhoQteLinhas;
        c.colunas = w.kvrCupom->TamanhoQteColunas;
        c.passo = TKolvane::Escapes().PassoBase;
        if (!arquivoTxt.isEmpty()) {
            w.kvrCupom->SalvaTXT(arquivoTxt);
            QFile f(arquivoTxt);
            if (f.open(QIODevice::ReadOnly))
                c.texto = f.readAll();
        }
        previa->CANCELAR->click();
    });
    w.btnCupomClick(); // the button itself is not offered
    return c;
}

} // namespace

class TestReciboCupom : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void duasViasNoBuffer();
    void textoDoCupom();
    void linhasVariaveis_data();
    void linhasVariaveis();
    void outroRelatorioAberto();
    void valorColado();

private:
    std::unique_ptr<SemImpressoras> m_sistema;
};

void TestReciboCupom::init()
{
    platform::SetShownHook(nullptr);
    m_sistema = std::make_unique<SemImpressoras>();
}

void TestReciboCupom::cleanup()
{
    if (TKolvane::RelatorioAberto()) {
        TKolvane kv;
        kv.Abortar();
    }
    m_sistema.reset();
}

// The sample receipt: its words take two lines, the closing sentence two,
// and each copy takes the same 17 lines (2-18 and 21-37).
void TestReciboCupom::duasViasNoBuffer()
{
    TfrmRecibo w;
    w.show();
    QVERIFY(w.btnCupom->isHidden() && !w.btnCupom->isEnabled());
    preenche(w, QStringLiteral("Comercial Andrade Ltda"), 1234.57, QStringLiteral("Maria Souza"));

    const Cupom c = imprime(w);
    QVERIFY(c.previa);
    QCOMPARE(c.titulo, QString("Kolvane Preview - Página 1/1"));
    QCOMPARE(c.linhas, 66);
    QCOMPARE(c.colunas, 50);
    QCOMPARE(c.passo, 17);

    QStringList esperado;
    for (const int l : {1, 20}) {
        esperado << item(l + 1, 1, "000", kHifens, u'B')
                 << item(l + 2, 1, "002", "R E C I B O")
                 << item(l + 2, 32, "002", "VALOR R$: 1.234,57")
                 << item(l + 3, 1, "064", kHifens)
                 << item(l + 4, 1, "064", "Recebemos de Comercial Andrade Ltda")
                 << item(l + 5, 1, "064", "A importancia de:")
                 << item(l + 6, 1, "064", "(1.234,57) um mil, duzentos e trinta e quatro reai")
                 << item(l + 7, 1, "064", "s e cinquenta e sete centavos")
                 << item(l + 8, 1, "064", "Referente a: ")
                 << item(l + 9, 1, "064", "Razão pelo qual firmamos o presente Recibo em duas")
                 << item(l + 10, 1, "064", "Vias de igual teor e forma.")
                 << item(l + 12, 21, "064", "São Paulo, 17 de maio de 2024")
                 << item(l + 15, 39, "064", "___________")
                 << item(l + 16, 39, "064", "Maria Souza")
                 << item(l + 17, 1, "064", kHifens);
    }
    QCOMPARE(c.buffer, esperado);

    // The preview closed ends the report; a second coupon starts afresh.
    QVERIFY(!TKolvane::RelatorioAberto());
    QCOMPARE(imprime(w).buffer, esperado);
}

// The page as the printer's text export writes it: right-aligned pieces end
// on column 49, the box line prints in the printer's box characters.
void TestReciboCupom::textoDoCupom()
{
    QTemporaryDir dir;
    TfrmRecibo w;
    w.show();
    preenche(w, QStringLiteral("Comercial Andrade Ltda"), 1234.57, QStringLiteral("Maria Souza"));
    const Cupom c = imprime(w, dir.filePath("cupom.txt"));
    QVERIFY(c.previa);

    const QList<QByteArray> via{
        "",
        TKolvane::TraduzBox(QByteArray(50, '-')),
        "R E C I B O                    VALOR R$: 1.234,57",
        QByteArray(50, '-'),
        "Recebemos de Comercial Andrade Ltda",
        "A importancia de:",
        "(1.234,57) um mil, duzentos e trinta e quatro reai",
        "s e cinquenta e sete centavos",
        "Referente a: ",
        w.kvrCupom->TrataAcentos(kFecho.left(50)),
        "Vias de igual teor e forma.",
        "",
        QByteArray(20, ' ') + w.kvrCupom->TrataAcentos("São Paulo, 17 de maio de 2024"),
        "",
        "",
        QByteArray(38, ' ') + "___________",
        QByteArray(38, ' ') + "Maria Souza",
        QByteArray(50, '-'),
        "",
    };
    QList<QByteArray> linhas = c.texto.split('\n');
    for (QByteArray &linha : linhas) {
        if (linha.endsWith('\r'))
            linha.chop(1);
    }
    QVERIFY2(linhas.size() >= 37, c.texto.constData());
    QCOMPARE(linhas.mid(0, 19), via);
    QCOMPARE(linhas.mid(19, 18), via.mid(0, 18));
}

// The lines that depend on the receipt: the amount in words past 100
// characters and the closing sentence past 150 are cut; an empty signer
// leaves both signature lines empty. Other lines keep their places.
void TestReciboCupom::linhasVariaveis_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("fecho");
    QTest::addColumn<QString>("assinante");
    QTest::addColumn<QStringList>("variaveis"); // lines 7-17 of the first copy

    QTest::newRow("valor zero numa linha, sem assinante")
        << 0.0 << kFecho << QString()
        << QStringList{item(7, 1, "064", "(0,00) "),
                       item(10, 1, "064", "Razão pelo qual firmamos o presente Recibo em duas"),
                       item(11, 1, "064", "Vias de igual teor e forma.")};

    QTest::newRow("extenso cortado em 100")
        << 987654321.99 << QStringLiteral("Quitado.") << QStringLiteral("Ana")
        << QStringList{item(7, 1, "064", "(987.654.321,99) novecentos e oitenta e sete milhõ"),
                       item(8, 1, "064", "es, seiscentos e cinquenta e quatro mil, trezentos"),
                       item(10, 1, "064", "Quitado."),
                       item(16, 47, "064", "___"),
                       item(17, 47, "064", "Ana")};

    const QString longo = QString(50, u'a') + QString(50, u'b') + QStringLiteral("  ") + QString(48, u'c')
                          + QStringLiteral("corte");
    QTest::newRow("fecho em tres linhas, o resto cortado")
        << 10.0 << longo << QStringLiteral("Ana")
        << QStringList{item(7, 1, "064", "(10,00) dez reais"),
                       item(10, 1, "064", QString(50, u'a')),
                       item(11, 1, "064", QString(50, u'b')),
                       item(12, 1, "064", QString(48, u'c')),
                       item(16, 47, "064", "___"),
                       item(17, 47, "064", "Ana")};
}

void TestReciboCupom::linhasVariaveis()
{
    QFETCH(double, valor);
    QFETCH(QString, fecho);
    QFETCH(QString, assinante);
    QFETCH(QStringList, variaveis);

    TfrmRecibo w;
    w.show();
    preenche(w, QStringLiteral("Ana"), valor, assinante);
    w.Label7->setText(fecho);
    const Cupom c = imprime(w);
    QVERIFY(c.previa);

    // The first copy's pieces on the lines that vary (7 to 17, less the
    // fixed "Referente a: " and date lines), then the second copy's, which
    // are the same 19 lines further down.
    auto variaveisDe = [&](int deslocamento) {
        QStringList pecas;
        for (const QString &p : c.buffer) {
            const int linha = p.mid(4, 3).toInt() - deslocamento;
            if (linha >= 7 && linha <= 17 && linha != 9 && linha != 13)
                pecas << p.left(4) + QStringLiteral("%1").arg(linha, 3, 10, QChar(u'0')) + p.mid(7);
        }
        return pecas;
    };
    QCOMPARE(variaveisDe(0), variaveis);
    QCOMPARE(variaveisDe(19), variaveis);
    QCOMPARE(c.buffer.size(), 2 * (variaveis.size() + 9));
}

// With another matrix report open the engine reports error #01; the coupon
// then stops, leaving that report's pieces and its open state alone.
void TestReciboCupom::outroRelatorioAberto()
{
    TKolvane outro;
    QVERIFY(outro.Abrir());
    outro.ImpF(1, 1, "proposta", 16);
    const QStringList antes = TKolvane::Buffer();

    TfrmRecibo w;
    w.show();
    preenche(w, QStringLiteral("Ana"), 10, QStringLiteral("Ana"));
    platform::ScriptedDialogs dialogs;
    dialogs.answer(mrOk);
    const Cupom c = imprime(w);

    QVERIFY(!c.previa);
    QCOMPARE(dialogs.texts(), QStringList{"Erro #01 - (ABRIR) Relatório já foi aberto..."});
    QVERIFY(TKolvane::RelatorioAberto());
    QCOMPARE(TKolvane::Buffer(), antes);
    QVERIFY(outro.Abortar());
}

// An amount pasted with more decimals than cents: the coupon's words name
// the cents of its figure.
void TestReciboCupom::valorColado()
{
    TfrmRecibo w;
    w.show();
    preenche(w, QStringLiteral("Ana"), 0, QStringLiteral("Ana"));
    w.edit2->setFocus();
    w.edit2->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("1,999"));
    QTest::keySequence(w.edit2, QKeySequence::Paste);
    const Cupom c = imprime(w);
    QVERIFY(c.previa);
    QVERIFY2(c.buffer.contains(item(3, 36, "002", "VALOR R$: 2,00")), qPrintable(c.buffer.join(QLatin1Char(10))));
    QVERIFY2(c.buffer.contains(item(7, 1, "064", "(2,00) dois reais")), qPrintable(c.buffer.join('\n')));
}

QTEST_MAIN(TestReciboCupom)
#include "test_recibo_cupom.moc"
