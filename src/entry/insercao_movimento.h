#pragma once

// The INSERT of one purchased title into MOVIMENTO_GERAL, shared by the
// entry windows that store a list of titles as an operation: the columns in
// their fixed order, then the values as given (each one already a quoted
// literal, or NULL).

#include <QString>
#include <QStringList>

// The 25 columns of a title bought with its discount (FATOR, DIAS, LIQUIDO...).
QString TextoInsercaoMovimento(const QStringList &valores);
// The 19 columns of a title entered with its clearing place (PRACAS), before
// any discount is worked out.
QString TextoInsercaoComPraca(const QStringList &valores);
