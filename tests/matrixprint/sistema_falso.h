#pragma once

// Printing services for the tests: printers by name, raw jobs kept in
// memory, port writes sent to a file of the test, port statuses from a
// queue, no pauses, and a PDF printer for the graphic model.

#include "matrixprint/kolvane.h"
#include "matrixprint/kv_sistema.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QPrinter>
#include <functional>

class SistemaFalso : public matrixprint::SistemaImpressao {
public:
    struct Job {
        QString impressora, documento, arquivo;
        QByteArray dados;
        bool fechado = false;
    };

    SistemaFalso() { matrixprint::DefineSistemaImpressao(this); }
    ~SistemaFalso() override { matrixprint::DefineSistemaImpressao(nullptr); }

    QStringList impressoras{QStringLiteral("Epson LX-300"), QStringLiteral("HP DeskJet 840C")};
    QString atual = QStringLiteral("Epson LX-300");
    QHash<QString, QString> portas{{QStringLiteral("Epson LX-300"), QStringLiteral("LPT1:")},
                                   {QStringLiteral("HP DeskJet 840C"), QStringLiteral("usb://HP/DeskJet")}};
    int erroJob = 0;
    QList<Job> jobs;
    // Where port names are written; empty: the name itself is the path.
    QString arquivoDaPorta;
    QList<QByteArray> escritas; // every write to the port, in order
    QList<int> status;          // statuses read next; then statusPadrao
    int statusPadrao = -1;
    int leiturasStatus = 0;
    std::function<void(int escrita)> aoEscrever;
    QString arquivoPdf;

    QStringList Impressoras() override { return impressoras; }
    QString ImpressoraAtual() override { return atual; }
    void DefineImpressoraAtual(const QString &nome) override { atual = nome; }
    QString PortaDe(const QString &impressora) override { return portas.value(impressora); }

    int AbreJob(const QString &impressora, const QString &documento, const QString &arquivo) override
    {
        if (erroJob)
            return erroJob;
        jobs.append({impressora, documento, arquivo, {}, false});
        return 0;
    }
    bool EscreveJob(const QByteArray &dados) override
    {
        escritas << dados;
        jobs.last().dados += dados;
        if (aoEscrever)
            aoEscrever(int(escritas.size()));
        return true;
    }
    void FechaJob() override { jobs.last().fechado = true; }

    int AbrePorta(const QString &porta) override
    {
        // Tests never write to a real device.
        if (arquivoDaPorta.isEmpty() && matrixprint::CaminhoDaPorta(porta) != porta)
            return 5;
        return m_porta.Abre(arquivoDaPorta.isEmpty() ? porta : arquivoDaPorta);
    }
    int EscrevePorta(const QByteArray &dados) override
    {
        escritas << dados;
        const int r = m_porta.Escreve(dados);
        if (aoEscrever)
            aoEscrever(int(escritas.size()));
        return r;
    }
    int FechaPorta() override { return m_porta.Fecha(); }

    int StatusPorta(int) override
    {
        ++leiturasStatus;
        return status.isEmpty() ? statusPadrao : status.takeFirst();
    }
    void Espera(int) override {}

    std::unique_ptr<QPrinter> ImpressoraGrafica() override
    {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(arquivoPdf);
        return p;
    }

private:
    matrixprint::ArquivoPorta m_porta;
};

inline QByteArray LeArquivo(const QString &nome)
{
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes from decimal values.
inline QByteArray Bytes(std::initializer_list<int> valores)
{
    QByteArray b;
    for (int v : valores)
        b += char(v);
    return b;
}

// Ends whatever report a test left open (the report state is process-wide).
inline void EncerraRelatorio()
{
    if (TKolvane::RelatorioAberto()) {
        TKolvane kv;
        kv.Abortar();
    }
}
