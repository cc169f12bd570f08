/*
 * Builds a modal chooser that lists one assignor's saved operations, one line per operation number
 * and entry date, with the summed face values and the number of titles, and reports the operation
 * on the current line. The opener sets CedenteFiltro, NomeFiltro and, if wanted, AditivoFiltro
 * before showing. FormShow then writes the name into Label1 and opens ClientDataSet1 with the text
 * MontaSQL builds from those filters. DBGrid1 reads the dataset through DataSource1. Ok, Enter or
 * a double click closes with mrOk, after which AditivoEscolhido reads NO_ADITIVO from the
 * dataset's current row.
 */
#include "entry/consulta_aditivos.h"

#include "core/utils.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

TfrmConsultaAditivos::TfrmConsultaAditivos(QWidget *parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("frmConsultaAditivos"));
    setWindowTitle(QStringLiteral("Impressão de Aditivos"));

    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont negrito = Label1->font();
    negrito.setBold(true);
    Label1->setFont(negrito);
    layout->addWidget(Label1);

    ClientDataSet1 = new platform::SqlClientDataSet(this);
    ClientDataSet1->setObjectName(QStringLiteral("ClientDataSet1"));
    // Together with DataSource1->setReadOnly(true) further down, the list is only looked at:
    // neither the dataset nor the grid model takes changes.
    ClientDataSet1->setAllowedChanges(platform::AllowedChanges::None);
    ClientDataSet1->fieldSetting(QStringLiteral("DATA_ENTRADA")).setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    ClientDataSet1->fieldSetting(QStringLiteral("VALOR")).setDisplayFormat(QStringLiteral(",0.00"));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DataSource1 = new platform::DataGridModel(ClientDataSet1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // Columns as wide as their titles or the widest text they show, and the
    // grid as wide as all of them.
    const QFontMetrics texto = DBGrid1->fontMetrics();
    const QFontMetrics titulo = DBGrid1->horizontalHeader()->fontMetrics();
    // A column's width is the wider of its title in the header font and its sample in the cell
    // font, plus 14 pixels of margin. For example, a 40-pixel title over a 35-pixel sample gives
    // 54.
    const auto largura = [&](const QString &cabecalho, const QString &amostra) {
        return qMax(titulo.horizontalAdvance(cabecalho), texto.horizontalAdvance(amostra)) + 14;
    };
    DataSource1->setColumns(
        {{QStringLiteral("NO_ADITIVO"), QStringLiteral("ADITIVO"), largura(QStringLiteral("ADITIVO"), QStringLiteral("99999"))},
         // Assignors' names run to 40 characters.
         {QStringLiteral("NOME"), QString(),
          largura(QStringLiteral("NOME"), QStringLiteral("COMERCIAL DE ALIMENTOS BOA VISTA LTDA ME"))},
         {QStringLiteral("DATA_ENTRADA"), QStringLiteral("DATA"), largura(QStringLiteral("DATA"), QStringLiteral("00/00/0000"))},
         {QStringLiteral("VALOR"), QString(), largura(QStringLiteral("VALOR"), QStringLiteral("99.999.999,99"))},
         {QStringLiteral("TITULOS"), QString(), largura(QStringLiteral("TITULOS"), QStringLiteral("9999"))}});
    int larguraColunas = 0;
    for (const platform::GridColumn &c : DataSource1->columns())
        larguraColunas += c.width;
    // The grid's minimum width is the sum of the column widths, plus room for three digits, 12
    // pixels, both frame edges, a vertical scroll bar and 4 pixels. This way every column fits
    // without sideways scrolling even when the bar shows.
    DBGrid1->setMinimumWidth(larguraColunas + texto.horizontalAdvance(QStringLiteral("999")) + 12
                             + 2 * DBGrid1->frameWidth() + DBGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                             + 4);
    // This leaves room for twelve rows at the 20-pixel row height set above.
    DBGrid1->setMinimumHeight(12 * 20);
    DBGrid1->setWordWrap(false);
    DataSource1->setReadOnly(true);
    platform::DataGridBinder::bind(DBGrid1, DataSource1);
    layout->addWidget(DBGrid1, 1);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    BitBtn1 = platform::NewButton(this, QStringLiteral("Ok"), "BitBtn1");
    BitBtn2 = platform::NewButton(this, QStringLiteral("Cancela"), "BitBtn2");
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    layout->addLayout(botoes);
    setCancelButton(BitBtn2);
    // Enter in the list takes the line chosen, as "Ok" does.
    setDefaultButton(BitBtn1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // A double click on a line takes it.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { SetModalResult(mrOk); });

}

TfrmConsultaAditivos::~TfrmConsultaAditivos() = default;

QString TfrmConsultaAditivos::MontaSQL() const
{
    // Movement rows are joined to their assignor and grouped by operation, assignor and entry
    // date. An operation whose titles were entered on two dates therefore shows as two lines.
    // Valor sums valor_titulo and titulos counts the rows of each group.
    QString sql = QStringLiteral(
        "select no_aditivo, codigo_cedente, c.nome,data_entrada, sum(valor_titulo) As Valor, count(*) As titulos  "
        "from movimento_geral m, cedentes c  where m.codigo_cedente = c.codigo ");
    // The filters are codes: they go into the text as the numbers they are.
    sql += QStringLiteral(" and m.codigo_cedente = ") + IntToStr(StrToInt(CedenteFiltro.trimmed()));
    // An empty operation filter adds no condition, so every operation of the assignor is listed.
    // Otherwise ' 12 ' is trimmed and written as 'and m.no_aditivo = 12'.
    if (!AditivoFiltro.isEmpty())
        sql += QStringLiteral(" and m.no_aditivo = ") + IntToStr(StrToInt(AditivoFiltro.trimmed()));
    sql += QStringLiteral(" group by no_aditivo, codigo_cedente, c.nome, data_entrada ");
    return sql;
}

void TfrmConsultaAditivos::FormShow()
{
    platform::Form::FormShow();
    // The filters are read here, at showing, rather than in the constructor, because the opener
    // sets them only after constructing the form.
    platform::Guarded([this] {
        Label1->setText(NomeFiltro);
        AbreSQL(ClientDataSet1, MontaSQL());
        // With the focus on the grid, arrow keys move through the lines at once and Enter reaches
        // the default button Ok.
        DBGrid1->setFocus(Qt::OtherFocusReason);
    });
}

int TfrmConsultaAditivos::AditivoEscolhido() const
{
    // A dataset that never opened, or one that opened with no rows, gives 0 instead of reading
    // NO_ADITIVO from a row that does not exist.
    if (!ClientDataSet1->Active() || ClientDataSet1->IsEmpty())
        return 0;
    return ClientDataSet1->FieldByName(QStringLiteral("NO_ADITIVO"))->AsInteger();
}
