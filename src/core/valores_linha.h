#pragma once

// Reading one column of a row into a row object's field: a null column
// reads as 0, an empty text or date 0 (a null QDate); texts are cut to the
// field's width.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace core_linha {

inline QString texto(const QVariant &v, int largura = -1)
{
    const QString s = v.isNull() ? QString() : v.toString();
    return largura < 0 ? s : s.left(largura);
}

inline int inteiro(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

inline double numero(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// 30/12/1899 is the system's date 0 and reads as a null date.
inline QDate data(const QVariant &v)
{
    if (v.isNull())
        return QDate();
    const QDate d = v.metaType().id() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
    return d == QDate(1899, 12, 30) ? QDate() : d;
}

} // namespace core_linha

#include <QSqlQuery>

#include <optional>

namespace core_linha {

// The columns read by the debtor and assignor lookups, in field order.
inline const char *const ColunasPessoa = "CODIGO, NOME, CGC, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, TELEFONE";

// Positions the query on its first row when it is before it; true when a row is current.
inline bool primeiraLinha(QSqlQuery &query)
{
    if (!query.isValid())
        query.next();
    return query.isValid();
}

// Fills TSacado / TCedente (same fields) from a row's columns by position;
// no row empties the fields and clears Encontrado.
template <typename Pessoa>
void carregaPessoa(Pessoa &p, const std::optional<QVariantList> &linha)
{
    const bool found = linha.has_value();
    auto col = [&](int i) { return found ? linha->value(i) : QVariant(); };
    p.Codigo = inteiro(col(0));
    p.Nome = texto(col(1), 40);
    p.Cgc = texto(col(2), 18);
    p.Endereco = texto(col(3), 40);
    p.Bairro = texto(col(4), 30);
    p.Cidade = texto(col(5), 30);
    p.Estado = texto(col(6), 2);
    p.Cep = texto(col(7), 10);
    p.Telefone = texto(col(8), 14);
    p.Encontrado = found;
}

// The same from the query's first row.
template <typename Pessoa>
void carregaPessoa(Pessoa &p, QSqlQuery &query)
{
    std::optional<QVariantList> linha;
    if (primeiraLinha(query)) {
        linha.emplace();
        for (int i = 0; i < 9; ++i)
            linha->append(query.value(i));
    }
    carregaPessoa(p, linha);
}

} // namespace core_linha
