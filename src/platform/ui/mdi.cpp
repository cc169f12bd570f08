#include "platform/ui/mdi.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace platform {

namespace {
QPointer<QMdiArea> &area()
{
    static QPointer<QMdiArea> a;
    return a;
}

// A QMdiSubWindow hears of every focus change in the program and answers
// each by laying its frame out again (measuring and eliding its title) and
// repainting it. It needs to hear only of the focus landing on its frame or
// entering it while it is not the active window: those are passed on.
void followFocusSparingly(QMdiSubWindow *sub)
{
    const char *signal = SIGNAL(focusChanged(QWidget *, QWidget *));
    const char *slot = SLOT(_q_processFocusChanged(QWidget *, QWidget *));
    if (!QObject::disconnect(qApp, signal, sub, slot))
        return; // another Qt: left as it is
    QObject::connect(qApp, &QApplication::focusChanged, sub, [sub](QWidget *old, QWidget *now) {
        if (now && (now == sub || (!(sub->windowState() & Qt::WindowActive) && sub->isAncestorOf(now))))
            QMetaObject::invokeMethod(sub, "_q_processFocusChanged", Qt::DirectConnection, Q_ARG(QWidget *, old),
                                      Q_ARG(QWidget *, now));
    });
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
        followFocusSparingly(sub);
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
