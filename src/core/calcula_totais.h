#pragma once

// The totals of a purchase: face value, purchase (net) value, number of
// titles, value-weighted average term, ad valorem, IOF adicional, IOF,
// service and operation fees, ISS, the difference and the final net amount
// paid to the assignor.
//
// One pure function of the listed titles, the operation's six rates, the
// "Por Título" box and the settings. The purchase entry window, the
// collection-mode window, the purchase documents and the borderô reports all
// compute through it and only differ in where their rows and rates come
// from; a report that sums its rows itself starts from the sums
// (CalculaEncargos).

#include <QList>
#include <QString>

// What the totals need of one listed title.
struct TituloTotais {
    double Valor = 0;   // face value
    double Liquido = 0; // net value after the factor
    int Dias = 0;       // term in days (float days and extensions included)
};

// The operation's rates as typed in the window.
struct TaxasProposta {
    double AdValorem = 0;    // EdtPAdv, percent
    double Iss = 0;          // EdtPIss, percent
    double IofAdicional = 0; // EdtPCpmf, percent
    double Iof = 0;          // EdtPIof, percent per day of the average term
    double Servico = 0;      // EdtSer, amount
    double Operacao = 0;     // EdtOperacao, amount
};

// The settings the totals depend on, as texts compared exactly.
struct ConfiguracaoTotais {
    QString PrazoMedioProrrata = QStringLiteral("N"); // "Prazo_Medio_Prorrata"
    QString CobrancaIss = QStringLiteral("C");        // "Cobranca_ISS": "N" = no ISS
    QString IssTotal = QStringLiteral("N");           // "ISS_TOTAL": mode of CalculaISS
    // "Prazo_Medio_Menor_30_Dias": read by the collection-mode window only;
    // with "S" (and "Prazo_Medio_Prorrata" "S") an average term of 30 days
    // or less also takes the compound ad valorem.
    QString PrazoMedioMenor30Dias = QStringLiteral("N");

    // Reads the three settings of the purchase totals from the settings file
    // (at each call: nothing is cached). PrazoMedioMenor30Dias stays "N".
    static ConfiguracaoTotais LeCompra();
};

struct TotaisProposta {
    double Face = 0;
    double Liquido = 0; // purchase value: the sum of the net values
    int N = 0;          // number of titles
    double PrazoMedio = 0;
    double AdValorem = 0;
    double IOFAdicional = 0;
    double IOF = 0;
    double TarifaServico = 0;
    double TarifaOperacao = 0;
    double ISS = 0;
    double Diferencial = 0;
    double LiquidoFinal = 0;
};

TotaisProposta CalculaTotais(const QList<TituloTotais> &titulos, const TaxasProposta &taxas, bool porTitulo,
                             const ConfiguracaoTotais &configuracao);

// The same from the sums already taken: face total, net total, number of
// titles and the value-weighted average term (0 when the face total is 0).
TotaisProposta CalculaEncargos(double face, double liquido, int n, double prazoMedio, const TaxasProposta &taxas,
                               bool porTitulo, const ConfiguracaoTotais &configuracao);

// How the windows show a total: thousands separators and exactly 2 decimals
// ("1.234,56"; zero is "0,00").
QString FormataTotal(double value);
