#pragma once

// The financial calculations of a purchase: a title's term in days and net
// value, and the purchase's ad valorem, IOF, additional IOF and ISS. Rates
// are percentages (3 means 3 %); the factor is a percentage per 30 days.
// Every product and quotient is computed in double precision in the order
// the formulas are written, which decides the last cent.

#include <QDate>
#include <QString>

// The title's term: calendar days from entry to due date plus the float
// days; unless the setting "D0_Compensacao" is other than "N", the term is
// stretched over weekends and holidays (FERIADOS, read through Conexao).
int CalculaDias(int flutuacao, const QDate &entrada, const QDate &vencimento);

// The title's net value. Mode "E" compounds the factor per 30-day block
// (last block pro rata) and rounds to cents; any other mode ("S") is the
// simple discount, not rounded.
double CalculaLiquido(int dias, const QString &modo, double fator, double valor);

// Without the compound flag: the ad valorem charge, flat up to 30 days and
// pro rata beyond, not rounded. With it: the value plus the charge
// compounded per 30-day block like CalculaLiquido's mode "E" (rounded to
// cents), or value / 100 * rate + value for a term of 30 days or less.
double CalculaAdValorem(bool composto, double taxa, double valor, double prazo);

// Base "F" face total, "N" net total, "S" net total less ad valorem (0 for
// any other base). Rounded to cents.
double CalculaIOFAdicional(const QString &base, double taxa, double totalLiquido, double totalFace, double adValorem);
double CalculaIOF(const QString &base, double taxa, double totalLiquido, double totalFace, double adValorem,
                  double prazo);

// Mode "S": ISS on ad valorem plus additional IOF plus fees; otherwise on
// ad valorem alone. Rounded to cents.
double CalculaISS(const QString &modo, double taxa, double adValorem, double iofAdicional, double despesas);
