#include "movements/edit_operacao.h"

#include "core/documento.h"

#include "controls/calc_edit.h"
#include "controls/date_edit.h"
#include "core/calculos.h"
#include "core/parametros.h"
#include "core/referencias.h"
#include "core/sacado.h"
#include "core/utils.h"
#include "movements/titulo_atual.h"
#include "platform/data/dberror.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/error.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The columns of the operation's titles, in the order of the list's query.
const char *const kColunasTitulos[] = {
    "DATA_ENTRADA", "NO_BORDERO",  "NO_ADITIVO", "NUM_TITULO", "DATA_VENCIMENTO", "VENCIMENTO_ORIGINAL",
    "VALOR_TITULO", "SALDO",       "FATOR",      "DIAS",       "LIQUIDO",         "STATUS",
    "COMPENSACAO",  "COMP",        "COD_BANCO",  "COD_AGENCIA", "CONTA",          "SUB_TIP_TITULO",
    "SACADOS",      "CODIGO_CEDENTE", "AREA",    "TIP_TITULOS", "TIP_COBRANCA",   "TIP_LOCALIZACAO",
    "BAIXA",
    // the title's number for messages, and the key each change is written back by
    "NOSSO_NUMERO", "SEQUENCIAL"};


// Whole days as the framework rounds them (halves to even).
int Arredonda(double value)
{
    return int(std::nearbyint(value));
}

QDateTime DataHora(const QDate &date)
{
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QLineEdit *texto(QWidget *parent, const char *name, int tamanho)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(tamanho);
    return edit;
}

TExCalcEdit *numero(QWidget *parent, const char *name, const QString &format, int decimals)
{
    auto *edit = new TExCalcEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDecimalPlaces(decimals);
    edit->SetDisplayFormat(format);
    return edit;
}

bool erro(const QString &mensagem, QWidget *foco)
{
    MessageDlg(mensagem, mtError, mbOK);
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace

T_frmEditOperacao::T_frmEditOperacao(QWidget *parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("_frmEditOperacao"));
    setWindowTitle(QStringLiteral("Incluir/Alterar/Excluir Títulos"));
    setSystemButtons(false);

    auto *layout = new QVBoxLayout(this);

    // ---- header
    auto *cabecalho = new QFrame(this);
    cabecalho->setObjectName(QStringLiteral("Panel1"));
    cabecalho->setFrameShape(QFrame::StyledPanel);
    auto *lc = new QHBoxLayout(cabecalho);
    lc->addWidget(platform::NewLabel(cabecalho, QStringLiteral("Cedente:")));
    lblCedente = platform::NewLabel(cabecalho, QString(), "lblCedente");
    QFont negrito = lblCedente->font();
    negrito.setBold(true);
    lblCedente->setFont(negrito);
    lc->addWidget(lblCedente, 1);
    lc->addWidget(platform::NewLabel(cabecalho, QStringLiteral("Data Operacao.: ")));
    lblDataOperacao = platform::NewLabel(cabecalho, QString(), "lblDataOperacao");
    lblDataOperacao->setFont(negrito);
    lc->addWidget(lblDataOperacao);
    lc->addWidget(platform::NewLabel(cabecalho, QStringLiteral("Operacao Nº.: ")));
    lblOperacao = platform::NewLabel(cabecalho, QString(), "lblOperacao");
    lblOperacao->setFont(negrito);
    lc->addWidget(lblOperacao);
    layout->addWidget(cabecalho);

    // ---- the title being typed
    auto *titulo = new QFrame(this);
    titulo->setObjectName(QStringLiteral("Panel2"));
    auto *lt = new QGridLayout(titulo);
    Edit5 = texto(titulo, "Edit5", 3);
    Edit1 = texto(titulo, "Edit1", 3);
    Edit2 = texto(titulo, "Edit2", 4);
    Edit3 = texto(titulo, "Edit3", 10);
    Edit4 = texto(titulo, "Edit4", 10);
    EdtFloat = numero(titulo, "EdtFloat", QStringLiteral(",0"), 0);
    EdtFator = numero(titulo, "EdtFator", QStringLiteral(",0.00##"), 4);
    DTEntrada = new TDateEdit(titulo);
    DTEntrada->setObjectName(QStringLiteral("DTEntrada"));
    DTEntrada->setEnabled(false);
    DTVencimento = new TDateEdit(titulo);
    DTVencimento->setObjectName(QStringLiteral("DTVencimento"));
    DTVencimento->SetCheckOnExit(true);
    EdtValor = numero(titulo, "EdtValor", QStringLiteral(",0.00##"), 2); // money: cents only
    edt_cpf_cnpj = new TMaskEdit(titulo);
    edt_cpf_cnpj->setObjectName(QStringLiteral("edt_cpf_cnpj"));
    // Wide enough for a CNPJ with its punctuation.
    edt_cpf_cnpj->setMinimumWidth(edt_cpf_cnpj->fontMetrics().horizontalAdvance(QStringLiteral("99.999.999/9999-99")) + 16);
    edt_NomeSacado = new QLineEdit(titulo);
    edt_NomeSacado->setObjectName(QStringLiteral("edt_NomeSacado"));
    edt_NomeSacado->setReadOnly(true);
    edt_NomeSacado->setMinimumWidth(240);
    RadioGroup1 = new TRadioGroup(QStringLiteral("Tipo de Titulo"),
                                  {QStringLiteral("Cheque"), QStringLiteral("Duplicata")}, titulo);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetItemIndex(0);

    const QList<std::pair<QString, QWidget *>> campos = {
        {QStringLiteral("Comp"), Edit5},           {QStringLiteral("Banco"), Edit1},
        {QStringLiteral("Agência"), Edit2},        {QStringLiteral("Conta"), Edit3},
        {QStringLiteral("No Título"), Edit4},      {QStringLiteral("Float"), EdtFloat},
        {QStringLiteral("Fator"), EdtFator},       {QStringLiteral("Entrada"), DTEntrada},
        {QStringLiteral("Vencimento"), DTVencimento}, {QStringLiteral("Valor"), EdtValor},
        {QStringLiteral("CPF/CNPJ (opc)"), edt_cpf_cnpj},
    };
    int coluna = 0;
    for (const auto &[legenda, campo] : campos) {
        const int linha = coluna < 6 ? 0 : 2;
        const int c = coluna < 6 ? coluna : coluna - 6;
        auto *label = new QLabel(legenda, titulo);
        label->setBuddy(campo);
        lt->addWidget(label, linha, c);
        lt->addWidget(campo, linha + 1, c);
        ++coluna;
    }
    lt->addWidget(edt_NomeSacado, 3, 5);
    // The kind of title stands beside the fields, so the captions stay
    // right above their edits.
    auto *lado = new QHBoxLayout;
    lado->addWidget(titulo, 1);
    lado->addWidget(RadioGroup1, 0, Qt::AlignTop);
    layout->addLayout(lado);

    // Typing order: the cheque's fields, the title, the debtor, the kind.
    QWidget *anterior = nullptr;
    for (QWidget *w : std::initializer_list<QWidget *>{Edit5, Edit1, Edit2, Edit3, Edit4, EdtFloat, EdtFator,
                                                       DTEntrada, DTVencimento, EdtValor, edt_cpf_cnpj,
                                                       edt_NomeSacado, RadioGroup1->Button(0),
                                                       RadioGroup1->Button(1)}) {
        if (anterior)
            setTabOrder(anterior, w);
        anterior = w;
    }

    // ---- the titles of the operation
    CDS = new platform::SqlClientDataSet(this);
    CDS->setObjectName(QStringLiteral("CDS"));
    CDS->setAllowedChanges(platform::AllowedChanges::All);
    CDS->setUpdateTable(QStringLiteral("MOVIMENTO_GERAL"));
    // Each title is written back by its own key (two titles alike in every
    // column shown stay apart) and only while the database still holds it
    // as it was loaded: a title another desk settled, paid, extended or
    // edited meanwhile is refused, never overwritten.
    QStringList chave;
    for (const char *coluna : kColunasTitulos)
        chave << QString::fromLatin1(coluna);
    CDS->setKeyFields(chave.join(u';'));
    CDS->inTransaction = [] { return EmTransacao(); };
    // A title written holds the assignor, debtor and bank it refers to until
    // the write ends: a desk deleting one of them meanwhile waits, or this
    // desk finds it gone and writes nothing (core/referencias.h).
    CDS->BeforeUpdateRecord = [](platform::UpdateStatus kind, const QVariantMap &titulo) {
        if (kind == platform::usInserted || kind == platform::usModified)
            ReferenciasDaGravacao().Reserva(titulo.value(QStringLiteral("CODIGO_CEDENTE")),
                                            titulo.value(QStringLiteral("SACADOS")),
                                            titulo.value(QStringLiteral("PRACAS")),
                                            titulo.value(QStringLiteral("COD_BANCO")));
    };
    for (const char *campo : {"VALOR_TITULO", "LIQUIDO", "FATOR", "COMPENSACAO"})
        CDS->fieldSetting(QString::fromLatin1(campo)).setDisplayFormat(QStringLiteral("##,##0.00"));
    GridModel = new platform::DataGridModel(CDS, this);
    // Amounts in the millions must show whole, not elided.
    const int valor = qMax(70, fontMetrics().horizontalAdvance(QStringLiteral("99.999.999,99")) + 12);
    GridModel->setColumns({
        {QStringLiteral("DATA_ENTRADA"), QStringLiteral("Entrada"), 75},
        {QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 75},
        {QStringLiteral("VALOR_TITULO"), QStringLiteral("Valor"), valor},
        {QStringLiteral("LIQUIDO"), QStringLiteral("Liquido"), valor},
        {QStringLiteral("FATOR"), QStringLiteral("Fator"), 44},
        {QStringLiteral("DIAS"), QStringLiteral("Dias"), 44},
        {QStringLiteral("NUM_TITULO"), QStringLiteral("N. Titulo")},
        {QStringLiteral("COMP"), QStringLiteral("Comp")},
        {QStringLiteral("COD_BANCO"), QStringLiteral("Banco")},
        {QStringLiteral("COD_AGENCIA"), QStringLiteral("Agencia")},
        {QStringLiteral("CONTA"), QStringLiteral("Conta"), 70},
    });
    GridModel->setReadOnly(true);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    platform::DataGridBinder::bind(DBGrid1, GridModel);
    layout->addWidget(DBGrid1, 1);

    // ---- actions
    auto *botoes = new QHBoxLayout;
    _btnExcluir = platform::NewButton(this, QStringLiteral("Excluir"), "_btnExcluir");
    _btnAltera = platform::NewButton(this, QStringLiteral("Alterar"), "_btnAltera");
    _btnCancelar = platform::NewButton(this, QStringLiteral("Cancelar"), "_btnCancelar");
    _btnCancelarTudo = platform::NewButton(this, QStringLiteral("Cancelar Tudo"), "_btnCancelarTudo");
    _btnFechar = platform::NewButton(this, QStringLiteral("Fechar"), "_btnFechar");
    botoes->addWidget(_btnExcluir);
    botoes->addWidget(_btnAltera);
    botoes->addWidget(_btnCancelar);
    botoes->addWidget(_btnCancelarTudo);
    botoes->addStretch(1);
    botoes->addWidget(_btnFechar);
    layout->addLayout(botoes);
    setTabOrder(RadioGroup1->Button(1), DBGrid1);

    connect(_btnExcluir, &QPushButton::clicked, this, platform::Guard([this] { _btnExcluirClick(); }));
    connect(_btnAltera, &QPushButton::clicked, this, platform::Guard([this] { _btnAlteraClick(); }));
    connect(_btnCancelar, &QPushButton::clicked, this, platform::Guard([this] { _btnCancelarClick(); }));
    connect(_btnCancelarTudo, &QPushButton::clicked, this, platform::Guard([this] { _btnCancelarTudoClick(); }));
    connect(_btnFechar, &QPushButton::clicked, this, platform::Guard([this] { _btnFecharClick(); }));
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this, platform::Guard([this] { RadioGroup1Click(); }));
    connect(DBGrid1, &QTableView::doubleClicked, this, platform::Guard([this] { DBGrid1DblClick(); }));
    // The window's own ways out, and the choice of the kind, are never
    // stopped by the checks of the edit being left (a debtor not found, an
    // impossible date): the focus stays there only for typing.
    for (QWidget *saida : std::initializer_list<QWidget *>{_btnFechar, _btnCancelarTudo, _btnCancelar, RadioGroup1})
        setCausesExit(saida, false);
    onEnter(edt_cpf_cnpj, [this] { edt_cpf_cnpjEnter(); });
    onExit(edt_cpf_cnpj, [this] { edt_cpf_cnpjExit(); });

    // A field typed to its full length hands the focus on.
    const QList<std::pair<QLineEdit *, QWidget *>> seguintes = {
        {Edit5, Edit1}, {Edit1, Edit2}, {Edit2, Edit3}, {Edit3, Edit4}, {Edit4, EdtFloat}};
    for (const auto &[campo, proximo] : seguintes) {
        connect(campo, &QLineEdit::textEdited, this, [campo, proximo](const QString &text) {
            if (text.size() >= campo->maxLength() && proximo->isEnabled())
                proximo->setFocus(Qt::TabFocusReason);
        });
    }

    ModoInclusao(true);
    resize(900, 520);
}

T_frmEditOperacao::~T_frmEditOperacao() = default;

void T_frmEditOperacao::FormShow()
{
    (Edit5->isEnabled() ? Edit5 : Edit4)->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- loading

void T_frmEditOperacao::MostrarCabecalho()
{
    lblCedente->setText(NomeCedente);
    lblDataOperacao->setText(DateToStr(DataEntrada));
    lblOperacao->setText(IntToStr(NoAditivo));
    DTEntrada->SetDate(DataEntrada);
    CarregarTitulos();
}

QString T_frmEditOperacao::SqlTitulos() const
{
    QStringList colunas;
    for (const char *coluna : kColunasTitulos)
        colunas << QStringLiteral(" M.") + QString::fromLatin1(coluna);
    // The balance a settled title's undo brings back follows a corrected
    // value too (a database made before the column has none).
    if (TemSaldoBaixado())
        colunas << QStringLiteral(" M.SALDO_BAIXADO");
    QString sql = QStringLiteral(" SELECT ") + colunas.join(u',');
    sql += QStringLiteral(" FROM MOVIMENTO_GERAL M") + QStringLiteral(" WHERE 1 = 1");
    if (NoAditivo != 0)
        sql += QStringLiteral("  AND M.DATA_ENTRADA =") + QuotedStr(DataSQL(DataEntrada));
    if (CodigoCedente != 0)
        sql += QStringLiteral("  AND M.CODIGO_CEDENTE =") + QuotedStr(IntToStr(CodigoCedente));
    if (NoAditivo != 0)
        sql += QStringLiteral("  AND M.NO_ADITIVO =") + QuotedStr(IntToStr(NoAditivo));
    return sql;
}

void T_frmEditOperacao::CarregarTitulos()
{
    const QString sql = SqlTitulos();
    AbreSQL(CDS, sql);
}

// ---------------------------------------------------------------- modes

bool T_frmEditOperacao::EmAlteracao() const
{
    return _btnAltera->isEnabled();
}

void T_frmEditOperacao::ModoInclusao(bool inclusao)
{
    DBGrid1->setEnabled(inclusao);
    _btnExcluir->setEnabled(inclusao);
    _btnFechar->setEnabled(inclusao);
    _btnAltera->setEnabled(!inclusao);
    _btnCancelar->setEnabled(!inclusao);
}

void T_frmEditOperacao::LimparCampos()
{
    LimpaCampos(this);
    edt_cpf_cnpj->RemoveMask();
    // The entry date is the operation's, and cannot be typed: it stays.
    DTEntrada->SetDate(DataEntrada);
}

void T_frmEditOperacao::HabilitaCamposCheque(bool cheque)
{
    for (QLineEdit *e : {Edit5, Edit1, Edit2, Edit3})
        e->setEnabled(cheque);
}

void T_frmEditOperacao::RadioGroup1Click()
{
    const bool cheque = RadioGroup1->ItemIndex() == 0;
    HabilitaCamposCheque(cheque);
    (cheque ? Edit5 : Edit4)->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- checks

void T_frmEditOperacao::edt_cpf_cnpjEnter()
{
    edt_cpf_cnpj->RemoveMask();
}

void T_frmEditOperacao::VerificaDocumento()
{
    MascaraEValidaDocumento(edt_cpf_cnpj);
}

bool T_frmEditOperacao::ValidarCampos()
{
    if (LeParametro(parametros::Proposta_Float) == QLatin1String("N")
        && (EdtFloat->Value() == 0 || EdtFloat->Text().isEmpty()))
        return erro(QStringLiteral("Float não pode ser vazio."), EdtFloat);
    if (EdtFator->Value() == 0 || EdtFator->Text().isEmpty())
        return erro(QStringLiteral("Fator não pode ser vazio."), EdtFator);
    if (!DTEntrada->TextStored())
        return erro(QStringLiteral("Data de Entrada não pode ser vazio."), DTEntrada);
    return ValidarValorVencimento();
}

bool T_frmEditOperacao::ValidarValorVencimento()
{
    if (EdtValor->Value() == 0 || EdtValor->Text().isEmpty())
        return erro(QStringLiteral("Valor não pode ser vazio."), EdtValor);
    // A title is never worth less than nothing.
    if (EdtValor->Value() < 0)
        return erro(QStringLiteral("Valor não pode ser negativo."), EdtValor);
    if (!DTVencimento->TextStored())
        return erro(QStringLiteral("Data de Vencimento não pode ser vazio."), DTVencimento);
    if (DTEntrada->Date() > DTVencimento->Date())
        return erro(QStringLiteral("Data de Vencimento não pode ser meno que a data da entrada."), DTVencimento);
    return true;
}

// ---------------------------------------------------------------- adding

void T_frmEditOperacao::edt_cpf_cnpjExit()
{
    if (EmAlteracao())
        return;
    IncluirTitulo();
}

void T_frmEditOperacao::IncluirTitulo()
{
    if (!edt_cpf_cnpj->Text().trimmed().isEmpty())
        VerificaDocumento(); // only warns
    TSacado sacado;
    sacado.Cgc = SoNumeros(edt_cpf_cnpj->Text()).left(18);
    sacado.BuscaCgc();

    if (!ValidarCampos())
        return;
    if (!sacado.Encontrado) {
        Informacao(QStringLiteral("Sacado não encontrado"));
        edt_cpf_cnpj->setFocus(Qt::OtherFocusReason);
        return;
    }
    edt_NomeSacado->setText(sacado.Nome);

    if (MessageDlg(QStringLiteral("Deseja incluir o titulo."), mtConfirmation, mbYes | mbNo) != mrYes)
        return;

    const bool cheque = RadioGroup1->ItemIndex() == 0;
    auto campo = [this](const char *nome) { return CDS->FieldByName(QString::fromLatin1(nome)); };
    CDS->Append();
    try {
        for (const char *nome : {"AREA", "NO_BORDERO", "TIP_COBRANCA", "TIP_LOCALIZACAO"})
            campo(nome)->setAsString(QStringLiteral("1"));
        campo("TIP_TITULOS")->setAsInteger(cheque ? 1 : 2);
        campo("NO_ADITIVO")->setAsInteger(NoAditivo);
        campo("CODIGO_CEDENTE")->setAsInteger(CodigoCedente);
        EscreveDigitados(sacado.Codigo);
        campo("VENCIMENTO_ORIGINAL")->setAsDateTime(DataHora(DTVencimento->Date()));
        // An open title owes its whole value, as a purchase saves it; the
        // settlement reads the balance.
        campo("SALDO")->setAsFloat(round2(EdtValor->Value()));
        campo("BAIXA")->setAsString(QStringLiteral("N"));
        campo("STATUS")->setAsString(QStringLiteral("A"));
        campo("SUB_TIP_TITULO")->setAsString(cheque ? QStringLiteral("C") : QStringLiteral("D"));
        CDS->Post();
    } catch (...) {
        CDS->Cancel();
        throw;
    }
    LimparCampos();
}

T_frmEditOperacao::Prazo T_frmEditOperacao::PrazoDigitado() const
{
    Prazo p;
    p.entrada = DTEntrada->Date();
    p.vencimento = DTVencimento->Date();
    p.flutuacao = EdtFloat->Value();
    p.fator = EdtFator->Value();
    p.valor = EdtValor->Value();
    return p;
}

void T_frmEditOperacao::EscreveDigitados(int sacado, const Prazo *carregado)
{
    auto campo = [this](const char *nome) { return CDS->FieldByName(QString::fromLatin1(nome)); };
    campo("SACADOS")->setAsInteger(sacado);
    campo("COMP")->setAsString(Edit5->text());
    campo("COD_BANCO")->setAsString(Edit1->text());
    campo("COD_AGENCIA")->setAsString(Edit2->text());
    campo("CONTA")->setAsString(Edit3->text());
    campo("NUM_TITULO")->setAsString(Edit4->text());

    // An altered title keeps every stored figure the user left as loaded
    // (the edits show them rounded to their decimals): a new number, bank
    // or debtor changes neither its days nor its net value.
    const Prazo d = PrazoDigitado();
    bool mudou = false;
    auto escreve = [&mudou](bool diferente, const std::function<void()> &escrita) {
        if (!diferente)
            return;
        escrita();
        mudou = true;
    };
    const bool novo = carregado == nullptr;
    escreve(novo || d.entrada != carregado->entrada,
            [&] { campo("DATA_ENTRADA")->setAsDateTime(DataHora(d.entrada)); });
    escreve(novo || d.vencimento != carregado->vencimento,
            [&] { campo("DATA_VENCIMENTO")->setAsDateTime(DataHora(d.vencimento)); });
    escreve(novo || d.fator != carregado->fator, [&] { campo("FATOR")->setAsFloat(d.fator); });
    escreve(novo || d.flutuacao != carregado->flutuacao, [&] { campo("COMPENSACAO")->setAsFloat(d.flutuacao); });
    escreve(novo || d.valor != carregado->valor, [&] { campo("VALOR_TITULO")->setAsFloat(d.valor); });
    if (!mudou)
        return;

    // The days and the net value follow the term and money the row now holds.
    const int dias = CalculaDias(Arredonda(campo("COMPENSACAO")->AsFloat()), campo("DATA_ENTRADA")->AsDate(),
                                 campo("DATA_VENCIMENTO")->AsDate());
    campo("DIAS")->setAsInteger(dias);
    campo("LIQUIDO")->setAsFloat(
        CalculaLiquido(dias, QStringLiteral("E"), campo("FATOR")->AsFloat(), campo("VALOR_TITULO")->AsFloat()));
}

// ---------------------------------------------------------------- altering

void T_frmEditOperacao::DBGrid1DblClick()
{
    if (EmAlteracao() || !CDS->Active() || CDS->IsEmpty())
        return;
    auto campo = [this](const char *nome) { return CDS->FieldByName(QString::fromLatin1(nome)); };
    DBGrid1->setEnabled(false);
    EdtValor->SetValue(campo("VALOR_TITULO")->AsFloat());
    EdtFloat->SetValue(campo("COMPENSACAO")->AsFloat());
    EdtFator->SetValue(campo("FATOR")->AsFloat());
    DTEntrada->SetDate(campo("DATA_ENTRADA")->AsDate());
    DTVencimento->SetDate(campo("DATA_VENCIMENTO")->AsDate());
    Edit5->setText(campo("COMP")->AsString());
    Edit1->setText(campo("COD_BANCO")->AsString());
    Edit2->setText(campo("COD_AGENCIA")->AsString());
    Edit3->setText(campo("CONTA")->AsString());
    Edit4->setText(campo("NUM_TITULO")->AsString());
    TSacado sacado;
    sacado.Codigo = campo("SACADOS")->AsInteger();
    sacado.BuscaCodigo();
    edt_cpf_cnpj->RemoveMask();
    edt_cpf_cnpj->SetText(sacado.Cgc);
    edt_NomeSacado->setText(sacado.Nome);
    // As the edits show them: what "Alterar" tells changed from untouched.
    m_prazoCarregado = PrazoDigitado();
    m_sacadoCarregado = sacado.Codigo;
    m_sacadoSemDocumento = sacado.Codigo == 0 || (sacado.Encontrado && SoNumeros(sacado.Cgc).isEmpty());
    ModoInclusao(false);
}

void T_frmEditOperacao::_btnAlteraClick()
{
    TSacado sacado;
    if (m_sacadoSemDocumento && SoNumeros(edt_cpf_cnpj->Text()).isEmpty()) {
        // A title stored without a registered debtor (the collection mode
        // stores none), or with one that has no document, keeps it while
        // no document is typed.
        sacado.Codigo = m_sacadoCarregado;
    } else {
        sacado.Cgc = SoNumeros(edt_cpf_cnpj->Text()).left(18);
        sacado.BuscaCgc();
        if (!sacado.Encontrado) {
            Informacao(QStringLiteral("Sacado não encontrado"));
            return;
        }
    }
    // A title is never written without a value or a due date, nor due
    // before its entry.
    if (!ValidarValorVencimento())
        return;

    platform::Field *devido = nullptr;
    double novoDevido = 0;
    if (EdtValor->Value() != m_prazoCarregado.valor && !CorrigeSaldo(EdtValor->Value(), devido, novoDevido))
        return;
    CDS->Edit();
    try {
        EscreveDigitados(sacado.Codigo, &m_prazoCarregado);
        if (devido)
            devido->setAsFloat(novoDevido);
        CDS->Post();
    } catch (...) {
        CDS->Cancel();
        throw;
    }
    ModoInclusao(true);
    LimparCampos();
}

bool T_frmEditOperacao::CorrigeSaldo(double novoValor, platform::Field *&devido, double &novoDevido)
{
    using movements::Centavos;
    auto campo = [this](const QString &nome) { return CDS->FindField(nome); };
    const qint64 valor = Centavos(campo(QStringLiteral("VALOR_TITULO"))->AsFloat());
    const qint64 diferenca = Centavos(novoValor) - valor;
    devido = nullptr;
    if (diferenca == 0)
        return true;
    // An open title owes its balance (none stored: its whole value); a
    // settled one owes nothing, but its undo brings back the balance the
    // settlement took, where that was kept.
    platform::Field *saldo = campo(QStringLiteral("STATUS"))->AsString() == QLatin1String("L")
                                 ? campo(QStringLiteral("SALDO_BAIXADO"))
                                 : campo(QStringLiteral("SALDO"));
    if (!saldo || (saldo->FieldName() == QLatin1String("SALDO_BAIXADO") && saldo->IsNull()))
        return true;
    const qint64 antes = saldo->IsNull() ? valor : Centavos(saldo->AsFloat());
    const qint64 depois = antes + diferenca;
    if (depois < 0)
        return erro(QStringLiteral("Valor não pode ser menor que o já pago deste título (%1): o saldo ficaria "
                                   "negativo (%2).")
                        .arg(FormatFloat(QStringLiteral("##,##0.00"), double(valor - antes) / 100.0),
                             FormatFloat(QStringLiteral("##,##0.00"), double(depois) / 100.0)),
                    EdtValor);
    devido = saldo;
    novoDevido = double(depois) / 100.0;
    return true;
}

void T_frmEditOperacao::_btnCancelarClick()
{
    CDS->Cancel();
    LimparCampos();
    ModoInclusao(true);
}

// ---------------------------------------------------------------- deleting, discarding, closing

void T_frmEditOperacao::_btnExcluirClick()
{
    if (!CDS->Active() || CDS->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Deseja realmente excluir o registro."), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    CDS->Delete();
}

void T_frmEditOperacao::_btnCancelarTudoClick()
{
    // A title loaded for "Alterar" may vanish with the changes (a title
    // added here): the alteration ends first, so that "Alterar" can never
    // write the edits into another title.
    if (EmAlteracao())
        _btnCancelarClick();
    if (CDS->Active())
        CDS->CancelUpdates();
}

void T_frmEditOperacao::_btnFecharClick()
{
    Close();
}

void T_frmEditOperacao::AplicaAlteracoes()
{
    if (!CDS->Active())
        return;
    // All or nothing: a refused change undoes the others of this call, and
    // every change stays pending. A change refused only because another
    // desk held its title, or a record the title refers to, at that moment
    // (a purchase for the same assignor holds the assignor until it commits,
    // so does an edit of the assignor) is written again in a new
    // transaction, by itself, as the saves are: then it is refused only when
    // that desk changed the title.
    // The attempts together wait for records other desks hold about as long
    // as one write waits.
    const EsperaDaGravacao espera;
    for (int tentativa = 1;; ++tentativa) {
        if (CDS->ApplyUpdates(0) == 0)
            return;
        const QList<platform::UpdateError> recusas = CDS->UpdateErrors();
        const bool ocupada = std::any_of(recusas.cbegin(), recusas.cend(), [](const platform::UpdateError &erro) {
            return erro.kind == platform::UpdateErrorKind::Busy;
        });
        if (!ocupada || tentativa >= kTentativasGravacao || espera.Esgotada())
            break;
    }
    QStringList mensagens;
    for (const platform::UpdateError &erro : CDS->UpdateErrors())
        mensagens << MensagemRecusa(erro);
    mensagens.removeDuplicates();
    // The refused title, when it is still in the list, is the current one.
    for (int linha = 0; linha < CDS->viewRowCount(); ++linha) {
        CDS->setRecNo(linha + 1);
        if (!CDS->RowUpdateError().isEmpty())
            break;
    }
    throw platform::Error(mensagens.join(QLatin1Char('\n')));
}

QString T_frmEditOperacao::MensagemRecusa(const platform::UpdateError &erro)
{
    // A title another desk changed, removed or was writing at the same time
    // is named; any other refusal keeps its own message.
    if (erro.change == platform::usInserted || !erro.conflict())
        return erro.message;
    const int sequencial = erro.values.value(QStringLiteral("SEQUENCIAL")).toInt();
    const QString nome = movements::NomeTitulo(erro.values.value(QStringLiteral("NOSSO_NUMERO")).toInt(),
                                               erro.values.value(QStringLiteral("NUM_TITULO")).toString());
    if (erro.kind == platform::UpdateErrorKind::Busy)
        return platform::conflictMessage(nome);
    QSqlQuery existe(Conexao());
    existe.prepare(QStringLiteral("SELECT 1 FROM MOVIMENTO_GERAL WHERE SEQUENCIAL = ?"));
    existe.addBindValue(sequencial);
    if (existe.exec() && !existe.next())
        return movements::MensagemTituloExcluido(nome);
    return movements::MensagemTituloAlterado(nome);
}

void T_frmEditOperacao::FormCloseQuery(bool &canClose)
{
    // Changes the database refuses never keep the window open against the
    // user's will: they are shown, and the user may close without them
    // (they are discarded, never written afterwards).
    try {
        AplicaAlteracoes();
    } catch (const std::exception &e) {
        if (MessageDlg(MensagemExcecao(e)
                           + QStringLiteral("\n\nFechar a janela mesmo assim? As alterações não gravadas serão perdidas."),
                       mtConfirmation, mbYes | mbNo) != mrYes) {
            canClose = false;
            return;
        }
        if (EmAlteracao())
            _btnCancelarClick();
        CDS->CancelUpdates();
    }
    canClose = true;
}
