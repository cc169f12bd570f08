#pragma once

// Child windows of the main window: created on demand, one new instance per
// activation, freed when closed, each class keeping a process-wide
// reference to its latest instance.

#include "platform/ui/form.h"

#include <QPointer>
#include <utility>

class QMdiArea;

namespace platform {

// The main window's MDI area, where child windows open. Without one (tests,
// or before the main window exists) they open as top-level windows.
void SetMdiArea(QMdiArea *area);
QMdiArea *MdiArea();

// Shows a new form as a child window of the MDI area, activated, deleted
// when it closes.
void ShowChildWindow(Form *form);

// The latest instance of a window class; empty once that instance is gone.
template <class T>
class LatestInstance {
public:
    static T *get() { return ref().data(); }
    static void set(T *instance) { ref() = instance; }

private:
    static QPointer<T> &ref()
    {
        static QPointer<T> latest;
        return latest;
    }
};

// Creates a new instance of the window class T, records it as the latest
// instance, and shows it as a child window.
template <class T, class... Args>
T *OpenChildWindow(Args &&...args)
{
    T *window = new T(std::forward<Args>(args)...);
    LatestInstance<T>::set(window);
    ShowChildWindow(window);
    return window;
}

} // namespace platform
