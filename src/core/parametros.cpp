/*
 * Converts each Parametro's UTF-8 key and default to QString for the text-keyed readers, and flips
 * two switches: each toggle reads the current value, writes the other value under the same key
 * with GravaParametro, and returns what it wrote.
 */
#include "core/parametros.h"

QString LeParametro(const Parametro &parametro)
{
    return LeParametro(QString::fromUtf8(parametro.chave), QString::fromUtf8(parametro.padrao));
}

QString LeInicio(const Parametro &parametro)
{
    return LeInicio(QString::fromUtf8(parametro.chave), QString::fromUtf8(parametro.padrao));
}

QString AlternaFocoCheque()
{
    const QString novo = LeParametro(parametros::FocoCheque) == QLatin1String("N") ? QStringLiteral("S")
                                                                                     : QStringLiteral("N");
    GravaParametro(QString::fromUtf8(parametros::FocoCheque.chave), novo);
    return novo;
}

QString AlternaTipoEntradaTitulos()
{
    // TIP_ENT_TITULOS_Alterna shares its key with TIP_ENT_TITULOS and TIP_ENT_TITULOS_Relatorios,
    // so the value written here is what those readers see, each applying its own default only when
    // the key is missing.
    const QString novo = LeParametro(parametros::TIP_ENT_TITULOS_Alterna) == QLatin1String("1") ? QStringLiteral("P")
                                                                                               : QStringLiteral("1");
    GravaParametro(QString::fromUtf8(parametros::TIP_ENT_TITULOS_Alterna.chave), novo);
    return novo;
}
