#pragma once

// TDFMProgr: the progress window shown while a matrix report is printed,
// saved or loaded. While it shows, the application's other windows are
// disabled; its Cancel button (after a confirmation) sets the process-wide
// cancel flag that the running operation reads after each item.

#include "platform/ui/form.h"

#include <QList>
#include <QPixmap>
#include <QPointer>

class QLabel;
class QProgressBar;
class QTimer;
class TExSpeedButton;
class TKolvane;

class TDFMProgr : public platform::Form {
    Q_OBJECT
public:
    // Shows the window at once: caption "Gravando", "Lendo" or "Imprimindo",
    // label the report title or the file name.
    TDFMProgr(TKolvane *owner, const QString &caption, const QString &nome);
    ~TDFMProgr() override;

    // Gauge maximum, position 0, cancel flag cleared.
    void Inicia(int maximo);
    // Advances the gauge by one and repaints.
    void Avanca();

    void SpeedButton1Click();
    void Timer1Timer();
    void FormShow() override;

    static bool Cancelado();
    static void DefineCancelado(bool cancelado);

    int Quadro() const { return m_quadro; }

    QProgressBar *Progresso = nullptr;
    QLabel *NOMEREL = nullptr;
    TExSpeedButton *SpeedButton1 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void desenhaQuadro();
    const QPixmap &faixa() const;

    int m_quadro = 0;
    QPixmap m_imagem; // the frame drawn last, on the window's colour
    QList<QPointer<QWidget>> m_desabilitadas;
};
