// Start-up: from nothing to the main window shown with its connection open,
// against a bare QMainWindow shown after opening the same database through
// QtSql; on a database of 100,000 titles and on one of 60,000 operations.
// Then the check that the database is up to date (AtualizaBanco on an
// up-to-date database), against an anti-join that would look for titles of
// an operation not registered in OPERACOES instead.

#include "bench_util.h"

#include "app/principal.h"
#include "core/utils.h"
#include "platform/ui/application.h"

#include <QFont>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>

int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                                QStringLiteral("Helvetica")});
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    // The first database has 100,000 titles and debtors. The second has 120,000 titles over
    // 100,000 debtors with a third argument of 2, and it is the one the labels and the check below
    // call 60,000 operations.
    const QString titulos = bench::makeBenchDatabase(100000, 100000);
    const QString operacoes = bench::makeBenchDatabase(120000, 100000, 2);
    QTemporaryDir folder;
    bench::printHeader();
    for (const auto &[db, rotulo] :
         {std::pair{titulos, QStringLiteral("start-up to the main window (100,000 titles)")},
          std::pair{operacoes, QStringLiteral("start-up to the main window (60,000 operations)")}}) {
        {
            // The ini is truncated and rewritten for each database, with CRLF line ends, so
            // start-up reads the Base_Dados of the database being measured. DefineDiretorioSistema
            // then points the system directory at that folder.
            QFile ini(folder.filePath(QStringLiteral("Brimtal.ini")));
            ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
            ini.write(QStringLiteral("[Inicio]\r\nBase_Dados=%1\r\nUSER_NAME=SYSDBA\r\nPASSWORD=\r\n\r\n"
                                     "[Parametros do Sistema]\r\ncbSisCobranca=N\r\nTIP_ENT_TITULOS=P\r\n")
                          .arg(db)
                          .toUtf8());
        }
        DefineDiretorioSistema(folder.path());
        // Eleven alternating runs per database: the main window's start-up against a bare window.
        const auto r = bench::alternate(
            11,
            [&] {
                auto *principal = new T_frmPrincipal;
                // FormCreate returning false means start-up did not complete, and the bench stops.
                if (!principal->FormCreate())
                    throw std::runtime_error("start-up failed");
                principal->showMaximized();
                QCoreApplication::processEvents();
                // The window is deleted and the process connection closed after each run, so the
                // next start-up opens it again.
                delete principal;
                Conexao().close();
            },
            [&] {
                {
                    QSqlDatabase conn = bench::openBenchConnection(db, QStringLiteral("bare"));
                    auto *window = new QMainWindow;
                    window->menuBar()->addMenu(QStringLiteral("Cadastros"));
                    window->showMaximized();
                    QCoreApplication::processEvents();
                    delete window;
                    conn.close();
                }
                QSqlDatabase::removeDatabase(QStringLiteral("bare"));
            });
        bench::printRow(rotulo, r.median, r.bareMedian, bench::peakRssKb());
    }

    // The check at start alone, on the 60,000 operations.
    {
        // The check runs on a connection of its own, named "conexao", to the operations database.
        QSqlDatabase conexao = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("conexao"));
        Conecta(conexao, operacoes, QStringLiteral("SYSDBA"), QString());
        QSqlQuery antiJuncao(conexao);
        antiJuncao.setForwardOnly(true);
        const auto r = bench::alternate(
            11,
            [&] {
                // A non-empty result from AtualizaBanco stops the bench; an up-to-date database
                // must give an empty one.
                if (!AtualizaBanco().isEmpty())
                    throw std::runtime_error("the bench database is not up to date");
            },
            [&] {
                // FIRST 1 stops at the first title whose assignor and aditivo have no row in
                // OPERACOES. A row found means the data is not as it was built, and the bench
                // stops.
                if (!antiJuncao.exec(QStringLiteral(
                        "SELECT FIRST 1 1 FROM MOVIMENTO_GERAL M WHERE M.CODIGO_CEDENTE IS NOT NULL "
                        "AND M.NO_ADITIVO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM OPERACOES O "
                        "WHERE O.CODIGO_CEDENTE = M.CODIGO_CEDENTE AND O.NO_ADITIVO = M.NO_ADITIVO)"))
                    || antiJuncao.next())
                    throw std::runtime_error("an operation is not registered");
                // finish releases the active result so the same query can be executed again on the
                // next run.
                antiJuncao.finish();
            });
        bench::printNote(QStringLiteral("the up-to-date check alone: %1 ms; an anti-join of the titles against "
                                        "OPERACOES instead: %2 ms")
                             .arg(r.median, 0, 'f', 2)
                             .arg(r.bareMedian, 0, 'f', 1));
        // The query and the handle are released before close and removeDatabase.
        antiJuncao = QSqlQuery();
        conexao.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("conexao"));
    return 0;
}
