// The titles report of the report selection over 100,000 titles written to
// PDF, against a plain QPdfWriter that fetches the same rows with one query
// and paints the same cells (header, assignor lines, nine columns per title).
// Each run is a child process of its own, so that its peak memory is its own.
//
//     bench_relatorios            the table (5 alternating runs of each)
//     bench_relatorios --child KIND DATABASE PDF
//         one run: KIND "r" (first layout), "r2" (second layout), "bare",
//         "preview" (time to the preview's first page); prints "ms peak-kB"

#include "titulos_abertos.h"

#include "core/utils.h"
#include "platform/report/report_preview.h"
#include "platform/text/format.h"
#include "reports/relatorio_titulos_r.h"
#include "reports/relatorio_titulos_r2.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr int Titulos = 100000;

// The inputs a user gives for every open title: "Abertos", due dates over
// the whole span of the bench data.
void prepara(TRelatorioTitulosBase &rel)
{
    rel.Situacao = 0;
    rel.PesquisarPor = 0;
    rel.DataInicial = QDate(2000, 1, 1);
    rel.DataFinal = QDate(2040, 12, 31);
}

// The same pages painted straight on a QPdfWriter: the page header and the
// column titles on every page, a line for each assignor, one line of nine
// cells per title and each assignor's count and sums, at the report's places
// and in its fonts.
void bare(const QString &pdf)
{
    // The report object is built only for its TextoSQL, so both sides run the same statement.
    T_frmRelatorioTitulosR rel;
    prepara(rel);
    QSqlQuery q(Conexao());
    q.setForwardOnly(true);
    if (!q.exec(rel.TextoSQL()))
        throw std::runtime_error(q.lastError().text().toStdString());
    // 600 dpi on A4 with no margins. Every place below is given in millimetres and turned into
    // device units by d (600 / 25.4, about 23.6 units a millimetre).
    QPdfWriter writer(pdf);
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    const double d = 600 / 25.4;
    QFont arial(QStringLiteral("Arial"), 10);
    QFont negrito = arial;
    negrito.setBold(true);
    QFont titulo = negrito;
    titulo.setPointSize(12);
    QFont lista = arial;
    lista.setPointSize(8);
    QFont listaNegrito = lista;
    listaNegrito.setBold(true);
    // Column left edges, widths and alignments, in millimetres. The last column starts at 145 and
    // is 45 wide, so it ends at 190, the length of the rules drawn across the page.
    const double xs[] = {0, 17, 32, 50, 67, 88, 111, 128, 145};
    const double ws[] = {16, 14, 16, 16, 20, 20, 16, 16, 45};
    const int al[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight,
                      Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft};
    const char *const titulos[] = {"Dt. Entrada", "N. Numero", "N. Título", "Vencimento", "Valor Titulo",
                                   "Saldo", "Dt. Pgto", "Dt. Dev.", "Sacado"};
    const QString mascara = QStringLiteral("##,##0.00");
    const QString impresso = DateTimeToStr(QDateTime::currentDateTime());
    const QString periodo = reports::TextoPeriodo(rel.DataInicial, rel.DataFinal);
    // Each cell is a box 5 mm tall, shifted 10 mm right for the left margin. TextDontClip lets
    // longer text run past the box instead of being cut.
    auto texto = [&](const QFont &font, double x, double y, double w, int alinhamento, const QString &t) {
        p.setFont(font);
        p.drawText(QRectF((10 + x) * d, y * d, w * d, 5 * d), alinhamento | Qt::AlignTop | Qt::TextDontClip, t);
    };
    auto linha = [&](double x1, double x2, double y) { p.drawLine(QPointF((10 + x1) * d, y * d), QPointF((10 + x2) * d, y * d)); };
    int pagina = 0;
    double y = 0;
    // Starts a page: a new writer page for all but the first, then the header and the column
    // titles. y is left at 43 mm, just below the second rule, where body lines start.
    auto novaPagina = [&] {
        if (pagina > 0)
            writer.newPage();
        ++pagina;
        texto(titulo, 0, 10, 130, Qt::AlignLeft, QStringLiteral("Ravaduz Odivozozi ri Dazudovar"));
        texto(arial, 150, 10.5, 40, Qt::AlignRight, QStringLiteral("Pag.: %1").arg(pagina));
        texto(arial, 140, 15.5, 50, Qt::AlignRight, impresso);
        texto(negrito, 0, 18, 130, Qt::AlignLeft, QStringLiteral("Relatório de Titulos em aberto"));
        texto(arial, 0, 23.5, 130, Qt::AlignLeft, QStringLiteral("Pesquisa por Data de Vencimento"));
        texto(arial, 0, 28.5, 130, Qt::AlignLeft, periodo);
        linha(0, 190, 35);
        for (int i = 0; i < 9; ++i)
            texto(listaNegrito, xs[i], 37.5, ws[i], al[i], QString::fromUtf8(titulos[i]));
        linha(0, 190, 42.5);
        y = 43;
    };
    // Breaks the page when a block of the given height would pass 287 mm, 10 mm above the foot of
    // an A4 page. With no assignor line, 54 title lines fit: the last one starts at 43 + 53 × 4.5
    // = 281.5 and ends at 286.
    auto cabe = [&](double altura) {
        if (y + altura > 287)
            novaPagina();
    };
    int quantos = 0;
    double somaValor = 0, somaSaldo = 0;
    // Prints a group's count and sums, then resets them. It keeps 8 mm free, and its rule runs
    // from 67 to 108, under the value and balance columns (67 + 20 = 87, 88 + 20 = 108).
    auto rodape = [&] {
        cabe(8);
        linha(67, 108, y + 0.5);
        texto(negrito, 0, y + 1.5, 30, Qt::AlignLeft, QStringLiteral("Qt. Titulos.:"));
        texto(negrito, 24, y + 1.5, 15, Qt::AlignLeft, IntToStr(quantos));
        texto(listaNegrito, 62, y + 1.5, 25, Qt::AlignRight, FormatFloat(mascara, somaValor));
        texto(listaNegrito, 83, y + 1.5, 25, Qt::AlignRight, FormatFloat(mascara, somaSaldo));
        y += 8;
        quantos = 0;
        somaValor = somaSaldo = 0;
    };
    // Null dates print as empty cells.
    auto data = [](const QVariant &v) { return v.isNull() ? QString() : DateToStr(v.toDate()); };
    novaPagina();
    QString grupo;
    bool primeiro = true;
    while (q.next()) {
        const QString cedente = q.value(0).toString();
        // A new assignor in column 0 first closes the previous group with its footer and then
        // prints its own line. Rows are grouped in the order the query returns them, so an
        // assignor that comes back later starts a second group.
        if (primeiro || cedente != grupo) {
            if (!primeiro)
                rodape();
            cabe(6);
            texto(negrito, 0, y + 1, 20, Qt::AlignLeft, QStringLiteral("Cedente.:"));
            texto(arial, 20, y + 1, 170, Qt::AlignLeft, cedente);
            y += 6;
            grupo = cedente;
            primeiro = false;
        }
        cabe(4.5);
        const double valor = q.value(5).toDouble();
        const double saldo = q.value(7).toDouble();
        // Query columns fill the cells in the order 2, 3, 4, 6, 5, 7, 8, 9, with column 1 last
        // under "Sacado"; column 0 is the assignor.
        const QString celulas[] = {data(q.value(2)),
                                   IntToStr(q.value(3).toInt()),
                                   q.value(4).toString(),
                                   data(q.value(6)),
                                   FormatFloat(mascara, valor),
                                   FormatFloat(mascara, saldo),
                                   data(q.value(8)),
                                   data(q.value(9)),
                                   q.value(1).toString()};
        for (int i = 0; i < 9; ++i)
            texto(lista, xs[i], y + 0.5, ws[i], al[i], celulas[i]);
        y += 4.5;
        ++quantos;
        somaValor += valor;
        somaSaldo += saldo;
    }
    // With no rows no assignor line was printed, so no footer follows.
    if (!primeiro)
        rodape();
    p.end();
}

// "r2" picks the second layout; any other kind, "r" among them, gets the first.
std::unique_ptr<TRelatorioTitulosBase> relatorio(const QString &kind)
{
    std::unique_ptr<TRelatorioTitulosBase> rel;
    if (kind == QLatin1String("r2"))
        rel = std::make_unique<T_frmRelatorioTitulosR2>();
    else
        rel = std::make_unique<T_frmRelatorioTitulosR>();
    prepara(*rel);
    return rel;
}

// Runs one measure in this process and prints its time and peak. args hold the flag at index 1,
// then the kind, the database and the PDF path.
int child(const QStringList &args)
{
    const QString kind = args.at(2);
    QSqlDatabase db = bench::openBenchConnection(args.at(3), QStringLiteral("bench"));
    DefineConexao(db);
    double ms = 0;
    if (kind == QLatin1String("bare")) {
        ms = bench::timeMs([&] { bare(args.at(4)); });
    } else if (kind == QLatin1String("preview")) {
        // Opening the preview: the query, then the window with its first page.
        ms = bench::timeMs([&] {
            auto rel = relatorio(QStringLiteral("r"));
            rel->MontarSQL();
            // Building the preview and asking for page 0 is what is timed; a null first page
            // throws.
            platform::ReportPreview preview(*rel);
            if (!preview.pages().page(0))
                throw std::runtime_error("no first page");
        });
    } else {
        ms = bench::timeMs([&] {
            auto rel = relatorio(kind);
            rel->MontarSQL();
            rel->exportPdf(args.at(4));
        });
    }
    // This "ms peak-kB" line is what runChild splits on a space.
    std::printf("%.1f %ld\n", ms, bench::peakRssKb());
    return 0;
}

struct Run {
    double ms = 0;
    long peakKb = 0;
};

// Runs this same executable with --child and waits with no time limit. Its stderr passes through
// and its stdout is read. A failed wait or a nonzero exit code throws, and any missing part of the
// output reads as 0.
Run runChild(const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw std::runtime_error("a run failed: " + args.join(u' ').toStdString());
    const QStringList parts = QString::fromLatin1(process.readAllStandardOutput()).trimmed().split(u' ');
    return {parts.value(0).toDouble(), parts.value(1).toLong()};
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is set before QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A child run needs all five arguments, since child reads up to index 4.
    if (args.size() >= 5 && args.at(1) == QLatin1String("--child"))
        return child(args);

    // Every title open, so that "Abertos" lists all of them.
    const QString path = bench::makeOpenTitlesDatabase(Titulos);

    QTemporaryDir dir;
    const int runs = 5;
    bench::printHeader();
    QList<double> work, plain, workPeaks, plainPeaks, second;
    // Each round runs the first layout and then the bare writer, so the two alternate. The second
    // layout runs after them, and only its time is kept.
    for (int i = 0; i < runs; ++i) {
        const Run w = runChild({QStringLiteral("r"), path, dir.filePath(QStringLiteral("report.pdf"))});
        const Run b = runChild({QStringLiteral("bare"), path, dir.filePath(QStringLiteral("bare.pdf"))});
        work << w.ms;
        plain << b.ms;
        workPeaks << double(w.peakKb);
        plainPeaks << double(b.peakKb);
        second << runChild({QStringLiteral("r2"), path, dir.filePath(QStringLiteral("report2.pdf"))}).ms;
    }
    // The peak printed is the median of the first layout's peaks, in kB.
    bench::printRow(QStringLiteral("titles report over 100,000 titles to PDF"), bench::medianMs(work),
                    bench::medianMs(plain), long(bench::medianMs(workPeaks)));
    bench::printNote(QStringLiteral("peaks are medians of the runs, each a process of its own; bare QPdfWriter "
                                    "peak %1 MB")
                         .arg(bench::medianMs(plainPeaks) / 1024, 0, 'f', 1));
    bench::printNote(QStringLiteral("second layout (one group per assignor, grand total) to PDF: %1 ms")
                         .arg(bench::medianMs(second), 0, 'f', 1));
    // The preview runs pass an empty PDF path, which child does not read for that kind.
    QList<double> first;
    for (int i = 0; i < runs; ++i)
        first << runChild({QStringLiteral("preview"), path, QString()}).ms;
    bench::printNote(QStringLiteral("preview of the 100,000 titles: query and first page shown in %1 ms")
                         .arg(bench::medianMs(first), 0, 'f', 1));
    return 0;
}
