#include "core/guarda_documento.h"

#include "core/atualizacao_banco.h"
#include "core/conexao.h"
#include "core/referencias.h"
#include "core/utils.h"
#include "platform/data/dberror.h"
#include "platform/data/lookup.h"
#include "platform/text/error.h"

#include <QSqlError>
#include <QSqlQuery>

void ReservaDocumentoSacado(const QString &documento)
{
    // A document is the same whatever punctuation it was typed or stored
    // with: it is held and looked up by its digits.
    const QString digitos = SoNumeros(documento);
    if (digitos.isEmpty())
        return;
    QSqlDatabase banco = Conexao();
    if (TemTabela(QStringLiteral("GUARDA_DOCUMENTOS"))) {
        QSqlQuery guarda(banco);
        guarda.prepare(QStringLiteral("UPDATE OR INSERT INTO GUARDA_DOCUMENTOS (CGC) VALUES (?) MATCHING (CGC)"));
        guarda.addBindValue(digitos);
        if (!guarda.exec()) {
            const platform::DbFailure tipo = platform::classifyDbError(guarda.lastError());
            if (tipo != platform::DbFailure::Conflict && tipo != platform::DbFailure::DuplicateKey
                && tipo != platform::DbFailure::LockTimeout)
                throw platform::Error(MensagemBanco(guarda.lastError()));
            // The wait for another desk registering this document ran out:
            // its row changed and not committed (LockTimeout), or a new row
            // of its own that the key kept this one waiting for and that is
            // still not committed (the key refuses once the wait ends). Tried
            // again, it would only wait again.
            if (tipo == platform::DbFailure::LockTimeout
                || (tipo == platform::DbFailure::DuplicateKey
                    && !platform::lookupFirstRow(banco, QStringLiteral("SELECT 1 FROM GUARDA_DOCUMENTOS WHERE CGC = ?"),
                                                 {digitos})))
                throw platform::DbError(MensagemRegistroPreso(QStringLiteral("O CPF/CNPJ %1").arg(documento), false),
                                        platform::DbFailure::LockTimeout);
            // Another desk registered this document meanwhile: tried again,
            // the register sees what it did.
            throw platform::DbError(platform::conflictMessage(QStringLiteral("o CPF/CNPJ %1").arg(documento)),
                                    platform::DbFailure::Conflict);
        }
    }
    QSqlQuery existe(banco);
    existe.setForwardOnly(true);
    existe.prepare(QStringLiteral("SELECT FIRST 1 CODIGO FROM SACADOS WHERE %1 = ?")
                       .arg(DocumentoEmDigitosSQL(QStringLiteral("CGC"))));
    existe.addBindValue(digitos);
    if (!existe.exec())
        throw platform::Error(MensagemBanco(existe.lastError()));
    if (existe.next())
        throw platform::Error(QStringLiteral("Sacado já Cadastrado"));
}
