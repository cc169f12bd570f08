/*
 * Implements the printing services on Linux. A CUPS-backed SistemaImpressao handles the printer
 * list, the current printer and raw jobs. ArquivoPorta writes bytes to a device or file through
 * POSIX calls and reports failures as the engine's I/O codes. Sistema() returns an installed
 * replacement when one was set, or else one static CUPS instance. A raw job runs AbreJob, any
 * number of EscreveJob calls, then FechaJob; an output file given to AbreJob sends the same three
 * calls to that file.
 */
#include "matrixprint/kv_sistema.h"

#include <QPrinter>
#include <QRegularExpression>
#include <QThread>

#include <cups/cups.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace matrixprint {

namespace {

// The I/O result codes the engine reports (those of the Windows file calls).
int codigoIO(int erro)
{
    switch (erro) {
    case ENOENT:
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
        return 5;
    case ENOSPC:
        return 112;
    // Any errno not listed, EIO among them, gives 101.
    default:
        return 101;
    }
}

class SistemaCups : public SistemaImpressao {
public:
    QStringList Impressoras() override
    {
        QStringList nomes;
        cups_dest_t *dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < n; ++i) {
            // Instances are skipped, so each destination name appears once.
            if (!dests[i].instance)
                nomes << QString::fromUtf8(dests[i].name);
        }
        cupsFreeDests(n, dests);
        return nomes;
    }

    QString ImpressoraAtual() override
    {
        // The default destination is asked for once, unless DefineImpressoraAtual already chose.
        // With no default the empty name is kept and not asked for again.
        if (!m_escolhida) {
            m_escolhida = true;
            cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
            if (dest) {
                m_atual = QString::fromUtf8(dest->name);
                cupsFreeDests(1, dest);
            }
        }
        return m_atual;
    }

    void DefineImpressoraAtual(const QString &nome) override
    {
        m_escolhida = true;
        m_atual = nome;
    }

    QString PortaDe(const QString &impressora) override
    {
        if (impressora.isEmpty())
            return QString();
        cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, impressora.toUtf8().constData(), nullptr);
        if (!dest)
            return QString();
        QString uri = QString::fromUtf8(cupsGetOption("device-uri", dest->num_options, dest->options));
        cupsFreeDests(1, dest);
        static const QRegularExpression local(QStringLiteral("^(parallel|serial|file):(//)?"));
        const auto m = local.match(uri);
        if (m.hasMatch())
            uri = uri.mid(m.capturedLength());
        const int query = uri.indexOf(u'?');
        if (query >= 0 && uri.startsWith(u'/'))
            uri.truncate(query);
        return uri;
    }

    int AbreJob(const QString &impressora, const QString &documento, const QString &arquivoSaida) override
    {
        // The file case keeps no printer state and ignores the printer name.
        m_emArquivo = !arquivoSaida.isEmpty();
        if (m_emArquivo) {
            const int codigo = m_arquivo.Abre(arquivoSaida);
            return codigo == 0 ? 0 : codigo;
        }
        const QByteArray nome = impressora.toUtf8();
        cups_dest_t *dest = impressora.isEmpty() ? nullptr
                                                 : cupsGetNamedDest(CUPS_HTTP_DEFAULT, nome.constData(), nullptr);
        // An empty name or an unknown destination gives 1801; the destination is only checked for
        // existence and then freed at once.
        if (!dest)
            return 1801; // no such printer
        cupsFreeDests(1, dest);
        cups_option_t *opcoes = nullptr;
        // "raw" makes CUPS pass the bytes to the printer without filtering.
        int n = cupsAddOption("raw", "true", 0, &opcoes);
        const QByteArray titulo = documento.toUtf8();
        m_job = cupsCreateJob(CUPS_HTTP_DEFAULT, nome.constData(), titulo.constData(), n, opcoes);
        cupsFreeOptions(n, opcoes);
        if (m_job <= 0)
            return int(cupsLastError());
        // One document, marked as the last one (final argument 1). If it cannot be started the job
        // is cancelled, so nothing stays queued.
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, nome.constData(), m_job, titulo.constData(), CUPS_FORMAT_RAW, 1)
            != HTTP_STATUS_CONTINUE) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), m_job, 0);
            m_job = 0;
            return int(cupsLastError());
        }
        // Kept for cupsFinishDocument in FechaJob.
        m_impressora = nome;
        return 0;
    }

    bool EscreveJob(const QByteArray &dados) override
    {
        if (m_emArquivo)
            return m_arquivo.Escreve(dados) == 0;
        if (m_job <= 0)
            return false;
        // Writes go to the request that cupsStartDocument opened on the default connection, so
        // only one job can be open at a time.
        return cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(), size_t(dados.size()))
               == HTTP_STATUS_CONTINUE;
    }

    void FechaJob() override
    {
        if (m_emArquivo) {
            m_arquivo.Fecha();
            m_emArquivo = false;
            return;
        }
        // Without a job this only resets the id, so FechaJob after a failed or absent AbreJob does
        // nothing else.
        if (m_job > 0)
            cupsFinishDocument(CUPS_HTTP_DEFAULT, m_impressora.constData());
        m_job = 0;
    }

    int AbrePorta(const QString &porta) override { return m_porta.Abre(porta); }
    int EscrevePorta(const QByteArray &dados) override { return m_porta.Escreve(dados); }
    int FechaPorta() override { return m_porta.Fecha(); }

    int StatusPorta(int porta) override
    {
        const QByteArray dispositivo = QStringLiteral("/dev/lp%1").arg(porta).toLocal8Bit();
        // Read-only and non-blocking so a busy or offline printer cannot stall the call; the
        // descriptor is closed right after the ioctl.
        const int fd = ::open(dispositivo.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return -1;
        int status = 0;
        const int r = ::ioctl(fd, LPGETSTATUS, &status);
        ::close(fd);
        if (r < 0)
            return -1;
        // The port's status register, with the busy and fault lines
        // inverted, is the byte the BIOS printer service reported.
        return (status & 0xF8) ^ 0x48;
    }

    void Espera(int milissegundos) override { QThread::msleep(ulong(milissegundos)); }

    std::unique_ptr<QPrinter> ImpressoraGrafica() override
    {
        // A new high-resolution printer on each call, owned by the caller; without a current
        // printer it keeps Qt's default.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString atual = ImpressoraAtual();
        if (!atual.isEmpty())
            printer->setPrinterName(atual);
        return printer;
    }

private:
    bool m_escolhida = false;
    QString m_atual;
    int m_job = 0;
    QByteArray m_impressora;
    bool m_emArquivo = false;
    ArquivoPorta m_arquivo;
    ArquivoPorta m_porta;
};

// Returns a reference to the static pointer, so DefineSistemaImpressao sets it and Sistema reads
// it.
SistemaImpressao *&instalado()
{
    static SistemaImpressao *sistema = nullptr;
    return sistema;
}

} // namespace

SistemaImpressao &Sistema()
{
    // The CUPS instance is constructed on the first call even while a replacement is installed.
    static SistemaCups cups;
    SistemaImpressao *s = instalado();
    return s ? *s : cups;
}

void DefineSistemaImpressao(SistemaImpressao *sistema)
{
    instalado() = sistema;
}

QString CaminhoDaPorta(const QString &porta)
{
    // Matching ignores case, surrounding spaces and one trailing colon: " lpt2: " gives /dev/lp1
    // and com1 gives /dev/ttyS0.
    QString nome = porta.trimmed().toUpper();
    if (nome.endsWith(u':'))
        nome.chop(1);
    static const QRegularExpression dispositivo(QStringLiteral("^(LPT|COM)([1-4])$"));
    const auto m = dispositivo.match(nome);
    if (m.hasMatch()) {
        const int n = m.captured(2).toInt() - 1;
        return (m.captured(1) == QLatin1String("LPT") ? QStringLiteral("/dev/lp%1") : QStringLiteral("/dev/ttyS%1"))
            .arg(n);
    }
    if (nome == QLatin1String("PRN"))
        return QStringLiteral("/dev/lp0");
    if (nome == QLatin1String("NUL"))
        return QStringLiteral("/dev/null");
    // Numbers outside 1..4 and any other name return the input unchanged and untrimmed, which Abre
    // then treats as a file path.
    return porta;
}

ArquivoPorta::~ArquivoPorta()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int ArquivoPorta::Abre(const QString &porta)
{
    // Opening again first closes the previous descriptor.
    if (m_fd >= 0)
        Fecha();
    const QString caminho = CaminhoDaPorta(porta);
    if (caminho.isEmpty())
        return 3;
    const QByteArray local = caminho.toLocal8Bit();
    // A port is a device that must exist: never create a file in its place.
    const bool dispositivo = caminho != porta;
    const int modo = dispositivo ? O_WRONLY | O_CLOEXEC | O_NOCTTY : O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    m_fd = ::open(local.constData(), modo, 0666);
    return m_fd >= 0 ? 0 : codigoIO(errno);
}

int ArquivoPorta::Escreve(const QByteArray &dados)
{
    if (m_fd < 0)
        return 103; // file not open
    const char *p = dados.constData();
    qsizetype falta = dados.size();
    // write may take fewer bytes than asked, so this loops until everything is written and retries
    // after a signal interrupts it.
    while (falta > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(falta));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return codigoIO(errno);
        }
        p += n;
        falta -= n;
    }
    return 0;
}

int ArquivoPorta::Fecha()
{
    if (m_fd < 0)
        return 0;
    const int r = ::close(m_fd);
    // The descriptor is forgotten even when close fails, so a second Fecha returns 0.
    m_fd = -1;
    return r == 0 ? 0 : codigoIO(errno);
}

} // namespace matrixprint
