/*
 * Search-window base. The constructor lays out the criteria panel, grid and buttons, binds a
 * read-only data set to the grid and wires the handlers. Members then set the title, criteria,
 * columns and starting statement, and call AbrirTabelas. Each search replaces the data set's
 * statement in Pesquisa, which enables "&Ok" only when rows come back. "&Ok", or a double click on
 * a row, calls the member's Responde, raises confirmou and closes the window. AguardaBusca ties
 * the window to its caller, waits for it to close, and reports whether a row was confirmed.
 */
#include "registers/bus_base.h"

#include "core/utils.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// While a search window exists, a mouse-wheel step anywhere in the
// application becomes an arrow key for the control that has the focus: up
// for a step away from the user, down otherwise. In a grid each step thus
// moves the selection by one row.
class RodaParaSetas : public QObject {
public:
    static void Adiciona()
    {
        // A count of live search windows: the first one creates and installs the single filter,
        // and later ones only add to the count.
        if (s_count++ == 0) {
            s_instance = new RodaParaSetas;
            qApp->installEventFilter(s_instance);
        }
    }
    static void Remove()
    {
        // The last window to be destroyed deletes the filter. A window opened after that installs
        // a new one.
        if (--s_count == 0) {
            delete s_instance;
            s_instance = nullptr;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // m_busy is set while the synthetic keys below are being delivered, so a wheel event
        // arriving during that delivery passes through untouched.
        if (event->type() != QEvent::Wheel || m_busy)
            return QObject::eventFilter(watched, event);
        auto *wheel = static_cast<QWheelEvent *>(event);
        // A positive y is a step away from the user: 120 gives Key_Up and -120 gives Key_Down. A
        // purely horizontal step (y of 0) also gives Key_Down.
        const int key = wheel->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down;
        if (QWidget *target = QApplication::focusWidget()) {
            m_busy = true;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(target, &release);
            m_busy = false;
        }
        // The wheel event is consumed even when no widget has the focus, so while a search window
        // exists no control scrolls by the wheel.
        event->accept();
        return true;
    }

private:
    bool m_busy = false;
    static inline int s_count = 0;
    static inline RodaParaSetas *s_instance = nullptr;
};

} // namespace

QString PadraoBusca(const QString &texto)
{
    // "SILVA" becomes '%SILVA%', which matches the text anywhere in the column.
    return QuotedStr(QLatin1Char('%') + texto + QLatin1Char('%'));
}

TBusBase::TBusBase(QWidget *parent) : platform::Form(parent)
{
    // Balanced by Remove in the destructor, once for each window.
    RodaParaSetas::Adiciona();
    setSystemButtons(false);

    auto *root = new QVBoxLayout(this);

    auto *Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *panel = new QVBoxLayout(Panel1);
    Label1 = new QLabel(QStringLiteral("Critérios:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    panel->addWidget(Label1);

    auto *linha1 = new QHBoxLayout;
    Label2 = new QLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2->setBuddy(Edit1);
    BtB1 = BotaoBusca(QStringLiteral("BtB1"));
    BtB1->setParent(Panel1);
    linha1->addWidget(Label2);
    linha1->addWidget(Edit1, 1);
    linha1->addWidget(BtB1);
    panel->addLayout(linha1);
    // Left empty here; DefineSegundoCriterio fills it for members that have a second criterion.
    m_linha2 = new QHBoxLayout;
    panel->addLayout(m_linha2);
    root->addWidget(Panel1);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    root->addWidget(DBGrid1, 1);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    BtOk = platform::NewButton(this, QStringLiteral("&Ok"), "BtOk");
    BtOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // Stays disabled until Pesquisa finds rows.
    BtOk->setEnabled(false);
    BitBtn2 = platform::NewButton(this, QStringLiteral("&Fechar"), "BitBtn2");
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    botoes->addWidget(BtOk);
    botoes->addWidget(BitBtn2);
    root->addLayout(botoes);

    CDS = new platform::SqlClientDataSet(this);
    CDS->setObjectName(QStringLiteral("CDS"));
    // Both the data set and the model refuse changes, so the grid only displays the rows.
    CDS->setAllowedChanges(platform::AllowedChanges::None);
    DataSource1 = new platform::DataSource(CDS, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    GridModel = new platform::DataGridModel(CDS, this);
    GridModel->setReadOnly(true);
    platform::DataGridBinder::bind(DBGrid1, GridModel);

    connect(BtB1, &QToolButton::clicked, this, platform::Guard([this] { BtB1Click(); }));
    connect(BtOk, &QPushButton::clicked, this, platform::Guard([this] { BtOkClick(); }));
    connect(BitBtn2, &QPushButton::clicked, this, platform::Guard([this] { BitBtn2Click(); }));
    connect(DBGrid1, &QTableView::doubleClicked, this, platform::Guard([this] { DBGrid1DblClick(); }));
    onExit(Edit1, [this] { Edit1Exit(); });
}

TBusBase::~TBusBase()
{
    RodaParaSetas::Remove();
}

QToolButton *TBusBase::BotaoBusca(const QString &name)
{
    // Search buttons do not take the focus: clicking one searches with the
    // criterion exactly as it stands.
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    button->setToolTip(QStringLiteral("Pesquisar"));
    return button;
}

void TBusBase::DefineTitulo(const QString &caption)
{
    setWindowTitle(caption);
}

void TBusBase::DefinePrimeiroCriterio(const QString &label)
{
    Label2->setText(label);
}

QToolButton *TBusBase::DefineSegundoCriterio(const QString &label, QWidget *control, const QString &buttonName)
{
    // Edit1's parent is Panel1, so the second criterion is placed in the same panel, on the row
    // below the first.
    QWidget *panel = Edit1->parentWidget();
    Label3 = new QLabel(label, panel);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setBuddy(control);
    control->setParent(panel);
    m_linha2->addWidget(Label3);
    m_linha2->addWidget(control, 1);
    QToolButton *button = nullptr;
    // An empty buttonName makes no button, and the function returns null.
    if (!buttonName.isEmpty()) {
        button = BotaoBusca(buttonName);
        button->setParent(panel);
        m_linha2->addWidget(button);
    }
    // The two criteria's labels line up.
    const int width = qMax(Label2->sizeHint().width(), Label3->sizeHint().width());
    Label2->setMinimumWidth(width);
    Label3->setMinimumWidth(width);
    return button;
}

void TBusBase::DefineColunas(const QList<platform::GridColumn> &columns)
{
    GridModel->setColumns(columns);
}

void TBusBase::DefineTextoInicial(const QString &sql)
{
    CDS->setCommandText(sql);
}

void TBusBase::AbrirTabelas()
{
    CDS->setConnection(Conexao());
    // Closing first means a data set that is already open is reopened with the current connection
    // and statement.
    CDS->Close();
    CDS->Open();
}

void TBusBase::Pesquisa(const QString &sql)
{
    try {
        CDS->Close();
        CDS->setCommandText(sql);
        CDS->Open();
    } catch (...) {
        RelancaUtil(QStringLiteral("SelectSQL"));
    }
    // With no rows, "&Ok" is turned off and the focus stays where it is, so the criterion can be
    // edited again.
    if (CDS->IsEmpty()) {
        BtOk->setEnabled(false);
        return;
    }
    BtOk->setEnabled(true);
    // Members that set m_focaGrade to false keep the focus in the criterion even when rows are
    // found.
    if (m_focaGrade)
        DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TBusBase::BtB1Click()
{
    Pesquisa(SqlPrimeiroCriterio(Edit1->text()));
}

QString TBusBase::TextoPesquisa() const
{
    return CDS->CommandText();
}

int TBusBase::CodigoAtual() const
{
    return CDS->FieldByName(QStringLiteral("Codigo"))->AsInteger();
}

void TBusBase::BtOkClick()
{
    // Without an open data set holding rows there is no current row. Nothing is answered and the
    // window stays open.
    if (!CDS->Active() || CDS->IsEmpty())
        return;
    // Responde runs while the data set is still open, and before confirmou, so the caller has its
    // answer by the time AguardaBusca sees the flag turn true. Close comes last.
    Responde();
    m_confirmado = true;
    emit confirmou();
    Close();
}

void TBusBase::BitBtn2Click()
{
    Close();
}

void TBusBase::DBGrid1DblClick()
{
    if (CDS->Active() && !CDS->IsEmpty())
        BtOkClick();
}

void TBusBase::Edit1Exit()
{
    if (!Edit1->text().isEmpty())
        Edit1->setText(Edit1->text().toUpper());
}

QList<platform::GridColumn> ColunasPessoa()
{
    // TELEFONE2 is selected by no search: its column stays empty.
    return {{QStringLiteral("NOME"), QStringLiteral("Nome"), 250},
            {QStringLiteral("CGC"), QStringLiteral("CNPJ/CPF"), 120},
            {QStringLiteral("ENDERECO"), QStringLiteral("Endereço"), 250},
            {QStringLiteral("BAIRRO"), QStringLiteral("Bairro"), 150},
            {QStringLiteral("CIDADE"), QStringLiteral("Cidade"), 150},
            {QStringLiteral("ESTADO"), QStringLiteral("UF"), 30},
            {QStringLiteral("CEP"), QStringLiteral("Cep"), 80},
            {QStringLiteral("TELEFONE"), QStringLiteral("Telefone"), 100},
            {QStringLiteral("TELEFONE2"), QStringLiteral("Telefone 2"), 100}};
}

namespace registers {

bool AguardaBusca(platform::Form *caller, TBusBase *busca, const QString &tag)
{
    // A window that could not be created counts as not confirmed.
    if (!busca)
        return false;
    bool confirmado = false;
    // The connection has the window as its context. The flag is a local of this call and becomes
    // true only while WaitForChild below is running.
    QObject::connect(busca, &TBusBase::confirmou, busca, [&confirmado] { confirmado = true; });
    busca->SetCaller(caller, tag);
    // With no caller there is nothing to wait for: the window is left open and false is returned
    // at once.
    if (!caller)
        return false;
    caller->WaitForChild(busca);
    return confirmado;
}

} // namespace registers
