#pragma once

// TfrmRecibo ("Emissão de Recibos"): the payment receipt. The user completes
// who paid, the amount (shown in figures and in words), what it refers to,
// the place and date and who signs; "&Imprimir" previews the A4 receipt,
// two identical copies on the page separated by a dotted cut line, from
// which the user prints; "&Cupom" lays the same two copies out as a
// 50-column coupon for the matrix printer (kvrCupom) and previews it.
//
// The window is modal and lives for one showing. Its openers go through
// reports::AbreRecibo, which creates it, fills the payer, the amount and the
// signer, empties the reference, shows it and frees it:
//
//     reports::AbreRecibo(cedente, totalRecebido);     // after a settlement
//     reports::AbreReciboMenu();                       // "Recibo" menu item
//
// Every print first copies the window into the in-memory data set `Recibo`
// (FillRecibo), one row per copy, and the report prints those rows.

#include "platform/ui/form.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCurrencyEdit;
class TExMemoryData;
class TKolvane;

namespace platform {
class Report;
class ReportBand;
class ReportLabel;
class ReportFieldMemo;
class ReportRule;
} // namespace platform

class TfrmRecibo : public platform::Form {
    Q_OBJECT
public:
    // The place printed on the date line unless the user types another: the
    // installation's city (setting "Cidade", "São Paulo" when missing).
    static QString CidadePadrao();
    // The reference text the window starts with.
    static QStringList ReferenciaPadrao();

    explicit TfrmRecibo(QWidget *parent = nullptr);
    ~TfrmRecibo() override;

    // ---- handlers
    void FormCreate();
    void FormShow() override;
    // Leaving the amount: the amount in figures (Edit7) and in words (Label12).
    void Edit2Exit();
    // The A4 receipt, in the preview.
    void Botao_ImprimirClick();
    void Botao_FecharClick();
    // The coupon on the matrix printer, in the engine's preview.
    void btnCupomClick();
    // Copies the window into `Recibo`: two equal rows (one when cb2Vias
    // is not checked).
    void FillRecibo();

    // Place and date as printed: "São Paulo, 17 de maio de 2024".
    QString LinhaData() const;

    // Report hooks: the captions of each copy from the current row.
    void DetailBand1BeforePrint(platform::ReportBand *band, bool &printBand);
    void ChildBand1BeforePrint(platform::ReportBand *band, bool &printBand);

    // ---- controls (inside Panel1)
    QFrame *Panel1 = nullptr;
    TCurrencyEdit *edit2 = nullptr; // amount
    QLineEdit *edrPgto = nullptr;   // "Recebemos de:" (a caption in an edit's frame)
    QLineEdit *Edit1 = nullptr;     // payer
    QLineEdit *Edit7 = nullptr;     // amount in figures, read only
    QLabel *Label12 = nullptr;      // amount in words
    QLabel *Label6 = nullptr;       // "Referente ao"
    QPlainTextEdit *Memo1 = nullptr; // reference text
    QLabel *Label7 = nullptr;       // closing sentence
    QLineEdit *Edit4 = nullptr;     // place
    QLineEdit *Edit5 = nullptr;     // day
    QComboBox *ComboBox1 = nullptr; // month
    QLineEdit *Edit6 = nullptr;     // year
    QLabel *Label11 = nullptr;      // signature line
    QLineEdit *Edit10 = nullptr;    // signer
    QLineEdit *Edit11 = nullptr;    // hidden, unused
    QCheckBox *cb2Vias = nullptr;   // "Impressão 2 vias": always two copies
    QPushButton *Botao_Imprimir = nullptr;
    QPushButton *Botao_Fechar = nullptr;
    QPushButton *btnCupom = nullptr; // the matrix-printed coupon

    // ---- non-visual
    TExMemoryData *Recibo = nullptr;
    platform::Report *QuickRep1 = nullptr;
    TKolvane *kvrCupom = nullptr; // the coupon's matrix report, fixed settings

    // ---- report elements set in code
    platform::ReportLabel *qrRecibo = nullptr;
    platform::ReportLabel *QRLabel7 = nullptr;  // amount
    platform::ReportLabel *QRLabel8 = nullptr;  // payer
    platform::ReportLabel *QRLabel9 = nullptr;  // amount and words
    platform::ReportLabel *QRLabel5 = nullptr;  // reference caption
    platform::ReportFieldMemo *QRDBRichText1 = nullptr;
    platform::ReportLabel *QRLabel16 = nullptr; // closing sentence
    platform::ReportLabel *QRLabel13 = nullptr; // place and date
    platform::ReportLabel *QRLabel14 = nullptr; // signer
    platform::ReportRule *QRShape1 = nullptr;   // cut line

private:
    void CriaControles();
    void CriaRelatorio();
    void CriaCupom();
};

namespace reports {

// The amount in words as the receipt writes it, of the amount rounded to
// cents as its figure shows it ("" for zero and for a negative amount).
QString ValorPorExtenso(double valor);

// What every opener sets before showing the receipt: the payer, the amount,
// the signer; the reference caption and text emptied.
void PreparaRecibo(TfrmRecibo *recibo, const QString &pagador, double valor,
                   const QString &assinante = QString());
// Creates the receipt, prepares it as above, shows it modally and frees it.
void AbreRecibo(const QString &pagador, double valor, const QString &assinante = QString());
// The "Recibo" menu item: the company as payer, an amount of 0.
void AbreReciboMenu();

} // namespace reports
