#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// A database of an older installation: character set NONE or WIN1252, its
// texts stored as Windows-1252 bytes by isql speaking WIN1252. Table
// SACADOS (CODIGO, NOME VARCHAR(40), ESTADO CHAR(12), OBS text blob) with
// one row: 1, 'JOSÉ DA CONCEIÇÃO', 'SÃO PAULO', 'Observação'.
//
// Made on this machine for the embedded engine or, with
// FACTORING_TEST_SERVER set (scripts/ci-server.sh), by that server in
// FACTORING_TEST_SERVER_DIR; databaseName() is what a connection opens.
class BancoAntigo {
public:
    explicit BancoAntigo(const QByteArray &characterSet);
    bool valid() const { return !m_databaseName.isEmpty(); }
    QString databaseName() const { return m_databaseName; }
    QString password() const;
    // A plain connection of the driver (UTF8, no conversion): the bytes as
    // they are stored.
    QSqlDatabase referencia(const QString &connectionName) const;

private:
    QTemporaryDir m_dir;
    QString m_databaseName;
};

// The bytes stored in a text column of SACADOS, read without any conversion.
QByteArray bytesGravados(const QSqlDatabase &db, const QString &column, int codigo);
