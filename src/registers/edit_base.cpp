#include "registers/edit_base.h"

#include "core/referencias.h"
#include "core/utils.h"
#include "platform/data/dberror.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/error.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mask_edit.h"
#include "registers/db_controls.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kCodigo = QStringLiteral("CODIGO");
} // namespace

TEditCadastro::TEditCadastro(const QString &name, const QString &caption, QWidget *parent)
    : platform::Form(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    setSystemButtons(false);
    setEnterKey(platform::EnterKey::NextControl);

    ClientDataSet1 = new platform::SqlClientDataSet(this);
    ClientDataSet1->setObjectName(QStringLiteral("ClientDataSet1"));
    ClientDataSet1->setAllowedChanges(platform::AllowedChanges::All);
    ClientDataSet1->setKeyFields(kCodigo);
    // A record is written only while the database holds it as this window
    // loaded it: another desk's change is never overwritten.
    ClientDataSet1->setUpdateMode(platform::UpdateMode::WhereAll);
    DataSource1 = new platform::DataSource(ClientDataSet1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    auto *root = new QVBoxLayout(this);
    auto *campos = new QHBoxLayout;
    m_campos = new QGridLayout;
    campos->addLayout(m_campos);
    campos->addStretch(1);
    root->addLayout(campos);
    root->addStretch(1);

    auto *Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *botoes = new QHBoxLayout(Panel1);
    botoes->setContentsMargins(0, 0, 0, 0);
    _sbtnAnterior = Botao(QStringLiteral("_sbtnAnterior"), QStringLiteral("Anterior"), QStyle::SP_ArrowLeft);
    _sbtnProximo = Botao(QStringLiteral("_sbtnProximo"), QStringLiteral("Próximo"), QStyle::SP_ArrowRight);
    _sbtnIncluir = Botao(QStringLiteral("_sbtnIncluir"), QStringLiteral("Incluir"), QStyle::SP_FileIcon);
    _sbtnAlterar = Botao(QStringLiteral("_sbtnAlterar"), QStringLiteral("Alterar"), QStyle::SP_FileDialogDetailedView);
    _sbtnExcluir = Botao(QStringLiteral("_sbtnExcluir"), QStringLiteral("Excluir"), QStyle::SP_TrashIcon);
    _sbtnCancelar = Botao(QStringLiteral("_sbtnCancelar"), QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton);
    _sbtnSalvar = Botao(QStringLiteral("_sbtnSalvar"), QStringLiteral("Salvar"), QStyle::SP_DialogSaveButton);
    SpeedButton1 = Botao(QStringLiteral("SpeedButton1"), QStringLiteral("Busca"), QStyle::SP_FileDialogContentsView);
    _sbtnSair = Botao(QStringLiteral("_sbtnSair"), QStringLiteral("&Sair"), QStyle::SP_DialogCloseButton);
    for (QToolButton *b : {_sbtnAnterior, _sbtnProximo, _sbtnIncluir, _sbtnAlterar, _sbtnExcluir, _sbtnCancelar,
                           _sbtnSalvar, SpeedButton1, _sbtnSair}) {
        b->setParent(Panel1);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    root->addWidget(Panel1);

    auto liga = [this](QToolButton *b, void (TEditCadastro::*handler)()) {
        connect(b, &QToolButton::clicked, this, platform::Guard([this, handler] {
            // The buttons are brought up to date however the action ends.
            struct Atualiza {
                TEditCadastro *w;
                ~Atualiza() { w->AtualizaBotoes(); }
            } atualiza{this};
            (this->*handler)();
        }));
    };
    liga(_sbtnAnterior, &TEditCadastro::_sbtnAnteriorClick);
    liga(_sbtnProximo, &TEditCadastro::_sbtnProximoClick);
    liga(_sbtnIncluir, &TEditCadastro::_sbtnIncluirClick);
    liga(_sbtnAlterar, &TEditCadastro::_sbtnAlterarClick);
    liga(_sbtnExcluir, &TEditCadastro::_sbtnExcluirClick);
    liga(_sbtnCancelar, &TEditCadastro::_sbtnCancelarClick);
    liga(_sbtnSalvar, &TEditCadastro::_sbtnSalvarClick);
    liga(SpeedButton1, &TEditCadastro::SpeedButton1Click);
    liga(_sbtnSair, &TEditCadastro::_sbtnSairClick);

    // The buttons follow the data set's state and position.
    m_estado = new platform::DataLink(this);
    m_estado->setDataSource(DataSource1);
    connect(m_estado, &platform::DataLink::activeChanged, this, [this] { AtualizaBotoes(); });
    connect(m_estado, &platform::DataLink::dataSetChanged, this, [this] { AtualizaBotoes(); });
    connect(m_estado, &platform::DataLink::dataSetScrolled, this, [this] { AtualizaBotoes(); });
    connect(m_estado, &platform::DataLink::editingChanged, this, [this] { AtualizaBotoes(); });

    ClientDataSet1->OnNewRecord = [this](platform::DataSet &) { NovoRegistro(); };
    ClientDataSet1->AfterInsert = [this](platform::DataSet &) { AposEditar(); };
    ClientDataSet1->AfterEdit = [this](platform::DataSet &) { AposEditar(); };
    ClientDataSet1->AfterPost = [this](platform::DataSet &) { HabilitaCampos(this, false); };
    ClientDataSet1->AfterCancel = [this](platform::DataSet &) { HabilitaCampos(this, false); };
    ClientDataSet1->AfterScroll = [this](platform::DataSet &) { AposRolar(); };
    // A new record gets its code before it is stored, whatever stores it
    // (saving, moving to another record, closing the window).
    ClientDataSet1->BeforePost = [this](platform::DataSet &) { AntesDeGravar(); };
    // A record stored titles refer to is deleted only while none does,
    // checked inside the transaction that deletes it, ahead of whatever the
    // member runs there (its BeforeUpdateRecord, set before or after this).
    platform::SqlClientDataSet *cds = ClientDataSet1;
    cds->addUpdateCheck([cds](platform::UpdateStatus kind, const QVariantMap &values) {
        if (kind != platform::usDeleted)
            return;
        if (const std::optional<CadastroReferido> cadastro = CadastroDaTabela(cds->UpdateTable()))
            VerificaExclusao(*cadastro, values);
    });

    DBEdit1 = NovoCampo(QStringLiteral("DBEdit1"), kCodigo, QStringLiteral("CODIGO"), 0, 0);
}

TEditCadastro::~TEditCadastro() = default;

QToolButton *TEditCadastro::Botao(const QString &name, const QString &caption, int icon)
{
    // Speed buttons: they never take the focus from the field being typed.
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    return b;
}

void TEditCadastro::DefineTabela(const QString &select, const QString &table, const QString &sqlMax)
{
    ClientDataSet1->setCommandText(select);
    ClientDataSet1->setUpdateTable(table);
    m_sqlMax = sqlMax;
}

TDBEdit *TEditCadastro::NovoCampo(const QString &name, const QString &field, const QString &label, int row,
                                  int column, int span)
{
    auto *rotulo = new QLabel(label, this);
    rotulo->setObjectName(QStringLiteral("Label") + field);
    auto *edit = new TDBEdit(this);
    edit->setObjectName(name);
    edit->SetDataSource(DataSource1);
    edit->SetDataField(field);
    rotulo->setBuddy(edit);
    m_campos->addWidget(rotulo, row, column * 2);
    m_campos->addWidget(edit, row, column * 2 + 1, 1, span * 2 - 1, Qt::AlignLeft);
    return edit;
}

TDBCheckBox *TEditCadastro::NovaCaixa(const QString &name, const QString &field, const QString &caption, int row,
                                      int column)
{
    auto *box = new TDBCheckBox(this);
    box->setObjectName(name);
    box->setText(caption);
    box->SetDataSource(DataSource1);
    box->SetDataField(field);
    m_campos->addWidget(box, row, column * 2 + 1, Qt::AlignLeft);
    return box;
}

QLabel *TEditCadastro::Rotulo(const QString &field) const
{
    return findChild<QLabel *>(QStringLiteral("Label") + field);
}

void TEditCadastro::Inicializa()
{
    AbrirTabelas();
    AjustaLarguras();
    HabilitaCampos(this, false);
    AtualizaBotoes();
}

void TEditCadastro::AjustaLarguras()
{
    // Each edit as wide as what its field holds (in capitals for texts,
    // digits for numbers): a text its size, whatever mask it is shown with;
    // a number an amount of millions with its separators ("1.234.567,89");
    // another field its mask's length, else its display width.
    const QFontMetrics metrics = fontMetrics();
    for (TDBEdit *edit : findChildren<TDBEdit *>()) {
        const platform::Field *field = edit->Field();
        if (!field)
            continue;
        const int mascara = platform::MaskFormat(field->EditMask()).length();
        const int largura = field->IsText()    ? qMax(field->DisplayWidth(), mascara)
                            : mascara > 0        ? mascara
                            : field->IsNumeric() ? qMax(field->DisplayWidth(), 13)
                                                 : field->DisplayWidth();
        const int chars = std::clamp(largura, 4, 40);
        const QChar sample = field->IsNumeric() ? QLatin1Char('0') : QLatin1Char('X');
        edit->setFixedWidth(metrics.horizontalAdvance(QString(chars, sample)) + 12);
    }
}

void TEditCadastro::AbrirTabelas()
{
    ClientDataSet1->setConnection(Conexao());
    ClientDataSet1->Close();
    ClientDataSet1->Open();
}

void TEditCadastro::AtualizaBotoes()
{
    const bool ativo = ClientDataSet1->Active();
    const auto estado = ClientDataSet1->State();
    const bool editando = estado == platform::dsEdit || estado == platform::dsInsert;
    const bool registro = ativo && ClientDataSet1->viewRowCount() > 0;
    _sbtnAnterior->setEnabled(ativo && !ClientDataSet1->Bof());
    _sbtnProximo->setEnabled(ativo && !ClientDataSet1->Eof());
    _sbtnIncluir->setEnabled(ativo);
    _sbtnAlterar->setEnabled(registro && !editando);
    _sbtnExcluir->setEnabled(registro);
    _sbtnCancelar->setEnabled(editando);
    _sbtnSalvar->setEnabled(editando);
}

void TEditCadastro::AposEditar()
{
    HabilitaCampos(this, true);
    DBEdit1->setEnabled(false);
    if (QWidget *foco = CampoFoco())
        foco->setFocus(Qt::OtherFocusReason);
}

void TEditCadastro::AntesDeGravar()
{
    if (ClientDataSet1->State() != platform::dsInsert)
        return;
    platform::Field *codigo = ClientDataSet1->FieldByName(kCodigo);
    if (codigo->IsNull())
        codigo->setAsInteger(ProximoCodigo());
}

int TEditCadastro::ProximoCodigo()
{
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    if (!query.exec(m_sqlMax))
        throw platform::Error(MensagemBanco(query.lastError()));
    int maior = 0;
    if (query.next() && !query.value(0).isNull())
        maior = query.value(0).toInt();
    // Codes given to records not yet written count as taken.
    if (platform::Field *codigo = ClientDataSet1->FindField(kCodigo)) {
        for (int row = 0; row < ClientDataSet1->viewRowCount(); ++row) {
            const QVariant v = ClientDataSet1->viewValue(row, codigo->Index());
            if (v.isValid() && !v.isNull())
                maior = qMax(maior, v.toInt());
        }
    }
    return maior + 1;
}

void TEditCadastro::LocalizarCodigo()
{
    ClientDataSet1->Locate(kCodigo, CodigoBusca, platform::loPartialKey);
}

void TEditCadastro::_sbtnAnteriorClick()
{
    ClientDataSet1->Prior();
}

void TEditCadastro::_sbtnProximoClick()
{
    ClientDataSet1->Next();
}

void TEditCadastro::_sbtnIncluirClick()
{
    ClientDataSet1->Insert();
}

void TEditCadastro::_sbtnAlterarClick()
{
    ClientDataSet1->Edit();
}

void TEditCadastro::_sbtnExcluirClick()
{
    // Refused at once when stored titles refer to the record (a record not
    // yet written has none).
    auto &cds = *ClientDataSet1;
    const std::optional<CadastroReferido> cadastro = CadastroDaTabela(cds.UpdateTable());
    if (cadastro && cds.State() != platform::dsInsert && cds.RowUpdateStatus() != platform::usInserted) {
        QVariantMap registro;
        for (int i = 0; i < cds.FieldCount(); ++i)
            registro.insert(cds.Fields(i)->FieldName(), cds.Fields(i)->Value());
        if (const int titulos = TitulosQueReferem(*cadastro, registro))
            throw platform::Error(MensagemRegistroEmUso(*cadastro, registro, titulos));
    }
    if (MessageDlg(QStringLiteral("Deseja realmente excluir o registro."), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    ClientDataSet1->Delete();
}

void TEditCadastro::_sbtnCancelarClick()
{
    ClientDataSet1->Cancel();
}

void TEditCadastro::_sbtnSalvarClick()
{
    AplicaAlteracoes();
}

void TEditCadastro::SpeedButton1Click()
{
    // Closing the search without a choice leaves the current record.
    CodigoBusca = 0;
    AbreBusca();
    if (CodigoBusca != 0)
        LocalizarCodigo();
}

void TEditCadastro::_sbtnSairClick()
{
    Close();
}

void TEditCadastro::AplicaAlteracoes()
{
    auto &cds = *ClientDataSet1;
    // A new record whose code another window or desk stored in the meantime
    // is refused by the key; it takes the next free code and is written
    // again, and the user is told the code it got. A new record refused
    // because another desk was writing the same data at that moment is
    // written again in a new transaction, which sees what that desk did.
    QMap<int, QString> avisos; // by the code the record got
    bool aplicado = false;
    // The attempts together wait for records other desks hold about as long
    // as one write waits.
    const EsperaDaGravacao espera;
    for (int tentativa = 0; tentativa < kTentativasGravacao; ++tentativa) {
        if (cds.ApplyUpdates(-1) == 0) {
            aplicado = true;
            break;
        }
        // A change refused because another desk held its record at that
        // moment (a desk saving titles of an assignor holds the assignor)
        // is written again in a new transaction too: it is refused then
        // only when that desk changed the record.
        const bool renumerou = RenumeraCodigosTomados(avisos);
        bool repete = false;
        for (const platform::UpdateError &erro : cds.UpdateErrors())
            repete = repete || (erro.change == platform::usInserted ? erro.conflict() : erro.kind == platform::UpdateErrorKind::Busy);
        // A code taken is no wait: the next one is tried whatever the time.
        if (!renumerou && (!repete || espera.Esgotada()))
            break;
    }
    const QList<platform::UpdateError> recusas = aplicado ? QList<platform::UpdateError>() : cds.UpdateErrors();
    // Told only of the records that were written.
    for (const platform::UpdateError &erro : recusas)
        avisos.remove(erro.values.value(kCodigo).toInt());
    if (!avisos.isEmpty())
        Informacao(QStringList(avisos.values()).join(QLatin1Char('\n')));
    if (aplicado)
        return;

    // A change to a record another desk changed (or was changing) since this
    // window loaded it is dropped: never written, not by closing, "Sair" or
    // a signal. The user may load the record as it is now.
    const QList<platform::UpdateError> descartadas = cds.DropConflicts();
    if (!descartadas.isEmpty())
        AvisaDescartadas(descartadas);
    // A deletion refused because titles refer to the record (stored by
    // another desk after the window asked) is dropped: the record stays.
    QStringList emUso;
    for (const platform::UpdateError &erro : cds.DropReferenced())
        emUso << erro.message;
    emUso.removeDuplicates();
    if (!emUso.isEmpty()) {
        if (platform::Unattended())
            platform::ReportUnattended(emUso.join(QLatin1Char('\n')));
        else
            MessageDlg(emUso.join(QLatin1Char('\n')), mtError, mbOK);
    }

    QStringList mensagens;
    for (const platform::UpdateError &erro : cds.UpdateErrors())
        mensagens << MensagemRecusa(erro);
    mensagens.removeDuplicates();
    if (!mensagens.isEmpty())
        throw platform::Error(mensagens.join(QLatin1Char('\n')));
}

void TEditCadastro::AvisaDescartadas(const QList<platform::UpdateError> &descartadas)
{
    QStringList mensagens;
    QList<int> codigos;
    for (const platform::UpdateError &erro : descartadas) {
        mensagens << MensagemRecusa(erro);
        codigos << erro.values.value(kCodigo).toInt();
    }
    mensagens.removeDuplicates();
    const QString texto = mensagens.join(QLatin1Char('\n'));
    if (platform::Unattended()) {
        platform::ReportUnattended(texto);
        return;
    }
    const QString pergunta = m_fechando ? QStringLiteral("Deseja manter a janela aberta e carregar o registro como "
                                                         "está agora?")
                                        : QStringLiteral("Deseja carregar o registro como está agora?");
    if (MessageDlg(texto + QStringLiteral("\n\n") + pergunta, mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    m_recarregou = true;
    auto &cds = *ClientDataSet1;
    const QVariant atual = cds.Active() && !cds.IsEmpty() ? cds.FieldByName(kCodigo)->Value() : QVariant();
    for (int codigo : std::as_const(codigos)) {
        if (cds.Locate(kCodigo, codigo, {}))
            cds.RefreshRecord();
    }
    // Back on the record the user was on, when it is still there; else on
    // the record reloaded.
    if (!(atual.isValid() && cds.Locate(kCodigo, atual, {})) && !codigos.isEmpty())
        cds.Locate(kCodigo, codigos.constFirst(), {});
}

bool TEditCadastro::CodigoGravado(int codigo) const
{
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODIGO = ?").arg(ClientDataSet1->UpdateTable()));
    query.addBindValue(codigo);
    if (!query.exec())
        throw platform::Error(MensagemBanco(query.lastError()));
    return query.next() && query.value(0).toInt() > 0;
}

bool TEditCadastro::RenumeraCodigosTomados(QMap<int, QString> &avisos)
{
    auto &cds = *ClientDataSet1;
    const platform::Bookmark marca = cds.GetBookmark();
    bool renumerou = false;
    cds.DisableControls();
    struct Religa {
        platform::SqlClientDataSet &cds;
        ~Religa() { cds.EnableControls(); }
    } religa{cds};
    for (cds.First(); !cds.Eof(); cds.Next()) {
        if (cds.RowUpdateStatus() != platform::usInserted || cds.RowUpdateError().isEmpty())
            continue;
        platform::Field *campo = cds.FieldByName(kCodigo);
        const int codigo = campo->AsInteger();
        if (campo->IsNull() || !CodigoGravado(codigo))
            continue;
        const int novo = ProximoCodigo();
        cds.Edit();
        campo->setAsInteger(novo);
        cds.Post();
        avisos.remove(codigo);
        avisos.insert(novo, QStringLiteral("O código %1 foi usado por outra estação ao mesmo tempo.\n"
                                           "O registro foi gravado com o código %2.")
                                .arg(codigo)
                                .arg(novo));
        renumerou = true;
    }
    if (cds.BookmarkValid(marca))
        cds.GotoBookmark(marca);
    return renumerou;
}

QString TEditCadastro::MensagemRecusa(const platform::UpdateError &erro) const
{
    const QString registro = QStringLiteral("o registro de código %1").arg(erro.values.value(kCodigo).toString());
    // A record another desk changed or removed since it was loaded, or was
    // writing at the same moment: named, nothing of it written.
    if (erro.conflict() && erro.change != platform::usInserted)
        return QStringLiteral("Não foi possível gravar %1: outra estação alterou ou excluiu este registro depois que esta janela "
                              "o carregou.\nNada foi gravado; a alteração feita nesta janela foi descartada.")
            .arg(registro);
    if (erro.conflict())
        return platform::conflictMessage(registro);
    return QStringLiteral("Não foi possível gravar %1.\n%2").arg(registro, erro.message);
}

void TEditCadastro::FormCloseQuery(bool &canClose)
{
    // Changes the database refuses never keep the window open against the
    // user's will: they are shown, and the user may close without them.
    // Ending with nobody at the screen, the window closes without them and
    // says so on standard error.
    m_fechando = true;
    m_recarregou = false;
    struct Fim {
        bool &fechando;
        ~Fim() { fechando = false; }
    } fim{m_fechando};
    try {
        AplicaAlteracoes();
    } catch (const std::exception &e) {
        if (platform::Unattended()) {
            platform::ReportUnattended(MensagemExcecao(e));
        } else if (MessageDlg(MensagemExcecao(e)
                                  + QStringLiteral("\n\nFechar a janela mesmo assim? As alterações não gravadas serão "
                                                   "perdidas."),
                              mtConfirmation, mbYes | mbNo)
                   != mrYes) {
            canClose = false;
            return;
        }
        ClientDataSet1->Cancel();
        ClientDataSet1->CancelUpdates();
    }
    // The user chose to see the record another desk changed.
    canClose = !m_recarregou;
}
