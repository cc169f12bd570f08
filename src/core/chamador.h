#pragma once

// What a child window writes into the window that opened it and waits for
// it. Each kind of caller implements the interface of its tag; the child
// holds the caller it was handed (never "the latest instance" of a class) and
// writes through the interface on confirmation. A child closed without
// confirmation writes nothing, so the caller's results keep their values.

#include <QDate>
#include <QString>

namespace core {

// The caller tags, compared exactly.
inline const QString TagEntradaTitulos = QStringLiteral("Entrada de Titulos");
inline const QString TagCadastroCedente = QStringLiteral("Cadastro Cedente");
inline const QString TagConsultaTitulos = QStringLiteral("Consulta de Titulos");
inline const QString TagOper = QStringLiteral("Oper");
inline const QString TagCadastroSacado = QStringLiteral("Cadastro Sacado");
inline const QString TagCadastroFeriado = QStringLiteral("Cadastro Feriado");
inline const QString TagCadastroPracas = QStringLiteral("Cadastro Pracas");
inline const QString TagCadastroBancos = QStringLiteral("Cadastro Bancos");
inline const QString TagOperacoes = QStringLiteral("Operacoes");
inline const QString TagBaixaTitulos = QStringLiteral("Baixa de Titulos");

// Register windows ("Cadastro ..."): the code found.
class ChamadorCodigoBusca {
public:
    virtual ~ChamadorCodigoBusca() = default;
    virtual void DefineCodigoBusca(int codigo) = 0;
};

// Operations list ("Oper") and report selection ("Consulta de Titulos").
class ChamadorCodigoCedente {
public:
    virtual ~ChamadorCodigoCedente() = default;
    virtual void DefineCodigoCedente(int codigo) = 0;
};

// Report selection ("Consulta de Titulos") asking for a debtor.
class ChamadorCodigoSacado {
public:
    virtual ~ChamadorCodigoSacado() = default;
    virtual void DefineCodigoSacado(int codigo) = 0;
};

// The assignor chosen for a purchase ("Entrada de Titulos"), with its rates.
struct CedenteEscolhido {
    int Codigo = 0;
    QString Nome;
    QString Cgc;
    double AdValorem = 0;   // advalorem -> EdtPAdv
    double Iss = 0;         // iss -> EdtPIss
    double IofAdicional = 0;// iof_ad -> EdtPCpmf
    double Iof = 0;         // iof -> EdtPIof
    double DespOperacao = 0;// desp_ope -> EdtOperacao
    double DespServico = 0; // desp_ser -> EdtSer
    double Float = 0;       // vlfloat -> EdtFloat
    double Fator = 0;       // fator -> EdtFator
    QString TipoCalculo;    // tipocalculo: "1" ticks chkJuros

    // Whether the entry window's compound-interest box chkJuros is ticked:
    // only for exactly "1"; anything else (also empty) clears it.
    bool JurosComposto() const { return TipoCalculo == QLatin1String("1"); }
};

class ChamadorEntradaTitulos {
public:
    virtual ~ChamadorEntradaTitulos() = default;
    virtual void RecebeCedente(const CedenteEscolhido &cedente) = 0;
};

// Settlement window waiting for an extension or late-interest dialog
// ("Baixa de Titulos").
class ChamadorBaixaTitulos {
public:
    virtual ~ChamadorBaixaTitulos() = default;
    virtual void RecebeMovimento(double fator, double valorCorrecao, const QDate &novoVencimento,
                                 bool confirmado) = 0;
};

} // namespace core
