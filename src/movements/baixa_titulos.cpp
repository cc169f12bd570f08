/*
 * Runs the settlement window for open titles. A search lists the titles with status A from
 * MOVIMENTO_GERAL, with their cedente and sacado names. The user marks rows, or names one title by
 * its nosso número, and picks one of four kinds of movement. SpeedButton2Click first gathers
 * everything the kind needs (marks, amounts, dialog answers) into a Movimento. It then writes all
 * its titles in one transaction, reading each row locked and checking it against the list, and
 * finally searches again and opens a receipt. A commit that got no answer is kept in m_duvida and
 * resolved before the next movement or undo. SpeedButton4Click reopens a settled title in a
 * transaction of its own.
 */
#include "movements/baixa_titulos.h"

#include "controls/date_edit.h"
#include "core/utils.h"
#include "movements/juros_mora.h"
#include "movements/prorrogacao.h"
#include "movements/titulo_atual.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/amount_text.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mdi.h"
#include "platform/ui/widgets.h"
#include "reports/recibo.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A child window of the main window, centred in its client area.
void centraNaAreaMdi(platform::Form *form)
{
    if (QMdiSubWindow *sub = form->subWindow()) {
        if (QMdiArea *area = sub->mdiArea()) {
            // The free space is the viewport size minus the subwindow size, and each half is
            // clamped at 0, so a child larger than the area sits at the top-left corner. For
            // example, a 1200x700 viewport and a 1000x480 window give the position (100, 110).
            const QSize livre = area->viewport()->size() - sub->size();
            sub->move(qMax(0, livre.width() / 2), qMax(0, livre.height() / 2));
        }
    }
}

using movements::Centavos;

// The same prompt is used by the search and by LocalizaTitulo when no usable nosso número is
// given.
const QString kInformeNossoNumero = QStringLiteral("Informe o Nosso Numero do Título");

// Whether a movement whose commit got no answer was made: a title it wrote
// still carries its transaction's number.
Confirmacao confirmacaoDoMovimento(qint64 transacao, int sequencial)
{
    return ConfirmacaoDaTransacao(transacao, QStringLiteral("MOVIMENTO_GERAL"), QStringLiteral("SEQUENCIAL = ?"),
                                  {sequencial});
}

// "o movimento "Baixa Parcial" foi gravado"
QString movimentoGravado(const QString &tipo)
{
    return QStringLiteral("o movimento \"%1\" foi gravado").arg(tipo);
}

} // namespace

T_frmBaixaTitulos::T_frmBaixaTitulos(QWidget *parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("_frmBaixaTitulos"));
    setWindowTitle(QStringLiteral("Baixa Títulos"));
    setSystemButtons(false);

    auto *layout = new QVBoxLayout(this);

    // ---- top panel: date, range, nosso número, kind, search and undo
    auto *topo = new QFrame(this);
    topo->setObjectName(QStringLiteral("Panel1"));
    topo->setFrameShape(QFrame::StyledPanel);
    auto *linha = new QHBoxLayout(topo);
    auto rotulo = [topo, linha](const QString &caption) { linha->addWidget(new QLabel(caption, topo)); };

    rotulo(QStringLiteral("Data da Baixa"));
    DateEdit3 = new TDateEdit(topo);
    DateEdit3->setObjectName(QStringLiteral("DateEdit3"));
    linha->addWidget(DateEdit3);

    rotulo(QStringLiteral("Periodo de Venc."));
    DateEdit1 = new TDateEdit(topo);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    linha->addWidget(DateEdit1);
    rotulo(QStringLiteral("á"));
    DateEdit2 = new TDateEdit(topo);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    linha->addWidget(DateEdit2);

    rotulo(QStringLiteral("N. Número"));
    _EdtNosso_Numero = new QLineEdit(topo);
    _EdtNosso_Numero->setObjectName(QStringLiteral("_EdtNosso_Numero"));
    _EdtNosso_Numero->setMaximumWidth(90);
    // The filter installed here is this class's eventFilter, which drops unwanted characters.
    _EdtNosso_Numero->installEventFilter(this);
    linha->addWidget(_EdtNosso_Numero);

    rotulo(QStringLiteral("Tipo de Baixa"));
    ComboBox1 = new QComboBox(topo);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Baixa Total"), QStringLiteral("Baixa Parcial"), QStringLiteral("Prorrogação"),
                         QStringLiteral("Pagamento de Juros")});
    // The default kind is set before currentIndexChanged is connected below, so building the
    // window runs no search.
    ComboBox1->setCurrentIndex(BaixaTotalTipo);
    linha->addWidget(ComboBox1);

    SpeedButton1 = platform::NewButton(topo, QStringLiteral("Busca"), "SpeedButton1");
    linha->addWidget(SpeedButton1);
    SpeedButton4 = platform::NewButton(topo, QStringLiteral("Excluir Baixa"), "SpeedButton4");
    linha->addWidget(SpeedButton4);
    layout->addWidget(topo);

    // ---- the list
    CDS = new platform::SqlClientDataSet(this);
    CDS->setObjectName(QStringLiteral("CDS"));
    // Marks are switched in the list only; nothing is ever written back.
    CDS->setAllowedChanges(platform::AllowedChanges::EditOnly);
    CDS->fieldSetting(QStringLiteral("VALOR_TITULO")).setDisplayFormat(QStringLiteral("##,##0.00"));
    CDS->fieldSetting(QStringLiteral("SALDO")).setDisplayFormat(QStringLiteral("##,##0.00"));

    GridModel = new platform::DataGridModel(CDS, this);
    GridModel->setColumns({
        {QStringLiteral("BAIXA"), QStringLiteral("Baixa"), 35, {}, false, QStringLiteral("S")},
        {QStringLiteral("NUM_TITULO"), QStringLiteral("N. Titulo"), 70},
        {QStringLiteral("NOSSO_NUMERO"), QStringLiteral("N. Numero"), 70},
        {QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80},
        {QStringLiteral("VALOR_TITULO"), QStringLiteral("Valor Titulo"), 90},
        {QStringLiteral("SALDO"), QStringLiteral("Saldo"), 90},
        {QStringLiteral("SACADO"), QStringLiteral("Sacado"), 240},
        {QStringLiteral("CEDENTE"), QStringLiteral("Cedente"), 200},
        {QStringLiteral("DATA_ENTRADA"), QStringLiteral("Dt. Entrada"), 70},
        {QStringLiteral("DATA_PAGAMENTO"), QStringLiteral("Dt. Pagamento"), 70},
        {QStringLiteral("DATA_DEVOLUCAO"), QStringLiteral("Dt. Vencimento"), 70},
    });
    // The model is read-only, so the BAIXA mark changes only through the cell-click handler, which
    // edits the dataset directly.
    GridModel->setReadOnly(true);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Each row is the font height plus 6 pixels.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    platform::DataGridBinder::bind(DBGrid1, GridModel);
    // A column never narrower than its title, so that "Dt. Pagamento" and
    // "Dt. Vencimento" read whole (the widths are applied again after every
    // search, so this follows them).
    auto titulosInteiros = [this] {
        QHeaderView *header = DBGrid1->horizontalHeader();
        QFont negrito = header->font(); // the title of the current column is bold
        negrito.setBold(true);
        const QFontMetrics metrics(negrito);
        // The margin is two header margins plus 4 pixels of slack. The title is measured in bold,
        // so it fits even while its column is the current one.
        const int margens = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
        for (int col = 0; col < header->count(); ++col) {
            const QString texto = GridModel->headerData(col, Qt::Horizontal).toString();
            const int titulo = metrics.horizontalAdvance(texto) + margens;
            if (header->sectionSize(col) < titulo)
                header->resizeSection(col, titulo);
        }
    };
    connect(GridModel, &QAbstractItemModel::modelReset, this, titulosInteiros);
    // Runs once now for the empty model. The modelReset connection repeats it after each search
    // reopens the dataset.
    titulosInteiros();
    layout->addWidget(DBGrid1, 1);

    // ---- bottom panel
    auto *base = new QFrame(this);
    base->setObjectName(QStringLiteral("Panel2"));
    base->setFrameShape(QFrame::StyledPanel);
    auto *botoes = new QHBoxLayout(base);
    SpeedButton2 = platform::NewButton(base, QStringLiteral("&Efetuar Baixa"), "SpeedButton2");
    SpeedButton3 = platform::NewButton(base, QStringLiteral("&Sair"), "SpeedButton3");
    botoes->addWidget(SpeedButton2);
    botoes->addStretch();
    botoes->addWidget(SpeedButton3);
    layout->addWidget(base);

    setTabOrder(DateEdit3, DateEdit1);
    setTabOrder(DateEdit1, DateEdit2);
    setTabOrder(DateEdit2, _EdtNosso_Numero);
    setTabOrder(_EdtNosso_Numero, ComboBox1);
    setTabOrder(ComboBox1, SpeedButton1);
    setTabOrder(SpeedButton1, SpeedButton4);
    setTabOrder(SpeedButton4, DBGrid1);
    setTabOrder(DBGrid1, SpeedButton2);
    setTabOrder(SpeedButton2, SpeedButton3);

    connect(SpeedButton1, &QPushButton::clicked, this, platform::Guard([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QPushButton::clicked, this, platform::Guard([this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QPushButton::clicked, this, platform::Guard([this] { SpeedButton3Click(); }));
    connect(SpeedButton4, &QPushButton::clicked, this, platform::Guard([this] { SpeedButton4Click(); }));
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, platform::Guard([this] { ComboBox1Change(); }));
    connect(GridModel, &platform::DataGridModel::cellClicked, this,
            platform::Guard([this](int row, int, const QString &fieldName) { DBGrid1CellClick(row, fieldName); }));

    // The settlement date starts as today. The due-date range keeps its initial value, and
    // SqlPesquisa uses the range only when both dates are set.
    DateEdit3->SetDate(QDate::currentDate());
    resize(1000, 480);
}

T_frmBaixaTitulos::~T_frmBaixaTitulos() = default;

void T_frmBaixaTitulos::FormShow()
{
    // Focus starts on the first date of the range, not on the settlement date above it.
    DateEdit1->setFocus(Qt::OtherFocusReason);
}

bool T_frmBaixaTitulos::eventFilter(QObject *watched, QEvent *event)
{
    // The nosso número edit takes digits, "." and backspace; other typed
    // characters are dropped silently (editing keys pass).
    if (watched == _EdtNosso_Numero && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Only printable characters are tested, so keys whose text is empty or a control character
        // pass. The check c.unicode() < 128 also rejects non-ASCII digits that isDigit accepts.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const QChar c = text.at(0);
            if (!(c.isDigit() && c.unicode() < 128) && c != u'.')
                return true;
        }
    }
    return platform::Form::eventFilter(watched, event);
}

void T_frmBaixaTitulos::RecebeMovimento(double fator, double valorCorrecao, const QDate &novoVencimento,
                                        bool confirmado)
{
    Fator = fator;
    ValorCorrecao = valorCorrecao;
    NovoVencimento = novoVencimento;
    // AguardaDialogo resets Confirmado to 0 before each dialog and succeeds only if a call here
    // has set it to 1 by the time the wait ends. The three values are what RegistraNovoVencimento
    // writes.
    Confirmado = confirmado ? 1 : 0;
}

// ---------------------------------------------------------------- search

void T_frmBaixaTitulos::SpeedButton1Click()
{
    const QString texto = _EdtNosso_Numero->text().trimmed();
    // Every kind except Baixa Total works on a single title and so needs a nosso número. Baixa
    // Total may list every open title, with 0 meaning no filter.
    if (ComboBox1->currentIndex() != BaixaTotalTipo) {
        if (texto.isEmpty()) {
            Informacao(kInformeNossoNumero);
            _EdtNosso_Numero->setFocus(Qt::OtherFocusReason);
            return;
        }
        PesquisarTitulos(StrToInt(texto));
        return;
    }
    PesquisarTitulos(texto.isEmpty() ? 0 : StrToInt(texto));
}

void T_frmBaixaTitulos::ComboBox1Change()
{
    // Changing the kind runs the search again. With an empty nosso número, a kind other than Baixa
    // Total therefore asks for one at once.
    SpeedButton1Click();
}

QString T_frmBaixaTitulos::SqlPesquisa(int nossoNumero) const
{
    // Only titles with status A are listed. The sacado comes through a left join, so a title
    // without one still appears with an empty SACADO. The cedente join is inner, so a title whose
    // cedente code matches no row is left out.
    QString sql = QStringLiteral("SELECT") + QStringLiteral(" M.BAIXA, ") + QStringLiteral("    M.NUM_TITULO,     ")
                  + QStringLiteral("    M.NOSSO_NUMERO,   ") + QStringLiteral("    M.DATA_VENCIMENTO,")
                  + QStringLiteral("    M.VALOR_TITULO,   ") + QStringLiteral("    M.SALDO,          ")
                  + QStringLiteral("    C.NOME AS CEDENTE,") + QStringLiteral("    S.NOME AS SACADO, ")
                  + QStringLiteral("    M.DATA_ENTRADA,   ") + QStringLiteral("    M.DATA_PAGAMENTO, ")
                  + QStringLiteral("    M.DATA_DEVOLUCAO, ") + QStringLiteral("    M.STATUS,         ")
                  + QStringLiteral("    M.SEQUENCIAL      ") + QStringLiteral(" FROM MOVIMENTO_GERAL M ")
                  + QStringLiteral(" INNER JOIN CEDENTES C ON (M.CODIGO_CEDENTE = C.CODIGO) ")
                  + QStringLiteral(" LEFT JOIN SACADOS S ON (M.SACADOS = S.CODIGO) ")
                  + QStringLiteral("   WHERE 1 = 1") + QStringLiteral("  AND M.STATUS  = ")
                  + QuotedStr(QStringLiteral("A"));
    // The range counts only with both dates; one date alone is ignored.
    const QDate de = DateEdit1->Date();
    const QDate ate = DateEdit2->Date();
    if (!de.isNull() && !ate.isNull())
        sql += QStringLiteral("  AND M.DATA_VENCIMENTO >=") + QuotedStr(DataSQL(de))
               + QStringLiteral("  AND M.DATA_VENCIMENTO <=") + QuotedStr(DataSQL(ate));
    // Zero or a negative number applies no filter. The number is compared as a quoted string.
    if (nossoNumero > 0)
        sql += QStringLiteral("  AND M.Nosso_Numero = ") + QuotedStr(IntToStr(nossoNumero));
    return sql;
}

void T_frmBaixaTitulos::PesquisarTitulos(int nossoNumero)
{
    const QString sql = SqlPesquisa(nossoNumero);
    // The order is set while the list is closed, so that opening sorts the
    // rows once.
    CDS->Close();
    CDS->setIndexFieldNames(QStringLiteral("DATA_VENCIMENTO"));
    AbreSQL(CDS, sql);
    // The cursor starts on the first row, which is the earliest due date under the index set
    // above.
    CDS->First();
}

// ---------------------------------------------------------------- marks

void T_frmBaixaTitulos::DBGrid1CellClick(int row, const QString &fieldName)
{
    // Only a click in the BAIXA column of an open, non-empty list toggles the mark.
    if (fieldName.compare(QStringLiteral("BAIXA"), Qt::CaseInsensitive) != 0 || !CDS->Active()
        || CDS->RecordCount() == 0)
        return;
    GridModel->setCurrentRow(row);
    platform::Field *baixa = CDS->FieldByName(QStringLiteral("BAIXA"));
    // Anything other than S, including an empty mark, becomes S, and S becomes N.
    const QString marca = baixa->AsString() == QStringLiteral("S") ? QStringLiteral("N") : QStringLiteral("S");
    CDS->Edit();
    baixa->setAsString(marca);
    // The mark lives only in the dataset, so it lasts until the next search reopens the list.
    CDS->Post();
}

double T_frmBaixaTitulos::SomarSelecionados()
{
    double total = 0;
    if (!CDS->Active())
        return total;
    // Controls are disabled so the grid does not follow each row of the walk. The cursor is left
    // on the first row, not on the row the user was on.
    CDS->DisableControls();
    CDS->First();
    while (!CDS->Eof()) {
        if (CDS->FieldByName(QStringLiteral("BAIXA"))->AsString() == QStringLiteral("S"))
            total += CDS->FieldByName(QStringLiteral("SALDO"))->AsFloat();
        CDS->Next();
    }
    CDS->First();
    CDS->EnableControls();
    return round2(total);
}

// ---------------------------------------------------------------- movements

T_frmBaixaTitulos::Titulo T_frmBaixaTitulos::tituloAtual() const
{
    Titulo t;
    // Reads the dataset's current row, so callers position the cursor first, through Locate or the
    // walk in BaixaTotal.
    t.sequencial = CDS->FieldByName(QStringLiteral("SEQUENCIAL"))->AsInteger();
    t.nossoNumero = CDS->FieldByName(QStringLiteral("NOSSO_NUMERO"))->AsInteger();
    t.numTitulo = CDS->FieldByName(QStringLiteral("NUM_TITULO"))->AsString();
    t.vencimento = CDS->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsDate();
    t.valorTitulo = CDS->FieldByName(QStringLiteral("VALOR_TITULO"))->AsFloat();
    t.saldo = CDS->FieldByName(QStringLiteral("SALDO"))->AsFloat();
    t.cedente = CDS->FieldByName(QStringLiteral("CEDENTE"))->AsString();
    t.sacado = CDS->FieldByName(QStringLiteral("SACADO"))->AsString();
    return t;
}

bool T_frmBaixaTitulos::LocalizaTitulo(Titulo &titulo)
{
    // The one listed title whose nosso número is the edit's.
    const int nossoNumero = StrToIntDef(_EdtNosso_Numero->text().trimmed(), 0);
    // Locate moves the cursor to the first row with that number. Zero, a number that is not
    // listed, an unreadable entry and a closed list all end in the same prompt.
    if (nossoNumero > 0 && CDS->Active()
        && CDS->Locate(QStringLiteral("NOSSO_NUMERO"), nossoNumero)) {
        titulo = tituloAtual();
        return true;
    }
    Informacao(kInformeNossoNumero);
    _EdtNosso_Numero->setFocus(Qt::OtherFocusReason);
    return false;
}

bool T_frmBaixaTitulos::DataBaixaInformada()
{
    if (!DateEdit3->Date().isNull())
        return true;
    Informacao(QStringLiteral("Informe a Data da Baixa!"));
    DateEdit3->setFocus(Qt::OtherFocusReason);
    return false;
}

TMovimentoGeral T_frmBaixaTitulos::NovoMovimento(const Titulo &titulo)
{
    // Every movement writes these alike; dates left null write null, the
    // corrections and factors left at zero write 0.
    TMovimentoGeral m;
    m.Sequencial = titulo.sequencial;
    m.NossoNumero = titulo.nossoNumero;
    m.ValorTitulo = titulo.valorTitulo;
    // These movements always write Devolvido as N with an empty return reason.
    m.Devolvido = QStringLiteral("N");
    m.MotivoDevolucao = QString();
    return m;
}

bool T_frmBaixaTitulos::BaixaTotal(Movimento &movimento)
{
    // Returns false when no row is marked, so nothing is written and no message is shown.
    if (!CDS->Active() || !DataBaixaInformada())
        return false;
    const QDate dataBaixa = DateEdit3->Date();
    double total = 0;
    CDS->DisableControls();
    CDS->First();
    while (!CDS->Eof()) {
        if (CDS->FieldByName(QStringLiteral("BAIXA"))->AsString() == QStringLiteral("S")) {
            const Titulo t = tituloAtual();
            TMovimentoGeral m = NovoMovimento(t);
            m.DataVencimento = t.vencimento;
            m.DataPagamento = dataBaixa;
            m.Saldo = 0;
            m.Status = QStringLiteral("L");
            // Each marked title is written as settled: balance 0, status L, payment date set to
            // the settlement date, due date unchanged. The amount received is the sum of the
            // balances the titles had in the list.
            movimento.titulos << Escrita{t, m};
            total += t.saldo;
            // The receipt's payer is the cedente of the first marked title in due-date order.
            if (movimento.pagador.isEmpty())
                movimento.pagador = t.cedente;
        }
        CDS->Next();
    }
    CDS->First();
    CDS->EnableControls();
    movimento.valorRecebido = round2(total);
    return !movimento.titulos.isEmpty();
}

bool T_frmBaixaTitulos::BaixaParcial(Movimento &movimento)
{
    Titulo t;
    if (!DataBaixaInformada() || !LocalizaTitulo(t))
        return false;
    // Cancelling the prompt ends the movement. Leaving the prefilled 0,00 is rejected below as not
    // greater than zero.
    QString resposta = QStringLiteral("0,00");
    if (!InputQuery(QStringLiteral("Baixa Parcial"), QStringLiteral("Valor - Sep. decimal (,)"), resposta))
        return false;
    // Read as an amount pasted into a numeric edit is ("1.000,00", "1000.00").
    const double valor = round2(platform::StrToAmount(resposta));
    // Amounts are compared as whole cents through Centavos. A payment equal to the balance is
    // allowed, and ConfereTitulo then settles the title.
    if (Centavos(valor) <= 0) {
        Informacao(QStringLiteral("Valor a Pagar deve ser maior que zero!"));
        return false;
    }
    if (Centavos(valor) > Centavos(t.saldo)) {
        Informacao(QStringLiteral("Valor a Pagar não pode ser maior que o SALDO do Titulo!"));
        return false;
    }
    // The new balance, status and previous due date are worked out when the
    // title is written, from what the database then holds (ConfereTitulo).
    TMovimentoGeral m = NovoMovimento(t);
    // For a partial payment the settlement date is stored as the due date. ConfereTitulo keeps the
    // earlier due date in VencimentoAnterior for the undo.
    m.DataVencimento = DateEdit3->Date();
    movimento.titulos << Escrita{t, m};
    movimento.parcial = true;
    movimento.valorPago = valor;
    movimento.valorRecebido = valor;
    movimento.pagador = t.cedente;
    return true;
}

bool T_frmBaixaTitulos::AguardaDialogo(T_frmMovimentoTitulo *dialogo, const Titulo &titulo)
{
    // The caller creates the dialog. This method fills it, shows it as a centred child window and
    // blocks in WaitForChild until it closes.
    dialogo->SetCaller(this, core::TagBaixaTitulos);
    dialogo->NossoNumero = titulo.nossoNumero;
    dialogo->Vencimento = titulo.vencimento;
    dialogo->ValorTitulo = titulo.valorTitulo;
    dialogo->Cedente = titulo.cedente;
    dialogo->Sacado = titulo.sacado;
    // Confirmado is reset first, so a dialog closed without an answer counts as a refusal, not as
    // the previous dialog's confirmation.
    Confirmado = 0;
    dialogo->MostrarDados();
    platform::ShowChildWindow(dialogo);
    centraNaAreaMdi(dialogo);
    WaitForChild(dialogo);
    return Confirmado == 1;
}

bool T_frmBaixaTitulos::BaixaProrrogacao(Movimento &movimento)
{
    Titulo t;
    // No settlement date is asked for, because this movement writes a new due date rather than a
    // payment.
    if (!LocalizaTitulo(t))
        return false;
    if (!AguardaDialogo(new T_frmProrrogacao, t))
        return false;
    RegistraNovoVencimento(t, movimento, &TMovimentoGeral::CorrecaoPorProrrogacao,
                           &TMovimentoGeral::FatorProrrogacao);
    return true;
}

bool T_frmBaixaTitulos::BaixaPagamentoJuros(Movimento &movimento)
{
    Titulo t;
    if (!LocalizaTitulo(t))
        return false;
    // Only an overdue title owes late interest.
    if (t.vencimento.daysTo(QDate::currentDate()) <= 0) {
        // This is reached when today is not after the due date. For example, a title due today
        // gives daysTo 0 and gets this message.
        Informacao(T_frmJurosMora::MensagemNaoVencido());
        return false;
    }
    if (!AguardaDialogo(new T_frmJurosMora, t))
        return false;
    RegistraNovoVencimento(t, movimento, &TMovimentoGeral::CorrecaoJurosMora, &TMovimentoGeral::FatorJurosMora);
    return true;
}

void T_frmBaixaTitulos::RegistraNovoVencimento(const Titulo &t, Movimento &movimento,
                                               double TMovimentoGeral::*correcao, double TMovimentoGeral::*fator)
{
    // The title stays open with its balance, gets the dialog's new due date and keeps the old one
    // for the undo. The member pointers choose which correction and factor fields receive the
    // dialog's values. The correction is the amount shown on the receipt.
    TMovimentoGeral m = NovoMovimento(t);
    m.DataVencimento = NovoVencimento;
    m.VencimentoAnterior = t.vencimento;
    m.Saldo = t.saldo;
    m.Status = QStringLiteral("A");
    m.*correcao = ValorCorrecao;
    m.*fator = Fator;
    movimento.titulos << Escrita{t, m};
    movimento.valorRecebido = round2(ValorCorrecao);
    movimento.pagador = t.cedente;
}

void T_frmBaixaTitulos::EmTransacaoDeEscrita(const std::function<void()> &escrita)
{
    // ConfirmacaoSemResposta is rethrown as it is, with no rollback, so GravaMovimento can ask
    // whether the commit happened. Any other failure has its message read, is rolled back and is
    // rethrown as a platform::Error with that message.
    try {
        IniciaTransacao();
        escrita();
        ConfirmaTransacao();
    } catch (const ConfirmacaoSemResposta &) {
        throw;
    } catch (...) {
        const QString mensagem = MensagemExcecao(std::current_exception());
        CancelaTransacao();
        throw platform::Error(mensagem);
    }
}

void T_frmBaixaTitulos::ConfereTitulo(Escrita &escrita, const TMovimentoGeral &banco, const Movimento &movimento)
{
    const Titulo &lista = escrita.lista;
    const QString nome = movements::NomeTitulo(lista.nossoNumero, lista.numTitulo);
    // The checks run against the locked row. A missing row, or one no longer open, throws, which
    // rolls back the transaction, so no title of the movement is written.
    if (!banco.Encontrado)
        throw platform::Error(movements::MensagemTituloExcluido(nome));
    if (banco.Status != QLatin1String("A"))
        throw platform::Error(movements::MensagemTituloBaixado(nome));

    if (!movimento.parcial) {
        // The amount received, the correction and the interest were worked
        // out from the list's balance, value and due date.
        if (Centavos(banco.Saldo) != Centavos(lista.saldo) || Centavos(banco.ValorTitulo) != Centavos(lista.valorTitulo)
            || banco.DataVencimento != lista.vencimento)
            throw platform::Error(movements::MensagemTituloAlterado(nome));
        return;
    }

    // A partial payment comes off the balance as it stands now: another
    // desk's payment since the search is kept, never overwritten.
    if (Centavos(movimento.valorPago) > Centavos(banco.Saldo))
        throw platform::Error(movements::MensagemSaldoInsuficiente(nome, banco.Saldo));
    // For example, a balance of 150.00 now and a payment of 60.00 leave 9000 cents: the balance
    // becomes 90.00 with status A and no payment date. A payment of 150.00 leaves 0: status L, and
    // the payment date becomes the settlement date stored as the due date.
    const qint64 resto = Centavos(banco.Saldo) - Centavos(movimento.valorPago);
    TMovimentoGeral &m = escrita.novo;
    m.VencimentoAnterior = banco.DataVencimento;
    m.Saldo = double(resto) / 100.0;
    // The title is settled when nothing is left.
    m.Status = resto == 0 ? QStringLiteral("L") : QStringLiteral("A");
    m.DataPagamento = resto == 0 ? m.DataVencimento : QDate();
}

void T_frmBaixaTitulos::GravaMovimento(Movimento &movimento)
{
    // transacao stays 0 unless gravaMovimento reached the point after all titles were written,
    // just before the commit.
    qint64 transacao = 0;
    try {
        gravaMovimento(movimento, transacao);
    } catch (const ConfirmacaoSemResposta &) {
        // Its titles carry the transaction's number once it was committed.
        MovimentoEmDuvida duvida{transacao, movimento.titulos.first().lista.sequencial, ComboBox1->currentText(),
                                 movimento.valorRecebido, movimento.pagador};
        // Only the first title is checked, because a single transaction wrote all of them.
        const Confirmacao confirmacao = confirmacaoDoMovimento(duvida.transacao, duvida.sequencial);
        // When the check shows the movement was written, this reports it and returns normally, so
        // the caller goes on to the search and the receipt. Any other answer throws, which stops
        // the caller. Only the no-answer case is kept for ResolveDuvida.
        if (confirmacao == Confirmacao::Feita) {
            Informacao(MensagemConfirmacao(confirmacao, movimentoGravado(duvida.tipo), false));
            return;
        }
        if (confirmacao == Confirmacao::SemResposta)
            m_duvida = duvida;
        throw platform::Error(MensagemConfirmacao(confirmacao, QString(), false));
    }
}

bool T_frmBaixaTitulos::ResolveDuvida()
{
    // Returns true when nothing is pending or the pending movement proved not written, and the
    // caller goes on. It returns false once a pending movement proved written: its search and
    // receipt are done here and the caller's own action is dropped. While there is still no answer
    // it throws and keeps m_duvida.
    if (!m_duvida)
        return true;
    const Confirmacao confirmacao = confirmacaoDoMovimento(m_duvida->transacao, m_duvida->sequencial);
    if (confirmacao == Confirmacao::SemResposta)
        throw platform::Error(MensagemConfirmacao(confirmacao, QString(), true));
    const MovimentoEmDuvida duvida = *m_duvida;
    m_duvida.reset();
    if (confirmacao == Confirmacao::NaoFeita)
        return true;
    Informacao(MensagemConfirmacao(confirmacao, movimentoGravado(duvida.tipo), true));
    // As after the movement itself.
    TotalBaixa = duvida.valorRecebido;
    platform::Guarded([this] { SpeedButton1Click(); });
    EmitirRecibo(duvida.pagador);
    return false;
}

void T_frmBaixaTitulos::gravaMovimento(Movimento &movimento, qint64 &transacao)
{
    EmTransacaoDeEscrita([&movimento, &transacao] {
        // A title settled keeps the balance the settlement took, for its
        // undo; one left open keeps none (where the database has the column),
        // nor does one whose balance was never stored (its undo gives back
        // the face value, as before the balance was kept).
        const bool saldoBaixado = TemSaldoBaixado();
        for (Escrita &escrita : movimento.titulos) {
            const Titulo &t = escrita.lista;
            const QString nome = movements::NomeTitulo(t.nossoNumero, t.numTitulo);
            // Each title is read by SEQUENCIAL with its row locked inside the transaction.
            // ConfereTitulo checks it, and completes it for a partial payment, before it is
            // written.
            const TMovimentoGeral banco =
                movements::LeTituloTravado(QStringLiteral("SEQUENCIAL"), t.sequencial, nome, saldoBaixado);
            ConfereTitulo(escrita, banco, movimento);
            TMovimentoGeral &novo = escrita.novo;
            novo.GravaSaldoBaixado = saldoBaixado;
            // SaldoBaixado is the balance the database held just before this settlement. For
            // example, a title with a face value of 500.00, partly paid down to 200.00 and then
            // settled by Baixa Total, stores 200.00, and the undo gives back 200.00.
            novo.SaldoBaixado = novo.Status == QLatin1String("L") && !banco.SaldoVazio
                                    ? std::optional<double>(banco.Saldo)
                                    : std::nullopt;
            movements::GravaTitulo(novo.SqlGravaSequencial(), nome);
        }
        // The transaction number is read after every title is written and before the commit, so
        // the no-answer check can look for it on the title.
        transacao = TransacaoAtual();
    });
}

void T_frmBaixaTitulos::SpeedButton2Click()
{
    // A pending movement is resolved first. If it proved written, this click only refreshes the
    // list and prints that movement's receipt.
    if (!ResolveDuvida())
        return;
    // Everything the movement needs is asked first...
    Movimento movimento;
    bool gravar = false;
    // The index constants name the four items added to ComboBox1 in the constructor.
    switch (ComboBox1->currentIndex()) {
    case BaixaTotalTipo:
        gravar = BaixaTotal(movimento);
        break;
    case BaixaParcialTipo:
        gravar = BaixaParcial(movimento);
        break;
    case ProrrogacaoTipo:
        gravar = BaixaProrrogacao(movimento);
        break;
    case PagamentoJurosTipo:
        gravar = BaixaPagamentoJuros(movimento);
        break;
    default:
        break;
    }
    if (!gravar || movimento.titulos.isEmpty())
        return;

    // ...then written in one transaction, with no question in between.
    GravaMovimento(movimento);

    // TotalBaixa, which EmitirRecibo reads, is set only after the write succeeded or was
    // confirmed.
    TotalBaixa = movimento.valorRecebido;
    // The titles are written: a failing search must not keep the receipt.
    platform::Guarded([this] { SpeedButton1Click(); });
    EmitirRecibo(movimento.pagador);
}

void T_frmBaixaTitulos::SpeedButton3Click()
{
    Close();
}

// ---------------------------------------------------------------- undo

void T_frmBaixaTitulos::SpeedButton4Click()
{
    if (!ResolveDuvida())
        return;
    const QString resposta = InputBox(QStringLiteral("Informe o Nosso No"), QStringLiteral("Nosso No."), QString());
    // A blank answer stops with an error before any transaction starts.
    if (resposta.trimmed().isEmpty())
        throw platform::Error(QStringLiteral("Nosso Número não informado"));
    const int nossoNumero = StrToInt(resposta);
    const QString nome = movements::NomeTitulo(nossoNumero);
    // Read, checked and written in one transaction, the row locked, so that
    // another desk's payment or undo in between is never overwritten.
    EmTransacaoDeEscrita([&] {
        TMovimentoGeral m =
            movements::LeTituloTravado(QStringLiteral("NOSSO_NUMERO"), nossoNumero, nome, TemSaldoBaixado());
        if (!m.Encontrado)
            throw platform::Error(QStringLiteral("Nosso Número não encontrado"));
        // Only a title that is not open can be undone. Any status other than A passes, including
        // L.
        if (m.Status == QStringLiteral("A"))
            throw platform::Error(QStringLiteral("Título Nosso Número: ") + resposta
                                  + QStringLiteral(" já está com status Aberto"));
        m.DataPagamento = QDate();
        // The balance the settlement took comes back (what was paid in part
        // before it stays paid); a title settled before that balance was
        // kept owes its whole face value again.
        m.Saldo = m.SaldoBaixado.value_or(m.ValorTitulo);
        m.SaldoBaixado.reset();
        // So does the due date: a partial payment that settled the title
        // moved it to the payment date and kept the one before; a "Baixa
        // Total" keeps none and left the due date as it was.
        if (!m.VencimentoAnterior.isNull())
            m.DataVencimento = m.VencimentoAnterior;
        // For example, a title due on the 5th that a partial payment on the 9th settled in full
        // has the 9th stored as due date and the 5th as the previous one. The undo puts back the
        // 5th and clears the previous date.
        m.VencimentoAnterior = QDate();
        m.Status = QStringLiteral("A");
        movements::GravaTitulo(m.SqlGravaNossoNumero(), nome);
    });
}

// ---------------------------------------------------------------- receipt

void T_frmBaixaTitulos::EmitirRecibo(const QString &pagador)
{
    AbreRecibo(pagador, TotalBaixa);
}

void T_frmBaixaTitulos::AbreRecibo(const QString &pagador, double valor)
{
    // When ReciboHook is set it receives the payer and amount instead of reports::AbreRecibo, and
    // nothing else happens.
    if (ReciboHook) {
        ReciboHook(pagador, valor);
        return;
    }
    reports::AbreRecibo(pagador, valor);
}

// ---------------------------------------------------------------- opening

namespace movements {

T_frmBaixaTitulos *AbreBaixaTitulos()
{
    // The window is centred as soon as it is opened.
    T_frmBaixaTitulos *janela = platform::OpenChildWindow<T_frmBaixaTitulos>();
    centraNaAreaMdi(janela);
    return janela;
}

} // namespace movements
