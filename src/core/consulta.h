#pragma once

// Look-ups that run for every title or every day (the debtor by document,
// a holiday, the next free code), on Conexao, with "?" parameters bound in
// order.
//
// Outside the system's transaction the statement stays prepared and each
// run reads what every desk had committed when it ran, in a read-only
// transaction of its own that writes nothing (platform/data/lookup.h).
// Inside the system's transaction (a save under way) it runs on that
// transaction, so that it sees what the save wrote.
//
// Failures raise platform::Error with the server's message.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The first row, or nothing when there is none.
std::optional<QVariantList> ConsultaLinha(const QString &sql, const QVariantList &params = {});
// Every row.
QList<QVariantList> ConsultaLinhas(const QString &sql, const QVariantList &params = {});
