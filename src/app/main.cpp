#include "app/principal.h"
#include "platform/data/embedded_engine.h"
#include "platform/ui/application.h"

#include <QFont>

int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("Factoring"));
    // The windows are laid out for an 8-point sans-serif face with Arial's
    // widths (grid columns, edits and labels are sized in pixels for it);
    // where that face is missing, the nearest one with the same widths.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                                QStringLiteral("Helvetica")});
    QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // Before the first connection: other programs of this machine may open
    // the same embedded database.
    platform::PrepareSharedEmbeddedEngine();
    T_frmPrincipal principal;
    if (!principal.FormCreate())
        return 1;
    principal.InstalaSinais();
    principal.showMaximized();
    const int resultado = app.exec();
    T_frmPrincipal::FechaBanco();
    return resultado;
}
