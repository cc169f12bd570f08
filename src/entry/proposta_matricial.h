#pragma once

// The collection-mode prints of an unsaved title list on the matrix
// printer: the proposal (F6) and the collection statement (F8). Both lay
// the list out line by line: a page header, one line per title with its
// share of the operation's deductions and of the bank expenses typed in the
// grid, a totals line between two rules, optional signature lines, and a
// second copy on the same page when the setting "cb2viaProposta" asks for
// it and the list is short. Nothing is stored.
//
// The layout is written against ImpressoraMatricial, the calls of the
// matrix report object it needs; CriaImpressoraMatricial gives the one that
// prints (set up from the settings file), and tests install their own with
// DefineImpressoraMatricial.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QObject;

// The calls of the matrix report object used by the prints.
class ImpressoraMatricial {
public:
    virtual ~ImpressoraMatricial() = default;
    virtual bool Abrir() = 0;
    // Text from column `coluna` on line `linha`, with an attribute byte
    // (0 default, 1 bold, 17 bold 10 cpi, 64 17 cpi, 65 bold 17 cpi,
    // 129 bold 20 cpi).
    virtual bool ImpF(int linha, int coluna, const QString &texto, int atributo) = 0;
    // Text right-aligned against the final column.
    virtual bool ImpD(int linha, int colunaFinal, const QString &texto, int atributo) = 0;
    // A plain single box line.
    virtual void Linha(int linha, int colunaIni, int colunaFim) = 0;
    virtual int NovaPagina() = 0;
    // Ends the report: previews or prints it.
    virtual bool Fechar() = 0;
    // Lines per page.
    virtual int TamanhoQteLinhas() const = 0;
};

// A new report object owned by `owner`, set up from the settings file for
// one print. Raises the set-up's failure (nothing is printed then).
std::unique_ptr<ImpressoraMatricial> CriaImpressoraMatricial(QObject *owner);
// Tests make the prints go to their own object; an empty function restores
// the real one.
void DefineImpressoraMatricial(std::function<std::unique_ptr<ImpressoraMatricial>(QObject *owner)> fabrica);

// One listed title as the prints read it.
struct TituloMatricial {
    QDate Entrada;
    QDate Vencimento;
    double Valor = 0;
    double Liquido = 0;
    double Fator = 0;
    QString CpfCnpj;
    QString Nome;
    QString Tipo; // "C" cheque, "D" duplicata, other letters a third kind
    double DespCh = 0;
    double DespDp = 0;
};

// What the prints read of the entry window.
struct PropostaMatricial {
    QList<TituloMatricial> Titulos;
    QString NomeCedente; // as the assignor combo shows it
    // The texts of the ad valorem, ISS, IOF and IOF adicional labels and the
    // operation fee: the deductions shared among the titles.
    QString AdValorem, Iss, Iof, IofAdicional;
    double Operacao = 0;
    QString PrazoMedio; // the text of the average term label
};

enum class FormaMatricial { Proposta, Cobranca };

// The bank expenses summed by a print (cheque rows, other rows).
struct DespesasMatricial {
    double SomaDespCh = 0;
    double SomaDespDp = 0;
};

// Lays the list out and closes the report (which previews or prints it).
// `agora` is the time shown in the page header.
DespesasMatricial ImprimeMatricial(ImpressoraMatricial &kv, const PropostaMatricial &proposta, FormaMatricial forma,
                                   const QDateTime &agora);
