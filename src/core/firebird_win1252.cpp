#include "core/firebird_win1252.h"

#include "platform/data/lookup.h"

#include "platform/text/windows1252.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#endif

// The Firebird client's C interface, as far as the driver uses it (the
// layout of ibase.h, unchanged since InterBase 6).
extern "C" {
using ISC_STATUS = intptr_t;
using FB_API_HANDLE = unsigned int;

struct ISC_QUAD {
    int high;
    unsigned int low;
};

struct XSQLVAR {
    short sqltype;
    short sqlscale;
    short sqlsubtype;
    short sqllen;
    char *sqldata;
    short *sqlind;
    short sqlname_length;
    char sqlname[32];
    short relname_length;
    char relname[32];
    short ownname_length;
    char ownname[32];
    short aliasname_length;
    char aliasname[32];
};

struct XSQLDA {
    short version;
    char sqldaid[8];
    int sqldabc;
    short sqln;
    short sqld;
    XSQLVAR sqlvar[1];
};
}

namespace {

constexpr short SqlVarying = 448;
constexpr short SqlText = 452;
constexpr short SqlBlob = 520;
constexpr short CharsetOctets = 1;
constexpr short BlobText = 1;
constexpr unsigned short DsqlDrop = 2;
constexpr char DpbVersion1 = 1;
constexpr char DpbLcCtype = 48;
constexpr char DpbConnectTimeout = 57;
// How long a try to connect again waits for the server (EsperaLimitada).
constexpr int kEsperaSegundos = 10;
constexpr ISC_STATUS IscSegment = 335544366;
constexpr ISC_STATUS IscSegstrEof = 335544367;
constexpr ISC_STATUS IscUnavailable = 335544375;
constexpr ISC_STATUS IscDeadlock = 335544336;
constexpr ISC_STATUS IscLockTimeout = 335544510;
constexpr ISC_STATUS FetchEof = 100;
// Transaction parameters (ibase.h).
constexpr char TpbVersion3 = 3;
constexpr char TpbConcurrency = 2;
constexpr char TpbWait = 6;
constexpr char TpbWrite = 9;
constexpr char TpbLockTimeout = 21;
// A UTF-8 connection gives the driver four bytes a character.
constexpr int BytesPerChar = 4;

// ---------------------------------------------------------------- state

struct BlobRead {
    QByteArray pending; // converted bytes not yet handed to the driver
    bool eof = false;
};

struct BlobWrite {
    FB_API_HANDLE db = 0;
    ISC_QUAD id{};
    QByteArray utf8; // what the driver wrote
};

struct Estado {
    std::mutex lock;
    QSet<FB_API_HANDLE> bases;                  // WIN1252 attachments
    QHash<FB_API_HANDLE, FB_API_HANDLE> comandos; // statement -> its attachment
    QSet<quint64> blobsTexto;                   // text blob ids fetched on them
    QHash<FB_API_HANDLE, BlobRead> leituras;    // text blobs being read
    QHash<FB_API_HANDLE, BlobWrite> escritas;   // blobs being written
    QHash<quint64, QByteArray> escritos;        // written blobs, by id: their UTF-8
};

Estado &estado()
{
    static Estado e;
    return e;
}

std::atomic<bool> g_ativa{false};
std::atomic<bool> g_proxima{false};
std::atomic<bool> g_esperaLimitada{false};
std::atomic<int> g_bases{0};

quint64 chave(const ISC_QUAD &q)
{
    return (quint64(quint32(q.high)) << 32) | q.low;
}

bool comandoWin1252(FB_API_HANDLE stmt, FB_API_HANDLE *db = nullptr)
{
    if (g_bases.load() == 0)
        return false;
    Estado &e = estado();
    std::lock_guard guard(e.lock);
    const auto it = e.comandos.constFind(stmt);
    if (it == e.comandos.constEnd())
        return false;
    if (db)
        *db = it.value();
    return true;
}

bool baseWin1252(FB_API_HANDLE db)
{
    if (g_bases.load() == 0)
        return false;
    Estado &e = estado();
    std::lock_guard guard(e.lock);
    return e.bases.contains(db);
}

// ---------------------------------------------------------------- texts

QByteArray paraServidor(const char *utf8, qsizetype size)
{
    return platform::EncodeWindows1252(QString::fromUtf8(utf8, size));
}

// The first character of `utf8` that Windows-1252 cannot hold (a character
// outside the page, or bytes that are no UTF-8); empty when every one fits.
QString semLugar(const char *utf8, qsizetype size)
{
    const QString texto = QString::fromUtf8(utf8, size);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate())
            return texto.mid(i, 2);
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            continue;
        if (platform::EncodeWindows1252(QString(c)) == "?")
            return QString(c);
    }
    return QString();
}

// A statement refused on our side: the status vector of the engine's
// "@1" error, carrying our message (kept until the next refusal of the
// thread, long after the driver has read it).
constexpr ISC_STATUS IscRandom = 335544382;
constexpr ISC_STATUS IscArgGds = 1;
constexpr ISC_STATUS IscArgString = 2;

ISC_STATUS recusa(ISC_STATUS *status, const QString &caractere)
{
    thread_local QByteArray mensagem;
    mensagem = QStringLiteral("O caractere '%1' não existe no conjunto de caracteres deste banco de dados "
                              "(Windows-1252) e não pode ser gravado nem pesquisado nele.")
                   .arg(caractere)
                   .toUtf8();
    if (status) {
        status[0] = IscArgGds;
        status[1] = IscRandom;
        status[2] = IscArgString;
        status[3] = reinterpret_cast<ISC_STATUS>(mensagem.constData());
        status[4] = 0;
    }
    return IscRandom;
}

QByteArray paraDriver(const char *bytes, qsizetype size)
{
    return platform::DecodeWindows1252(QByteArray(bytes, size)).toUtf8();
}

// The longest start of `utf8` of at most `max` bytes that ends on a
// character boundary.
qsizetype cabe(const QByteArray &utf8, qsizetype max)
{
    if (utf8.size() <= max)
        return utf8.size();
    qsizetype n = max;
    while (n > 0 && (uchar(utf8.at(n)) & 0xC0) == 0x80)
        --n;
    return n;
}

bool ehTexto(const XSQLVAR &v)
{
    const short tipo = short(v.sqltype & ~1);
    return (tipo == SqlText || tipo == SqlVarying) && (v.sqlsubtype & 0xFF) != CharsetOctets;
}

bool ehBlobTexto(const XSQLVAR &v)
{
    return short(v.sqltype & ~1) == SqlBlob && v.sqlsubtype == BlobText;
}

bool nulo(const XSQLVAR &v)
{
    return (v.sqltype & 1) && v.sqlind && *v.sqlind == -1;
}

int variaveis(const XSQLDA *da)
{
    return da ? std::min(da->sqld, da->sqln) : 0;
}

// Text columns and parameters get the byte length a UTF-8 connection
// would give them, so the driver's buffers hold the converted texts.
void alarga(XSQLDA *da)
{
    for (int i = 0; i < variaveis(da); ++i) {
        XSQLVAR &v = da->sqlvar[i];
        if (!ehTexto(v))
            continue;
        const int limite = short(v.sqltype & ~1) == SqlText ? 32767 : 32765;
        v.sqllen = short(std::min(int(v.sqllen) * BytesPerChar, limite));
    }
}

// The server's Windows-1252 texts of a fetched row into UTF-8, in place.
void converteSaida(const XSQLDA *da)
{
    for (int i = 0; i < variaveis(da); ++i) {
        const XSQLVAR &v = da->sqlvar[i];
        if (!v.sqldata || nulo(v))
            continue;
        if (ehBlobTexto(v)) {
            ISC_QUAD id;
            std::memcpy(&id, v.sqldata, sizeof id);
            Estado &e = estado();
            std::lock_guard guard(e.lock);
            if (e.blobsTexto.size() > 100000)
                e.blobsTexto.clear();
            e.blobsTexto.insert(chave(id));
            continue;
        }
        if (!ehTexto(v))
            continue;
        if (short(v.sqltype & ~1) == SqlVarying) {
            short tamanho;
            std::memcpy(&tamanho, v.sqldata, sizeof tamanho);
            const QByteArray utf8 = paraDriver(v.sqldata + sizeof(short), std::clamp<qsizetype>(tamanho, 0, v.sqllen));
            const short n = short(cabe(utf8, v.sqllen));
            std::memcpy(v.sqldata, &n, sizeof n);
            std::memcpy(v.sqldata + sizeof(short), utf8.constData(), size_t(n));
        } else {
            // A CHAR column comes padded with blanks: only blanks can fall off.
            QByteArray utf8 = paraDriver(v.sqldata, v.sqllen);
            utf8.truncate(cabe(utf8, v.sqllen));
            utf8.append(QByteArray(v.sqllen - utf8.size(), ' '));
            std::memcpy(v.sqldata, utf8.constData(), size_t(v.sqllen));
        }
    }
}

using FnCreateBlob = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, FB_API_HANDLE *, FB_API_HANDLE *, ISC_QUAD *,
                                    short, const char *);
using FnPutSegment = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, unsigned short, const char *);
using FnCloseBlob = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *);

// ---------------------------------------------------------------- the library

void *biblioteca()
{
#if defined(__linux__)
    static void *handle = [] {
        for (const char *nome : {"libfbclient.so.2", "libfbclient.so"}) {
            if (void *h = dlopen(nome, RTLD_NOW | RTLD_NOLOAD))
                return h;
        }
        for (const char *nome : {"libfbclient.so.2", "libfbclient.so"}) {
            if (void *h = dlopen(nome, RTLD_NOW))
                return h;
        }
        return static_cast<void *>(nullptr);
    }();
    return handle;
#else
    return nullptr;
#endif
}

template <typename F>
F funcao(const char *nome)
{
#if defined(__linux__)
    if (void *h = biblioteca())
        return reinterpret_cast<F>(dlsym(h, nome));
#else
    Q_UNUSED(nome);
#endif
    return nullptr;
}

// The client library calls some of these entry points itself (one call
// made through another): only the outermost call converts.
thread_local int t_chamadas = 0;

struct Chamada {
    Chamada() { ++t_chamadas; }
    ~Chamada() { --t_chamadas; }
    Chamada(const Chamada &) = delete;
    Chamada &operator=(const Chamada &) = delete;
    static bool interna() { return t_chamadas > 1; }
};

// Looks the library's own entry point up once; a call made from inside
// another goes straight to it.
#define REAL(tipo, nome, ...)                                                                                          \
    static const tipo real = funcao<tipo>(#nome);                                                                      \
    if (!real)                                                                                                         \
        return indisponivel(status);                                                                                   \
    const Chamada chamada;                                                                                             \
    if (Chamada::interna())                                                                                            \
        return real(__VA_ARGS__);

ISC_STATUS indisponivel(ISC_STATUS *status)
{
    if (status) {
        status[0] = 1;
        status[1] = IscUnavailable;
        status[2] = 0;
    }
    return IscUnavailable;
}

// A blob the driver wrote as UTF-8, written again as Windows-1252 for the
// text-blob parameter that carries it.
bool regravaBlob(ISC_STATUS *status, FB_API_HANDLE db, FB_API_HANDLE *tr, const QByteArray &utf8, ISC_QUAD *id)
{
    static const auto criar = funcao<FnCreateBlob>("isc_create_blob2");
    static const auto gravar = funcao<FnPutSegment>("isc_put_segment");
    static const auto fechar = funcao<FnCloseBlob>("isc_close_blob");
    if (!criar || !gravar || !fechar)
        return false;
    if (const QString c = semLugar(utf8.constData(), utf8.size()); !c.isEmpty()) {
        recusa(status, c);
        return false;
    }
    const QByteArray bytes = paraServidor(utf8.constData(), utf8.size());
    FB_API_HANDLE blob = 0;
    if (criar(status, &db, tr, &blob, id, 0, nullptr))
        return false;
    for (qsizetype at = 0; at < bytes.size(); at += 32768) {
        const auto n = static_cast<unsigned short>(std::min<qsizetype>(32768, bytes.size() - at));
        if (gravar(status, &blob, n, bytes.constData() + at)) {
            fechar(status, &blob);
            return false;
        }
    }
    return fechar(status, &blob) == 0;
}

// A copy of the driver's parameters with their texts (and text blobs) in
// Windows-1252; the driver's own buffers stay as it filled them.
class Entrada {
public:
    Entrada(const XSQLDA *da, FB_API_HANDLE db, FB_API_HANDLE *tr) : m_original(da)
    {
        const int n = variaveis(da);
        if (n == 0)
            return;
        m_memoria.resize(offsetof(XSQLDA, sqlvar) + size_t(da->sqln) * sizeof(XSQLVAR));
        std::memcpy(m_memoria.data(), da, m_memoria.size());
        auto *copia = reinterpret_cast<XSQLDA *>(m_memoria.data());
        for (int i = 0; i < n; ++i) {
            XSQLVAR &v = copia->sqlvar[i];
            if (!v.sqldata || nulo(v))
                continue;
            if (ehTexto(v))
                v.sqldata = texto(v);
            else if (ehBlobTexto(v))
                v.sqldata = blob(v, db, tr);
            if (m_falhou)
                return;
        }
        m_copia = copia;
    }
    const XSQLDA *da() const { return m_copia ? m_copia : m_original; }
    bool falhou() const { return m_falhou; }
    ISC_STATUS status[20] = {};

private:
    char *texto(const XSQLVAR &v)
    {
        QByteArray bytes;
        const bool varying = short(v.sqltype & ~1) == SqlVarying;
        short tamanho = v.sqllen;
        if (varying)
            std::memcpy(&tamanho, v.sqldata, sizeof tamanho);
        const char *inicio = varying ? v.sqldata + sizeof(short) : v.sqldata;
        if (const QString c = semLugar(inicio, std::clamp<qsizetype>(tamanho, 0, v.sqllen)); !c.isEmpty()) {
            recusa(status, c);
            m_falhou = true;
            return v.sqldata;
        }
        if (varying) {
            const QByteArray conv =
                paraServidor(v.sqldata + sizeof(short), std::clamp<qsizetype>(tamanho, 0, v.sqllen));
            const short n = short(std::min<qsizetype>(conv.size(), v.sqllen));
            bytes.resize(sizeof(short) + v.sqllen);
            std::memcpy(bytes.data(), &n, sizeof n);
            std::memcpy(bytes.data() + sizeof(short), conv.constData(), size_t(n));
        } else {
            bytes = paraServidor(v.sqldata, v.sqllen).left(v.sqllen);
            bytes.append(QByteArray(v.sqllen - bytes.size(), ' '));
        }
        m_buffers.push_back(std::move(bytes));
        return m_buffers.back().data();
    }

    char *blob(const XSQLVAR &v, FB_API_HANDLE db, FB_API_HANDLE *tr)
    {
        ISC_QUAD id;
        std::memcpy(&id, v.sqldata, sizeof id);
        QByteArray utf8;
        {
            Estado &e = estado();
            std::lock_guard guard(e.lock);
            const auto it = e.escritos.constFind(chave(id));
            if (it == e.escritos.constEnd())
                return v.sqldata;
            utf8 = it.value();
            e.escritos.erase(it);
        }
        ISC_QUAD novo{};
        if (!regravaBlob(status, db, tr, utf8, &novo)) {
            m_falhou = true;
            return v.sqldata;
        }
        QByteArray bytes(sizeof novo, Qt::Uninitialized);
        std::memcpy(bytes.data(), &novo, sizeof novo);
        m_buffers.push_back(std::move(bytes));
        return m_buffers.back().data();
    }

    const XSQLDA *m_original;
    const XSQLDA *m_copia = nullptr;
    std::vector<char> m_memoria;
    std::vector<QByteArray> m_buffers; // QByteArray data stays put when the vector moves it
    bool m_falhou = false;
};

ISC_STATUS copiaFalha(ISC_STATUS *destino, const ISC_STATUS *origem)
{
    if (destino)
        std::memcpy(destino, origem, 20 * sizeof(ISC_STATUS));
    return origem[1];
}

// ---------------------------------------------------------------- waits

// How long a transaction the driver starts waits for a record another
// transaction holds, in seconds (the engine's lock time-out).
std::atomic<int> g_espera{30};

using Relogio = std::chrono::steady_clock;

// The end of the wait the attempts of one write share in this thread
// (PrazoDeEspera), none outside one.
thread_local std::optional<Relogio::time_point> t_prazo;
// The lock time-out of the last transaction this thread started with the
// default parameters, in seconds (0: none yet).
thread_local int t_esperaDaTransacao = 0;

// The lock time-out of a transaction started now: the set one, or what is
// left of the shared wait (in whole seconds, the part of one counting as
// one; at least 2, never more than the set one).
int esperaAoIniciar()
{
    const int espera = g_espera.load();
    if (!t_prazo)
        return espera;
    const auto resta = std::chrono::ceil<std::chrono::seconds>(*t_prazo - Relogio::now()).count();
    return int(std::clamp<qint64>(resta, 2, espera));
}

// The engine reports a wait for a record that ran out of time as it reports
// a record changed by a transaction that ended meanwhile: "deadlock",
// "update conflicts with concurrent update". It counts the time-out in
// whole seconds (the wait ends between one second short of it and the time
// itself), so a conflict met after waiting that long is the time-out: the
// statement's first code becomes the engine's own for it ("lock time-out
// on wait transaction"), in place, so the vector keeps its length.
ISC_STATUS marcaEsperaVencida(ISC_STATUS *status, ISC_STATUS r, Relogio::time_point inicio)
{
    if (r == 0 || r == FetchEof || !status || status[0] != 1 || status[1] != IscDeadlock)
        return r;
    const auto esperou = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio).count();
    const int espera = t_esperaDaTransacao > 0 ? t_esperaDaTransacao : g_espera.load();
    if (esperou < qint64(espera) * 1000 - 1500)
        return r;
    status[1] = IscLockTimeout;
    return IscLockTimeout;
}

} // namespace

int firebird::EsperaBloqueio()
{
    return g_espera.load();
}

void firebird::DefineEsperaBloqueio(int segundos)
{
    g_espera = std::clamp(segundos, 2, 3600);
}

bool firebird::ConversaoWin1252Ativa()
{
    return g_ativa.load();
}

firebird::AberturaWin1252::AberturaWin1252()
{
    g_proxima = true;
}

firebird::AberturaWin1252::~AberturaWin1252()
{
    g_proxima = false;
}

firebird::PrazoDeEspera::PrazoDeEspera(std::chrono::steady_clock::time_point fim) : m_anterior(t_prazo)
{
    // One inside another keeps the outer one's end when that comes first.
    t_prazo = m_anterior ? std::min(*m_anterior, fim) : fim;
}

firebird::PrazoDeEspera::~PrazoDeEspera()
{
    t_prazo = m_anterior;
}

firebird::EsperaLimitada::EsperaLimitada()
{
    g_esperaLimitada = true;
}

firebird::EsperaLimitada::~EsperaLimitada()
{
    g_esperaLimitada = false;
}

// ---------------------------------------------------------------- entry points

extern "C" {

ISC_STATUS isc_attach_database(ISC_STATUS *status, short nameLength, const char *name, FB_API_HANDLE *db,
                               short dpbLength, const char *dpb)
{
    using Fn = ISC_STATUS (*)(ISC_STATUS *, short, const char *, FB_API_HANDLE *, short, const char *);
    REAL(Fn, isc_attach_database, status, nameLength, name, db, dpbLength, dpb)
    g_ativa = true;
    platform::keepLookupTransactions(); // this detach ends them (below)
    const bool win1252 = g_proxima.exchange(false);
    const bool limitada = g_esperaLimitada.load();
    if ((!win1252 && !limitada) || !db || !dpb || dpbLength < 1 || dpb[0] != DpbVersion1)
        return real(status, nameLength, name, db, dpbLength, dpb);
    // The driver always asks for UTF8: its lc_ctype item gives way to
    // WIN1252. A limited wait replaces the client's own.
    QByteArray parametros(1, DpbVersion1);
    for (int i = 1; i + 1 < dpbLength;) {
        const int n = uchar(dpb[i + 1]);
        if (i + 2 + n > dpbLength)
            break;
        if (!(win1252 && dpb[i] == DpbLcCtype) && !(limitada && dpb[i] == DpbConnectTimeout))
            parametros.append(dpb + i, 2 + n);
        i += 2 + n;
    }
    if (win1252)
        parametros.append(DpbLcCtype).append(char(7)).append("WIN1252");
    if (limitada) {
        parametros.append(DpbConnectTimeout).append(char(4));
        for (int b = 0; b < 4; ++b)
            parametros.append(char((kEsperaSegundos >> (8 * b)) & 0xFF)); // little-endian, as the client reads it
    }
    const ISC_STATUS r = real(status, nameLength, name, db, short(parametros.size()), parametros.constData());
    if (r == 0 && win1252) {
        Estado &e = estado();
        std::lock_guard guard(e.lock);
        e.bases.insert(*db);
        g_bases = int(e.bases.size());
    }
    return r;
}

ISC_STATUS isc_detach_database(ISC_STATUS *status, FB_API_HANDLE *db)
{
    using Fn = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *);
    REAL(Fn, isc_detach_database, status, db)
    const FB_API_HANDLE handle = db ? *db : 0;
    if (handle)
        platform::lookupsDetaching(handle);
    const ISC_STATUS r = real(status, db);
    // Forgotten also when the detach failed (the server dropped the
    // connection): the driver forgets the handle either way, and an
    // attachment opened again is registered anew.
    if (baseWin1252(handle)) {
        Estado &e = estado();
        std::lock_guard guard(e.lock);
        e.bases.remove(handle);
        e.comandos.removeIf([handle](const auto &it) { return it.value() == handle; });
        e.escritas.removeIf([handle](const auto &it) { return it.value().db == handle; });
        g_bases = int(e.bases.size());
    }
    return r;
}

// The driver starts every transaction without parameters: the engine's
// default (snapshot, read-write, waiting for a record another transaction
// holds, with no limit). It gets the same with the lock time-out of
// DefineEsperaBloqueio. Parameters given (the look-ups' own) pass unchanged.
ISC_STATUS isc_start_transaction(ISC_STATUS *status, FB_API_HANDLE *tr, short count, ...)
{
    struct Teb {
        FB_API_HANDLE *db;
        int tpbLength;
        const char *tpb;
    };
    using Fn = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, short, void *);
    static const Fn real = funcao<Fn>("isc_start_multiple");
    if (!real)
        return indisponivel(status);
    const quint32 espera = quint32(esperaAoIniciar());
    const char padrao[] = {TpbVersion3, TpbWrite, TpbConcurrency, TpbWait, TpbLockTimeout, 4,
                           char(espera & 0xff), char((espera >> 8) & 0xff), char((espera >> 16) & 0xff),
                           char((espera >> 24) & 0xff)};
    std::vector<Teb> tebs(count > 0 ? size_t(count) : 0);
    va_list args;
    va_start(args, count);
    for (Teb &teb : tebs) {
        teb.db = va_arg(args, FB_API_HANDLE *);
        teb.tpbLength = va_arg(args, int);
        teb.tpb = va_arg(args, const char *);
        if (teb.tpbLength == 0 || !teb.tpb) {
            teb.tpb = padrao;
            teb.tpbLength = int(sizeof padrao);
            t_esperaDaTransacao = int(espera);
        }
    }
    va_end(args);
    return real(status, tr, count, tebs.data());
}

ISC_STATUS isc_dsql_allocate_statement(ISC_STATUS *status, FB_API_HANDLE *db, FB_API_HANDLE *stmt)
{
    using Fn = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, FB_API_HANDLE *);
    REAL(Fn, isc_dsql_allocate_statement, status, db, stmt)
    const ISC_STATUS r = real(status, db, stmt);
    if (r == 0 && db && stmt && baseWin1252(*db)) {
        Estado &e = estado();
        std::lock_guard guard(e.lock);
        e.comandos.insert(*stmt, *db);
    }
    return r;
}

ISC_STATUS isc_dsql_free_statement(ISC_STATUS *status, FB_API_HANDLE *stmt, unsigned short option)
{
    using Fn = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, unsigned short);
    REAL(Fn, isc_dsql_free_statement, status, stmt, option)
    const FB_API_HANDLE handle = stmt ? *stmt : 0;
    const ISC_STATUS r = real(status, stmt, option);
    if (option == DsqlDrop && comandoWin1252(handle)) {
        Estado &e = estado();
        std::lock_guard guard(e.lock);
        e.comandos.remove(handle);
    }
    return r;
}

ISC_STATUS isc_dsql_prepare(ISC_STATUS *status, FB_API_HANDLE *tr, FB_API_HANDLE *stmt, unsigned short length,
                            const char *sql, unsigned short dialect, XSQLDA *sqlda)
{
    using Fn = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, FB_API_HANDLE *, unsigned short, const char *,
                              unsigned short, XSQLDA *);
    REAL(Fn, isc_dsql_prepare, status, tr, stmt, length, sql, dialect, sqlda)
    if (!stmt || !sql || !comandoWin1252(*stmt))
        return real(status, tr, stmt, length, sql, dialect, sqlda);
    const qsizetype tamanho = length ? qsizetype(length) : qsizetype(std::strlen(sql));
    // A text the database cannot hold is refused, never stored as "?".
    if (const QString c = semLugar(sql, tamanho); !c.isEmpty())
        return recusa(status, c);
    const QByteArray texto = paraServidor(sql, tamanho);
    const ISC_STATUS r = real(status, tr, stmt, 0, texto.constData(), dialect, sqlda);
    if (r == 0 && sqlda && sqlda->sqld <= sqlda->sqln)
        alarga(sqlda);
    return r;
}

ISC_STATUS isc_dsql_describe(ISC_STATUS *status, FB_API_HANDLE *stmt, unsigned short version, XSQLDA *sqlda)
{
    using Fn = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, unsigned short, XSQLDA *);
    REAL(Fn, isc_dsql_describe, status, stmt, version, sqlda)
    const ISC_STATUS r = real(status, stmt, version, sqlda);
    if (r == 0 && stmt && comandoWin1252(*stmt))
        alarga(sqlda);
    return r;
}

ISC_STATUS isc_dsql_describe_bind(ISC_STATUS *status, FB_API_HANDLE *stmt, unsigned short version, XSQLDA *sqlda)
{
    using Fn = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, unsigned short, XSQLDA *);
    REAL(Fn, isc_dsql_describe_bind, status, stmt, version, sqlda)
    const ISC_STATUS r = real(status, stmt, version, sqlda);
    if (r == 0 && stmt && comandoWin1252(*stmt))
        alarga(sqlda);
    return r;
}

ISC_STATUS isc_dsql_execute(ISC_STATUS *status, FB_API_HANDLE *tr, FB_API_HANDLE *stmt, unsigned short version,
                            const XSQLDA *in)
{
    using Fn = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, FB_API_HANDLE *, unsigned short, const XSQLDA *);
    REAL(Fn, isc_dsql_execute, status, tr, stmt, version, in)
    const Relogio::time_point inicio = Relogio::now();
    FB_API_HANDLE db = 0;
    if (!stmt || !comandoWin1252(*stmt, &db))
        return marcaEsperaVencida(status, real(status, tr, stmt, version, in), inicio);
    const Entrada entrada(in, db, tr);
    if (entrada.falhou())
        return copiaFalha(status, entrada.status);
    return marcaEsperaVencida(status, real(status, tr, stmt, version, entrada.da()), inicio);
}

ISC_STATUS isc_dsql_execute2(ISC_STATUS *status, FB_API_HANDLE *tr, FB_API_HANDLE *stmt, unsigned short version,
                             const XSQLDA *in, const XSQLDA *out)
{
    using Fn = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, FB_API_HANDLE *, unsigned short, const XSQLDA *,
                              const XSQLDA *);
    REAL(Fn, isc_dsql_execute2, status, tr, stmt, version, in, out)
    const Relogio::time_point inicio = Relogio::now();
    FB_API_HANDLE db = 0;
    if (!stmt || !comandoWin1252(*stmt, &db))
        return marcaEsperaVencida(status, real(status, tr, stmt, version, in, out), inicio);
    const Entrada entrada(in, db, tr);
    if (entrada.falhou())
        return copiaFalha(status, entrada.status);
    const ISC_STATUS r = real(status, tr, stmt, version, entrada.da(), out);
    if (r == 0)
        converteSaida(out);
    return marcaEsperaVencida(status, r, inicio);
}

ISC_STATUS isc_dsql_fetch(ISC_STATUS *status, FB_API_HANDLE *stmt, unsigned short version, const XSQLDA *out)
{
    using Fn = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, unsigned short, const XSQLDA *);
    REAL(Fn, isc_dsql_fetch, status, stmt, version, out)
    const Relogio::time_point inicio = Relogio::now();
    const ISC_STATUS r = real(status, stmt, version, out);
    if (r == 0 && stmt && comandoWin1252(*stmt))
        converteSaida(out);
    return marcaEsperaVencida(status, r, inicio);
}

ISC_STATUS isc_open_blob2(ISC_STATUS *status, FB_API_HANDLE *db, FB_API_HANDLE *tr, FB_API_HANDLE *blob,
                          ISC_QUAD *id, unsigned short bpbLength, const unsigned char *bpb)
{
    using Fn = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, FB_API_HANDLE *, FB_API_HANDLE *, ISC_QUAD *,
                              unsigned short, const unsigned char *);
    REAL(Fn, isc_open_blob2, status, db, tr, blob, id, bpbLength, bpb)
    const ISC_STATUS r = real(status, db, tr, blob, id, bpbLength, bpb);
    if (r == 0 && db && blob && id && baseWin1252(*db)) {
        Estado &e = estado();
        std::lock_guard guard(e.lock);
        if (e.blobsTexto.remove(chave(*id)))
            e.leituras.insert(*blob, BlobRead());
    }
    return r;
}

ISC_STATUS isc_get_segment(ISC_STATUS *status, FB_API_HANDLE *blob, unsigned short *actual, unsigned short bufferLength,
                           char *buffer)
{
    using Fn = ISC_STATUS (*)(ISC_STATUS *, FB_API_HANDLE *, unsigned short *, unsigned short, char *);
    REAL(Fn, isc_get_segment, status, blob, actual, bufferLength, buffer)
    if (g_bases.load() == 0 || !blob)
        return real(status, blob, actual, bufferLength, buffer);
    Estado &e = estado();
    std::unique_lock guard(e.lock);
    auto it = e.leituras.find(*blob);
    if (it == e.leituras.end()) {
        guard.unlock();
        return real(status, blob, actual, bufferLength, buffer);
    }
    // Converted bytes grow: they are handed over from a buffer of their own,
    // never cutting a character in two.
    while (it->pending.isEmpty() && !it->eof) {
        QByteArray lido(bufferLength, Qt::Uninitialized);
        unsigned short n = 0;
        guard.unlock();
        const ISC_STATUS r = real(status, blob, &n, bufferLength, lido.data());
        guard.lock();
        it = e.leituras.find(*blob);
        if (it == e.leituras.end())
            return r;
        if (r != 0 && r != IscSegment) {
            if (r != IscSegstrEof)
                return r;
            it->eof = true;
        }
        it->pending += paraDriver(lido.constData(), n);
    }
    if (it->pending.isEmpty()) {
        if (actual)
            *actual = 0;
        if (status) {
            status[0] = 1;
            status[1] = IscSegstrEof;
            status[2] = 0;
        }
        return IscSegstrEof;
    }
    qsizetype n = cabe(it->pending, bufferLength);
    if (n == 0)
        n = std::min<qsizetype>(bufferLength, it->pending.size());
    std::memcpy(buffer, it->pending.constData(), size_t(n));
    it->pending.remove(0, n);
    if (actual)
        *actual = static_cast<unsigned short>(n);
    if (status) {
        status[0] = 1;
        status[1] = 0;
        status[2] = 0;
    }
    return 0;
}

ISC_STATUS isc_create_blob2(ISC_STATUS *status, FB_API_HANDLE *db, FB_API_HANDLE *tr, FB_API_HANDLE *blob,
                            ISC_QUAD *id, short bpbLength, const char *bpb)
{
    REAL(FnCreateBlob, isc_create_blob2, status, db, tr, blob, id, bpbLength, bpb)
    const ISC_STATUS r = real(status, db, tr, blob, id, bpbLength, bpb);
    if (r == 0 && db && blob && id && baseWin1252(*db)) {
        Estado &e = estado();
        std::lock_guard guard(e.lock);
        e.escritas.insert(*blob, BlobWrite{*db, *id, QByteArray()});
    }
    return r;
}

ISC_STATUS isc_put_segment(ISC_STATUS *status, FB_API_HANDLE *blob, unsigned short length, const char *buffer)
{
    REAL(FnPutSegment, isc_put_segment, status, blob, length, buffer)
    const ISC_STATUS r = real(status, blob, length, buffer);
    if (r == 0 && blob && g_bases.load() > 0) {
        Estado &e = estado();
        std::lock_guard guard(e.lock);
        const auto it = e.escritas.find(*blob);
        if (it != e.escritas.end())
            it->utf8.append(buffer, length);
    }
    return r;
}

ISC_STATUS isc_close_blob(ISC_STATUS *status, FB_API_HANDLE *blob)
{
    REAL(FnCloseBlob, isc_close_blob, status, blob)
    const FB_API_HANDLE handle = blob ? *blob : 0;
    const ISC_STATUS r = real(status, blob);
    if (g_bases.load() > 0) {
        Estado &e = estado();
        std::lock_guard guard(e.lock);
        e.leituras.remove(handle);
        // A blob written for a parameter: kept until the statement that
        // carries it knows whether it is text.
        if (const auto it = e.escritas.find(handle); it != e.escritas.end()) {
            if (r == 0) {
                if (e.escritos.size() > 1000)
                    e.escritos.clear();
                e.escritos.insert(chave(it->id), it->utf8);
            }
            e.escritas.erase(it);
        }
    }
    return r;
}

int fb_interpret(char *buffer, unsigned int bufferLength, const ISC_STATUS **vector)
{
    using Fn = int (*)(char *, unsigned int, const ISC_STATUS **);
    static const Fn real = funcao<Fn>("fb_interpret");
    if (!real)
        return 0;
    const Chamada chamada;
    if (Chamada::interna())
        return real(buffer, bufferLength, vector);
    const int n = real(buffer, bufferLength, vector);
    if (n <= 0 || g_bases.load() == 0 || bufferLength == 0)
        return n;
    // Values quoted in a message come in the attachment's Windows-1252.
    // (The decoder does its work when its result becomes a QString.)
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString lido = utf8.decode(QByteArrayView(buffer, n));
    if (!utf8.hasError())
        return n;
    const QByteArray texto = paraDriver(buffer, n);
    const qsizetype m = cabe(texto, qsizetype(bufferLength) - 1);
    std::memcpy(buffer, texto.constData(), size_t(m));
    buffer[m] = '\0';
    return int(m);
}

} // extern "C"
