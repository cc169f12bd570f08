/*
 * RegraPorDigitos picks the mask, message and check by the count of digits.
 * MascaraEValidaDocumento applies them to the edit and checks the digits read back from the masked
 * text.
 */
#include "core/documento.h"

#include "core/utils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/mask_edit.h"

RegraDocumento RegraPorDigitos(const QString &digitos)
{
    if (digitos.size() == 11)
        return {MascaraCpf, QStringLiteral("CPF Inválido!"), &ValidaCPF};
    if (digitos.size() == 14)
        return {MascaraCnpj, QStringLiteral("CNPJ Inválido!"), &ValidaCNPJ};
    return {};
}

bool MascaraEValidaDocumento(TMaskEdit *edit)
{
    const QString digitos = SoNumeros(edit->Text());
    const RegraDocumento regra = RegraPorDigitos(digitos);
    // Neither 11 nor 14 digits: the text is left unmasked and passes.
    if (!regra.valida)
        return true;
    edit->SetEditMask(regra.mascara);
    // The bare digits are written after the mask is set, so the edit lays them out under it.
    edit->SetText(digitos);
    if (regra.valida(SoNumeros(edit->Text())))
        return true;
    ShowMessage(regra.mensagem);
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}
