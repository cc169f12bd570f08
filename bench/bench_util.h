#pragma once

// Shared pieces of the benchmarks (bench/bench_<area>.cpp, run by
// scripts/bench.sh; never part of the tests).
//
//     const QString db = bench::makeBenchDatabase(1000, 1000);  // a fresh copy
//     bench::printHeader();
//     const auto r = bench::alternate(5, [&] { work(); }, [&] { bare(); });
//     bench::printRow("saving 1,000 titles (F5)", r.median, r.bareMedian, bench::peakRssKb());
//
// A work and its bare counterpart run alternately (work, bare, work, bare...)
// so that both see the same machine; each printed time is the median of the
// runs. The databases are made from db/schema.sql and filled with
// deterministic rows; each size is built once into the bench data folder and
// every call returns a fresh copy of it.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>

#ifndef FACTORING_SOURCE_DIR
#error "FACTORING_SOURCE_DIR must name the project's folder"
#endif

namespace bench {

// ---------------------------------------------------------------- figures

inline double medianMs(QList<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const qsizetype n = samples.size();
    return n % 2 ? samples.at(n / 2) : (samples.at(n / 2 - 1) + samples.at(n / 2)) / 2;
}

// Peak resident memory of this process so far (VmHWM), in kB; 0 when unknown.
inline long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Milliseconds one call of `work` takes.
inline double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Result {
    double median = 0;
    double bareMedian = 0;
    QList<double> runs;
    QList<double> bareRuns;
};

// Runs `work` and `bare` alternately `runs` times each (at least 5) and
// gives their medians. `before`, when given, runs untimed before each of
// the two (fresh state for the next run).
inline Result alternate(int runs, const std::function<void()> &work, const std::function<void()> &bare,
                        const std::function<void()> &before = {})
{
    Result r;
    runs = std::max(runs, 5);
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        r.runs << timeMs(work);
        if (before)
            before();
        r.bareRuns << timeMs(bare);
    }
    r.median = medianMs(r.runs);
    r.bareMedian = medianMs(r.bareRuns);
    return r;
}

inline void printHeader()
{
    std::printf("%-58s | %12s | %12s | %7s | %8s\n", "work", "median ms", "bare ms", "ratio", "peak MB");
    std::printf("%s\n", QByteArray(58 + 3 + 12 + 3 + 12 + 3 + 7 + 3 + 8, '-').constData());
    std::fflush(stdout);
}

// One line "work | median | bare median | ratio | peak MB".
inline void printRow(const QString &work, double medianMs, double bareMedianMs, long peakKb)
{
    const double ratio = bareMedianMs > 0 ? medianMs / bareMedianMs : 0;
    std::printf("%-58s | %12.1f | %12.1f | %6.1fx | %8.1f\n", work.toUtf8().constData(), medianMs, bareMedianMs,
                ratio, double(peakKb) / 1024.0);
    std::fflush(stdout);
}

// A line of its own under the table (what a row measured, per-title figures).
inline void printNote(const QString &text)
{
    std::printf("    %s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// ---------------------------------------------------------------- data

// A valid CPF (11 digits, check digits included) for a number.
inline QString cpfOf(int n)
{
    QString d = QStringLiteral("%1").arg(100000000 + n % 800000000, 9, 10, QLatin1Char('0'));
    for (int round = 0; round < 2; ++round) {
        int sum = 0;
        const int len = int(d.size());
        for (int i = 0; i < len; ++i)
            sum += d.at(i).digitValue() * (len + 1 - i);
        const int r = sum % 11;
        d += QString::number(r < 2 ? 0 : 11 - r);
    }
    return d;
}

// The CPF stored for debtor `codigo` (1-based) of a bench database.
inline QString debtorDocument(int codigo)
{
    return cpfOf(codigo * 7919);
}

// Holidays stored in every bench database: the national ones from 2015 to 2035.
inline QList<QDate> benchHolidays()
{
    QList<QDate> days;
    for (int y = 2015; y <= 2035; ++y)
        for (const auto &md : {std::pair{1, 1}, {4, 21}, {5, 1}, {9, 7}, {10, 12}, {11, 2}, {11, 15}, {12, 25}})
            days << QDate(y, md.first, md.second);
    return days;
}

// Number of assignors in every bench database (codes 1..benchAssignors()).
constexpr int benchAssignors() { return 50; }

// Opens a connection named `name` on a bench database (UTF8, SYSDBA).
inline QSqlDatabase openBenchConnection(const QString &path, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(path);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    return db;
}

// Closes and forgets a connection opened by openBenchConnection.
inline void closeBenchConnection(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

namespace detail {

inline QString folder()
{
    const QByteArray env = qgetenv("FACTORING_BENCH_DATA");
    QString dir = env.isEmpty() ? QDir::currentPath() + QStringLiteral("/bench-data") : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    return dir;
}

inline QString schemaHash()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char *file : {"/db/schema.sql", "/scripts/create-db.sh", "/bench/bench_util.h"}) {
        QFile f(QStringLiteral(FACTORING_SOURCE_DIR) + QLatin1String(file));
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
    }
    return QString::fromLatin1(hash.result().toHex().left(10));
}

inline void check(QSqlQuery &q, bool ok)
{
    if (!ok)
        throw std::runtime_error(q.lastError().text().toStdString());
}

// Fills an empty database with assignors, debtors, holidays and titles,
// `perOperation` titles to an operation, each operation registered in
// OPERACOES as a save registers it.
inline void populate(const QString &path, int titles, int debtors, int perOperation)
{
    const QString name = QStringLiteral("bench-populate");
    {
        QSqlDatabase db = openBenchConnection(path, name);
        db.transaction();
        QSqlQuery q(db);
        check(q, q.prepare(QStringLiteral(
                     "INSERT INTO CEDENTES (CODIGO, NOME, CGC, SIMPLES, NECESSITA_LIBERACAO, LIMITE_OPERACIONAL, "
                     "CODIGO_NATUREZA, ADVALOREM, ISS, IOF, IOF_AD, DESP_OPE, DESP_SER, VLFLOAT, FATOR, TIPOCALCULO) "
                     "VALUES (?, ?, ?, 'N', 'N', 1, 1, 0.5, 5, 0.0041, 0.38, 10, 2.5, 2, 3.5, '1')")));
        for (int c = 1; c <= benchAssignors(); ++c) {
            q.addBindValue(c);
            q.addBindValue(QStringLiteral("CEDENTE %1 LTDA").arg(c));
            q.addBindValue(cpfOf(c * 104729));
            check(q, q.exec());
        }
        check(q, q.prepare(QStringLiteral("INSERT INTO SACADOS (CODIGO, NOME, CGC, CIDADE, ESTADO) VALUES (?, ?, ?, ?, ?)")));
        for (int s = 1; s <= debtors; ++s) {
            q.addBindValue(s);
            q.addBindValue(QStringLiteral("EMITENTE %1 DA SILVA").arg(s));
            q.addBindValue(debtorDocument(s));
            q.addBindValue(QStringLiteral("SAO PAULO"));
            q.addBindValue(QStringLiteral("SP"));
            check(q, q.exec());
        }
        check(q, q.prepare(QStringLiteral("INSERT INTO FERIADOS (CODIGO, DESCRICAO, DATA) VALUES (?, ?, ?)")));
        int code = 0;
        for (const QDate &day : benchHolidays()) {
            q.addBindValue(++code);
            q.addBindValue(QStringLiteral("FERIADO %1").arg(code));
            q.addBindValue(day.startOfDay());
            check(q, q.exec());
        }
        check(q, q.prepare(QStringLiteral(
                     "INSERT INTO MOVIMENTO_GERAL (AREA, NO_BORDERO, TIP_TITULOS, TIP_COBRANCA, TIP_LOCALIZACAO, "
                     "NO_ADITIVO, SACADOS, CODIGO_CEDENTE, DATA_ENTRADA, NUM_TITULO, DATA_VENCIMENTO, "
                     "VENCIMENTO_ORIGINAL, DATA_PAGAMENTO, DATA_DEVOLUCAO, VALOR_TITULO, SALDO, FATOR, DIAS, LIQUIDO, "
                     "COMPENSACAO, COMP, COD_BANCO, COD_AGENCIA, CONTA, SUB_TIP_TITULO, STATUS, BAIXA, DEVOLVIDO) "
                     "VALUES ('1', '1', ?, '1', '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 3.5, ?, ?, 2, NULL, ?, ?, ?, ?, ?, "
                     "'N', ?)")));
        std::mt19937 rng(20240611u);
        const QDate first(2018, 1, 2);
        for (int t = 0; t < titles; ++t) {
            const int cedente = 1 + (t / perOperation) % benchAssignors();
            const int aditivo = 1 + t / (perOperation * benchAssignors());
            const QDate entrada = first.addDays((t / perOperation) % 2900);
            const QDate vencimento = entrada.addDays(15 + int(rng() % 120));
            const double valor = double(100 + rng() % 990000) / 100.0;
            const bool cheque = rng() % 2 == 0;
            const int situacao = int(rng() % 10); // 0..5 settled, 6 returned, others open
            const bool liquidado = situacao <= 5;
            const int dias = int(entrada.daysTo(vencimento)) + 2;
            q.addBindValue(cheque ? 1 : 2);
            q.addBindValue(aditivo);
            q.addBindValue(debtors > 0 ? 1 + int(rng() % uint(debtors)) : QVariant());
            q.addBindValue(cedente);
            q.addBindValue(entrada.startOfDay());
            q.addBindValue(QString::number(100000 + t));
            q.addBindValue(vencimento.startOfDay());
            q.addBindValue(vencimento.startOfDay());
            q.addBindValue(liquidado ? QVariant(vencimento.addDays(int(rng() % 5)).startOfDay()) : QVariant());
            q.addBindValue(situacao == 6 ? QVariant(vencimento.addDays(3).startOfDay()) : QVariant());
            q.addBindValue(valor);
            q.addBindValue(liquidado ? 0.0 : valor);
            q.addBindValue(dias);
            q.addBindValue(std::round((valor - valor * 0.035 / 30 * dias) * 100) / 100);
            q.addBindValue(cheque ? QStringLiteral("341") : QString());
            q.addBindValue(cheque ? QStringLiteral("0001") : QString());
            q.addBindValue(cheque ? QString::number(10000 + t % 5000) : QString());
            q.addBindValue(cheque ? QStringLiteral("C") : QStringLiteral("D"));
            q.addBindValue(liquidado ? QStringLiteral("L") : QStringLiteral("A"));
            q.addBindValue(situacao == 6 ? QStringLiteral("S") : QStringLiteral("N"));
            check(q, q.exec());
        }
        check(q, q.exec(QStringLiteral("INSERT INTO OPERACOES (CODIGO_CEDENTE, NO_ADITIVO) "
                                       "SELECT DISTINCT CODIGO_CEDENTE, NO_ADITIVO FROM MOVIMENTO_GERAL")));
        // the generators continue after the rows already stored
        if (!db.commit())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    closeBenchConnection(name);
}

inline QTemporaryDir &copies()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace detail

// A fresh database with `titles` rows in MOVIMENTO_GERAL and `debtors` in
// SACADOS (plus 50 assignors and the holidays of benchHolidays()), made from
// db/schema.sql, `perOperation` titles to an operation. The filled database
// is kept in the bench data folder (FACTORING_BENCH_DATA, default
// ./bench-data) under a name that changes with the schema, and each call
// returns a new copy of it, removed at exit.
inline QString makeBenchDatabase(int titles, int debtors, int perOperation = 20)
{
    if (qEnvironmentVariableIsEmpty("ISC_USER"))
        qputenv("ISC_USER", "SYSDBA");
    const QString size = QStringLiteral("bench_%1t_%2d_%3o").arg(titles).arg(debtors).arg(perOperation);
    const QString kept = QStringLiteral("%1/%2_%3.fdb").arg(detail::folder(), size, detail::schemaHash());
    if (!QFile::exists(kept)) {
        // the same size made from an older schema is of no more use
        QDir data(detail::folder());
        for (const QString &old : data.entryList({size + QStringLiteral("_*.fdb")}))
            data.remove(old);
        const QString building = kept + QStringLiteral(".part");
        QFile::remove(building);
        QProcess create;
        create.start(QStringLiteral("bash"),
                     {QStringLiteral(FACTORING_SOURCE_DIR) + QStringLiteral("/scripts/create-db.sh"), building});
        if (!create.waitForFinished(300000) || create.exitCode() != 0)
            throw std::runtime_error(("create-db.sh failed: " + create.readAllStandardError()).toStdString());
        detail::populate(building, titles, debtors, perOperation);
        if (!QFile::rename(building, kept))
            throw std::runtime_error("cannot keep the bench database");
    }
    const QString copy = detail::copies().filePath(QUuid::createUuid().toString(QUuid::WithoutBraces)
                                                   + QStringLiteral(".fdb"));
    if (!QFile::copy(kept, copy))
        throw std::runtime_error("cannot copy the bench database");
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

} // namespace bench
