#include "core/calculos.h"

#include "core/consulta.h"
#include "core/parametros.h"
#include "core/utils.h"
#include "platform/text/format.h"

#include <QDateTime>
#include <QSet>

#include <cmath>

namespace {

// The system's date 0 (no date) is 30/12/1899.
QDate diaDe(const QDate &date)
{
    return date.isNull() ? QDate(1899, 12, 30) : date;
}

// Whether days are holidays, the register read a month of days at a time
// as the days are asked for: a day is a holiday when a row stands at its
// midnight (a row with a time of day is not one).
class Feriados {
public:
    bool operator()(const QDate &day)
    {
        if (!m_inicio.isValid() || day < m_inicio || day > m_fim)
            le(day);
        return m_dias.contains(day);
    }

private:
    void le(const QDate &desde)
    {
        m_inicio = desde;
        m_fim = desde.addDays(31);
        m_dias.clear();
        try {
            const QList<QVariantList> linhas =
                ConsultaLinhas(QStringLiteral("SELECT DATA FROM FERIADOS WHERE DATA >= ? AND DATA <= ?"),
                               {m_inicio, m_fim});
            for (const QVariantList &linha : linhas) {
                const QDateTime data = linha.value(0).toDateTime();
                if (data.time() == QTime(0, 0))
                    m_dias.insert(data.date());
            }
        } catch (...) {
            m_inicio = QDate();
            RelancaUtil(QStringLiteral("SelectSQL"));
        }
    }

    QDate m_inicio, m_fim;
    QSet<QDate> m_dias;
};

bool fimDeSemana(const QDate &day)
{
    return day.dayOfWeek() == Qt::Saturday || day.dayOfWeek() == Qt::Sunday;
}

// Adds, block by block of 30 days (the last one pro rata), the interest at
// `taxa` percent per block on the value plus the interest so far; `aplica`
// receives each block's interest in turn.
template <typename Aplica>
void juroComposto(double valor, double taxa, double prazo, Aplica aplica)
{
    double juros = 0;
    double resto = prazo;
    while (resto > 0) {
        double bloco;
        if (resto >= 30) {
            bloco = (valor + juros) * taxa / 100;
            resto -= 30;
        } else {
            bloco = ((valor + juros) * taxa / 100) / 30 * resto;
            resto = 0;
        }
        juros += bloco;
        aplica(bloco);
        // A block of no interest leaves the next ones at none as well, and
        // an overflowed sum stays infinite: the remaining blocks cannot
        // change the result, and a term too long to count down block by
        // block (an average term blown up by a face total near zero) would
        // otherwise never end.
        if (bloco == 0 || !std::isfinite(juros))
            break;
    }
}

} // namespace

int CalculaDias(int flutuacao, const QDate &entrada, const QDate &vencimento)
{
    const QDate e = diaDe(entrada);
    const QDate v = diaDe(vencimento);
    int dias = static_cast<int>(e.daysTo(v)) + flutuacao;

    if (LeParametro(parametros::D0_Compensacao) != QLatin1String("N"))
        return dias;
    // The holidays of the days looked at below, read in one go.
    Feriados feriado;
    const bool vFeriado = feriado(v);
    if (fimDeSemana(v) || vFeriado) {
        if (flutuacao != 0)
            dias += 1;
        else if (v.dayOfWeek() == Qt::Saturday)
            dias += 2;
        else if (v.dayOfWeek() == Qt::Sunday)
            dias += 1;
    }

    // A holiday that, with the float days, would end the term in a weekend.
    if (vFeriado) {
        const int wd = v.dayOfWeek();
        if ((wd == Qt::Monday && flutuacao == 4) || (wd == Qt::Tuesday && flutuacao == 3)
            || (wd == Qt::Wednesday && flutuacao == 2) || (wd == Qt::Thursday && flutuacao == 1))
            dias += 2;
    }

    // The float days are working days after the due date.
    if (flutuacao >= 1) {
        QDate day = v;
        int uteis = 0;
        while (uteis < flutuacao) {
            day = day.addDays(1);
            if (fimDeSemana(day) || feriado(day))
                dias += 1;
            else
                ++uteis;
        }
    }
    return dias;
}

double CalculaLiquido(int dias, const QString &modo, double fator, double valor)
{
    if (modo == QLatin1String("E")) {
        double liquido = valor;
        juroComposto(valor, fator, dias, [&liquido](double bloco) { liquido -= bloco; });
        return round2(liquido);
    }
    const double a = fator / 100 * valor;
    const double b = a / 30;
    const double c = dias * b;
    return valor - c;
}

double CalculaAdValorem(bool composto, double taxa, double valor, double prazo)
{
    // Read as the calculation always has; no value of it changes the result.
    LeParametro(parametros::Forma_Calculo);

    if (composto) {
        if (prazo <= 30)
            return valor / 100 * taxa + valor;
        double total = valor;
        juroComposto(valor, taxa, prazo, [&total](double bloco) { total += bloco; });
        return round2(total);
    }
    if (prazo > 30)
        return valor / 100 * (taxa * prazo / 30);
    return valor / 100 * taxa;
}

double CalculaIOFAdicional(const QString &base, double taxa, double totalLiquido, double totalFace, double adValorem)
{
    if (base == QLatin1String("F"))
        return round2(totalFace / 100 * taxa);
    if (base == QLatin1String("N"))
        return round2(totalLiquido / 100 * taxa);
    if (base == QLatin1String("S"))
        return round2((totalLiquido - adValorem) / 100 * taxa);
    return 0;
}

double CalculaIOF(const QString &base, double taxa, double totalLiquido, double totalFace, double adValorem,
                  double prazo)
{
    if (base == QLatin1String("F"))
        return round2(totalFace / 100 * taxa * prazo);
    if (base == QLatin1String("N"))
        return round2(totalLiquido / 100 * taxa * prazo);
    if (base == QLatin1String("S"))
        return round2((totalLiquido - adValorem) / 100 * taxa * prazo);
    return 0;
}

double CalculaISS(const QString &modo, double taxa, double adValorem, double iofAdicional, double despesas)
{
    if (modo == QLatin1String("S"))
        return round2((adValorem + iofAdicional + despesas) * taxa / 100);
    return round2(adValorem / 100 * taxa);
}
