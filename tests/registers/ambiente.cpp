/*
 * Sets up the shared test environment and the helpers the register tests use to drive windows like
 * a user. The constructor makes the test database's connection and a temporary folder the
 * process-wide ones, then shows the main window and registers its area where windows open. The
 * destructor undoes these steps in reverse. The helpers send mouse and key events through QTest,
 * and a missing or disabled widget fails the running test through QVERIFY.
 */
#include "ambiente.h"

#include "core/utils.h"
#include "platform/ui/mdi.h"
#include "registers/edit_bancos.h"
#include "registers/edit_cedente.h"
#include "registers/edit_feriado.h"
#include "registers/edit_pracas.h"
#include "registers/edit_sacado.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

// m_db is built in the initializer list and m_dir as a member, so both exist before the body hands
// them to DefineConexao and DefineDiretorioSistema.
Ambiente::Ambiente() : m_db(std::make_unique<TestDb>())
{
    DefineConexao(m_db->connection());
    DefineDiretorioSistema(m_dir.path());
    m_main = new QMainWindow;
    m_area = new QMdiArea(m_main);
    m_main->setCentralWidget(m_area);
    m_main->resize(1000, 700);
    platform::SetMdiArea(m_area);
    m_main->show();
    QApplication::setActiveWindow(m_main);
}

Ambiente::~Ambiente()
{
    // The area is unregistered before m_main, its parent, is deleted, so the registered pointer
    // never outlives the widget.
    platform::SetMdiArea(nullptr);
    delete m_main;
    DefineDiretorioSistema(QString());
    QDir::setCurrent(QDir::tempPath());
    // The process connection is cleared in the body, which runs before the members are destroyed,
    // so it is released before m_db and its database go.
    DefineConexao(QSqlDatabase());
}

void Ambiente::parametro(const QString &key, const QString &value)
{
    GravaParametro(key, value);
}

void clica(QWidget *widget)
{
    // In a void function QVERIFY returns on failure, so the click is skipped and the test records
    // the failure.
    QVERIFY(widget);
    QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName() + " is disabled"));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

QWidget *foco()
{
    return QApplication::focusWidget();
}

void tecla(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = foco();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

void digita(QWidget *widget, const QString &text)
{
    QVERIFY(widget);
    if (foco() != widget) {
        // The click lands two pixels from the left edge at mid height, and QCOMPARE then confirms
        // the click really moved the focus.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, widget->height() / 2));
        QCOMPARE(foco(), widget);
    }
    QTest::keyClicks(widget, text);
}

void substitui(QWidget *widget, const QString &text)
{
    QVERIFY(widget);
    if (foco() != widget) {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, widget->height() / 2));
        QCOMPARE(foco(), widget);
    }
    // Home, then Shift+End, selects the whole line and Delete empties it, all as key events, so
    // masks and key handlers react as they do for a user.
    QTest::keyClick(widget, Qt::Key_Home);
    QTest::keyClick(widget, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(widget, Qt::Key_Delete);
    QTest::keyClicks(widget, text);
}

TEditCadastro *abreCadastro(const QString &janela)
{
    if (janela == "Cedente")
        return registers::AbreCadastroCedente();
    if (janela == "Sacado")
        return registers::AbreCadastroSacado();
    if (janela == "Feriado")
        return registers::AbreCadastroFeriado();
    if (janela == "Pracas")
        return registers::AbreCadastroPracas();
    // Any other name, a misspelled one included, opens the bank register.
    return registers::AbreCadastroBancos();
}

bool sai(TEditCadastro *w)
{
    QPointer<QWidget> frame = w->frame();
    clica(w->_sbtnSair);
    // Flushes pending deleteLater calls so a window closed by the button is freed now and the
    // QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return frame.isNull() || !frame->isVisible();
}
