#pragma once

// One debtor (SACADOS row). Create one, set the key, call a lookup, read
// the fields and Encontrado. Failures are raised with the database's
// message unchanged.

#include <QString>
#include <QVariant>

class QSqlQuery;

class TSacado {
public:
    int Codigo = 0;
    QString Nome;     // 40
    QString Cgc;      // 18
    QString Endereco; // 40
    QString Bairro;   // 30
    QString Cidade;   // 30
    QString Estado;   // 2
    QString Cep;      // 10
    QString Telefone; // 14
    bool Encontrado = false;

    // The debtor whose CODIGO equals Codigo.
    void BuscaCodigo();
    // The debtor whose CGC holds the digits of Cgc, whatever punctuation
    // either carries ("100.007.919-89" stored is found by "10000791989").
    void BuscaCgc();
    // Loads the query's first row by position (the columns of the lookups
    // in field order); an empty result loads empty fields and clears Encontrado.
    void CarregaCampos(QSqlQuery &query);

private:
    void busca(const QString &coluna, const QVariant &valor);
};
