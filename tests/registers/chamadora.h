/*
 * Declares a test window that implements four caller interfaces and records every answer a search
 * sends back. Each override stores the code it is given and increments respostas, so a test can
 * tell "no answer" apart from "an answer of code zero". The constructor lays out a line edit and a
 * check box the answers can act on.
 */
#pragma once

// A stand-in for the windows that open a search and wait for its answer:
// it takes every kind of answer and keeps what it received.

#include "core/chamador.h"
#include "platform/ui/form.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

class Chamadora : public platform::Form,
                  public core::ChamadorCodigoBusca,
                  public core::ChamadorEntradaTitulos,
                  public core::ChamadorCodigoCedente,
                  public core::ChamadorCodigoSacado {
public:
    explicit Chamadora(const QString &name = QStringLiteral("Chamadora"))
    {
        setObjectName(name);
        setWindowTitle(name);
        auto *layout = new QVBoxLayout(this);
        Edit = new QLineEdit(this);
        chkJuros = new QCheckBox(QStringLiteral("Juros Composto"), this);
        layout->addWidget(Edit);
        layout->addWidget(chkJuros);
    }

    void DefineCodigoBusca(int codigo) override { CodigoBusca = codigo; ++respostas; }
    void DefineCodigoCedente(int codigo) override { CodigoCedente = codigo; ++respostas; }
    void DefineCodigoSacado(int codigo) override { CodigoSacado = codigo; ++respostas; }
    // Besides keeping the whole record, it copies the record's code into CodigoCedente and sets
    // chkJuros from JurosComposto, so tests read the compound-interest choice from the box.
    void RecebeCedente(const core::CedenteEscolhido &c) override
    {
        cedente = c;
        CodigoCedente = c.Codigo;
        chkJuros->setChecked(c.JurosComposto());
        ++respostas;
    }

    int CodigoBusca = 0;
    int CodigoCedente = 0;
    int CodigoSacado = 0;
    core::CedenteEscolhido cedente;
    int respostas = 0;
    QLineEdit *Edit = nullptr;
    QCheckBox *chkJuros = nullptr;
};
