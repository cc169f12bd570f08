#include "core/consulta.h"

#include "core/utils.h"
#include "platform/data/lookup.h"
#include "platform/text/error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

std::optional<QVariantList> ConsultaLinha(const QString &sql, const QVariantList &params)
{
    if (!EmTransacao())
        return platform::lookupFirstRow(Conexao(), sql, params);
    QSqlQuery query(Conexao());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw platform::Error(MensagemBanco(query.lastError()));
    for (const QVariant &p : params)
        query.addBindValue(p.metaType().id() == QMetaType::QDate ? QVariant(p.toDate().startOfDay()) : p);
    if (!query.exec())
        throw platform::Error(MensagemBanco(query.lastError()));
    if (!query.next())
        return std::nullopt;
    QVariantList row;
    for (int i = 0; i < query.record().count(); ++i)
        row << (query.isNull(i) ? QVariant() : query.value(i));
    return row;
}
