#pragma once

// The application object and the default error handler: a failure that no
// window caught is shown in an error box and the program keeps running. An
// exception never crosses Qt's event loop.

#include <QApplication>
#include <exception>
#include <type_traits>
#include <utility>

namespace platform {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    // Delivers every event; an exception escaping a handler is shown through
    // ShowException and the event counts as handled.
    bool notify(QObject *receiver, QEvent *event) override;
};

// The default handler's box: the failure's message in an error box (mtError,
// OK). Never throws.
void ShowException(const std::exception &e);
// The same for the exception being handled (inside a catch block).
void ShowCurrentException();

// Runs `f`; an exception is shown by the default handler instead of leaving.
// Returns true when `f` ended normally. For slots, lambdas and callbacks that
// Qt would call outside of a delivered event (timers, queued calls, signals
// emitted by Qt itself inside its own code).
template <class F>
bool Guarded(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

// Wraps a slot so that its exceptions go to the default handler:
//     connect(button, &QPushButton::clicked, this, platform::Guard([this] { Salvar(); }));
// The slot may take the signal's arguments or none.
template <class F>
auto Guard(F f)
{
    return [f = std::move(f)](auto &&...args) mutable {
        Guarded([&] {
            if constexpr (std::is_invocable_v<F &, decltype(args)...>)
                f(std::forward<decltype(args)>(args)...);
            else
                f();
        });
    };
}

} // namespace platform
