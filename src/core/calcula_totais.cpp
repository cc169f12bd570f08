/*
 * Computes a purchase's totals from its titles, rates and settings. CalculaTotais sums the face
 * and net values, counts the titles and takes the value-weighted average term, then passes those
 * sums to CalculaEncargos. CalculaEncargos derives ad valorem, IOF, additional IOF, fees, ISS and
 * the final net amount through the calculations of calculos.h. LeCompra reads its settings afresh
 * at each call.
 */
#include "core/calcula_totais.h"

#include "core/calculos.h"
#include "core/utils.h"
#include "platform/text/format.h"

ConfiguracaoTotais ConfiguracaoTotais::LeCompra()
{
    ConfiguracaoTotais c;
    c.PrazoMedioProrrata = LeParametro(QStringLiteral("Prazo_Medio_Prorrata"), QStringLiteral("N"));
    c.CobrancaIss = LeParametro(QStringLiteral("Cobranca_ISS"), QStringLiteral("C"));
    c.IssTotal = LeParametro(QStringLiteral("ISS_TOTAL"), QStringLiteral("N"));
    return c;
}

TotaisProposta CalculaTotais(const QList<TituloTotais> &titulos, const TaxasProposta &taxas, bool porTitulo,
                             const ConfiguracaoTotais &configuracao)
{
    // The sums are not rounded: rounding happens in the display and inside
    // the calculations that round their own results.
    double face = 0;
    double liquido = 0;
    int n = 0;
    double prazoMedio = 0;
    for (const TituloTotais &titulo : titulos) {
        face += titulo.Valor;
        liquido += titulo.Liquido;
        n += 1;
        prazoMedio += titulo.Valor * titulo.Dias;
    }
    // Example: titles of 1000 at 30 days and 3000 at 60 days give (30000 + 180000) / 4000 = 52.5
    // days; a face total of 0 skips the division.
    if (face != 0)
        prazoMedio = prazoMedio / face;
    return CalculaEncargos(face, liquido, n, prazoMedio, taxas, porTitulo, configuracao);
}

TotaisProposta CalculaEncargos(double face, double liquido, int n, double prazoMedio, const TaxasProposta &taxas,
                               bool porTitulo, const ConfiguracaoTotais &configuracao)
{
    TotaisProposta t;
    t.Face = face;
    t.Liquido = liquido;
    t.N = n;
    t.PrazoMedio = prazoMedio;

    const bool prorrata = configuracao.PrazoMedioProrrata == QLatin1String("S");
    // The compound ad valorem gives the face value plus the charge, so the
    // face value is taken off to leave the charge.
    const auto adValoremComposto = [&] {
        return CalculaAdValorem(true, taxas.AdValorem, t.Face, t.PrazoMedio) - t.Face;
    };
    // Up to 30 days the flat rate on the face applies, unless both pro rata settings are "S"
    // (LeCompra leaves the second "N"); beyond 30 days pro rata compounds, otherwise the charge
    // grows linearly with the term.
    if (t.PrazoMedio <= 30) {
        if (prorrata && configuracao.PrazoMedioMenor30Dias == QLatin1String("S"))
            t.AdValorem = adValoremComposto();
        else
            t.AdValorem = taxas.AdValorem * (t.Face / 100);
    } else if (prorrata) {
        t.AdValorem = adValoremComposto();
    } else {
        t.AdValorem = CalculaAdValorem(false, taxas.AdValorem, t.Face, t.PrazoMedio);
    }

    // Both IOF charges are always taken on the face total.
    const QString base = QStringLiteral("F");
    t.IOFAdicional = CalculaIOFAdicional(base, taxas.IofAdicional, t.Liquido, t.Face, t.AdValorem);
    t.IOF = CalculaIOF(base, taxas.Iof, t.Liquido, t.Face, t.AdValorem, t.PrazoMedio);
    // With "Por Título" the service fee is charged once per title: 5.00 over 4 titles gives 20.00.
    t.TarifaServico = porTitulo ? taxas.Servico * t.N : taxas.Servico;
    t.TarifaOperacao = taxas.Operacao;
    if (configuracao.CobrancaIss == QLatin1String("N"))
        t.ISS = 0;
    else
        t.ISS = CalculaISS(configuracao.IssTotal, taxas.Iss, t.AdValorem, t.IOFAdicional,
                           t.TarifaServico + t.TarifaOperacao);
    t.Diferencial = t.Face - t.Liquido;
    // Face 1000 and net 950 give a difference of 50, so the final amount is 950 less the charges;
    // an empty purchase shows 0 whatever its fixed fees.
    if (t.Face == 0)
        t.LiquidoFinal = 0;
    else
        t.LiquidoFinal = t.Face - t.Diferencial - t.AdValorem - t.ISS - t.IOF - t.IOFAdicional - t.TarifaOperacao
                         - t.TarifaServico;
    return t;
}

QString FormataTotal(double value)
{
    return FloatToStrF(value, TFloatFormat::ffNumber, 18, 2);
}
