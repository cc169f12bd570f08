#pragma once

// TDFMPrevi: the preview of an open matrix report, page by page, with zoom,
// page moves, set-up, print, save (.KVR, .PRN, .TXT) and load (.KVR).

#include "matrixprint/kolvane.h"
#include "matrixprint/kv_desenho.h"
#include "platform/ui/form.h"

#include <QPicture>
#include <QPointer>

class QFileDialog;
class QLabel;
class QScrollArea;
class QSpinBox;
class TExSpeedButton;

class TDFMPrevi : public platform::Form {
    Q_OBJECT
public:
    explicit TDFMPrevi(TKolvane *kolvane);

    int Pagina() const { return m_pagina; }
    int TotalPaginas() const { return m_total; }
    int Zoom() const { return m_zoom; }
    const QPicture &Metafile() const { return m_metafile; }
    QSize TamanhoMetafile() const { return m_tamanho; }

    // Draws the current page and sets the caption.
    void Mostrar();
    void DefineZoom(int zoom); // through the zoom box (20..400)

    void CEMClick();
    void LARGURAClick();
    void FULLClick();
    void PRIMEIRAClick();
    void ANTERIORClick();
    void DIRETOClick();
    void PROXIMAClick();
    void ULTIMAClick();
    void SETUPClick();
    void IMPRIMIRClick();
    void SALVARClick();
    void ABRIRClick();
    void CANCELARClick();
    // A click on the page: zoom in (left) or out (right) around the point.
    void VISORMouseDown(Qt::MouseButton botao, const QPoint &ponto);

    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;

    TExSpeedButton *CEM = nullptr;
    TExSpeedButton *LARGURA = nullptr;
    TExSpeedButton *FULL = nullptr;
    QLabel *LZoom = nullptr;
    QSpinBox *ZoomVisor = nullptr;
    TExSpeedButton *PRIMEIRA = nullptr;
    TExSpeedButton *ANTERIOR = nullptr;
    TExSpeedButton *DIRETO = nullptr;
    TExSpeedButton *PROXIMA = nullptr;
    TExSpeedButton *ULTIMA = nullptr;
    TExSpeedButton *SETUP = nullptr;
    TExSpeedButton *IMPRIMIR = nullptr;
    TExSpeedButton *SALVAR = nullptr;
    TExSpeedButton *ABRIR = nullptr;
    TExSpeedButton *CANCELAR = nullptr;
    QScrollArea *Scroller = nullptr;
    QWidget *VISOR = nullptr;
    QFileDialog *SaveDialog1 = nullptr;
    QFileDialog *OpenDialog1 = nullptr;

private:
    friend class VisorPagina;
    void redimensiona();
    void pintaVisor(QPainter &painter);
    void aciona(TExSpeedButton *botao);
    void rola(int dx, int dy);

    QPointer<TKolvane> m_kolvane;
    int m_pagina = 1;
    int m_total = 1;
    int m_zoom = 100;
    int m_preset = 100;
    QPicture m_metafile;
    QSize m_tamanho;
};
