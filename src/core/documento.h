#pragma once

// The debtor document typed in an entry window: a CPF has 11 digits, a
// CNPJ 14. The kind is told by the digits, not by the length of the text, so
// a document already shown with its mask is still recognised.

#include <QString>

class TMaskEdit;

// How a document of these digits is masked and checked: 11 digits a CPF,
// 14 a CNPJ; other lengths have no check (`valida` empty).
struct RegraDocumento {
    QString mascara;
    QString mensagem; // said when the check refuses it
    bool (*valida)(const QString &digits) = nullptr;
};
RegraDocumento RegraPorDigitos(const QString &digitos);

// Masks the document of `edit` by its kind and checks its digits. An invalid
// one shows "CPF Inválido!" or "CNPJ Inválido!" and keeps the focus on the
// edit. Returns false only for an invalid document (other lengths pass).
bool MascaraEValidaDocumento(TMaskEdit *edit);

// The edit masks of the two kinds, with the literals kept in the text.
inline const QString MascaraCpf = QStringLiteral("999.999.999-99;1;_");
inline const QString MascaraCnpj = QStringLiteral("99.999.999/9999-99;1;_");
