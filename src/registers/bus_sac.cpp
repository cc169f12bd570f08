/*
 * Debtor search window with two criteria: a name matched by an upper-cased LIKE pattern, and a
 * CPF/CNPJ that finds one debtor by the document's digits. Searching by document gives the edit a
 * CPF or CNPJ mask chosen by the digit count. The event filter takes that mask off as soon as the
 * user starts changing the text. Responde picks the receiver by the caller's tag and hands the
 * confirmed code either to the debtor register or to the title query.
 */
#include "registers/bus_sac.h"

#include "core/chamador.h"
#include "core/sacado.h"
#include "core/utils.h"
#include "platform/data/sqlclientdataset.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mask_edit.h"

#include <QKeyEvent>
#include <QToolButton>

namespace {
const QString kSelectSacados =
    QStringLiteral("SELECT CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, CGC, TELEFONE");
// The CPF mask has eleven digit positions and the CNPJ mask fourteen; BtB2Click picks one by how
// many digits were typed.
const QString kMascaraCpf = QStringLiteral("999.999.999-99;1;_");
const QString kMascaraCnpj = QStringLiteral("99.999.999/9999-99;1;_");
} // namespace

TBus_Sac::TBus_Sac(QWidget *parent) : TBusBase(parent)
{
    setObjectName(QStringLiteral("Bus_Sac"));
    m_focaGrade = false;
    DefineTitulo(QStringLiteral("Busca de Emitentes"));
    DefinePrimeiroCriterio(QStringLiteral("Nome:"));
    edt_cpf_cnpj = new TMaskEdit(this);
    edt_cpf_cnpj->setObjectName(QStringLiteral("edt_cpf_cnpj"));
    BtB2 = DefineSegundoCriterio(QStringLiteral("CPF/CNPJ:"), edt_cpf_cnpj, QStringLiteral("BtB2"));
    DefineColunas(ColunasPessoa());
    DefineTextoInicial(kSelectSacados + QStringLiteral(" FROM SACADOS WHERE CODIGO = -1"));

    // Without this filter, eventFilter would never see the document edit's keys.
    edt_cpf_cnpj->installEventFilter(this);
    connect(BtB2, &QToolButton::clicked, this, platform::Guard([this] { BtB2Click(); }));
    resize(sizeHint().expandedTo(QSize(640, 400)));
    AbrirTabelas();
}

QString TBus_Sac::SqlPrimeiroCriterio(const QString &texto) const
{
    // Only the typed pattern is upper-cased, not the NOME column it is compared with.
    return kSelectSacados + QStringLiteral(" FROM SACADOS ") + QStringLiteral(" WHERE ")
           + QStringLiteral(" NOME LIKE ") + PadraoBusca(texto).toUpper() + QStringLiteral(" ORDER BY NOME");
}

bool TBus_Sac::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys into the edit while it is masked are handled; once the mask is off, keys pass
    // straight on.
    if (watched == edt_cpf_cnpj && event->type() == QEvent::KeyPress && edt_cpf_cnpj->IsMasked()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Printable text, Backspace, Delete and Paste count as changes; arrows or Tab leave the
        // mask in place.
        const bool altera = (!text.isEmpty() && text.at(0).isPrint()) || key->key() == Qt::Key_Backspace
                            || key->key() == Qt::Key_Delete || key->matches(QKeySequence::Paste);
        if (altera) {
            // A whole-text selection is kept so the next key replaces everything; otherwise the
            // cursor goes to the end of the bare digits, e.g. "123.456.789-09" becomes
            // "12345678909".
            const bool tudo = edt_cpf_cnpj->hasSelectedText()
                              && edt_cpf_cnpj->selectedText().size() == edt_cpf_cnpj->EditText().size();
            const QString digitos = SoNumeros(edt_cpf_cnpj->Text());
            edt_cpf_cnpj->RemoveMask();
            edt_cpf_cnpj->SetText(digitos);
            if (tudo)
                edt_cpf_cnpj->selectAll();
            else
                edt_cpf_cnpj->end(false);
        }
    }
    // The key is not consumed here: it goes on to the base filter after the mask is removed.
    return TBusBase::eventFilter(watched, event);
}

void TBus_Sac::BtB2Click()
{
    // The kind of document is told by its number of digits (the edit may
    // still show the mask of a previous search). A failed check only warns.
    const QString digitos = SoNumeros(edt_cpf_cnpj->Text());
    // Any other count, for example 9 digits, sets no mask and still runs the search.
    if (digitos.size() == 11) {
        edt_cpf_cnpj->SetEditMask(kMascaraCpf);
        if (!ValidaCPF(digitos)) {
            ShowMessage(QStringLiteral("CPF Inválido!"));
            edt_cpf_cnpj->setFocus(Qt::OtherFocusReason);
        }
    } else if (digitos.size() == 14) {
        edt_cpf_cnpj->SetEditMask(kMascaraCnpj);
        if (!ValidaCNPJ(digitos)) {
            ShowMessage(QStringLiteral("CNPJ Inválido!"));
            edt_cpf_cnpj->setFocus(Qt::OtherFocusReason);
        }
    }
    // The debtor of the document, the one every window takes, whatever
    // punctuation it was stored with: a document an older installation
    // stored twice lists one debtor (the name search still lists both).
    // No digits: the debtors stored without a document.
    QString condicao;
    if (digitos.isEmpty()) {
        condicao = DocumentoEmDigitosSQL(QStringLiteral("CGC")) + QStringLiteral(" = ''");
    } else {
        TSacado sacado;
        sacado.Cgc = digitos;
        sacado.BuscaCgc();
        // When no debtor has these digits, the condition asks for code -1 instead of the typed
        // document.
        condicao = QStringLiteral("CODIGO = ") + QuotedStr(IntToStr(sacado.Encontrado ? sacado.Codigo : -1));
    }
    Pesquisa(kSelectSacados + QStringLiteral(" FROM SACADOS ") + QStringLiteral(" WHERE ") + QStringLiteral("   ")
             + condicao + QStringLiteral(" ORDER BY NOME"));
}

void TBus_Sac::Responde()
{
    const int codigo = CodigoAtual();
    // Only these two tags receive the code, and each caller must implement its interface or
    // nothing is sent.
    if (Chamador == core::TagCadastroSacado) {
        if (auto *caller = CallerAs<core::ChamadorCodigoBusca>())
            caller->DefineCodigoBusca(codigo);
    } else if (Chamador == core::TagConsultaTitulos) {
        if (auto *caller = CallerAs<core::ChamadorCodigoSacado>())
            caller->DefineCodigoSacado(codigo);
    }
}

namespace registers {
bool BuscaSacado(platform::Form *caller, const QString &tag)
{
    return AbreBusca<TBus_Sac>(caller, tag);
}
} // namespace registers
