#include "platform/ui/application.h"

#include "platform/text/error.h"
#include "platform/ui/composed_text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/key_handoff.h"

#include <QDebug>

namespace platform {

namespace {
// Boxes opened while another error box is open (its event loop keeps timers
// running) are shown too, up to a depth that only a failing box could reach.
int g_depth = 0;

void ShowErrorText(const QString &message)
{
    if (g_depth >= 4) {
        qWarning().noquote() << "Unhandled failure while showing others:" << message;
        return;
    }
    ++g_depth;
    try {
        MessageDlg(message, mtError, mbOK);
    } catch (...) {
        qWarning().noquote() << "The error box failed:" << message;
    }
    --g_depth;
}
} // namespace

namespace {
int &withInputMethodChosen(int &argc)
{
    ChooseInputMethod();
    return argc;
}
} // namespace

Application::Application(int &argc, char **argv) : QApplication(withInputMethodChosen(argc), argv)
{
    InstallKeyHandOff();
    DeliverComposedTextAsKeys();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return true;
    }
}

void ShowException(const std::exception &e)
{
    if (auto *error = dynamic_cast<const Error *>(&e))
        ShowErrorText(error->message());
    else
        ShowErrorText(QString::fromUtf8(e.what()));
}

void ShowCurrentException()
{
    try {
        throw;
    } catch (const Error &e) {
        ShowErrorText(e.message());
    } catch (const std::exception &e) {
        ShowErrorText(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorText(QStringLiteral("Erro desconhecido."));
    }
}

} // namespace platform
