#include "app/principal.h"
#include "platform/ui/application.h"

int main(int argc, char *argv[])
{
    platform::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("Factoring"));
    T_frmPrincipal principal;
    if (!principal.FormCreate())
        return 1;
    principal.showMaximized();
    return app.exec();
}
