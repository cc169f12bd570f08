// The receipt coupon: the two copies of `Recibo` laid out for a 50-column
// matrix printer through the window's own report object kvrCupom, whose
// settings are fixed here rather than read from the settings file.

#include "reports/recibo.h"

#include "controls/ex_memory_data.h"
#include "matrixprint/kolvane.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kColunas = 50;
// Each copy takes 17 lines and is followed by two blank ones.
constexpr int kLinhasPorVia = 19;
constexpr int kNormal = 0;
constexpr int kNegrito = 1;

} // namespace

void TfrmRecibo::CriaCupom()
{
    kvrCupom = new TKolvane(this);
    kvrCupom->setObjectName(QStringLiteral("kvrCupom"));
    kvrCupom->Impressora = Epson;
    kvrCupom->PortaComunicacao = QStringLiteral("LPT1");
    kvrCupom->TestarPorta = true;
    kvrCupom->TamanhoQteLinhas = 66;
    kvrCupom->TamanhoQteColunas = kColunas;
    kvrCupom->TamanhoQteLPP = Seis;
    kvrCupom->FonteTamanhoPadrao = S17cpp;
    kvrCupom->FonteEstiloPadrao = 0;
    kvrCupom->Acentuacao = Transliterate;
    kvrCupom->UsaGerenciadorImpr = false;
    kvrCupom->CaptionSetup = QStringLiteral("Configura");
    kvrCupom->NumeroPaginaInicial = 1;
    kvrCupom->PaginaInicial = 1;
    kvrCupom->PaginaFinal = 9999;
    kvrCupom->NumerodeCopias = 1;
    kvrCupom->Orientacao = poPortrait;
    kvrCupom->ImpressoraPersonalizada = TCustom();

    TPreviewOptions &previa = kvrCupom->OpcoesPreview;
    previa.Preview = true;
    previa.CaptionPreview = QStringLiteral("Kolvane Preview");
    previa.PreviewZoom = 100;
    previa.CorPapelPreview = Qt::white;
    previa.CorLetraPreview = Qt::black;
    previa.BotaoSetup = Ativo;
    previa.BotaoImprimir = Ativo;
    previa.BotaoGravar = Ativo;
    previa.BotaoLer = Ativo;

    connect(btnCupom, &QPushButton::clicked, this, platform::Guard([this] { btnCupomClick(); }));
}

void TfrmRecibo::btnCupomClick()
{
    FillRecibo();
    Recibo->First();
    // When another matrix report is open the engine has already said so
    // (error #01); the coupon must not write into that report nor close it.
    if (!kvrCupom->Abrir())
        return;

    TKolvane &kv = *kvrCupom;
    const QString hifens(kColunas, u'-');
    int l = 1;
    while (!Recibo->Eof()) {
        const double valor = Recibo->FieldByName(QStringLiteral("Valor"))->AsFloat();
        const QString figura = FormatFloat(QStringLiteral(",0.00"), valor);
        const QString w = u'(' + figura + QStringLiteral(") ") + reports::ValorPorExtenso(valor);
        const QString r = Recibo->FieldByName(QStringLiteral("Ref02"))->AsString();
        const QString assinante = Edit10->text();

        kv.Linha(l + 1, 1, kColunas, 0, false);
        kv.ImpF(l + 2, 1, QStringLiteral("R E C I B O"), kNegrito);
        kv.ImpD(l + 2, kColunas, QStringLiteral("VALOR R$: ") + figura, kNegrito);
        kv.ImpF(l + 3, 1, hifens, kNormal);
        kv.ImpF(l + 4, 1,
                QStringLiteral("Recebemos de ") + Recibo->FieldByName(QStringLiteral("Favorecido"))->AsString(),
                kNormal);
        kv.ImpF(l + 5, 1, QStringLiteral("A importancia de:"), kNormal);
        // The amount in words takes at most two lines; the rest is cut.
        kv.ImpF(l + 6, 1, w.left(kColunas), kNormal);
        if (w.size() > kColunas)
            kv.ImpF(l + 7, 1, w.mid(kColunas, kColunas).trimmed(), kNormal);
        kv.ImpF(l + 8, 1, QStringLiteral("Referente a: "), kNormal);
        // The closing sentence takes at most three lines.
        kv.ImpF(l + 9, 1, r.left(kColunas), kNormal);
        if (r.size() > kColunas)
            kv.ImpF(l + 10, 1, r.mid(kColunas, kColunas).trimmed(), kNormal);
        if (r.size() > 2 * kColunas)
            kv.ImpF(l + 11, 1, r.mid(2 * kColunas, kColunas).trimmed(), kNormal);
        kv.ImpD(l + 12, kColunas, LinhaData(), kNormal);
        kv.ImpD(l + 15, kColunas, QString(assinante.size(), u'_'), kNormal);
        kv.ImpD(l + 16, kColunas, assinante, kNormal);
        kv.ImpF(l + 17, 1, hifens, kNormal);

        l += kLinhasPorVia;
        Recibo->Next();
    }
    // With preview on, closing shows the coupon in the engine's preview.
    kv.Fechar();
}
