#pragma once

// What the register tests share: a fresh database made the process-wide
// connection, a settings folder of its own, and a main window with its
// multiple-document area where the windows open, shown and active so that
// keys and focus behave as for a user.

#include "platform/ui/scripted_dialogs.h"
#include "testdb.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class TEditCadastro;

class Ambiente {
public:
    Ambiente();
    ~Ambiente();
    Ambiente(const Ambiente &) = delete;
    Ambiente &operator=(const Ambiente &) = delete;

    TestDb &db() { return *m_db; }
    QMdiArea *area() const { return m_area; }
    // Writes a key of "Parametros do Sistema".
    void parametro(const QString &key, const QString &value);

private:
    std::unique_ptr<TestDb> m_db;
    QTemporaryDir m_dir;
    QMainWindow *m_main = nullptr;
    QMdiArea *m_area = nullptr;
};

// A click in the middle of a widget.
void clica(QWidget *widget);
// A key sent to the widget that has the focus.
void tecla(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Gives the widget the focus as a click would and types the text.
void digita(QWidget *widget, const QString &text);
// Empties a line edit through the keyboard and types the text.
void substitui(QWidget *widget, const QString &text);
// The widget that has the focus.
QWidget *foco();
// Opens a register window as its menu item does: "Cedente", "Sacado",
// "Feriado", "Pracas" or "Bancos".
TEditCadastro *abreCadastro(const QString &janela);
// "&Sair"; true when the window closed.
bool sai(TEditCadastro *w);
