// The settlement window's search listing 100,000 open titles ("Busca" with
// "Baixa Total" and no dates), against a bare fetch of the same statement:
// one forward-only query whose every value is read and kept.

#include "titulos_abertos.h"

#include "core/utils.h"
#include "movements/baixa_titulos.h"
#include "platform/data/sqlclientdataset.h"

#include <QApplication>
#include <QSqlRecord>
#include <QTableView>

namespace {

constexpr int Titulos = 100000;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Every title open, so that the search lists all of them.
    const QString path = bench::makeOpenTitlesDatabase(Titulos);
    QSqlDatabase db = bench::openBenchConnection(path, QStringLiteral("bench"));
    DefineConexao(db);

    T_frmBaixaTitulos janela;
    janela.resize(1000, 700);
    janela.show();
    QCoreApplication::processEvents();
    const QString sql = janela.SqlPesquisa(0);

    int listados = 0;
    qsizetype lidos = 0;
    bench::printHeader();
    const bench::Result r = bench::alternate(
        5,
        [&] {
            janela.SpeedButton1Click();
            QCoreApplication::processEvents(); // the list drawn
            listados = janela.CDS->RecordCount();
        },
        [&] {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(sql))
                throw std::runtime_error(q.lastError().text().toStdString());
            QList<QVariantList> linhas;
            const int colunas = q.record().count();
            while (q.next()) {
                QVariantList linha;
                linha.reserve(colunas);
                for (int i = 0; i < colunas; ++i)
                    linha << q.value(i);
                linhas << linha;
            }
            lidos = linhas.size();
        });
    bench::printRow(QStringLiteral("settlement search listing 100,000 open titles"), r.median, r.bareMedian,
                    bench::peakRssKb());
    bench::printNote(QStringLiteral("%1 titles listed, %2 fetched bare").arg(listados).arg(lidos));
    return 0;
}
