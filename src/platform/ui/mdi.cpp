#include "platform/ui/mdi.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace platform {

namespace {
QPointer<QMdiArea> &area()
{
    static QPointer<QMdiArea> a;
    return a;
}
} // namespace

void SetMdiArea(QMdiArea *mdiArea)
{
    area() = mdiArea;
}

QMdiArea *MdiArea()
{
    return area().data();
}

void ShowChildWindow(Form *form)
{
    if (!form)
        return;
    if (QMdiArea *mdi = MdiArea()) {
        // A window given a size of its own keeps it (never below what its
        // contents need); any other takes the size its contents ask for.
        const bool sized = form->testAttribute(Qt::WA_Resized);
        const QSize wanted = form->size();
        auto *sub = new QMdiSubWindow;
        sub->setWidget(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setObjectName(form->objectName() + QStringLiteral("_SubWindow"));
        mdi->addSubWindow(sub);
        form->setSystemButtons(form->systemButtons()); // the new frame's buttons
        sub->adjustSize();
        if (sized) {
            // The frame's own share: the window laid out as it is now,
            // less the form inside it.
            const QSize frame = sub->size() - form->size();
            sub->resize(wanted.expandedTo(form->minimumSizeHint()).boundedTo(form->maximumSize()) + frame);
        }
        sub->show();
        mdi->setActiveSubWindow(sub);
        return;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setSystemButtons(form->systemButtons());
    form->show();
    form->raise();
    form->activateWindow();
}

} // namespace platform
