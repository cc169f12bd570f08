/*
 * Both look-ups share one helper that picks how to run the statement by EmTransacao. ConsultaLinha
 * asks it for at most one row, and ConsultaLinhas passes 0 for every row.
 */
#include "core/consulta.h"

#include "core/utils.h"
#include "platform/data/lookup.h"

namespace {

QList<QVariantList> consulta(const QString &sql, const QVariantList &params, int maxRows)
{
    if (!EmTransacao())
        return platform::lookupRows(Conexao(), sql, params, maxRows);
    // Inside a save the statement runs on that open transaction, with MensagemBanco handed over
    // for its failures.
    return platform::queryRows(Conexao(), sql, params, maxRows, MensagemBanco);
}

} // namespace

std::optional<QVariantList> ConsultaLinha(const QString &sql, const QVariantList &params)
{
    QList<QVariantList> rows = consulta(sql, params, 1);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.takeFirst();
}

QList<QVariantList> ConsultaLinhas(const QString &sql, const QVariantList &params)
{
    return consulta(sql, params, 0);
}
