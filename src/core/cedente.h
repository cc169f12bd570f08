#pragma once

// One assignor (CEDENTES row): the same fields and protocol as TSacado.

#include <QString>

class QSqlQuery;

class TCedente {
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

    // The assignor whose CODIGO equals Codigo.
    void BuscaCodigo();
    // Loads the query's first row by position; see TSacado::CarregaCampos.
    void CarregaCampos(QSqlQuery &query);
};
