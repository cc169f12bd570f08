#pragma once

// Builders for controls the entry windows share.

#include "controls/calc_edit.h"
#include "core/utils.h"
#include "platform/ui/form.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

// A numeric edit showing `format` and keeping `decimals` places.
inline TExCalcEdit *NovoCalcEdit(QWidget *parent, const char *name, const QString &format, int decimals)
{
    auto *edit = platform::Named(new TExCalcEdit(parent), name);
    edit->SetDecimalPlaces(decimals);
    edit->SetDisplayFormat(format);
    return edit;
}

// A grid column as wide as its title or a sample of the widest text it
// shows, in the grid's own font (whatever font the desktop gives it).
inline int LarguraColuna(const QTableView *grade, const QString &titulo, const QString &amostra)
{
    return qMax(grade->horizontalHeader()->fontMetrics().horizontalAdvance(titulo),
                grade->fontMetrics().horizontalAdvance(amostra))
           + 10;
}

// An edit as wide as a sample of what it holds, in its own font, plus its
// frame and `botao` pixels for a button inside it.
inline void LarguraDoTexto(QWidget *edit, const QString &amostra, int botao = 0)
{
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(amostra) + 14 + botao);
}

// The title fields both entry windows share, as wide as what they hold.
inline void LargurasDosCamposDoTitulo(TExCalcEdit *flutuacao, TExCalcEdit *fator, QWidget *entrada,
                                      QWidget *vencimento, TExCalcEdit *valor)
{
    const int botao = valor->ButtonWidth();
    LarguraDoTexto(flutuacao, QStringLiteral("9999"), botao);
    LarguraDoTexto(fator, QStringLiteral("99,9999"), botao);
    LarguraDoTexto(entrada, QStringLiteral("00/00/00000"), botao);
    LarguraDoTexto(vencimento, QStringLiteral("00/00/00000"), botao);
    LarguraDoTexto(valor, QStringLiteral("9.999.999,99"), botao);
}

// Narrows `elastico` (a grid that can scroll sideways) by what the child
// window runs past the right edge of the main window's work area, so that a
// font larger than the program's own keeps the whole window in view.
inline void CabeNaArea(platform::Form *janela, QWidget *elastico)
{
    QMdiSubWindow *sub = janela ? janela->subWindow() : nullptr;
    if (!sub || !sub->mdiArea() || !elastico)
        return;
    const int excesso = sub->width() - sub->mdiArea()->viewport()->width();
    if (excesso <= 0)
        return;
    elastico->setMinimumWidth(qMax(200, elastico->minimumWidth() - excesso));
    if (QLayout *layout = janela->layout())
        layout->activate();
    sub->adjustSize();
}

// The rates typed in an entry window (its six rate edits and the per-title
// box), as the operation is saved and its documents printed with them.
template <class Janela>
TaxasOperacao TaxasDaJanela(const Janela &w, const QCheckBox *porTitulo)
{
    TaxasOperacao taxas;
    taxas.Taxas.AdValorem = w.EdtPAdv->Value();
    taxas.Taxas.Iss = w.EdtPIss->Value();
    taxas.Taxas.IofAdicional = w.EdtPCpmf->Value();
    taxas.Taxas.Iof = w.EdtPIof->Value();
    taxas.Taxas.Servico = w.EdtSer->Value();
    taxas.Taxas.Operacao = w.EdtOperacao->Value();
    taxas.PorTitulo = porTitulo->isChecked();
    return taxas;
}
