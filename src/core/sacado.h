#pragma once

// One debtor (SACADOS row). Create one, set the key, call a lookup, read
// the fields and Encontrado. Failures are raised with the database's
// message unchanged.
//
// The debtor of a document. A database may hold one document in more than
// one debtor (rows an older installation stored, one of them with the
// mask's punctuation). Every window and every save takes the same one, by
// this rule:
//   1. the debtors whose CGC holds the document's digits, whatever
//      punctuation or blanks were stored around them; only when none does,
//      those whose CPF holds them (where older installations kept some);
//   2. among them, one stored as the digits alone (as this program
//      registers debtors) before one stored with punctuation: it is the one
//      the register and the purchase entry keep, and it is found through
//      the plain index on CGC;
//   3. then the lowest code (the debtor registered first).
// A document without digits has no debtor.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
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
    // The debtor of the document in Cgc (the rule above), whatever
    // punctuation it or the stored one carries ("100.007.919-89" stored is
    // found by "10000791989").
    void BuscaCgc();
    // Loads the query's first row by position (the columns of the lookups
    // in field order); an empty result loads empty fields and clears Encontrado.
    void CarregaCampos(QSqlQuery &query);

private:
    void busca(const QString &coluna, const QVariant &valor);
};

// A debtor found holding a document in the column looked in: its code and
// the column's text as stored.
struct DevedorEncontrado {
    int codigo = 0;
    QString documento;
};
// Of the debtors found holding one document's digits in one column, the
// position of the document's debtor (steps 2 and 3 of the rule); -1 when
// there is none.
qsizetype EscolheDevedor(const QList<DevedorEncontrado> &encontrados);

// The debtor code of each document (its digits) of a list, a batch of
// documents at a time, inside or outside a transaction; a document of no
// debtor is left out. The same debtor as TSacado::BuscaCgc.
QHash<QString, int> DevedoresDosDocumentos(const QStringList &documentos);

// A debtor of the register as a list to choose from reads it: its code and
// its CGC and CPF as stored.
struct SacadoCadastrado {
    int codigo = 0;
    QString cgc;
    QString cpf;
};
// Which of them such a list offers (true at the same position): the debtor
// of each document (the rule above; a debtor's document is its CGC, or its
// CPF when its CGC holds no digits) and every debtor without one. So no
// window offers a debtor that no look-up of its document would take.
QList<bool> SacadosOferecidos(const QList<SacadoCadastrado> &cadastro);
