#pragma once

// A small portfolio for the settlement tests: two assignors, two debtors
// and titles inserted on demand, on a fresh test database that is made the
// process-wide connection.

#include "testdb.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

class Carteira {
public:
    Carteira();
    ~Carteira();

    TestDb db;

    static QString cedenteAlfa() { return QStringLiteral("ALFA COMERCIO LTDA"); }
    static QString cedenteBeta() { return QStringLiteral("BETA INDUSTRIA S/A"); }

    // An open title (STATUS "A", BAIXA "N", SALDO = valor unless given)
    // with the return columns filled as a returned title would have them,
    // so that the movements' resetting of them shows. Returns SEQUENCIAL.
    int titulo(int nossoNumero, const QDate &vencimento, double valor, int cedente = 1, double saldo = -1,
               const QString &status = QStringLiteral("A"));
    // The columns of the title as the database holds them.
    QVariantMap linha(int nossoNumero) const;
};

// Today plus `dias`.
inline QDate hoje(int dias = 0)
{
    return QDate::currentDate().addDays(dias);
}
