#pragma once

// The INSERT of one purchased title into MOVIMENTO_GERAL, shared by the
// entry windows that store a list of titles as an operation: the 25 columns
// in their fixed order, then the values as given (each one already a quoted
// literal, or NULL).

#include <QString>
#include <QStringList>

QString TextoInsercaoMovimento(const QStringList &valores);
