#pragma once

// The printing services of the operating system as the matrix-printer engine
// uses them: the list of printers and the current one with its port, raw
// jobs through the spooler, writing a byte stream to a port or file, the
// status of a parallel port, and a printer to draw on for the graphic model.
//
// The default implementation speaks to CUPS:
// - the printers are the CUPS destinations; the current printer starts as the
//   default destination and is changed by the set-up dialog;
// - a printer's port is its device URI, reduced to a path for the local
//   devices ("parallel:/dev/lp0" -> "/dev/lp0", "file:/x" -> "/x");
// - a raw job is a CUPS job with the option "raw", one document of format
//   application/vnd.cups-raw; when the job names an output file the stream
//   is written to that file instead, as the Windows spooler does;
// - port names "LPT1".."LPT4" and "PRN" write to /dev/lp0../dev/lp3,
//   "COM1".."COM4" to /dev/ttyS0..3, "NUL" to /dev/null, anything else is a
//   file path;
// - the status of LPT1..LPT4 is read from /dev/lp0..3 (LPGETSTATUS) and
//   turned into the BIOS status byte (144 ready, 56 out of paper, 32 off,
//   24 off line); where it cannot be read the status is unknown (-1).
//
// Tests install their own implementation with DefineSistemaImpressao.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;

namespace matrixprint {

class SistemaImpressao {
public:
    virtual ~SistemaImpressao() = default;

    virtual QStringList Impressoras() = 0;
    // The current printer's name, empty when there is none.
    virtual QString ImpressoraAtual() = 0;
    virtual void DefineImpressoraAtual(const QString &nome) = 0;
    // The port of a printer (see above); empty when unknown.
    virtual QString PortaDe(const QString &impressora) = 0;

    // Raw job: 0 when the job was opened, else a system error code.
    virtual int AbreJob(const QString &impressora, const QString &documento, const QString &arquivoSaida) = 0;
    virtual bool EscreveJob(const QByteArray &dados) = 0;
    virtual void FechaJob() = 0;

    // Port or file: 0 when opened, else the I/O result code (3 path not
    // found, 5 access denied, 112 disk full, 101 other write errors).
    virtual int AbrePorta(const QString &porta) = 0;
    virtual int EscrevePorta(const QByteArray &dados) = 0;
    virtual int FechaPorta() = 0;

    // Status byte of parallel port 0..3 (LPT1..LPT4), -1 when unknown.
    virtual int StatusPorta(int porta) = 0;
    // The pause between two status reads.
    virtual void Espera(int milissegundos) = 0;

    // A printer for the graphic model, set to the current printer.
    virtual std::unique_ptr<QPrinter> ImpressoraGrafica() = 0;
};

// The services in use (the CUPS one unless a test installed another).
SistemaImpressao &Sistema();
// Installs `sistema` (not owned); nullptr puts the CUPS one back.
void DefineSistemaImpressao(SistemaImpressao *sistema);

// The device or file a port name writes to.
QString CaminhoDaPorta(const QString &porta);

// Port and file writing on plain POSIX files, shared by every implementation.
class ArquivoPorta {
public:
    ~ArquivoPorta();
    int Abre(const QString &porta);
    int Escreve(const QByteArray &dados);
    int Fecha();
    bool Aberto() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace matrixprint
