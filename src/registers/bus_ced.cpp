/*
 * Assignor search window over CEDENTES, using the shared person columns. The first criterion is
 * the company name, matched in upper case; the second is the document number, typed in a mask
 * edit. The form's own event filter screens key presses in that edit, and Enter in the grid
 * confirms like "&Ok". Responde decides by the caller tag what to hand over. For the assignor
 * register, TagConsultaTitulos and TagOper it passes the code only. For titles entry it passes the
 * code with the name, document and rate columns.
 */
#include "registers/bus_ced.h"

#include "core/chamador.h"
#include "core/utils.h"
#include "platform/data/gridmodel.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/mask_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {
// The shared column list. Each statement appends its own FROM, WHERE and ORDER BY. The rate
// columns are read only by Responde for titles entry.
const QString kSelectCedentes = QStringLiteral(
    "SELECT CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, CGC, TELEFONE, advalorem, iss, desp_ope, "
    "iof, iof_ad, desp_ser, vlfloat, fator, TIPOCALCULO ");
} // namespace

TBus_Ced::TBus_Ced(QWidget *parent) : TBusBase(parent)
{
    setObjectName(QStringLiteral("Bus_Ced"));
    DefineTitulo(QStringLiteral("Busca de Cedentes"));
    DefinePrimeiroCriterio(QStringLiteral("Razão Social:"));
    MaskEdit2 = new TMaskEdit(this);
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    BtB3 = DefineSegundoCriterio(QStringLiteral("C.N.P.J/ C.P.F.:"), MaskEdit2, QStringLiteral("BtB3"));
    DefineColunas(ColunasPessoa());
    DefineTextoInicial(kSelectCedentes + QStringLiteral(" FROM CEDENTES WHERE CODIGO = -1"));

    // The form is the filter object, so eventFilter below sees the edit's key presses before the
    // edit does.
    MaskEdit2->installEventFilter(this);
    onEnter(MaskEdit2, [this] { MaskEdit2Enter(); });
    connect(BtB3, &QToolButton::clicked, this, platform::Guard([this] { BtB3Click(); }));
    // Enter in the grid confirms the row when "&Ok" is enabled.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        onKey(QKeyCombination(key), [this] {
            // After a search that found nothing "&Ok" is disabled, so Enter in the grid does
            // nothing.
            if (BtOk->isEnabled())
                BtOkClick();
        }, DBGrid1);
    }

    // The window keeps the size it was designed with.
    setFixedSize(sizeHint().expandedTo(QSize(640, 400)));
    AbrirTabelas();
}

QString TBus_Ced::SqlPrimeiroCriterio(const QString &texto) const
{
    // The search button takes no focus, so Edit1Exit has not run when it is clicked. Upper-casing
    // the pattern here still turns "silva" into '%SILVA%'.
    return kSelectCedentes + QStringLiteral(" FROM CEDENTES ") + QStringLiteral(" WHERE ")
           + QStringLiteral(" NOME LIKE ") + PadraoBusca(texto).toUpper() + QStringLiteral(" ORDER BY NOME");
}

void TBus_Ced::BtB3Click()
{
    // The stored documents hold digits only: the dots typed are left out.
    Pesquisa(kSelectCedentes + QStringLiteral(" FROM CEDENTES ") + QStringLiteral(" WHERE ")
             + QStringLiteral("   CGC = ") + QuotedStr(SoNumeros(MaskEdit2->Text())) + QStringLiteral(" ORDER BY NOME"));
}

void TBus_Ced::MaskEdit2Enter()
{
    MaskEdit2->RemoveMask();
}

bool TBus_Ced::eventFilter(QObject *watched, QEvent *event)
{
    // The document edit takes digits, "." and backspace; any other typed
    // character is dropped silently (Enter, Esc and Tab still reach the
    // window).
    if (watched == MaskEdit2 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Keys that carry no text, such as arrows, Delete or Home, are never filtered.
        if (!text.isEmpty()) {
            // Only the first character of the typed text decides whether the press is accepted.
            const QChar c = text.at(0);
            const bool aceita = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                                || c == QChar(8) || c == QChar('\r') || c == QChar('\n') || c == QChar('\t')
                                || c == QChar(27);
            // Returning true consumes the press, so the edit never sees it. Letters, "/" and "-"
            // are dropped this way.
            if (!aceita)
                return true;
        }
    }
    return TBusBase::eventFilter(watched, event);
}

void TBus_Ced::Responde()
{
    // The code is read once and used by every tag that takes an answer.
    const int codigo = CodigoAtual();
    if (Chamador == core::TagCadastroCedente) {
        if (auto *caller = CallerAs<core::ChamadorCodigoBusca>())
            caller->DefineCodigoBusca(codigo);
    } else if (Chamador == core::TagEntradaTitulos) {
        if (auto *caller = CallerAs<core::ChamadorEntradaTitulos>()) {
            // Each rate is read as a float from the current row by its field name.
            auto valor = [this](const char *name) { return CDS->FieldByName(QString::fromLatin1(name))->AsFloat(); };
            core::CedenteEscolhido cedente;
            cedente.Codigo = codigo;
            cedente.Nome = CDS->FieldByName(QStringLiteral("NOME"))->AsString();
            cedente.Cgc = CDS->FieldByName(QStringLiteral("CGC"))->AsString();
            cedente.AdValorem = valor("advalorem");
            cedente.Iss = valor("iss");
            cedente.IofAdicional = valor("iof_ad");
            cedente.Iof = valor("iof");
            cedente.DespOperacao = valor("desp_ope");
            cedente.DespServico = valor("desp_ser");
            cedente.Float = valor("vlfloat");
            cedente.Fator = valor("fator");
            cedente.TipoCalculo = CDS->FieldByName(QStringLiteral("tipocalculo"))->AsString();
            caller->RecebeCedente(cedente);
        }
    } else if (Chamador == core::TagConsultaTitulos || Chamador == core::TagOper) {
        if (auto *caller = CallerAs<core::ChamadorCodigoCedente>())
            caller->DefineCodigoCedente(codigo);
    }
}

namespace registers {
bool BuscaCedente(platform::Form *caller, const QString &tag)
{
    return AbreBusca<TBus_Ced>(caller, tag);
}
} // namespace registers
