#include "core/sacado.h"

#include "core/conexao.h"
#include "core/consulta.h"
#include "core/utils.h"
#include "core/valores_linha.h"
#include "platform/text/error.h"
#include "platform/text/format.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <tuple>

namespace {

// The document as DocumentoEmDigitosSQL reads a stored one: the masks'
// punctuation and the blanks left out.
QString emDigitos(const QString &documento)
{
    QString digitos = documento;
    digitos.remove(u'.').remove(u'-').remove(u'/').remove(u' ');
    return digitos;
}

// Stored as the digits alone: nothing but trailing blanks (which the
// engine's comparison ignores) besides them, so that "CGC = digits" finds it.
bool guardadoEmDigitos(const QString &documento)
{
    QString texto = documento;
    while (texto.endsWith(u' '))
        texto.chop(1);
    return texto == emDigitos(texto);
}

const QString &colunaCgc()
{
    static const QString coluna = QStringLiteral("CGC");
    return coluna;
}

const QString &colunaCpf()
{
    static const QString coluna = QStringLiteral("CPF");
    return coluna;
}

} // namespace

qsizetype EscolheDevedor(const QList<DevedorEncontrado> &encontrados)
{
    if (encontrados.size() < 2)
        return encontrados.size() - 1;
    qsizetype escolhido = -1;
    auto ordem = [](const DevedorEncontrado &d) { return std::tuple(!guardadoEmDigitos(d.documento), d.codigo); };
    for (qsizetype i = 0; i < encontrados.size(); ++i)
        if (escolhido < 0 || ordem(encontrados[i]) < ordem(encontrados[escolhido]))
            escolhido = i;
    return escolhido;
}

void TSacado::busca(const QString &coluna, const QVariant &valor)
{
    try {
        std::optional<QVariantList> linha;
        try {
            linha = ConsultaLinha(QStringLiteral("SELECT %1 FROM SACADOS WHERE %2 = ?")
                                      .arg(QLatin1String(core_linha::ColunasPessoa), coluna),
                                  {valor});
        } catch (...) {
            RelancaUtil(QStringLiteral("SelectSQL")); // as every query of the shared routines
        }
        core_linha::carregaPessoa(*this, linha);
    } catch (...) {
        throw platform::Error(MensagemExcecao(std::current_exception()));
    }
}

void TSacado::BuscaCodigo()
{
    busca(QStringLiteral("CODIGO"), Codigo);
}

void TSacado::BuscaCgc()
{
    try {
        std::optional<QVariantList> linha;
        const QString digitos = SoNumeros(Cgc);
        try {
            // Every debtor holding the digits in the column, whatever was
            // stored around them, through the index on the digits (a few
            // rows); CPF only when CGC gives none.
            for (const QString &coluna : {colunaCgc(), colunaCpf()}) {
                if (digitos.isEmpty())
                    break;
                const QList<QVariantList> linhas =
                    ConsultaLinhas(QStringLiteral("SELECT %1, %2 FROM SACADOS WHERE %3 = ?")
                                       .arg(QLatin1String(core_linha::ColunasPessoa), coluna,
                                            DocumentoEmDigitosSQL(coluna)),
                                   {digitos});
                QList<DevedorEncontrado> encontrados;
                for (const QVariantList &l : linhas)
                    encontrados << DevedorEncontrado{l.value(0).toInt(), l.value(9).toString()};
                if (const qsizetype escolhido = EscolheDevedor(encontrados); escolhido >= 0) {
                    linha = linhas[escolhido];
                    break;
                }
            }
        } catch (...) {
            RelancaUtil(QStringLiteral("SelectSQL")); // as every query of the shared routines
        }
        core_linha::carregaPessoa(*this, linha);
    } catch (...) {
        throw platform::Error(MensagemExcecao(std::current_exception()));
    }
}

void TSacado::CarregaCampos(QSqlQuery &query)
{
    core_linha::carregaPessoa(*this, query);
}

QHash<QString, int> DevedoresDosDocumentos(const QStringList &documentos)
{
    constexpr int Lote = 100;
    QStringList pendentes;
    {
        QSet<QString> vistos;
        for (const QString &d : documentos)
            if (!d.isEmpty() && !vistos.contains(d)) {
                vistos.insert(d);
                pendentes << d;
            }
    }
    QHash<QString, int> codigos;
    // Runs `sql` (Lote parameters) over every batch of `lista`; each row
    // gives the document's digits, a debtor's code and the column as stored.
    // The debtor of each document found is chosen once all its rows are in.
    auto busca = [&codigos](const QString &sql, const QStringList &lista) {
        if (lista.isEmpty())
            return;
        QHash<QString, QList<DevedorEncontrado>> encontrados;
        QSqlQuery query(Conexao());
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw platform::Error(MensagemBanco(query.lastError()));
        for (qsizetype inicio = 0; inicio < lista.size(); inicio += Lote) {
            for (qsizetype i = inicio; i < inicio + Lote; ++i) // the last batch repeats its last document
                query.addBindValue(lista.at(qMin(i, lista.size() - 1)));
            if (!query.exec())
                throw platform::Error(MensagemBanco(query.lastError()));
            while (query.next()) {
                // The document's digits: the column as stored by the first
                // look-up (equal but for trailing blanks), the digits of the
                // stored text by the others.
                QString digitos = query.value(0).toString();
                while (digitos.endsWith(u' '))
                    digitos.chop(1);
                const DevedorEncontrado d{query.value(1).toInt(), query.value(2).toString()};
                QList<DevedorEncontrado> &doDocumento = encontrados[digitos];
                // The last batch's repeated document gives its rows again.
                if (std::none_of(doDocumento.cbegin(), doDocumento.cend(),
                                 [&d](const DevedorEncontrado &e) { return e.codigo == d.codigo; }))
                    doDocumento << d;
            }
            query.finish();
        }
        for (auto it = encontrados.cbegin(); it != encontrados.cend(); ++it)
            if (const qsizetype escolhido = EscolheDevedor(it.value()); escolhido >= 0)
                codigos.insert(it.key(), it.value()[escolhido].codigo);
    };
    const auto semDevedor = [&] {
        QStringList faltam;
        for (const QString &d : std::as_const(pendentes))
            if (!codigos.contains(d))
                faltam << d;
        return faltam;
    };
    // Stored as the digits (the register's way), through the index on CGC:
    // such a debtor comes first, so the documents found here are decided.
    const QStringList marcas(Lote, QStringLiteral("?"));
    busca(QStringLiteral("SELECT CGC, CODIGO, CGC FROM SACADOS WHERE CGC IN (%1)")
              .arg(marcas.join(QStringLiteral(", "))),
          pendentes);
    // The others against the digits of what is stored, CGC then CPF: one
    // look-up of a document alone for each of the batch, since an IN list
    // over the digits would work them out for every row it reads once for
    // each document of the list.
    for (const QString &coluna : {colunaCgc(), colunaCpf()}) {
        const QString digitos = DocumentoEmDigitosSQL(coluna);
        const QStringList buscas(Lote,
                                 QStringLiteral("SELECT %1, CODIGO, %2 FROM SACADOS WHERE %1 = ?").arg(digitos, coluna));
        busca(buscas.join(QStringLiteral(" UNION ALL ")), semDevedor());
    }
    return codigos;
}

QList<bool> SacadosOferecidos(const QList<SacadoCadastrado> &cadastro)
{
    // The debtors holding each document, by column, as the look-ups find them.
    QHash<QString, QList<qsizetype>> porCgc, porCpf;
    for (qsizetype i = 0; i < cadastro.size(); ++i) {
        if (const QString d = emDigitos(cadastro[i].cgc); !d.isEmpty())
            porCgc[d] << i;
        if (const QString d = emDigitos(cadastro[i].cpf); !d.isEmpty())
            porCpf[d] << i;
    }
    // The debtor of a document held in this column.
    const auto devedor = [&cadastro](const QList<qsizetype> &posicoes, QString SacadoCadastrado::*coluna) {
        QList<DevedorEncontrado> encontrados;
        for (qsizetype i : posicoes)
            encontrados << DevedorEncontrado{cadastro[i].codigo, cadastro[i].*coluna};
        return posicoes[EscolheDevedor(encontrados)];
    };
    QList<bool> oferecidos(cadastro.size(), false);
    for (qsizetype i = 0; i < cadastro.size(); ++i) {
        const QString cgc = emDigitos(cadastro[i].cgc);
        const QString cpf = emDigitos(cadastro[i].cpf);
        if (!cgc.isEmpty())
            oferecidos[i] = devedor(porCgc.value(cgc), &SacadoCadastrado::cgc) == i;
        else if (cpf.isEmpty())
            oferecidos[i] = true; // no document: nobody else is it
        else if (porCgc.contains(cpf))
            oferecidos[i] = false; // a debtor holds it in CGC
        else
            oferecidos[i] = devedor(porCpf.value(cpf), &SacadoCadastrado::cpf) == i;
    }
    return oferecidos;
}
