#include "core/documento.h"

#include "core/utils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mask_edit.h"

bool MascaraEValidaDocumento(TMaskEdit *edit)
{
    const QString digitos = SoNumeros(edit->Text());
    QString mascara, mensagem;
    bool (*valida)(const QString &) = nullptr;
    if (digitos.size() == 11) {
        mascara = MascaraCpf;
        mensagem = QStringLiteral("CPF Inválido!");
        valida = &ValidaCPF;
    } else if (digitos.size() == 14) {
        mascara = MascaraCnpj;
        mensagem = QStringLiteral("CNPJ Inválido!");
        valida = &ValidaCNPJ;
    } else {
        return true;
    }
    edit->SetEditMask(mascara);
    edit->SetText(digitos);
    if (valida(SoNumeros(edit->Text())))
        return true;
    ShowMessage(mensagem);
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}
