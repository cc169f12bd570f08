#include "core/consulta.h"

#include "core/utils.h"
#include "platform/data/lookup.h"
#include "platform/text/error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QList<QVariantList> consulta(const QString &sql, const QVariantList &params, int maxRows)
{
    if (!EmTransacao())
        return platform::lookupRows(Conexao(), sql, params, maxRows);
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw platform::Error(MensagemBanco(query.lastError()));
    for (const QVariant &p : params)
        query.addBindValue(p.metaType().id() == QMetaType::QDate ? QVariant(p.toDate().startOfDay()) : p);
    if (!query.exec())
        throw platform::Error(MensagemBanco(query.lastError()));
    QList<QVariantList> rows;
    while ((maxRows <= 0 || rows.size() < maxRows) && query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << (query.isNull(i) ? QVariant() : query.value(i));
        rows << row;
    }
    return rows;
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
