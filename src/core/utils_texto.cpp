// Document numbers (CPF, CNPJ), amounts and dates in words, padding.

#include "core/utils.h"

#include "platform/text/format.h"

#include <QStringList>

#include <array>

namespace {

// Reads one character as an integer the way the framework does, so that a
// non-digit raises its conversion error.
int digito(const QString &text, int index)
{
    return StrToInt(QString(text.at(index)));
}

// Both branches give the same digit: 0 when the remainder is 0 or 1, otherwise 11 minus the
// remainder. For example, a sum of 237 leaves 6 and gives 5, and a sum of 210 leaves 1 and gives
// 0.
int digitoVerificador(int soma, bool primeiro)
{
    const int resto = soma % 11;
    if (primeiro) {
        const int c = 11 - resto;
        return c >= 10 ? 0 : c;
    }
    return resto <= 1 ? 0 : 11 - resto;
}

// The second list has one more leading weight, so the thirteenth position (the first check digit)
// also enters the second sum.
constexpr std::array<int, 12> PesosCnpj1 = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr std::array<int, 13> PesosCnpj2 = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};

// The two CNPJ check digits of the first 12 characters of `digits`.
std::pair<int, int> digitosCnpj(const QString &digits)
{
    int s1 = 0;
    for (int i = 0; i < 12; ++i)
        s1 += digito(digits, i) * PesosCnpj1[i];
    const int c1 = digitoVerificador(s1, true);
    int s2 = 0;
    for (int i = 0; i < 12; ++i)
        s2 += digito(digits, i) * PesosCnpj2[i];
    // The computed first digit takes the last weight, standing where the thirteenth character
    // would be.
    s2 += c1 * PesosCnpj2[12];
    return {c1, digitoVerificador(s2, false)};
}

const char *const Unidades[] = {"",        "um",       "dois",      "três",      "quatro",
                                "cinco",   "seis",     "sete",      "oito",      "nove",
                                "dez",     "onze",     "doze",      "treze",     "quatorze",
                                "quinze",  "dezesseis", "dezessete", "dezoito", "dezenove"};
const char *const Dezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta",
                               "oitenta", "noventa"};
const char *const Centenas[] = {"",           "cem",       "duzentos",   "trezentos",  "quatrocentos",
                                "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
const char *const GrupoSingular[] = {"centavo", "real", "mil", "milhão", "bilhão", "trilhão"};
const char *const GrupoPlural[] = {"centavos", "reais", "mil", "milhões", "bilhões", "trilhões"};

const char *const MesesExtenso[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                    "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
const char *const Meses[] = {"Janeiro", "Fevereiro", "Marco",    "Abril",   "Maio",     "Junho",
                             "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

bool soDigitos(const QString &text)
{
    for (const QChar c : text) {
        if (!EhDigito(c))
            return false;
    }
    return true;
}

// The words of one group of three digits ("123" -> "Cento e vinte e três").
QString palavrasGrupo(const QString &grupo)
{
    // Expects exactly three digit characters; ValorExtenso pads every group to three before
    // calling.
    const int h = grupo.at(0).digitValue();
    const int t = grupo.at(1).digitValue();
    const int u = grupo.at(2).digitValue();
    QString words;
    // The string comparison works because both sides have three digits: "100" alone gives "cem",
    // and "101" through "199" give "Cento".
    if (h != 0)
        words = (grupo > QLatin1String("100") && h == 1) ? QStringLiteral("Cento")
                                                        : QString::fromUtf8(Centenas[h]);
    const int tu = t * 10 + u;
    if (tu > 0) {
        if (!words.isEmpty())
            words += QStringLiteral(" e ");
        // Ten to nineteen have their own words in Unidades, so the tens and units are split only
        // from twenty up: 45 gives "quarenta e cinco".
        if (tu <= 19) {
            words += QString::fromUtf8(Unidades[tu]);
        } else {
            words += QString::fromUtf8(Dezenas[t]);
            if (u != 0)
                words += QStringLiteral(" e ") + QString::fromUtf8(Unidades[u]);
        }
    }
    return words;
}

} // namespace

bool EhDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString SoNumeros(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        if (EhDigito(c))
            result.append(c);
    }
    return result;
}

QString RemoveMascara(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        if (c != u'.' && c != u'-' && c != u'/')
            result.append(c);
    }
    return result;
}

QString DocumentoEmDigitosSQL(const QString &coluna)
{
    // Written as the indexes' expression is (db/schema.sql): the engine
    // uses an expression index only for the same expression.
    return QStringLiteral("REPLACE(REPLACE(REPLACE(REPLACE(%1, '.', ''), '-', ''), '/', ''), ' ', '')").arg(coluna);
}

// The second sum uses the typed tenth digit, not the computed c1, with weights 11 down to 2.
// Digits are read only after the length check, so a non-digit raises only on an 11-character text.
bool ValidaCPF(const QString &digits)
{
    if (digits.size() != 11)
        return false;
    int s1 = 0;
    for (int i = 0; i < 9; ++i)
        s1 += digito(digits, i) * (10 - i);
    int s2 = 0;
    for (int i = 0; i < 10; ++i)
        s2 += digito(digits, i) * (11 - i);
    const int c1 = digitoVerificador(s1, true);
    const int c2 = digitoVerificador(s2, false);
    return digito(digits, 9) == c1 && digito(digits, 10) == c2;
}

bool ValidaCNPJ(const QString &digits)
{
    if (digits.size() != 14)
        return false;
    int s1 = 0;
    for (int i = 0; i < 12; ++i)
        s1 += digito(digits, i) * PesosCnpj1[i];
    int s2 = 0;
    for (int i = 0; i < 13; ++i)
        s2 += digito(digits, i) * PesosCnpj2[i];
    // As in ValidaCPF, the second sum includes the typed thirteenth digit rather than the computed
    // first check digit.
    return digito(digits, 12) == digitoVerificador(s1, true) && digito(digits, 13) == digitoVerificador(s2, false);
}

QString CalculaDigitosCnpj(const QString &twelveDigits)
{
    if (twelveDigits.size() != 12)
        return QString();
    // Only the first 12 characters are read, and a non-digit raises through digito.
    const auto [c1, c2] = digitosCnpj(twelveDigits);
    return twelveDigits + QString::number(c1) + QString::number(c2);
}

QString FormataCpfCnpj(const QString &tipo, const QString &digits)
{
    if (tipo == QLatin1String("CPF"))
        return digits.mid(0, 3) + u'.' + digits.mid(3, 3) + u'.' + digits.mid(6, 3) + u'-' + digits.mid(9, 2);
    if (tipo == QLatin1String("CNPJ"))
        return digits.mid(0, 2) + u'.' + digits.mid(2, 3) + u'.' + digits.mid(5, 3) + u'/' + digits.mid(8, 4) + u'-'
               + digits.mid(12, 2);
    return QString();
}

QString ValorExtenso(const QString &amount)
{
    // Integer part and cents group ("0" and the first two decimals, ",5" as 50).
    const int sep = amount.indexOf(u',');
    QString inteiro = sep < 0 ? amount : amount.left(sep);
    QString centavos = QStringLiteral("000");
    if (sep >= 0) {
        const QString decimais = amount.mid(sep + 1, 2);
        // The cents are padded into a three-digit group with a leading "0": ",5" gives "050" and
        // ",57" gives "057". Decimals past the second are dropped.
        centavos = u'0' + decimais + QString(2 - decimais.size(), u'0');
    }
    // Only plain non-negative amounts below 10^15 can be written in words.
    if (!soDigitos(inteiro) || !soDigitos(centavos))
        return QString();
    while (inteiro.size() > 1 && inteiro.startsWith(u'0'))
        inteiro.remove(0, 1);
    if (inteiro.isEmpty())
        inteiro = QStringLiteral("0");
    // Leading zeros are gone, so this counts significant digits. Fifteen digits make five integer
    // groups (reais through trilhões), the last index that GrupoSingular and GrupoPlural have.
    if (inteiro.size() > 15)
        return QString();

    // Group 0 the cents, group 1 the reais, then thousands, millions...
    QStringList grupos{centavos};
    // The number is cut from the right in threes, and the leftmost group is padded: "1234" gives
    // "234" and then "001".
    while (!inteiro.isEmpty()) {
        const QString grupo = inteiro.right(3);
        inteiro.chop(grupo.size());
        grupos << QString(3 - grupo.size(), u'0') + grupo;
    }
    const int total = grupos.size();
    const QString zero = QStringLiteral("000");

    QString result;
    int juncoes = 0;
    // Traced for "1234,5": the groups are "050", "234", "001", which give "cinquenta centavos",
    // then "duzentos e trinta e quatro reais e cinquenta centavos", then "um mil, duzentos e
    // trinta e quatro reais e cinquenta centavos". Zero groups are skipped, so an amount of zero
    // returns empty.
    for (int g = 0; g < total; ++g) {
        const QString &grupo = grupos.at(g);
        if (grupo == zero)
            continue;
        // A "001" reais group under a thousands group stays plural: 1001 gives "um mil e um
        // reais".
        const bool singular = grupo == QLatin1String("001") && !(g == 1 && total > 2);
        QString words = palavrasGrupo(grupo) + u' ' + QString::fromUtf8(singular ? GrupoSingular[g] : GrupoPlural[g]);
        // When the lower groups are zero, the currency word goes on the highest group instead:
        // 2000 gives "dois mil reais", and 1000000 gives "um milhão de reais".
        if (g == 2 && grupos.at(1) == zero)
            words += QStringLiteral(" reais");
        else if (g > 2 && grupos.at(1) == zero && grupos.at(2) == zero)
            words += QStringLiteral(" de reais");
        if (result.isEmpty()) {
            result = words;
        } else {
            // Groups are prepended from right to left. The first join is " e " and later joins are
            // ", ".
            result = words + (juncoes == 0 ? QStringLiteral(" e ") : QStringLiteral(", ")) + result;
            ++juncoes;
        }
    }
    return result;
}

QString DataExtenso(const QDate &date)
{
    // A null date is shown as 30/12/1899, matching DataSQL's date 0.
    const QDate d = date.isNull() ? QDate(1899, 12, 30) : date;
    return QStringLiteral("%1 de %2 de %3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(MesesExtenso[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString NomeMes(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf8(Meses[month - 1]);
}

QString Replica(const QString &text, int count)
{
    // A zero or negative count gives an empty text.
    return count > 0 ? text.repeated(count) : QString();
}

QString FormataValor(int width, double value)
{
    // rightJustified pads only: a text longer than the width is returned whole.
    return FormatFloat(QStringLiteral("###,###,##0.00"), value).rightJustified(width, u' ');
}
