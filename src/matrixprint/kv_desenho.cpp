/*
 * Renders one report page onto a QPainter, for the on-screen preview and for the graphic printout.
 * OpcoesDesenho holds the page geometry, colours and pitch data taken from a TKolvane. Its
 * Tamanho, OrigemTexto and MargensBox give the picture size and where text and box letters start.
 * DesenhaPagina paints the paper and the preview decorations, then each item of the page: text in
 * a horizontally scaled fixed-pitch font, and box letters as line segments from SegmentosBox.
 * RetanguloImpressao separately works out where that picture lands on a printer page, in device
 * pixels.
 */
#include "matrixprint/kv_desenho.h"

#include "matrixprint/kvprogr.h"

#include <QCoreApplication>
#include <QFont>
#include <QHash>
#include <QPainter>

#include <cmath>

namespace matrixprint {

namespace {

const QColor CorZebra(233, 254, 236);

int arredonda(double valor)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(valor)); // to nearest, halves to even
}

// Maps a base pitch to its slot in fatores: 5 to 0, 12 to 2, 17 to 3, 20 to 4, and any other
// pitch, 10 included, to slot 1 (factor 1.0 by default).
int indiceDoPasso(int passo)
{
    switch (passo) {
    case 5: return 0;
    case 12: return 2;
    case 17: return 3;
    case 20: return 4;
    default: return 1;
    }
}

} // namespace

OpcoesDesenho OpcoesDesenho::ParaPreview(const TKolvane &kv)
{
    // Page size and preview flags come from the component; the pitch data comes from the shared
    // escape table.
    OpcoesDesenho o;
    o.colunas = kv.TamanhoQteColunas;
    o.linhas = kv.TamanhoQteLinhas;
    o.remalina = kv.OpcoesPreview.Remalina;
    o.zebrada = kv.OpcoesPreview.PaginaZebrada;
    o.papel = kv.OpcoesPreview.CorPapelPreview;
    o.letra = kv.OpcoesPreview.CorLetraPreview;
    o.passoBase = TKolvane::Escapes().PassoBase;
    o.fatores = TKolvane::Escapes().Fatores;
    return o;
}

OpcoesDesenho OpcoesDesenho::ParaImpressao(const TKolvane &kv)
{
    // Starts from the preview options so size and pitch stay identical, then drops the decorations
    // and forces black on white.
    OpcoesDesenho o = ParaPreview(kv);
    o.impressao = true;
    o.remalina = false;
    o.zebrada = false;
    o.papel = Qt::white;
    o.letra = Qt::black;
    return o;
}

// Cells are 8 x 16 pixels. The tractor preview adds 70 pixels of width, and the plain preview adds
// 30 each way, so 80 x 66 in plain preview gives 670 x 1086.
QSize OpcoesDesenho::Tamanho() const
{
    if (impressao)
        return {colunas * 8, linhas * 16};
    if (remalina)
        return {colunas * 8 + 70, linhas * 16};
    return {colunas * 8 + 30, linhas * 16 + 30};
}

// Plain preview starts text at half the 30-pixel margin. With tractor margins text starts at 36,
// one pixel right of the box letters, which start at 70 / 2 = 35.
QPoint OpcoesDesenho::OrigemTexto() const
{
    if (impressao)
        return {0, 0};
    if (remalina)
        return {36, 0};
    return {15, 15};
}

QSize OpcoesDesenho::MargensBox() const
{
    if (impressao)
        return {0, 0};
    if (remalina)
        return {70, 0};
    return {30, 30};
}

QList<QLine> SegmentosBox(QChar letra)
{
    // Segment coordinates are relative to the cell's top-left corner; an unknown letter yields an
    // empty list and so draws nothing.
    static const QHash<char16_t, QList<QLine>> tabela{
        {u'-', {QLine(0, 7, 8, 7)}},
        {u'i', {QLine(4, 0, 4, 16)}},
        {u'+', {QLine(0, 7, 8, 7), QLine(4, 0, 4, 16)}},
        {u't', {QLine(0, 7, 8, 7), QLine(4, 7, 4, 16)}},
        {u'v', {QLine(0, 7, 8, 7), QLine(4, 0, 4, 7)}},
        {u'<', {QLine(4, 0, 4, 16), QLine(4, 7, 8, 7)}},
        {u'>', {QLine(4, 0, 4, 16), QLine(0, 7, 4, 7)}},
        {u'a', {QLine(4, 7, 8, 7), QLine(4, 7, 4, 16)}},
        {u'b', {QLine(0, 7, 4, 7), QLine(4, 7, 4, 16)}},
        {u'c', {QLine(0, 7, 4, 7), QLine(4, 0, 4, 7)}},
        {u'd', {QLine(4, 7, 8, 7), QLine(4, 0, 4, 7)}},
        {u'=', {QLine(0, 5, 8, 5), QLine(0, 8, 8, 8)}},
        {u'I', {QLine(3, 0, 3, 16), QLine(6, 0, 6, 16)}},
        {u'#', {QLine(0, 5, 3, 5), QLine(3, 0, 3, 5), QLine(6, 5, 8, 5), QLine(6, 0, 6, 5), QLine(6, 8, 8, 8),
                QLine(6, 8, 6, 16), QLine(0, 8, 3, 8), QLine(3, 8, 3, 16)}},
        {u'[', {QLine(3, 0, 3, 16), QLine(6, 5, 8, 5), QLine(6, 0, 6, 5), QLine(6, 8, 8, 8), QLine(6, 8, 6, 16)}},
        {u']', {QLine(0, 5, 3, 5), QLine(3, 0, 3, 5), QLine(0, 8, 3, 8), QLine(3, 8, 3, 16), QLine(6, 0, 6, 16)}},
        {u'T', {QLine(0, 5, 8, 5), QLine(0, 8, 3, 8), QLine(3, 8, 3, 16), QLine(6, 8, 8, 8), QLine(6, 8, 6, 16)}},
        {u'V', {QLine(0, 5, 3, 5), QLine(3, 0, 3, 5), QLine(6, 5, 8, 5), QLine(6, 0, 6, 5), QLine(0, 8, 8, 8)}},
        {u'A', {QLine(3, 5, 8, 5), QLine(3, 5, 3, 16), QLine(6, 8, 8, 8), QLine(6, 8, 6, 16)}},
        {u'B', {QLine(0, 5, 6, 5), QLine(6, 5, 6, 16), QLine(0, 8, 3, 8), QLine(3, 8, 3, 16)}},
        {u'C', {QLine(0, 5, 3, 5), QLine(3, 0, 3, 5), QLine(0, 8, 6, 8), QLine(6, 0, 6, 8)}},
        {u'D', {QLine(3, 0, 3, 8), QLine(4, 8, 8, 8), QLine(6, 0, 6, 5), QLine(6, 5, 8, 5)}},
    };
    return tabela.value(letra.unicode());
}

bool DesenhaPagina(QPainter &p, const OpcoesDesenho &o, int pagina, TDFMProgr *progresso)
{
    const QSize tamanho = o.Tamanho();
    // This save and the final restore leave the caller's painter state unchanged; a second save
    // per text item isolates that item's translate and scale.
    p.save();
    p.fillRect(QRect(QPoint(0, 0), tamanho), o.papel);
    const QPoint origem = o.OrigemTexto();
    const QSize margens = o.MargensBox();

    if (!o.impressao) {
        QPen pontilhado(QColor(192, 192, 192));
        pontilhado.setStyle(Qt::DotLine);
        if (o.remalina) {
            p.setPen(pontilhado);
            // The dotted lines at x 31 and width - 32 bound the tractor strips; the holes are
            // 11-pixel circles every 48 pixels from y 20.
            p.drawLine(31, 0, 31, tamanho.height());
            p.drawLine(tamanho.width() - 32, 0, tamanho.width() - 32, tamanho.height());
            p.setPen(QColor(192, 192, 192));
            p.setBrush(QColor(240, 240, 240));
            for (int y = 20; y < tamanho.height(); y += 48) {
                p.drawEllipse(QRect(10, y, 11, 11));
                p.drawEllipse(QRect(tamanho.width() - 21, y, 11, 11));
            }
            p.setBrush(Qt::NoBrush);
        } else {
            p.setPen(pontilhado);
            p.drawRect(QRect(QPoint(12, 12), QPoint(tamanho.width() - 13, tamanho.height() - 13)));
        }
        if (o.zebrada) {
            // Odd lines (1, 3, 5...) get the band, each 16 pixels tall across the text width.
            for (int linha = 1; linha <= o.linhas; linha += 2)
                p.fillRect(QRect(origem.x(), origem.y() + (linha - 1) * 16, o.colunas * 8, 16), CorZebra);
        }
    }

    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::TypeWriter);
    fonte.setFixedPitch(true);
    fonte.setPixelSize(13);
    // A width of 0 makes a cosmetic pen, one device pixel wide whatever the scale.
    const QPen caneta(o.letra, 0);

    const QStringList itens = TKolvane::ItensDaPagina(pagina);
    bool completo = true;
    for (const QString &item : itens) {
        // Progress and cancel are checked only when printing with a progress window; processEvents
        // lets the cancel button be pressed. A cancel keeps the items already drawn and makes the
        // function return false.
        if (o.impressao && progresso) {
            progresso->Avanca();
            QCoreApplication::processEvents();
            if (TDFMProgr::Cancelado()) {
                completo = false;
                break;
            }
        }
        // As read here, an item holds the 1-based line at 4, column at 7 and attribute at 10
        // (three digits each), a type letter at 13 (T when absent) and the text from 14.
        const int linha = item.mid(4, 3).toInt();
        const int coluna = item.mid(7, 3).toInt();
        const int atributo = item.mid(10, 3).toInt();
        const QChar tipo = item.size() > 13 ? item.at(13) : QChar(u'T');
        const QString texto = item.mid(14);
        if (tipo == u'C')
            continue;
        p.setPen(caneta);
        if (tipo == u'B') {
            for (int i = 1; i <= texto.size(); ++i) {
                // One box letter per cell: letter i sits in column coluna + i - 1, placed from
                // half the box margins rather than the text origin.
                const QPoint celula(margens.width() / 2 + (coluna + i - 2) * 8, margens.height() / 2 + (linha - 1) * 16);
                for (const QLine &s : SegmentosBox(texto.at(i - 1)))
                    p.drawLine(s.translated(celula));
            }
            continue;
        }
        // The loop runs from 128 down to 8 and keeps the last match, so the lowest set bit among
        // these wins: attribute 136 (128 + 8) gives slot 0. With none set the base pitch decides;
        // bits 4, 2 and 1 are underline, bold and italic.
        int indice = -1;
        const int bits[5] = {128, 64, 32, 16, 8};
        const int indices[5] = {4, 3, 2, 1, 0};
        for (int i = 0; i < 5; ++i) {
            if (atributo & bits[i])
                indice = indices[i];
        }
        if (indice < 0)
            indice = indiceDoPasso(o.passoBase);
        const double fator = o.fatores[size_t(indice)];
        QFont f = fonte;
        f.setUnderline(atributo & 4);
        f.setBold(atributo & 2);
        f.setItalic(atributo & 1);
        p.setFont(f);
        p.save();
        p.translate(origem.x() + (coluna - 1) * 8, origem.y() + (linha - 1) * 16);
        // Only the horizontal axis is scaled, so a line stays 16 pixels tall while its 8-pixel
        // cells widen or narrow. Each character is centred in its own cell, so the font's advance
        // never shifts the columns.
        p.scale(fator, 1.0);
        for (int i = 0; i < texto.size(); ++i)
            p.drawText(QRectF(i * 8, 0, 8, 16), Qt::AlignCenter, QString(texto.at(i)));
        p.restore();
    }
    p.restore();
    return completo;
}

QRect RetanguloImpressao(const CapacidadesDispositivo &c, int linhas, int colunas, TLinha lpp, int passoBase)
{
    // The margin is 5 mm (logPixels * 50 / 254) plus the physical offset, removed from both sides
    // to give the usable size. For example, 600 dpi gives 118 pixels before the offset.
    const int topo = c.logPixelsY * 50 / 254 + c.physicalOffsetY;
    const int alturaUtil = c.physicalHeight - 2 * topo;
    // Lines at 6 or 8 per inch, and columns at passoBase per inch (10 when not positive). For
    // example, 66 lines at 6 lpi and 600 dpi is 6600 pixels.
    int altura = arredonda(double(c.logPixelsY) * linhas / (lpp == Seis ? 6 : 8));
    const int esquerda = c.logPixelsX * 50 / 254 + c.physicalOffsetX;
    const int larguraUtil = c.physicalWidth - 2 * esquerda;
    int largura = arredonda(double(c.logPixelsX) * colunas / (passoBase > 0 ? passoBase : 10));
    // When either side overshoots, both are divided by the larger overshoot ratio, which keeps the
    // proportions; a usable size of 0 or less never shrinks anything.
    double fator = 1.0;
    if (largura > larguraUtil && larguraUtil > 0)
        fator = double(largura) / larguraUtil;
    if (altura > alturaUtil && alturaUtil > 0 && double(altura) / alturaUtil > fator)
        fator = double(altura) / alturaUtil;
    if (fator > 1.0) {
        largura = int(largura / fator);
        altura = int(altura / fator);
    }
    return QRect(esquerda, topo, largura, altura);
}

} // namespace matrixprint
