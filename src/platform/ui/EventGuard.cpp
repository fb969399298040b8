#include "platform/ui/EventGuard.h"

#include <cstdio>
#include <stdexcept>

#include "platform/ui/Dialogs.h"
#include "platform/ui/SilentAbort.h"

namespace ui {
namespace {

void showPlainMessage(QObject *, const std::exception &error)
{
    Dialogs::error(exceptionText(error));
}

ExceptionHandler &installedHandler()
{
    static ExceptionHandler handler;
    return handler;
}

void dispatch(QObject *sender, const std::exception &error)
{
    // A copy: the handler may install another one while it runs.
    const ExceptionHandler handler = installedHandler();
    if (!handler) {
        showPlainMessage(sender, error);
        return;
    }
    try {
        handler(sender, error);
    } catch (const SilentAbort &) {
    } catch (const std::exception &failure) {
        // The handler itself failed (its own database look-up, say): the raw text of the
        // original failure is still worth showing.
        showPlainMessage(sender, error);
        std::fprintf(stderr, "pcp050: the exception handler failed: %s\n", failure.what());
    } catch (...) {
        showPlainMessage(sender, error);
    }
}

} // namespace

ExceptionHandler setExceptionHandler(ExceptionHandler handler)
{
    return std::exchange(installedHandler(), std::move(handler));
}

void resetExceptionHandler()
{
    installedHandler() = nullptr;
}

bool hasCustomExceptionHandler()
{
    return bool(installedHandler());
}

QString exceptionText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

void reportException(QObject *sender, std::exception_ptr error)
{
    // Nothing may escape from here: we are on the way back into Qt's event loop.
    try {
        try {
            std::rethrow_exception(error);
        } catch (const SilentAbort &) {
        } catch (const std::exception &e) {
            dispatch(sender, e);
        } catch (...) {
            dispatch(sender, std::runtime_error("Unknown exception"));
        }
    } catch (...) {
        std::fprintf(stderr, "pcp050: an exception could not be reported\n");
    }
}

bool handleEvent(QObject *sender, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (...) {
        reportException(sender, std::current_exception());
        return false;
    }
}

} // namespace ui
