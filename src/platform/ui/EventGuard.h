#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <utility>

#include <QString>

class QObject;

namespace ui {

// Qt does not let exceptions cross its event loop, so every event handler of the module runs
// through handleEvent(): a SilentAbort ends the handler quietly, any other exception goes to the
// installed exception handler. Handlers themselves catch nothing.
using ExceptionHandler = std::function<void(QObject *sender, const std::exception &error)>;

// Installs the application-wide handler and returns the one it replaces. An empty handler
// brings back the default: a plain error message box with the exception's text.
ExceptionHandler setExceptionHandler(ExceptionHandler handler);
void resetExceptionHandler();
bool hasCustomExceptionHandler();

// Runs `action`; returns true when it finished without an exception.
bool handleEvent(QObject *sender, const std::function<void()> &action);

// Hands an exception that was already caught to the installed handler, as handleEvent() would.
void reportException(QObject *sender, std::exception_ptr error);

// The text of an exception as the user would read it (messages are UTF-8).
QString exceptionText(const std::exception &error);

// Wraps a slot so that it runs through the guard:
//   connect(button, &QPushButton::clicked, this, ui::guarded(this, [this] { B_SairClick(); }));
template<typename Function>
auto guarded(QObject *sender, Function function)
{
    return [sender, function = std::move(function)](auto &&...arguments)
               requires std::invocable<Function &, decltype(arguments)...>
    {
        handleEvent(sender, [&] {
            std::invoke(function, std::forward<decltype(arguments)>(arguments)...);
        });
    };
}

} // namespace ui
