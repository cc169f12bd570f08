// Start-up: from nothing to the main window shown with its connection open,
// against a bare QMainWindow shown after opening the same database through
// QtSql.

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

    const QString db = bench::makeBenchDatabase(100000, 100000);
    QTemporaryDir folder;
    {
        QFile ini(folder.filePath(QStringLiteral("Brimtal.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[Inicio]\r\nBase_Dados=%1\r\nUSER_NAME=SYSDBA\r\nPASSWORD=\r\n\r\n"
                                 "[Parametros do Sistema]\r\ncbSisCobranca=N\r\nTIP_ENT_TITULOS=P\r\n")
                      .arg(db)
                      .toUtf8());
    }
    DefineDiretorioSistema(folder.path());

    bench::printHeader();
    const auto r = bench::alternate(
        7,
        [&] {
            auto *principal = new T_frmPrincipal;
            if (!principal->FormCreate())
                throw std::runtime_error("start-up failed");
            principal->showMaximized();
            QCoreApplication::processEvents();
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
    bench::printRow(QStringLiteral("start-up to the main window (100,000 titles)"), r.median, r.bareMedian,
                    bench::peakRssKb());
    return 0;
}
