#pragma once

// The documents of a saved purchase operation (aditivo), previewed from the
// purchase entry window (F6 "&Imp. Proposta Salva- F6"): the aditivo
// contract (QuickRep3), borderô 1 (QuickRep1), borderô 2 (QuickRep2), the
// receipt (TfrmRecibo) and the promissory note (QuickRep4), each printed
// when its setting ("IMP_ADITIVO", "IMP_BORDERO1", "IMP_BORDERO2",
// "IMP_RECIBO", "IMP_PROMOSSORIA") is "1".
//
// The four layouts read the operation back from MOVIMENTO_GERAL into CDS2
// (AbreAditivo). The totals every document prints (ad valorem, taxes, fees,
// the net amount to pay) are the document totals of that operation,
// computed from its rows and the rates the window hands over:
//
//     DocumentosProposta docs;
//     docs.Imprime(cedente, aditivo, taxas, porTitulo); // previews by the settings
//
// or, step by step (tests render one layout):
//
//     docs.Prepara(cedente, aditivo, taxas, porTitulo);
//     platform::ReportDocument d = docs.QuickRep1->render();

#include "core/utils.h"
#include "entry/calcula_totais.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace platform {
class DataSet;
class Report;
class ReportAggregate;
class ReportBand;
class ReportLabel;
class SqlClientDataSet;
} // namespace platform

// The rates of an operation as its documents use them.
using TaxasDocumento = TaxasOperacao;

class DocumentosProposta : public QObject {
    Q_OBJECT
public:
    explicit DocumentosProposta(QObject *parent = nullptr);
    ~DocumentosProposta() override;

    // The city named on the aditivo's date line and on the promissory note:
    // the installation's setting "Cidade" (as on the receipt).
    static QString Cidade();

    // ---- print state
    // The operation to print and the copies of the rates taken for it.
    int AditivoImpressao = 0;
    TaxasDocumento Taxas;
    // The operation number as printed (NO_ADITIVO of the operation's rows).
    QString NumeroOperacao;
    // The document totals of the operation (SomaAditivo).
    TotaisProposta Totais;
    // Borderô runs: the sums of the value columns and the kinds counted.
    double SomaFace = 0;
    double SomaLiquido = 0;
    double SomaDesagio = 0;
    int Cheques = 0;
    int Duplicatas = 0;

    // Liquido + the charges: the aditivo's "(=) TOTAL".
    double TotalContrato() const;
    // Face − Diferencial − the charges: "LIQUIDO A PAGAR A CONTRATANTE",
    // the receipt's amount and the promissory note's value.
    double LiquidoAPagar() const;

    // ---- the operation's rows
    platform::SqlClientDataSet *CDS2 = nullptr;
    // The query of the assignor's (0: any) operation (0: any), by term.
    static QString TextoAditivo(int cedente, int aditivo);
    void AbreAditivo(int cedente, int aditivo);
    // The document totals from the rows of CDS2 and the copied rates.
    void SomaAditivo();
    // The current row's debtor document: its CGC, else its CPF.
    QString BuscaDocumentoSacado() const;

    // Takes the rates, reads the operation and computes its totals; the
    // layouts are then ready to render.
    void Prepara(int cedente, int aditivo, const TaxasDocumento &taxas);
    // Prepara, then previews the documents the settings ask for, in order:
    // aditivo, borderô 1, borderô 2, receipt, promissory note.
    void Imprime(int cedente, int aditivo, const TaxasDocumento &taxas);
    // What Imprime says when the settings choose no document: which keys of
    // the settings file choose them.
    static QString MensagemSemDocumentos();
    // Whether the settings choose any document for a saved purchase (IMP_*).
    static bool AlgumDocumentoEscolhido();
    // The receipt of the operation: the company pays, the assignor signs.
    void ImprimeRecibo();

    // In collection mode borderô 1 names its charges as that mode does.
    void ModoCobranca();

    // ---- the layouts
    platform::Report *QuickRep1 = nullptr; // borderô 1
    platform::Report *QuickRep2 = nullptr; // borderô 2
    platform::Report *QuickRep3 = nullptr; // aditivo
    platform::Report *QuickRep4 = nullptr; // promissory note

    // Elements set in code.
    platform::ReportLabel *lblCPF_CNPJ = nullptr; // borderô 1
    platform::ReportLabel *lblDataOperacao = nullptr;
    platform::ReportLabel *QRLabel20 = nullptr; // "AdValorem"
    platform::ReportLabel *QRLabel22 = nullptr; // "IOF"
    platform::ReportLabel *QRLabel23 = nullptr; // "IOF Ad."
    platform::ReportLabel *QRLabel36 = nullptr; // borderô 2's CPF/CNPJ
    platform::ReportLabel *qrAditivo = nullptr;
    platform::ReportLabel *QrVlApagar = nullptr;
    platform::ReportLabel *QrTit2 = nullptr;

private:
    void criaBordero1();
    void criaBordero2();
    void criaAditivo();
    void criaPromissoria();
    // The seven charge captions (named from the first number given) and
    // their values (named with the suffix) of a borderô's summary.
    void resumoEncargos(platform::ReportBand *band, qreal top, int primeiroRotulo, const QString &sufixo);
    // Fills those values; `diferencial` is the borderô's own.
    void mostraEncargos(platform::Report *report, const QString &sufixo, double diferencial);
};

// ---- the simulation (F8)

// The rows the proposal report prints for an unsaved title list (the entry
// window's CDS), one per listed title: the assignor as the window shows it
// (its label's caption and "CNPJ: " with its document), the debtor's name
// looked up by the digits of the title's document, zero codes, status "A".
QList<QVariantMap> LinhasSimulacao(platform::DataSet &lista, const QString &cedente, const QString &cgc);
// Appends the rows to a data set, each value to the field of its name.
void AcrescentaLinhas(platform::DataSet &destino, const QList<QVariantMap> &linhas);
