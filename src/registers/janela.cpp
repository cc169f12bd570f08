/*
 * Centres an MDI child in its area's viewport, clamped at the top-left corner. For example, a
 * viewport 600 wide and a window 800 wide give x = max(0, 300 − 400) = 0.
 */
#include "registers/janela.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace registers {

void Centraliza(platform::Form *form)
{
    if (!form)
        return;
    QMdiSubWindow *sub = form->subWindow();
    if (!sub || !sub->mdiArea())
        return;
    const QRect area = sub->mdiArea()->viewport()->rect();
    sub->move(qMax(0, area.center().x() - sub->width() / 2), qMax(0, area.center().y() - sub->height() / 2));
}

} // namespace registers
