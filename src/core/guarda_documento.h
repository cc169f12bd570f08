#pragma once

// A debtor's document held while a desk registers it.

#include <QString>

// Inside the transaction that registers a debtor: holds the document until
// that transaction ends (a second desk registering it waits) and raises
// "Sacado já Cadastrado" when a debtor with it is stored. The document is
// held and looked up by its digits, whatever punctuation it was typed or
// stored with. A desk that registered the document meanwhile raises a
// platform::DbError of kind Conflict: the register is written again in a
// new transaction, which sees it. A desk or program that holds it longer
// than a write waits (EsperaPorRegistro: registering it, hung) raises a
// DbError of kind LockTimeout naming the document ("O CPF/CNPJ ... está
// preso ..."), which nothing repeats. A document without digits holds
// nothing; a database without GUARDA_DOCUMENTOS only looks the document up.
void ReservaDocumentoSacado(const QString &documento);
