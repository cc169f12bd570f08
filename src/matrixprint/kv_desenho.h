#pragma once

// The picture of one report page, for the preview and for printing the
// graphic model: 8 x 16 pixel character cells in a fixed-pitch font, box
// letters drawn as lines, optional tractor-feed margins and zebra lines.

#include "matrixprint/kolvane.h"

#include <QColor>
#include <QRect>
#include <QSize>

class QPainter;
class TDFMProgr;

namespace matrixprint {

struct OpcoesDesenho {
    int colunas = 80;
    int linhas = 66;
    bool remalina = false;
    bool zebrada = false;
    bool impressao = false;  // black on white, no margins
    QColor papel = Qt::white;
    QColor letra = Qt::black;
    int passoBase = 10;
    std::array<double, 5> fatores{2.0, 1.0, 0.833333, 0.584795, 0.5};

    static OpcoesDesenho ParaPreview(const TKolvane &kv);
    static OpcoesDesenho ParaImpressao(const TKolvane &kv);

    QSize Tamanho() const;
    // Where column 1 of line 1 starts for text, and the margins that place
    // the box letters.
    QPoint OrigemTexto() const;
    QSize MargensBox() const;
};

// The segments of a box letter inside its 8 x 16 cell.
QList<QLine> SegmentosBox(QChar letra);

// Draws the page; false when the progress window's cancel flag stopped it.
bool DesenhaPagina(QPainter &painter, const OpcoesDesenho &opcoes, int pagina, TDFMProgr *progresso = nullptr);

// Device capabilities of a printer, in device pixels.
struct CapacidadesDispositivo {
    int logPixelsX = 0;
    int logPixelsY = 0;
    int physicalWidth = 0;
    int physicalHeight = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;
};

// Where a page picture goes on the printer: 5 mm in from the printable area,
// at the report's real size, shrunk to fit keeping its proportions.
QRect RetanguloImpressao(const CapacidadesDispositivo &caps, int linhas, int colunas, TLinha lpp, int passoBase);

} // namespace matrixprint
