#pragma once

// The INSERT of one purchased title into MOVIMENTO_GERAL, shared by the
// entry windows that store a list of titles as an operation: the columns in
// their fixed order, then the values.
//
// The records a title refers to (assignor, debtor, clearing place, bank)
// are held until the save's transaction ends (ReferenciasDaGravacao,
// core/referencias.h): inside the save frame all at once before it
// commits, else before the title is inserted. A desk deleting one of them
// meanwhile waits, or the save finds it gone and stores nothing.
//
// A save prepares the statement once (InsercaoMovimento, on Conexao, inside
// its transaction) and binds each title's values to it. The values every
// title has (AREA, NO_BORDERO, TIP_COBRANCA and TIP_LOCALIZACAO '1', STATUS
// 'A', BAIXA 'N') are written in the statement itself; the others are bound,
// as the statement's text form stored them: texts as typed (an empty text
// stays an empty text), dates at midnight (date 0 as 30/12/1899), numbers
// as the number ValorSQL writes (so a value rounded to cents stays in
// cents), and a null where the text form wrote NULL.

#include "core/referencias.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// The 25 columns of a title bought with its discount (FATOR, DIAS, LIQUIDO...).
QString TextoInsercaoMovimento(const QStringList &valores);
// The 19 columns of a title entered with its clearing place (PRACAS), before
// any discount is worked out.
QString TextoInsercaoComPraca(const QStringList &valores);

class InsercaoMovimento {
public:
    enum class Colunas { Compra, ComPraca };
    // Prepares the statement on Conexao; raises platform::Error on failure.
    explicit InsercaoMovimento(Colunas colunas = Colunas::Compra);
    // Binds one title's values and inserts it: the columns in their order
    // without the six fixed ones (19 of the 25, 13 of the 19). Raises
    // platform::Error with the database's message, NumeroDoTituloOcupado
    // (core/utils.h) when a number the database gives the title is taken.
    void grava(const QVariantList &valores);

    // The values as the text form stored them.
    static QVariant Texto(const QString &texto);
    static QVariant Data(const QDate &data);
    static QVariant Valor(double valor);
    static QVariant Inteiro(int valor) { return valor; }

private:
    QSqlQuery m_query;
    int m_colunas;
    // Where the assignor, debtor, clearing place and bank are among the
    // bound values (-1: not written).
    int m_cedente = -1, m_sacado = -1, m_praca = -1, m_banco = -1;
    ReferenciasDaGravacao m_referencias;
};
