#pragma once

// The bench database with every title open, for the benchmarks that list
// open titles (the settlement search, the titles report of "Abertos").

#include "bench_util.h"

namespace bench {

// A fresh copy of the bench database of `titles` titles and as many
// debtors, every title open with its whole value as balance.
inline QString makeOpenTitlesDatabase(int titles)
{
    const QString path = makeBenchDatabase(titles, titles);
    const QString name = QStringLiteral("bench-open-titles");
    {
        QSqlDatabase db = openBenchConnection(path, name);
        QSqlQuery q(db);
        detail::check(q, q.exec(QStringLiteral("UPDATE MOVIMENTO_GERAL SET STATUS = 'A', SALDO = VALOR_TITULO, "
                                               "DATA_PAGAMENTO = NULL")));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return path;
}

} // namespace bench
